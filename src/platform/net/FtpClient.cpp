/*
 * Uploads one local file over FTP with libcurl, on the caller's thread through run or on a
 * detached worker through start. run checks the job, opens the file and lets libcurl pull the data
 * through onRead, while onTrace notes the last command and reply, from which a failure is placed
 * in a stage. The worker hands its result back through a Relay shared with the client, whose mutex
 * keeps the hand-over and the destructor apart, and deliver then runs on the client's own thread.
 */
#include "platform/net/FtpClient.h"

#include "platform/net/NetLog.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>
#include <thread>

namespace vexa::net {

namespace {

// Global set-up is not thread-safe in every libcurl build, so call_once makes workers that start
// together wait until the first has finished it.
void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the worker learns from libcurl's trace: the last command sent and the last answer received.
// Only the command word is kept (never its argument: PASS carries the password).
struct Trace {
    QByteArray lastCommand;
    QByteArray lastAnswer;
};

int onTrace(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* trace = static_cast<Trace*>(user);
    if (type == CURLINFO_HEADER_OUT) {
        const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
        const qsizetype blank = line.indexOf(' ');
        // "PASS abc" is kept as "PASS"; a line with no blank, such as "PWD", is kept whole.
        trace->lastCommand = (blank < 0 ? line : line.left(blank)).toUpper();
    } else if (type == CURLINFO_HEADER_IN) {
        const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
        if (!line.isEmpty())
            trace->lastAnswer = line.left(200);
    }
    return 0;
}

size_t onRead(char* buffer, size_t size, size_t count, void* user) {
    auto* file = static_cast<QFile*>(user);
    const qint64 read = file->read(buffer, qint64(size * count));
    // Returning 0 at the end of the file tells libcurl the upload is complete. A read error gives
    // -1, which as a size_t would be a huge count, so it becomes the abort code and the transfer
    // fails.
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

// The codes that speak for themselves come first; others, such as a timeout, are placed by the
// last command sent. A timeout after "CWD" is ChangeFolder, the same timeout before any command is
// Connect.
FtpResult::Stage stageOf(CURLcode code, const QByteArray& lastCommand) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return FtpResult::Stage::Connect;
    case CURLE_LOGIN_DENIED:
        return FtpResult::Stage::Login;
    default:
        break;
    }
    if (lastCommand.isEmpty())
        return FtpResult::Stage::Connect;
    // PWD counts as login because libcurl sends it right after signing in, before any folder
    // change.
    if (lastCommand == "USER" || lastCommand == "PASS" || lastCommand == "ACCT" || lastCommand == "PWD" ||
        lastCommand == "AUTH")
        return FtpResult::Stage::Login;
    if (lastCommand == "CWD" || lastCommand == "MKD")
        return FtpResult::Stage::ChangeFolder;
    // What remains is the data connection and the transfer, such as EPSV, PASV, PORT, TYPE or
    // STOR.
    return FtpResult::Stage::Put;
}

QString stageMessage(FtpResult::Stage stage) {
    switch (stage) {
    case FtpResult::Stage::Connect:
        return QStringLiteral("No se pudo conectar con el servidor FTP.");
    case FtpResult::Stage::Login:
        return QStringLiteral("El servidor FTP rechazó el usuario o la clave.");
    case FtpResult::Stage::ChangeFolder:
        return QStringLiteral("No se pudo entrar a la carpeta del servidor FTP.");
    case FtpResult::Stage::Put:
        return QStringLiteral("No se pudo subir el archivo al servidor FTP.");
    }
    return {};
}

// ftp://host:port/<folder>/<name>: libcurl changes to each folder of the path, then stores the name.
// A folder starting with "/" is taken from the server's root ("%2F" makes the first change absolute).
QByteArray uploadUrl(const FtpJob& job, const QString& remoteName) {
    QString host = job.host.trimmed();
    QHostAddress address;
    if (address.setAddress(host) && address.protocol() == QAbstractSocket::IPv6Protocol)
        host = u'[' + host + u']';
    QByteArray url = "ftp://" + QUrl::toAce(host) + ':' + QByteArray::number(job.port) + '/';
    QString folder = job.remoteFolder.trimmed();
    folder.replace(u'\\', u'/');
    // With the name a.txt, "/pub/in" ends the URL in "%2Fpub/in/a.txt", "pub/in" in "pub/in/a.txt"
    // and "/" in "%2F/a.txt". The bare root adds its own slash because the loop below has no part
    // to add one for.
    if (folder.startsWith(u'/')) {
        url += "%2F";
        folder = folder.mid(1);
        if (folder.isEmpty())
            url += '/';
    }
    // Skipping empty parts drops doubled and trailing slashes. Encoding each part by itself keeps
    // the separators, while a "#" or "?" in a folder name stays part of the name.
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        url += QUrl::toPercentEncoding(parts.at(i));
        url += '/';
    }
    url += QUrl::toPercentEncoding(remoteName);
    return url;
}

