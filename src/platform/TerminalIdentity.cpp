/*
 * Derives the terminal's number from the first identifier it can get for the folder's file system.
 * serial() tries a valid override, then the UUID, the file system id, the device numbers and at
 * last the path, and fold() reduces the chosen text to 32 bits. Changing a prefix, the order or
 * the hash would give existing terminals other numbers.
 */
#include "platform/TerminalIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <sodium.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#endif

namespace vexa {
namespace {

quint32 fold(const QByteArray& bytes) {
    unsigned char out[16];
    if (sodium_init() < 0)
        qFatal("libsodium");
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(),
                       nullptr, 0);
    // The first four hash bytes, high byte first, whatever the machine's byte order: 01 02 03 04
    // gives 0x01020304.
    return quint32(out[0]) << 24 | quint32(out[1]) << 16 | quint32(out[2]) << 8 | quint32(out[3]);
}

#ifndef _WIN32
// The UUID of the block device with the given device number, from /dev/disk/by-uuid.
QString uuidOfDevice(dev_t device) {
    const QDir byUuid(QStringLiteral("/dev/disk/by-uuid"));
    // The entries are links to block devices, which Qt lists under QDir::System; stat() follows
    // each link to compare the device itself.
    for (const QFileInfo& link : byUuid.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        struct stat st {};
        if (::stat(QFile::encodeName(link.absoluteFilePath()).constData(), &st) == 0 && S_ISBLK(st.st_mode) &&
            st.st_rdev == device)
            return link.fileName();
    }
    return {};
}
#endif

} // namespace

quint32 TerminalIdentity::serial(const QString& folder, const QString& overrideText) {
    bool ok = false;
    const qulonglong forced = overrideText.trimmed().toULongLong(&ok);
    // 4294967295 is the highest override taken; 4294967296, letters or an empty text fall through
    // to the file system.
    if (ok && forced <= 0xFFFFFFFFull)
        return quint32(forced);
#ifndef _WIN32
    const QByteArray path = QFile::encodeName(QDir(folder).absolutePath());
    struct stat st {};
    if (::stat(path.constData(), &st) == 0) {
        const QString uuid = uuidOfDevice(st.st_dev);
        if (!uuid.isEmpty())
            return fold("uuid:" + uuid.toLatin1());
    }
    struct statvfs vfs {};
    if (::statvfs(path.constData(), &vfs) == 0 && vfs.f_fsid != 0)
        return fold("fsid:" + QByteArray::number(qulonglong(vfs.f_fsid)));
    if (::stat(path.constData(), &st) == 0)
        return fold("dev:" + QByteArray::number(major(st.st_dev)) + ":" + QByteArray::number(minor(st.st_dev)));
#endif
    return fold("path:" + QFile::encodeName(QDir(folder).absolutePath()));
}

} // namespace vexa
