#include "platform/print/ReceiptFile.h"

#include "platform/WorkFolder.h"

#include <QFileInfo>
#include <QSaveFile>

namespace vexa {

bool writeReceiptFile(const QString& settingPath, const QByteArray& text, QString* error) {
    const QString name = settingPath.trimmed();
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("No se pudo escribir el recibo en el archivo %1: %2").arg(name, why);
        return false;
    };
    if (name.isEmpty())
        return fail(QStringLiteral("no hay un nombre de archivo configurado"));
    const QString path = workfolder::resolve(name);
    if (QFileInfo(path).isDir())
        return fail(QStringLiteral("es una carpeta"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(text) != text.size())
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    // A file that existed keeps its mode through the replacement: make sure it ends up private.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace vexa
