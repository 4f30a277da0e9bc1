#include "platform/update/Handoff.h"

#include "platform/update/UpdateFeed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QElapsedTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa::update {

bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("No se pudo crear %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int e = errno;
            ::close(fd);
            ::unlink(name.constData());
            if (error)
                *error = QStringLiteral("No se pudo escribir %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(e)));
            return false;
        }
        done += n;
    }
    const bool synced = ::fsync(fd) == 0;
    const int e = errno;
    ::close(fd);
    if (!synced) {
        ::unlink(name.constData());
        if (error)
            *error = QStringLiteral("No se pudo escribir %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(e)));
        return false;
    }
    return true;
}

bool Handoff::write(const QString& path, QString* error) const {
    QJsonObject o;
    o.insert(QStringLiteral("staged"), staged);
    o.insert(QStringLiteral("sha256"), sha256);
    o.insert(QStringLiteral("program"), program);
    o.insert(QStringLiteral("pid"), QString::number(pid));
    o.insert(QStringLiteral("workdir"), workdir);
    o.insert(QStringLiteral("arguments"), QJsonArray::fromStringList(arguments));
    return writePrivateFile(path, QJsonDocument(o).toJson(), error);
}

std::optional<Handoff> Handoff::read(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    Handoff h;
    h.staged = o.value(QStringLiteral("staged")).toString();
    h.sha256 = o.value(QStringLiteral("sha256")).toString();
    h.program = o.value(QStringLiteral("program")).toString();
    h.pid = o.value(QStringLiteral("pid")).toString().toLongLong();
    h.workdir = o.value(QStringLiteral("workdir")).toString();
    for (const QJsonValue& v : o.value(QStringLiteral("arguments")).toArray())
        h.arguments << v.toString();
    if (h.staged.isEmpty() || h.program.isEmpty() || h.sha256.isEmpty())
        return std::nullopt;
    return h;
}

namespace {

bool processAlive(qint64 pid) {
    if (pid <= 0)
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    // A process that has ended but whose parent has not collected it yet is a zombie: it has ended.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        if (close > 0 && close + 2 < line.size() && line[close + 2] == 'Z')
            return false;
    }
    return true;
}

bool syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool copyFile(const QString& from, const QString& to, QString* error) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    const QByteArray bytes = in.readAll();
    if (!writePrivateFile(to, bytes, error))
        return false;
    QFile::setPermissions(to, in.permissions());
    return true;
}

} // namespace

int runInstaller(const Handoff& h, const InstallerOptions& options) {
    auto log = [&options](const QString& line) {
        if (options.log)
            options.log(line);
    };
    const QString backup = h.program + QStringLiteral(".bak");
    const QString folder = QFileInfo(h.program).absolutePath();
    auto startProgram = [&](const QString& why) {
        log(why);
        qint64 pid = 0;
        if (QProcess::startDetached(h.program, h.arguments, h.workdir, &pid))
            log(QStringLiteral("programa iniciado (pid %1)").arg(pid));
        else
            log(QStringLiteral("no se pudo iniciar el programa %1").arg(h.program));
    };
    auto dropStaged = [&] {
        if (QFile::remove(h.staged))
            log(QStringLiteral("descarga borrada"));
    };

    log(QStringLiteral("instalador iniciado para %1").arg(h.program));
    QElapsedTimer waited;
    waited.start();
    while (processAlive(h.pid)) {
        if (waited.elapsed() > options.waitMs) {
            log(QStringLiteral("el programa (pid %1) no termino a tiempo: no se instala nada").arg(h.pid));
            dropStaged();
            return 2;
        }
        QThread::msleep(50);
    }
    log(QStringLiteral("el programa termino"));

    if (sha256OfFile(h.staged) != h.sha256) {
        dropStaged();
        startProgram(QStringLiteral("la suma de verificacion de la descarga no coincide: se conserva el programa"));
        return 3;
    }
    log(QStringLiteral("suma de verificacion correcta"));

    QFile::remove(backup);
    QString error;
    if (!copyFile(h.program, backup, &error)) {
        dropStaged();
        startProgram(QStringLiteral("no se pudo guardar la copia de respaldo (%1): se conserva el programa").arg(error));
        return 4;
    }
    log(QStringLiteral("copia de respaldo guardada en %1").arg(backup));

    const QByteArray stagedName = QFile::encodeName(h.staged);
    const QByteArray programName = QFile::encodeName(h.program);
    struct stat st {};
    const mode_t mode = ::stat(programName.constData(), &st) == 0 ? (st.st_mode & 07777) : 0700;
    if (::chmod(stagedName.constData(), mode) != 0 || ::rename(stagedName.constData(), programName.constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        if (!QFileInfo::exists(h.program))
            ::rename(QFile::encodeName(backup).constData(), programName.constData());
        dropStaged();
        startProgram(QStringLiteral("no se pudo reemplazar el programa (%1): se conserva el anterior").arg(why));
        return 5;
    }
    syncFolder(folder);
    log(QStringLiteral("programa reemplazado"));
    startProgram(QStringLiteral("se inicia la version nueva"));
    return 0;
}

} // namespace vexa::update