FtpResult failure(FtpResult::Stage stage, const QString& detail = {}) {
    FtpResult result;
    result.stage = stage;
    result.ok = false;
    // The detail is appended as it is, so callers start it with a blank.
    result.message = stageMessage(stage) + detail;
    return result;
}

} // namespace

QString FtpResult::commandName(Stage stage) {
    switch (stage) {
    case Stage::Connect:
        return QStringLiteral("connect");
    case Stage::Login:
        return QStringLiteral("login");
    case Stage::ChangeFolder:
        return QStringLiteral("changedir");
    case Stage::Put:
        return QStringLiteral("putfile");
    }
    return {};
}

FtpResult FtpClient::run(const FtpJob& job) {
    const QString remoteName =
        job.remoteName.trimmed().isEmpty() ? QFileInfo(job.localFile).fileName() : job.remoteName.trimmed();
    // A slash would let the name reach into another folder than remoteFolder. The empty case also
    // catches a blank remoteName with a localFile that is empty or ends in a slash.
    if (remoteName.isEmpty() || remoteName.contains(u'/') || remoteName.contains(u'\\'))
        return failure(FtpResult::Stage::Put, QStringLiteral(" El nombre del archivo no es válido."));
    if (job.host.trimmed().isEmpty())
        return failure(FtpResult::Stage::Connect, QStringLiteral(" No hay servidor configurado."));
    QFile file(job.localFile);
    if (!file.open(QIODevice::ReadOnly))
        return failure(
            FtpResult::Stage::Put,
            QStringLiteral(" No se pudo leer el archivo %1.").arg(QFileInfo(job.localFile).fileName()));

    initialiseCurl();
    CURL* curl = curl_easy_init();
    if (!curl)
        return failure(FtpResult::Stage::Connect);
    Trace trace;
    const QByteArray url = uploadUrl(job, remoteName);
    const QByteArray user =
        job.user.trimmed().isEmpty() ? QByteArray("anonymous") : job.user.trimmed().toUtf8();
    const QByteArray password = job.password.toUtf8();
    const QByteArray activeAddress =
        job.activeAddress.isEmpty() ? QByteArray("-") : job.activeAddress.toUtf8();
    // The two options that use this take whole seconds, so it is rounded up, with 1 as the least:
    // 1500 ms gives 2, and 0 ms gives 1 because a zero LOW_SPEED_TIME would turn the stall check
    // off.
    const long idleSeconds = qMax(1L, long((job.idleTimeoutMs + 999) / 1000));

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_PROXY, ""); // never through a proxy from the environment
    // Keeps libcurl from using signals for its timeouts, which is unsafe in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L); // binary: TYPE I
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, onRead);
    // libcurl keeps only the pointer, here and for trace, so both objects must live until
    // curl_easy_perform returns.
    curl_easy_setopt(curl, CURLOPT_READDATA, &file);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    // One CWD per folder, and none created, so a missing folder fails on its CWD and is reported
    // as ChangeFolder.
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_MULTICWD));
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
    // Setting FTPPORT is what switches libcurl to active mode; left unset, it stays passive.
    if (!job.passive)
        curl_easy_setopt(curl, CURLOPT_FTPPORT, activeAddress.constData());
    // At least 1 ms here and below, because 0 would select libcurl's own default.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, job.connectTimeoutMs)));
    curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, long(qMax(1, job.idleTimeoutMs)));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, idleSeconds);
    // Gives up when less than 1 byte per second moves for idleSeconds. There is no limit on the
    // whole upload, so a slow one may go on while data flows.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, idleSeconds);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, onTrace);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &trace);
    // Without it libcurl does not call onTrace, and stageOf would take most failures for Connect.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L); // feeds onTrace only; nothing is printed

    logTalk(
        QStringLiteral("ftp subir %1 bytes (%2)").arg(file.size()).arg(job.passive ? "pasivo" : "activo"));
    const CURLcode code = curl_easy_perform(curl);
    curl_off_t uploaded = 0;
    // Must be read before the cleanup frees the handle; a failed upload reports its count too.
    curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    curl_easy_cleanup(curl);

    if (code == CURLE_OK) {
        FtpResult result;
        result.stage = FtpResult::Stage::Put;
        result.ok = true;
        result.bytesSent = qint64(uploaded);
        logTalk(QStringLiteral("ftp archivo subido, %1 bytes").arg(result.bytesSent));
        return result;
    }
    const FtpResult::Stage stage = stageOf(code, trace.lastCommand);
    QString detail;
    if (!trace.lastAnswer.isEmpty() && stage != FtpResult::Stage::Connect)
        detail = QStringLiteral(" Respuesta del servidor: %1").arg(QString::fromUtf8(trace.lastAnswer));
    FtpResult result = failure(stage, detail);
    result.bytesSent = qint64(uploaded);
    logError(QStringLiteral("ftp falló en %1 (libcurl %2, orden %3)")
                 .arg(FtpResult::commandName(stage))
                 .arg(int(code))
                 .arg(QString::fromLatin1(trace.lastCommand)));
    return result;
}

