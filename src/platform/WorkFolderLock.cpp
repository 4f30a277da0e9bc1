#include "platform/WorkFolderLock.h"

#include <QDir>
#include <QFile>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace vexa {

WorkFolderLock::~WorkFolderLock() {
    release();
}

#ifdef _WIN32

bool WorkFolderLock::held() const {
    return handle_ != nullptr;
}

WorkFolderLock::Result WorkFolderLock::take(const QString& folder, QString* why) {
    release();
    const QString path = QDir(folder).absoluteFilePath(QString::fromLatin1(FileName));
    // Sharing read and write lets a second start open the file and find its byte locked.
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                           GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (why)
            *why = QStringLiteral("No se puede abrir el archivo %1 (error %2).")
                       .arg(QDir::toNativeSeparators(path))
                       .arg(GetLastError());
        return Result::Failed;
    }
    OVERLAPPED at = {};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD e = GetLastError();
        CloseHandle(h);
        if (e == ERROR_LOCK_VIOLATION || e == ERROR_SHARING_VIOLATION || e == ERROR_IO_PENDING)
            return Result::HeldElsewhere;
        if (why)
            *why = QStringLiteral("No se puede bloquear el archivo %1 (error %2).")
                       .arg(QDir::toNativeSeparators(path))
                       .arg(e);
        return Result::Failed;
    }
    handle_ = h;
    return Result::Taken;
}

void WorkFolderLock::release() {
    if (!handle_)
        return;
    CloseHandle(static_cast<HANDLE>(handle_)); // closing the handle lets the lock go
    handle_ = nullptr;
}

#else

bool WorkFolderLock::held() const {
    return fd_ >= 0;
}

WorkFolderLock::Result WorkFolderLock::take(const QString& folder, QString* why) {
    release();
    const QString path = QDir(folder).absoluteFilePath(QString::fromLatin1(FileName));
    // flock() belongs to this open file: a second open, in this process or another, is refused while it is
    // held. O_CLOEXEC: a program the terminal starts (the cash drawer, the installer) must not carry the lock
    // away.
    int fd = -1;
    do
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (why)
            *why = QStringLiteral("No se puede abrir el archivo %1: %2.")
                       .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return Result::Failed;
    }
    int rc = -1;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK)
            return Result::HeldElsewhere;
        if (why)
            *why = QStringLiteral("No se puede bloquear el archivo %1: %2.")
                       .arg(path, QString::fromLocal8Bit(std::strerror(e)));
        return Result::Failed;
    }
    fd_ = fd;
    return Result::Taken;
}

void WorkFolderLock::release() {
    if (fd_ < 0)
        return;
    ::close(fd_); // closing the only descriptor of the open file lets the lock go
    fd_ = -1;
}

#endif

} // namespace vexa
