#pragma once
// Who holds a device open: named in the message when a port is in use, so the operator knows what to
// close. Linux reads /proc; elsewhere (or without the right to look) the answer is empty.

#include <QString>

namespace cvm {

// "NAME (pid N)" of another process that has `devicePath` open, or empty.
QString portHolder(const QString& devicePath);

} // namespace cvm
