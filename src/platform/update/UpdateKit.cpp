/*
 * Runs an update in three steps, each started by the caller: look() fetches and judges the version
 * file, download() brings the files, install() writes the hand-off and starts the installer. One
 * HTTP client serves both kinds of request, and task_ tells onPage() and onFailed() which one an
 * answer belongs to. Downloads run one after another: fetch() asks for files_[current_],
 * finishDownload() checks and stores it, then moves on. files_ keeps the program first, an order
 * install() relies on, and staged_ is filled only after the last file, without which install()
 * refuses.
 */
#include "platform/update/UpdateKit.h"

#include "platform/CashDrawer.h"
#include "platform/IniFile.h"
#include "platform/update/Handoff.h"
#include "platform/update/InstallOutcome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace vexa::update {

namespace {
const QString Section = QStringLiteral("SafeUpdate");

bool isWebAddress(const QUrl& url) {
    // QUrl gives the scheme in lower case, so "HTTPS" passes too; a local file address fails for
    // its scheme.
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// The address of a file that lies beside the program file on the server: the same folder, the file's name.
QUrl besideOnServer(const QUrl& program, const QString& name) {
    // Cuts the address back to its folder: a path "/v/app.exe?x=1" becomes "/v/", and the name
    // "mod.dll" then makes it "/v/mod.dll".
    QUrl url = program.adjusted(QUrl::RemoveFilename | QUrl::RemoveQuery | QUrl::RemoveFragment);
    // Both halves are already percent-encoded (a "+" in the name is "%2B"), so the path is set in
    // TolerantMode; the default mode would encode the percent signs a second time.
    url.setPath(url.path(QUrl::FullyEncoded) + QString::fromLatin1(QUrl::toPercentEncoding(name)),
                QUrl::TolerantMode);
    return url;
}

// Compares absolute paths as text, without following links, so it also works for a target that
// does not exist yet.
bool samePath(const QString& a, const QString& b) {
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}
} // namespace

// A relative companion is taken from the program's folder; an absolute one stays as it is.
QString UpdateKit::companionPath(const QString& companion) const {
    return QDir(QFileInfo(env_.program).absolutePath()).absoluteFilePath(companion);
}

// Companions are matched by file name alone and the first match wins. The name is not checked
// here: download() refuses one that is not plain before anything is fetched.
QString UpdateKit::targetOf(const QString& name) const {
    for (const QString& companion : env_.companions)
        if (QFileInfo(companion).fileName() == name)
            return companionPath(companion);
    return QFileInfo(env_.program).absolutePath() + QLatin1Char('/') + name;
}

// Keeps a reference to object, which must outlive the kit. The body reads env_, since environment
// has been moved from by then.
UpdateKit::UpdateKit(UpdateObject& object, KitEnvironment environment, QObject* parent)
    : QObject(parent), object_(object), env_(std::move(environment)), client_(new net::HttpClient(this)) {
    client_->setProxy(env_.proxy);
    connect(client_, &net::HttpClient::pageComplete, this, &UpdateKit::onPage);
    connect(client_, &net::HttpClient::failed, this, &UpdateKit::onFailed);
    connect(client_, &net::HttpClient::progress, this, [this](qint64 received, qint64 total) {
        Q_UNUSED(total);
        // The client counts only the file under way, so the finished ones are added: with files of
        // 1000 and 500 bytes, 200 bytes into the second reports 1200 of 1500.
        if (task_ == Task::Download)
            emit progress(received_ + received, total_);
    });
}

// Already false when lookDone(), downloaded() or downloadFailed() goes out, as task_ is cleared
// before the answer is handled.
bool UpdateKit::busy() const { return task_ != Task::None; }

QString UpdateKit::stagingPath() const { return env_.program + QStringLiteral(".descarga"); }

void UpdateKit::look(const QString& feedUrl) {
    cancel();
    const QUrl url(feedUrl.trimmed());
    if (!isWebAddress(url)) {
        // Queued, so that lookDone() comes after look() has returned, and not at all if the kit is
        // destroyed first.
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
    // Set before the request goes out: an answer that finds no task is dropped.
    task_ = Task::Look;
    client_->get(url);
}

void UpdateKit::download(const QString& address, const UpdateFeed& feed) {
    // Must come before files_ is cleared, because it removes the staging files of a download under
    // way by walking the old list.
    cancel();
    feed_ = feed;
    files_.clear();
    const QUrl url(address.trimmed());
    auto refuse = [this](const QString& message) {
        files_.clear();
        QMetaObject::invokeMethod(this, [this, message] { emit downloadFailed(message); }, Qt::QueuedConnection);
    };
    if (!isWebAddress(url) || feed.size() <= 0) {
        refuse(QStringLiteral("La direccion del programa nuevo no es valida."));
        return;
    }
    // The program goes in first: install() takes its staging path and hash from staged_ and feed_,
    // and treats the rest of the list as the other files.
    files_.append(KitFile{url, env_.program, stagingPath(), feed.size(), feed.sha256});
    QVector<KitFile> installer;
    for (const FeedFile& f : feed.archivos) {
        const QString target = targetOf(f.nombre);
        const bool repeated = std::any_of(files_.cbegin(), files_.cend(),
                                          [&target](const KitFile& k) { return samePath(k.target, target); });
        // No request has gone out yet, so a refusal here leaves no new staging file to remove.
        if (!isPlainFileName(f.nombre) || repeated || f.size() <= 0) {
            refuse(QStringLiteral("La actualizacion nombra un archivo no valido: no se instalara."));
            return;
        }
        KitFile file{besideOnServer(url, f.nombre), target, target + QStringLiteral(".descarga"), f.size(), f.sha256};
        // The installer's own file is swapped last.
        (samePath(target, env_.installer) ? installer : files_).append(file);
    }
    // With the installer at the end, the list order is program, other files in feed order,
    // installer.
    files_ += installer;
    current_ = 0;
    received_ = 0;
    total_ = 0;
    for (const KitFile& f : files_)
        total_ += f.size;
    task_ = Task::Download;
    fetch();
}

void UpdateKit::fetch() {
    net::HttpOptions options;
    options.openTimeoutMs = env_.openTimeoutMs;
    options.inactivityTimeoutMs = env_.inactivityTimeoutMs;
    // The limit is one byte above the announced size, 1001 for 1000, so a file of the right size
    // stays below it; finishDownload() then demands the exact size.
    options.maxPageSize = files_[current_].size + 1; // a file larger than announced is refused as it comes in
    client_->setOptions(options);
    client_->get(files_[current_].url);
}

void UpdateKit::cancel() {
    const Task was = task_;
    // Cleared before the abort, so that whatever the client reports during it finds no task to
    // finish.
    task_ = Task::None;
    if (client_->isBusy())
        client_->abort();
    if (was == Task::Download)
        discardDownload();
}

// Leaves files_ in place, as callers still read names from it afterwards. Emptying staged_ makes
// install() refuse until another download completes.
void UpdateKit::discardDownload() {
    QFile::remove(stagingPath());
    for (const KitFile& f : files_)
        QFile::remove(f.staging);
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
    // An aborted request ends without a signal; cancel() does its own removal of staging files.
    if (error == net::HttpClient::Error::Aborted)
        return;
    if (was == Task::Look) {
        emit lookDone(Look::Failed, QStringLiteral("No se pudo obtener el archivo de version: %1").arg(text));
    } else if (was == Task::Download) {
        discardDownload();
        const QString name = QFileInfo(files_.value(current_).target).fileName();
        if (error == net::HttpClient::Error::PageTooLarge)
            emit downloadFailed(QStringLiteral("La descarga de %1 no tiene el tamano anunciado: no se instalara.")
                                    .arg(name));
        else
            emit downloadFailed(QStringLiteral("No se pudo descargar %1 de la version nueva: %2").arg(name, text));
    }
}

void UpdateKit::finishLook(const QByteArray& page) {
    QString why;
    const std::optional<UpdateFeed> feed = readFeed(page, &why);
    if (!feed) {
        emit lookDone(Look::Failed, QStringLiteral("El archivo de version no es valido: %1.").arg(why));
        return;
    }
    // Stored before the checks below, so feed() also returns a feed that was refused; the result
    // in lookDone() says whether it may be used.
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
    // An installed version that cannot be parsed becomes an empty list, which compares as 0, so an
    // offered "1.0" counts as newer.
    const auto installed = parseVersion(object_.text(PROGRAMVERSION)).value_or(QVector<qint64>{});
    const int order = compareVersions(*offered, installed);
    // Missing numbers count as 0, so "1.3" and "1.3.0" are equal; an equal version matters only
    // when some files were found of another version.
    const bool reinstall = order == 0 && !object_.otherVersions().isEmpty();
    if (order < 0 || (order == 0 && !reinstall)) {
        emit lookDone(Look::UpToDate, QStringLiteral("El programa esta al dia (version %1).")
                                          .arg(object_.text(PROGRAMVERSION)));
        return;
    }
    QString refused;
    // Reached only for a version that could be installed; an older or equal one has already ended
    // as UpToDate, whatever its signature.
    switch (feed->check(env_.publicKey, &refused)) {
    case UpdateFeed::Check::Sound:
        break;
    case UpdateFeed::Check::BadSignature:
        emit lookDone(Look::Refused, QStringLiteral("La version %1 no pasa la verificacion de su firma: no se "
                                                    "instalara.")
                                         .arg(feed->version));
        return;
    // The refused text comes from the feed, so at most 60 characters of it go into the message.
    case UpdateFeed::Check::BadName:
        emit lookDone(Look::Refused,
                      QStringLiteral("La version %1 nombra un archivo con un nombre no permitido "
                                     "(\"%2\"): no se instalara.")
                          .arg(feed->version, refused.left(60)));
        return;
    case UpdateFeed::Check::BadSize:
        emit lookDone(Look::Refused,
                      QStringLiteral("La version %1 anuncia un tamano no valido (\"%2\"): no se "
                                     "instalara.")
                          .arg(feed->version, refused.left(60)));
        return;
    case UpdateFeed::Check::BadHash:
        emit lookDone(Look::Refused,
                      QStringLiteral("La version %1 anuncia una suma de verificacion no valida "
                                     "(\"%2\"): no se instalara.")
                          .arg(feed->version, refused.left(60)));
        return;
    }
    if (reinstall) {
        // The installed version again: worth it only when it carries every file found of another version.
        const auto& others = object_.otherVersions();
        for (auto i = others.cbegin(); i != others.cend(); ++i) {
            const bool carried = std::any_of(feed->archivos.cbegin(), feed->archivos.cend(),
                                             [&i](const FeedFile& f) { return f.nombre == i.key(); });
            if (!carried) {
                emit lookDone(Look::UpToDate,
                              QStringLiteral("El programa esta al dia (version %1), pero %2 es de la "
                                             "version %3 y el servidor no lo trae.")
                                  .arg(object_.text(PROGRAMVERSION), i.key(), i.value()));
                return;
            }
        }
        // There is at least one entry here, since reinstall requires it.
        const QString first = others.firstKey();
        emit lookDone(Look::Reinstall,
                      QStringLiteral("%1 es de la version %2: se puede instalar de nuevo el de la "
                                     "version %3.")
                          .arg(first, others.value(first), feed->version));
        return;
    }
    for (const QString& companion : env_.companions) {
        const QString name = QFileInfo(companion).fileName();
        const bool carried = std::any_of(feed->archivos.cbegin(), feed->archivos.cend(),
                                         [&name](const FeedFile& f) { return f.nombre == name; });
        // A companion that is not on disk cannot be left behind at the old version, so its absence
        // from the feed is accepted.
        if (!carried && QFileInfo::exists(companionPath(companion))) {
            emit lookDone(Look::Refused, QStringLiteral("La version %1 no trae %2, que el programa necesita de su "
                                                        "misma version: no se instalara.")
                                             .arg(feed->version, name));
            return;
        }
    }
    emit lookDone(Look::NewVersion, QStringLiteral("Hay una version nueva: %1.").arg(feed->version));
}

void UpdateKit::finishDownload(const QByteArray& page) {
    // This reference stays valid through fail(), because discardDownload() does not change files_.
    const KitFile& file = files_[current_];
    const QString name = QFileInfo(file.target).fileName();
    auto fail = [this](const QString& message) {
        discardDownload();
        emit downloadFailed(message);
    };
    if (page.size() != file.size) {
        fail(QStringLiteral("La descarga de %1 no tiene el tamano anunciado: no se instalara.").arg(name));
        return;
    }
    if (sha256Hex(page) != file.sha256) {
        fail(QStringLiteral("La descarga de %1 no coincide con su suma de verificacion: no se instalara.").arg(name));
        return;
    }
    QString error;
    // Reached only after size and hash match, so a wrong download is not written to its staging
    // file.
    if (!writePrivateFile(file.staging, page, &error)) {
        fail(QStringLiteral("No se pudo guardar la descarga: %1").arg(error));
        return;
    }
    received_ += file.size;
    if (++current_ < files_.size()) {
        // onPage() has cleared the task, so it is set again; otherwise the next file's answer
        // would be ignored.
        task_ = Task::Download;
        fetch();
        return;
    }
    staged_ = stagingPath();
    emit downloaded();
}

bool UpdateKit::install(QString* error) {
    // The files have lain on disk since the download, so each is hashed again just before it is
    // handed over.
    const bool sound = !staged_.isEmpty() && !files_.isEmpty() &&
                       std::all_of(files_.cbegin(), files_.cend(),
                                   [](const KitFile& f) { return sha256OfFile(f.staging) == f.sha256; });
    if (!sound) {
        discardDownload();
        if (error)
            *error = QStringLiteral("La descarga ya no coincide con su suma de verificacion: no se instalara.");
        return false;
    }
    Handoff h;
    h.staged = staged_;
    h.sha256 = feed_.sha256;
    h.program = env_.program;
    QString installer = env_.installer;
    // Skips the program, which staged, sha256 and program of the hand-off already describe.
    for (const KitFile& f : files_.mid(1)) {
        h.files.append(HandoffFile{f.staging, f.sha256, f.target});
        // The update's own installer does the work, from its verified download.
        if (samePath(f.target, env_.installer)) {
            installer = f.staging;
            // A downloaded file may lack the permission to run; this sets read, write and execute
            // for the owner.
            QFile::setPermissions(installer, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }
    h.pid = env_.pid;
    h.workdir = env_.workdir;
    h.arguments = env_.arguments;
    const QString handoffPath = env_.program + QStringLiteral(".instalar");
    if (!h.write(handoffPath, error)) {
        discardDownload();
        return false;
    }
    // What the next start is told if this version does not take.
    const QString noteFolder = env_.workdir.isEmpty() ? QFileInfo(env_.program).absolutePath() : env_.workdir;
    // Noted before the launch, and each failure from here on also takes back the hand-off file.
    if (!noteAttempt(noteFolder, feed_.version, object_.text(PROGRAMVERSION), error)) {
        QFile::remove(handoffPath);
        discardDownload();
        return false;
    }
    if (!env_.launcher || !QFileInfo(installer).isAbsolute() ||
        !env_.launcher->startDetached(installer, {handoffPath}, error)) {
        if (error && error->isEmpty())
            *error = QStringLiteral("No se pudo iniciar el instalador.");
        QFile::remove(handoffPath);
        // The installer did not start, so the note of the attempt must not remain for the next
        // start.
        QFile::remove(attemptFile(noteFolder));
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
    // Without a clock function the day is 0. The option in object_ changes even if the file then
    // cannot be written.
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
    // Stops before saving, so a file that failed to load is not overwritten with this key alone.
    if (!ini.load())
        return false;
    ini.setValue(Section, key, value);
    return ini.save();
}

} // namespace vexa::update
