#include "platform/update/UpdateKit.h"

#include "platform/CashDrawer.h"
#include "platform/IniFile.h"
#include "platform/update/Handoff.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace vexa::update {

namespace {
const QString Section = QStringLiteral("SafeUpdate");

bool isWebAddress(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}
} // namespace

UpdateKit::UpdateKit(UpdateObject& object, KitEnvironment environment, QObject* parent)
    : QObject(parent), object_(object), env_(std::move(environment)), client_(new net::HttpClient(this)) {
    client_->setProxy(env_.proxy);
    connect(client_, &net::HttpClient::pageComplete, this, &UpdateKit::onPage);
    connect(client_, &net::HttpClient::failed, this, &UpdateKit::onFailed);
    connect(client_, &net::HttpClient::progress, this, [this](qint64 received, qint64 total) {
        if (task_ == Task::Download)
            emit progress(received, total);
    });
}

bool UpdateKit::busy() const { return task_ != Task::None; }

QString UpdateKit::stagingPath() const { return env_.program + QStringLiteral(".descarga"); }

void UpdateKit::look(const QString& feedUrl) {
    cancel();
    const QUrl url(feedUrl.trimmed());
    if (!isWebAddress(url)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit lookDone(Look::Failed, QStringLiteral("La direccion del archivo de version no es valida."));
            },
            Qt::QueuedConnection);
        return;
    }
    net::HttpOptions options;
    options.openTimeoutMs = env_.openTimeoutMs;
    options.inactivityTimeoutMs = env_.inactivityTimeoutMs;
    options.maxPageSize = 100000;
    client_->setOptions(options);
    task_ = Task::Look;
    client_->get(url);
}

void UpdateKit::download(const QString& address, const UpdateFeed& feed) {
    cancel();
    feed_ = feed;
    const QUrl url(address.trimmed());
    if (!isWebAddress(url) || feed.size() <= 0) {
        QMetaObject::invokeMethod(
            this,
            [this] { emit downloadFailed(QStringLiteral("La direccion del programa nuevo no es valida.")); },
            Qt::QueuedConnection);
        return;
    }
    net::HttpOptions options;
    options.openTimeoutMs = env_.openTimeoutMs;
    options.inactivityTimeoutMs = env_.inactivityTimeoutMs;
    options.maxPageSize = feed.size() + 1; // a file larger than announced is refused as it comes in
    client_->setOptions(options);
    task_ = Task::Download;
    client_->get(url);
}

void UpdateKit::cancel() {
    const Task was = task_;
    task_ = Task::None;
    if (client_->isBusy())
        client_->abort();
    if (was == Task::Download)
        discardDownload();
}

void UpdateKit::discardDownload() {
    QFile::remove(stagingPath());
    staged_.clear();
}

void UpdateKit::onPage(const QByteArray& page, qint64) {
    const Task was = task_;
    task_ = Task::None;
    if (was == Task::Look)
        finishLook(page);
    else if (was == Task::Download)
        finishDownload(page);
}

void UpdateKit::onFailed(net::HttpClient::Error error, const QString& text) {
    const Task was = task_;
    task_ = Task::None;
    if (error == net::HttpClient::Error::Aborted)
        return;
    if (was == Task::Look) {
        emit lookDone(Look::Failed, QStringLiteral("No se pudo obtener el archivo de version: %1").arg(text));
    } else if (was == Task::Download) {
        discardDownload();
        if (error == net::HttpClient::Error::PageTooLarge)
            emit downloadFailed(QStringLiteral("La descarga no tiene el tamano anunciado: no se instalara."));
        else
            emit downloadFailed(QStringLiteral("No se pudo descargar el programa nuevo: %1").arg(text));
    }
}

