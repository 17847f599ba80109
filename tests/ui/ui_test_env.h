#pragma once
// Shared set-up of the GUI tests: one QApplication on the offscreen platform, test-mode standard paths
// (so nothing lands in the user's own data folders), and a main window on a temporary settings file.

#include "ui/main_window.h"
#include "ui/warning_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>

namespace cvm::test {

inline QApplication& uiApp()
{
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// A message box as the window showed it, and the answer the test gave.
struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
};

// Answers message boxes from a queue (the default answer when it is empty) and records them.
struct BoxAnswers {
    std::vector<int> queue;
    int fallback = ui::WarningResult::No;
    std::vector<ShownBox> shown;

    ui::WidgetUiPort::MessageBoxRunner runner()
    {
        return [this](QMessageBox& box) {
            ShownBox s{box.windowTitle(), box.text(), box.icon(), box.standardButtons(), QMessageBox::NoButton};
            if (QAbstractButton* d = box.defaultButton())
                s.defaultButton = box.standardButton(d);
            shown.push_back(s);
            if (queue.empty())
                return fallback;
            const int a = queue.front();
            queue.erase(queue.begin());
            return a;
        };
    }
};

class UiFixture {
public:
    UiFixture() { uiApp(); }

    QString settingsPath() const { return dir.filePath(QStringLiteral("CvmV2.ini")); }

    ui::MainWindowOptions options()
    {
        ui::MainWindowOptions o;
        o.settingsFile = settingsPath();
        o.resourceFolder = QStringLiteral(CVM_SOURCE_DIR);
        o.logFolder = dir.filePath(QStringLiteral("logs"));
        o.dataFolder = dir.filePath(QStringLiteral("data"));
        o.startTimer = false;
        o.dpi = 96;
        o.messageBoxRunner = answers.runner();
        return o;
    }

    std::unique_ptr<ui::MainWindow> makeWindow(ui::MainWindowOptions o)
    {
        auto w = std::make_unique<ui::MainWindow>(std::move(o));
        w->show();
        return w;
    }

    // Ticks like the polling timer until `done` holds, pausing as the polling state asks (bounded by `ms`).
    static bool tickUntil(ui::MainWindow& w, const std::function<bool()>& done, int ms);

    QTemporaryDir dir;
    BoxAnswers answers;
};

} // namespace cvm::test