// Held by client and worker through a shared_ptr, so it outlives whichever goes first. A null
// owner means the client is gone; once a worker exists, owner is touched only under the mutex.
struct FtpClient::Relay {
    std::mutex mutex;
    FtpClient* owner = nullptr;
};

FtpClient::FtpClient(QObject* parent) : QObject(parent), relay_(std::make_shared<Relay>()) {
    relay_->owner = this;
}

FtpClient::~FtpClient() {
    // Waits for a worker that is just posting its result; one that comes later finds no owner and
    // drops it.
    const std::lock_guard<std::mutex> lock(relay_->mutex);
    relay_->owner = nullptr;
}

bool FtpClient::start(const FtpJob& job) {
    // busy_ has no lock, so start belongs on the client's own thread, where deliver clears it.
    // Until deliver has run, a new start is refused even if the upload itself is over.
    if (busy_)
        return false;
    busy_ = true;
    // Captures copies and not `this`, because the detached upload goes on after the client is
    // deleted.
    std::thread([job, relay = relay_] {
        const FtpResult result = run(job);
        // Locked only after the upload, so the destructor does not wait for the network.
        const std::lock_guard<std::mutex> lock(relay->mutex);
        if (FtpClient* owner = relay->owner) {
            // Posted while the owner surely lives; if it is deleted before the event runs, Qt drops the
            // event.
            QMetaObject::invokeMethod(
                owner, [owner, result] { owner->deliver(result); }, Qt::QueuedConnection);
        }
    }).detach();
    return true;
}

void FtpClient::deliver(const FtpResult& result) {
    // Cleared before the signal, so a slot connected to finished can start the next job.
    busy_ = false;
    emit finished(result);
}

} // namespace vexa::net