void UpdateKit::finishLook(const QByteArray& page) {
    const std::optional<UpdateFeed> feed = readFeed(page);
    if (!feed) {
        emit lookDone(Look::Failed, QStringLiteral("El archivo de version no es valido."));
        return;
    }
    feed_ = *feed;
    if (feed->programa != object_.text(PROGRAMNAME)) {
        emit lookDone(Look::Failed, QStringLiteral("El archivo de version es de otro programa."));
        return;
    }
    const auto offered = parseVersion(feed->version);
    if (!offered) {
        emit lookDone(Look::Failed, QStringLiteral("El archivo de version no trae una version valida."));
        return;
    }
    const auto installed = parseVersion(object_.text(PROGRAMVERSION)).value_or(QVector<qint64>{});
    if (compareVersions(*offered, installed) <= 0) {
        emit lookDone(Look::UpToDate, QStringLiteral("El programa esta al dia (version %1).")
                                          .arg(object_.text(PROGRAMVERSION)));
        return;
    }
    if (!feed->verify(env_.publicKey)) {
        emit lookDone(Look::Refused, QStringLiteral("La version %1 no pasa la verificacion de su firma: no se "
                                                    "instalara.")
                                         .arg(feed->version));
        return;
    }
    emit lookDone(Look::NewVersion, QStringLiteral("Hay una version nueva: %1.").arg(feed->version));
}

void UpdateKit::finishDownload(const QByteArray& page) {
    if (page.size() != feed_.size()) {
        emit downloadFailed(QStringLiteral("La descarga no tiene el tamano anunciado: no se instalara."));
        return;
    }
    if (sha256Hex(page) != feed_.sha256) {
        emit downloadFailed(QStringLiteral("La descarga no coincide con su suma de verificacion: no se instalara."));
        return;
    }
    QString error;
    if (!writePrivateFile(stagingPath(), page, &error)) {
        emit downloadFailed(QStringLiteral("No se pudo guardar la descarga: %1").arg(error));
        return;
    }
    staged_ = stagingPath();
    emit downloaded();
}

bool UpdateKit::install(QString* error) {
    if (staged_.isEmpty() || sha256OfFile(staged_) != feed_.sha256) {
        discardDownload();
        if (error)
            *error = QStringLiteral("La descarga ya no coincide con su suma de verificacion: no se instalara.");
        return false;
    }
    Handoff h;
    h.staged = staged_;
    h.sha256 = feed_.sha256;
    h.program = env_.program;
    h.pid = env_.pid;
    h.workdir = env_.workdir;
    h.arguments = env_.arguments;
    const QString handoffPath = env_.program + QStringLiteral(".instalar");
    if (!h.write(handoffPath, error)) {
        discardDownload();
        return false;
    }
    if (!env_.launcher || !QFileInfo(env_.installer).isAbsolute() ||
        !env_.launcher->startDetached(env_.installer, {handoffPath}, error)) {
        if (error && error->isEmpty())
            *error = QStringLiteral("No se pudo iniciar el instalador.");
        QFile::remove(handoffPath);
        discardDownload();
        return false;
    }
    object_.log(QStringLiteral("instalador iniciado para la version %1").arg(feed_.version));
    return true;
}

QString UpdateKit::skipVersion() const {
    IniFile ini(env_.quorest);
    ini.load();
    return ini.value(Section, QStringLiteral("SkipVersion"));
}

bool UpdateKit::setSkipVersion(const QString& version) { return writeKey(QStringLiteral("SkipVersion"), version); }

bool UpdateKit::recordLook() {
    const qint64 today = env_.today ? env_.today() : 0;
    object_.set(LASTCHECK, today);
    IniFile ini(env_.quorest);
    if (!ini.load())
        return false;
    ini.setIntValue(Section, QStringLiteral("LastCheck"), today);
    ini.setIntValue(Section, QStringLiteral("LastUpdate"), object_.number(LASTUPDATE));
    return ini.save();
}

bool UpdateKit::writeKey(const QString& key, const QString& value) {
    IniFile ini(env_.quorest);
    if (!ini.load())
        return false;
    ini.setValue(Section, key, value);
    return ini.save();
}

} // namespace vexa::update
