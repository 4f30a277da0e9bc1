#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

namespace vexa::net {

// One upload: log in, change to a folder, put one local file in binary (TYPE I) under a remote name, quit.
struct FtpJob {
    QString host; // server name or address (no scheme)
    quint16 port = 21;
    QString user;                // blank: "anonymous"
    QString password;            // never logged
    bool passive = true;         // passive mode; false: active mode (the server connects back)
    QString activeAddress = "-"; // active mode: the address to listen on, "-" for the control link's own
    QString remoteFolder =
        "/";            // folder to change to; "/" the server's root, a relative name from the login folder
    QString localFile;  // file to send
    QString remoteName; // name on the server (a plain name, no folder); blank: the local file's name
    int connectTimeoutMs = 20000;
    int idleTimeoutMs = 60000; // the server gives no answer or the transfer stalls this long
};

// What became of an upload.
struct FtpResult {
    enum class Stage {
        Connect,      // reaching the server
        Login,        // user and password
        ChangeFolder, // the folder change
        Put           // the data connection and the file transfer (also: reading the local file)
    };
    Stage stage = Stage::Connect; // the stage that failed, or Put when everything went through
    bool ok = false;
    QString message; // Spanish text for the clerk (empty when ok)
    qint64 bytesSent = 0;

    // The kit's command names of the stage: "connect", "login", "changedir", "putfile".
    static QString commandName(Stage stage);
};

// An FTP client over libcurl. start() runs the job on a worker thread and returns at once; finished() is
// delivered on the thread that owns the client (queued), once per job. The job owns copies of everything it
// needs, so deleting the client meanwhile is safe (the result is then dropped).
class FtpClient : public QObject {
    Q_OBJECT
  public:
    explicit FtpClient(QObject* parent = nullptr);
    ~FtpClient() override;

    // Starts the upload; false when one is still under way (nothing is started).
    bool start(const FtpJob& job);
    bool isBusy() const { return busy_; }

    // The upload itself, synchronous, on the calling thread (the worker's body; for tools and tests).
    static FtpResult run(const FtpJob& job);

  signals:
    void finished(const vexa::net::FtpResult& result);

  private:
    struct Relay; // shared with the worker: who gets the result, if anyone still does
    void deliver(const FtpResult& result);

    bool busy_ = false;
    std::shared_ptr<Relay> relay_;
};

} // namespace vexa::net

Q_DECLARE_METATYPE(vexa::net::FtpResult)
Q_DECLARE_METATYPE(vexa::net::FtpResult::Stage)
