#pragma once

#include <QByteArray>
#include <QString>

namespace vexa {

// Print-to-file: the receipt text replaces the file's content in one step (no half-written receipt is ever
// left), readable and writable by the terminal's user only (mode 0600); it is not synced to the disk (the
// sale's row is). The path is a setting: ".\" and relative paths are taken in the working folder and
// backslashes are folder separators.
bool writeReceiptFile(const QString& settingPath, const QByteArray& text, QString* error = nullptr);

} // namespace vexa
