#include "platform/print/ReceiptFile.h"

#include "platform/WorkFolder.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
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
    const QString resolved = workfolder::resolve(name);
    // One look at the name itself: a plain file (or none yet) is the common case; a folder is refused, and a
    // link is followed: the file it names is the one replaced (a link to a folder is a folder).
    QFileInfo target(resolved);
    struct stat own {};
    if (::lstat(QFile::encodeName(resolved).constData(), &own) == 0 && !S_ISREG(own.st_mode)) {
        const QFileInfo setting(resolved);
        if (setting.isDir())
            return fail(QStringLiteral("es una carpeta"));
        if (setting.isSymLink())
            target = QFileInfo(setting.symLinkTarget());
    }

    // A complete new file beside the receipt, readable and writable by the terminal's user only.
    QByteArray made =
        QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName()) + ".XXXXXX";
    const int fd = mkostemp(made.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(qt_error_string(errno));
    qsizetype done = 0;
    int writeError = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            writeError = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    if (::close(fd) != 0 && writeError == 0 && errno != EINTR)
        writeError = errno;
    if (writeError != 0) {
        ::unlink(made.constData());
        return fail(qt_error_string(writeError));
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
