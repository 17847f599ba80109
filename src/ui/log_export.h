#pragma once
// The status log written out by "Save Log": plain text (CR LF line ends) or RTF that keeps the colours
// of the lines, each made readable on white paper.

#include "monitor/status_log.h"

#include <QByteArray>
#include <QString>

namespace cvm::ui {

QByteArray statusLogRtf(const QList<StatusLine>& lines);
// Writes the log atomically; RTF when the name ends in ".rtf". False with the reason in `error`.
bool writeStatusLog(const StatusLog& log, const QString& path, QString* error);

} // namespace cvm::ui
