#pragma once
// The "I/O Module" tab of the parameter editor: the selected module's channel strip.

#include "ui/editor/strip_page.h"

namespace cvm::ui::editor {

class ModulePage : public StripPage {
    Q_OBJECT
public:
    ModulePage(Console& console, QWidget* parent) : StripPage(console, false, parent)
    {
        setObjectName(QStringLiteral("modulePage"));
    }
};

} // namespace cvm::ui::editor

namespace cvm::ui {
using editor::ModulePage;
} // namespace cvm::ui
