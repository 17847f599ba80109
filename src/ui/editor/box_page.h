#pragma once
// The "Box" tab of the parameter editor: the selected box's channel strip.

#include "ui/editor/strip_page.h"

namespace cvm::ui::editor {

class BoxPage : public StripPage {
    Q_OBJECT
public:
    BoxPage(Console& console, QWidget* parent) : StripPage(console, true, parent)
    {
        setObjectName(QStringLiteral("boxPage"));
    }
};

} // namespace cvm::ui::editor

namespace cvm::ui {
using editor::BoxPage;
} // namespace cvm::ui
