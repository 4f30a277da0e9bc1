#include "platform/print/ReceiptFile.h"

#include "platform/WorkFolder.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace vexa {

// The receipt is a print, not the sale's record (the Ventas row is, and the receipt can be printed again from
// it): the file is replaced in one step by a complete temporary file, so a reader never sees half a receipt,
// but the terminal does not wait for the disk to confirm it as it does for the sale (after a power cut the
// last receipt may be lost; its sale is not).
bool writeReceiptFile(const QString& settingPath, const QByteArray& text, QString* error) {
    const QString name = settingPath.trimmed();
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("No se pudo escribir el recibo en el archivo %1: %2").arg(name, why);
        return false;
    };
    if (name.isEmpty())
        return fail(QStringLiteral("no hay un nombre de archivo configurado"));
    const QFileInfo setting(workfolder::resolve(name));
    if (setting.isDir())
        return fail(QStringLiteral("es una carpeta"));
    // A link is followed: the file it names is the one replaced.
    const QFileInfo target(setting.isSymLink() ? setting.symLinkTarget() : setting.absoluteFilePath());

    // A complete new file beside the receipt, readable and writable by the terminal's user only.
    QByteArray made =
        QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName()) + ".XXXXXX";
    const int fd = mkostemp(made.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(qt_error_string(errno));
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(made.constData());
        return fail(out.errorString());
    }
    const bool written = out.write(text) == text.size() && out.flush();
    const QString writeError = out.errorString();
    out.close();
    if (!written) {
        ::unlink(made.constData());
        return fail(writeError);
    }
    const QByteArray receipt = QFile::encodeName(target.absoluteFilePath());
    // Renamed over an older receipt, the new file would be written out to the disk at once by ext4 (its guard
    // for programs that replace files without syncing them), ahead of the sale's next commit, which then
    // waits for it as well. Exchanging the two names, then removing the older receipt, is as atomic for
    // every reader and leaves the writing to the system's usual flush. Where the names cannot be exchanged
    // (no older receipt, a file system without the exchange), the new file is renamed over the old one.
    if (renameat2(AT_FDCWD, made.constData(), AT_FDCWD, receipt.constData(), RENAME_EXCHANGE) == 0) {
        ::unlink(made.constData()); // the older receipt
    } else if (std::rename(made.constData(), receipt.constData()) != 0) {
        const int renameError = errno;
        ::unlink(made.constData());
        return fail(qt_error_string(renameError));
    }
    return true;
}

} // namespace vexa
