#pragma once
// How the meter and optics readers open an error dialog: through the console's dialog policy (an open tag
// is only brought to the front); without one they go straight to the UiPort.

#include <QString>
#include <functional>

namespace cvm {

using ErrorDialogFn = std::function<void(const QString& text, const QString& supplement, const QString& tag)>;

} // namespace cvm
