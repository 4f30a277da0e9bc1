#pragma once

// The update folder holds the update kit: its options (UpdateObject.h), the signed feed (UpdateFeed.h), the
// hand-off to the installer (Handoff.h) and the kit that drives them (this file). It belongs to the platform
// layer and uses only the rest of the platform (net, xml, INI files, the program launcher).

#include "platform/net/HttpClient.h"
#include "platform/update/UpdateFeed.h"
#include "platform/update/UpdateObject.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>

#include <functional>

namespace vexa {
class ProgramLauncher;
}

namespace vexa::update {

// Where the kit finds what it works on.
struct KitEnvironment {
    QString quorest;       // the file of the [SafeUpdate] keys
    QString program;       // the program file an update replaces
    QString installer;     // the installer program, an absolute path
    QString workdir;       // the terminal's working folder (the installer starts the program there again)
    QStringList arguments; // the terminal's arguments
    qint64 pid = 0;        // the terminal's process
    QByteArray publicKey;  // the key update feeds are signed with (32 bytes); empty: no update is accepted
    // Files of the installation that belong to the program's version (the web-engine module), each where the
    // installation has it (a plain name: beside the program): a newer version whose feed does not carry one
    // of them that the installation has is refused, so the program never runs beside one of another version,
    // and the feed's file of that name replaces it where it is (in the installed layout the module lies in
    // lib/vexa/, not beside the program). Any other file of a feed goes beside the program.
    QStringList companions;
    ProgramLauncher* launcher = nullptr;
    std::function<qint64()> today; // day number of today
    net::ProxySettings proxy;
    int openTimeoutMs = 20000;
    int inactivityTimeoutMs = 300000;
};

// The update kit's work: a look at the version file, the download of a newer version, the hand-off to the
// installer, and the [SafeUpdate] keys of quorest.ini. Everything asynchronous, on the GUI thread.
class UpdateKit : public QObject {
    Q_OBJECT
  public:
    enum class Look {
        UpToDate,   // the feed's version is not above the installed one
        NewVersion, // newer, of this program, signed
        Refused,    // newer but a check failed: never installed
        Reinstall,  // the installed version, signed, carrying the files of the installation found of another
                    // version (UpdateObject::otherVersions()): it can put them back
        Failed,     // no feed (bad address, no answer, not readable, another program, no version)
    };
    Q_ENUM(Look)

    UpdateKit(UpdateObject& object, KitEnvironment environment, QObject* parent = nullptr);

    // Fetches the version file. lookDone() follows once.
    void look(const QString& feedUrl);
    // Downloads the program file of a verified feed, then each other file it carries from beside the program
    // file's address (same folder, the file's name), each into its staging file beside the file it replaces,
    // checking each one's size and hash as it comes. downloaded() (every file there and sound) or
    // downloadFailed() (no staging file left) follows once; progress() over all the files before.
    void download(const QString& url, const UpdateFeed& feed);
    void cancel();      // stops the look or download under way; the staging files go
    bool busy() const;
    // The staging file of the program once every file is downloaded (empty before).
    const QString& staged() const { return staged_; }
    QString stagingPath() const;
    // Where each file of a download goes: its staging file and the file it replaces, the program first and
    // the installer last (filled by download()).
    struct KitFile {
        QUrl url;
        QString target;
        QString staging;
        qint64 size = 0;
        QString sha256;
    };
    const QVector<KitFile>& files() const { return files_; }
    // Checks every staged file again, writes the hand-off, starts the installer (the update's own installer,
    // from its verified staging file, when the update carries one). False with a Spanish *error; the staging
    // files then go.
    bool install(QString* error);
    void discardDownload();

    // [SafeUpdate] of quorest.ini. Each write reads the file again and writes only its own key.
    QString skipVersion() const;
    bool setSkipVersion(const QString& version);
    bool recordLook(); // LastCheck := today, LastUpdate := option 7

    const UpdateFeed& feed() const { return feed_; }

  signals:
    void lookDone(vexa::update::UpdateKit::Look result, const QString& message);
    void progress(qint64 received, qint64 total);
    void downloaded();
    void downloadFailed(const QString& message);

  private:
    enum class Task { None, Look, Download };
    void onPage(const QByteArray& page, qint64 length);
    void onFailed(net::HttpClient::Error error, const QString& text);
    void finishLook(const QByteArray& page);
    void finishDownload(const QByteArray& page);
    bool writeKey(const QString& key, const QString& value);
    QString companionPath(const QString& companion) const;
    QString targetOf(const QString& name) const; // where the feed's file of that name goes
    void fetch();

    // The files of the download under way and how far it is.
    QVector<KitFile> files_;
    qsizetype current_ = 0;
    qint64 received_ = 0, total_ = 0;

    UpdateObject& object_;
    KitEnvironment env_;
    net::HttpClient* client_ = nullptr;
    Task task_ = Task::None;
    UpdateFeed feed_;
    QString staged_;
};

} // namespace vexa::update
