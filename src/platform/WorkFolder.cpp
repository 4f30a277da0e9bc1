/*
 * Holds one mutex-guarded folder for the process and resolves Windows-style paths against it.
 */
#include "platform/WorkFolder.h"

#include <QDir>
#include <QMutex>

namespace vexa::workfolder {
namespace {
QMutex mutex;
QString folder;
} // namespace

void set(const QString& dir) {
    QMutexLocker lock(&mutex);
    folder = QDir(dir).absolutePath();
}

QString get() {
    QMutexLocker lock(&mutex);
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

QString resolve(const QString& windowsPath) {
    QString p = windowsPath.trimmed();
    p.replace('\\', '/');
    if (p.isEmpty() || p == "." || p == "./")
        return get();
    if (p.startsWith("./"))
        p = p.mid(2);
    if (QDir::isAbsolutePath(p))
        return QDir::cleanPath(p);
    // The path ".\data\x" has become "data/x" by now and is joined to the folder; cleanPath() also
    // folds ".." parts.
    return QDir::cleanPath(get() + "/" + p);
}
} // namespace vexa::workfolder
