#pragma once
// The area beside the device tree: what the selected unit, module or box is and holds (type, firmware,
// channels with their names and routing numbers, boxes). It reads the model whenever the selection or
// the model changes; the parameter editor takes this place once it exists.

#include <QWidget>

class QTextBrowser;

namespace cvm {
class SystemModel;
}

namespace cvm::ui {

class SelectionView : public QWidget {
    Q_OBJECT
public:
    explicit SelectionView(const SystemModel& model, QWidget* parent = nullptr);
    void refresh();
    QString text() const;

private:
    const SystemModel& m_;
    QTextBrowser* view_;
    QString last_;
};

// The summary as HTML, for the selection of `model`.
QString selectionSummary(const SystemModel& model);

} // namespace cvm::ui
