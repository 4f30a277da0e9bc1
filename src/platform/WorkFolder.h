#pragma once

#include <QString>

// The working folder of the terminal (the program's ".\") and the translation of the Windows-style
// paths found in settings into paths of this machine.
namespace vexa::workfolder {
void set(const QString& dir);   // made absolute; the process's current folder is not changed
QString get();                  // the folder set, or the current folder
// ".\x" and relative paths are taken in the working folder; backslashes are folder separators.
QString resolve(const QString& windowsPath);
} // namespace vexa::workfolder
