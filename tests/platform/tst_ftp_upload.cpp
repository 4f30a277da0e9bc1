/*
 * Uploads files to a real FTP server, started once for the run, and checks what the server's
 * folder then holds, what the result says and what gets logged. initTestCase starts the server on
 * a temporary folder and builds the content for the byte-exact tests; the tests take a ready job
 * from job(), change the fields under test and run it. FtpClient::run returns the result directly,
 * while an FtpClient object delivers it later through finished(), so those tests need the event
 * loop. The server's folder is not emptied between tests, so a file that is checked for needs a
 * remote name of its own.
 */
#include "fakes/AuthServerDouble.h"
#include "fakes/FtpFixture.h"
#include "platform/net/FtpClient.h"
#include "platform/net/NetLog.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using vexa::fakes::FtpFixture;
using vexa::net::FtpClient;
using vexa::net::FtpJob;
using vexa::net::FtpResult;

namespace {

// Global because a Qt message handler is a plain function and can carry no state of its own. It
// must be cleared before the handler is installed.
QStringList captured;
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& message) {
    captured.append(message);
}

} // namespace

class TestFtpUpload : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void putsTheFileByteForByte_data();
    void putsTheFileByteForByte();
    void failuresGiveTheirStage_data();
    void failuresGiveTheirStage();
    void activeModeReallyListens();
    void workerThreadDeliversOnTheCallersThread();
    void deletingTheClientDuringAnUpload();
    void thePasswordIsNeverLogged();

  private:
    QString writeLocal(const QString& name, const QByteArray& bytes);
    FtpJob job(const QString& localFile) const;

    // Declared before the fixture, so that the folder outlives the server working in it even if
    // cleanupTestCase did not run.
    QTemporaryDir serverRoot_;
    QTemporaryDir localFolder_;
    std::unique_ptr<FtpFixture> fixture_;
    // Built once in initTestCase and then only read; several tests compare the server's copy with
    // it.
    QByteArray content_;
};

void TestFtpUpload::initTestCase() {
    // A skip in initTestCase skips the whole run, so the tests can use fixture_ without checking
    // it for null.
    if (!FtpFixture::available())
        QSKIP("python3-pyftpdlib is not installed for /usr/bin/python3");
    QVERIFY(serverRoot_.isValid());
    QVERIFY(localFolder_.isValid());
    fixture_ = std::make_unique<FtpFixture>(serverRoot_.path());
    QVERIFY2(fixture_->start(), qPrintable(fixture_->errorText()));

    // Every byte value, line ends of both kinds and an end-of-file mark: an ASCII-mode transfer would change
    // them. Then a reconciliation-style line and a large random tail.
    for (int i = 0; i < 256; ++i)
        content_.append(char(i));
    content_ += "\r\n\n\r\x1a\x00\xff";
    content_ += "10000012345BCID0000000000000000001CONF00000120150520"
                "0000015075\r\n";
    QByteArray tail(300 * 1024, Qt::Uninitialized);
    // The fixed seed gives the same bytes in each run, so a failing transfer can be repeated.
    QRandomGenerator generator(20150520);
    for (char& c : tail)
        c = char(generator.bounded(256));
    content_ += tail;
}

void TestFtpUpload::cleanupTestCase() {
    // Ends the server before the members holding its folder are destroyed. After a skip the
    // pointer is null and this does nothing.
    fixture_.reset();
}

// Runs before each test function and data row. mkpath also succeeds when the folder is already
// there, so repeating it costs nothing.
void TestFtpUpload::init() {
    QDir root(serverRoot_.path());
    root.mkpath("entrada");
}

// Gives the path of the written file, or an empty string when it cannot be opened or takes fewer
// bytes than given. The file is closed on return, so its content is on disk before an upload reads
// it.
QString TestFtpUpload::writeLocal(const QString& name, const QByteArray& bytes) {
    const QString path = localFolder_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// A job that should succeed against the fixture once its local file exists. The transfer mode,
// remote folder and remote name keep FtpJob's own defaults, so a test that depends on one of them
// sets it.
FtpJob TestFtpUpload::job(const QString& localFile) const {
    FtpJob job;
    job.host = "127.0.0.1";
    job.port = fixture_->port();
    job.user = FtpFixture::User;
    job.password = FtpFixture::Password;
    job.localFile = localFile;
    job.connectTimeoutMs = 5000;
    job.idleTimeoutMs = 5000;
    return job;
}

// landsIn is the path under the server's root where the file must appear. It differs in each row,
// so a file left by an earlier row cannot make a later one pass.
void TestFtpUpload::putsTheFileByteForByte_data() {
    QTest::addColumn<bool>("passive");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("remoteName");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("landsIn");
    QTest::newRow("passive, root") << true << "/"
                                   << "12015052001.txt" << FtpFixture::User << "12015052001.txt";
    QTest::newRow("active, root") << false << "/"
                                  << "12015052002.txt" << FtpFixture::User << "12015052002.txt";
    QTest::newRow("passive, folder") << true << "/entrada"
                                     << "a.txt" << FtpFixture::User << "entrada/a.txt";
    QTest::newRow("active, relative folder") << false << "entrada"
                                             << "b.txt" << FtpFixture::User << "entrada/b.txt";
    QTest::newRow("no folder change") << true << ""
                                      << "c.txt" << FtpFixture::User << "c.txt";
    // An empty remote name makes the file land under its local name, which is why landsIn is the
    // name given to writeLocal in the test.
    QTest::newRow("local name kept") << true << "/"
                                     << "" << FtpFixture::User << "local.bin";
    // An empty user asks for an anonymous login; the test then replaces the fixture's password as
    // well.
    QTest::newRow("anonymous") << true << "/"
                               << "anonimo.txt"
                               << ""
                               << "anonimo.txt";
}

void TestFtpUpload::putsTheFileByteForByte() {
    QFETCH(bool, passive);
    QFETCH(QString, folder);
    QFETCH(QString, remoteName);
    QFETCH(QString, user);
    QFETCH(QString, landsIn);
    const QString local = writeLocal("local.bin", content_);
    QVERIFY(!local.isEmpty());
    FtpJob upload = job(local);
    upload.passive = passive;
    upload.remoteFolder = folder;
    upload.remoteName = remoteName;
    upload.user = user;
    if (user.isEmpty())
        upload.password = "terminal@vexa.test";
    const FtpResult result = FtpClient::run(upload);
    QVERIFY2(result.ok, qPrintable(result.message));
    // Put is also the stage of a successful upload, so the stage alone does not tell success from
    // failure; ok does.
    QCOMPARE(result.stage, FtpResult::Stage::Put);
    QCOMPARE(result.bytesSent, qint64(content_.size()));
    // Read straight from the server's disk and not through FTP, so a fault in the client cannot
    // hide itself on the way back.
    QFile landed(QDir(serverRoot_.path()).filePath(landsIn));
    QVERIFY2(landed.open(QIODevice::ReadOnly), qPrintable(landed.fileName()));
    QCOMPARE(landed.readAll(), content_);
}

// Each row spoils one thing and names the stage that must report it. The steps before that stage
// have to succeed: the read-only user, for instance, gets through login and the folder change and
// is refused at the put.
void TestFtpUpload::failuresGiveTheirStage_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("refusedPort");
    QTest::addColumn<bool>("missingLocal");
    QTest::addColumn<FtpResult::Stage>("stage");
    QTest::newRow("wrong password") << FtpFixture::User << "mala"
                                    << "/" << false << false << FtpResult::Stage::Login;
    QTest::newRow("unknown user") << "nadie"
                                  << "x"
                                  << "/" << false << false << FtpResult::Stage::Login;
    QTest::newRow("read-only user") << FtpFixture::ReadOnlyUser << FtpFixture::ReadOnlyPassword << "/"
                                    << false << false << FtpResult::Stage::Put;
    QTest::newRow("missing folder") << FtpFixture::User << FtpFixture::Password << "/no-existe" << false
                                    << false << FtpResult::Stage::ChangeFolder;
    QTest::newRow("nobody listening")
        << FtpFixture::User << FtpFixture::Password << "/" << true << false << FtpResult::Stage::Connect;
    // A missing local file is reported at the put stage, not at the connect stage.
    QTest::newRow("local file missing")
        << FtpFixture::User << FtpFixture::Password << "/" << false << true << FtpResult::Stage::Put;
}

void TestFtpUpload::failuresGiveTheirStage() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, folder);
    QFETCH(bool, refusedPort);
    QFETCH(bool, missingLocal);
    QFETCH(FtpResult::Stage, stage);
    // For the missing file only the path is built and nothing is written. The other rows send a
    // small file whose name must not turn up on the server.
    const QString local =
        missingLocal ? localFolder_.filePath("no-existe.txt") : writeLocal("rechazado.txt", "contenido\r\n");
    FtpJob upload = job(local);
    upload.user = user;
    upload.password = password;
    upload.remoteFolder = folder;
    if (refusedPort)
        upload.port = vexa::fakes::AuthServerDouble::refusedPort();
    const FtpResult result = FtpClient::run(upload);
    QVERIFY(!result.ok);
    QCOMPARE(result.stage, stage);
    QVERIFY(!result.message.isEmpty());
    // A password of one or two characters, such as the "x" of the unknown user, can occur in any
    // message by chance, so it is exempt. The four letters of "mala" are checked.
    QVERIFY(!result.message.contains(password) || password.size() < 3);
    // No remote name is set, so an upload that got through by mistake would land under the local
    // name looked for here.
    QVERIFY(!QFile::exists(QDir(serverRoot_.path()).filePath("rechazado.txt")));
}

void TestFtpUpload::activeModeReallyListens() {
    // In active mode the terminal listens for the server's data connection: an address that is not this
    // machine's cannot be listened on, so the put fails (nothing leaves the machine), while passive mode
    // ignores that address.
    const QString local = writeLocal("activo.txt", "datos\r\n");
    FtpJob upload = job(local);
    // This address belongs to a block reserved for documentation, so no test machine should own
    // it.
    upload.activeAddress = "192.0.2.1";
    upload.passive = false;
    const FtpResult failed = FtpClient::run(upload);
    QVERIFY(!failed.ok);
    QCOMPARE(failed.stage, FtpResult::Stage::Put);
    // Only the mode changes and the bad address stays in the job, so success here shows that
    // active mode alone made the first attempt fail.
    upload.passive = true;
    const FtpResult ok = FtpClient::run(upload);
    QVERIFY2(ok.ok, qPrintable(ok.message));
}

void TestFtpUpload::workerThreadDeliversOnTheCallersThread() {
    const QString local = writeLocal("hilo.txt", content_.left(5000));
    FtpClient client;
    QThread* deliveredOn = nullptr;
    connect(&client, &FtpClient::finished, this, [&] { deliveredOn = QThread::currentThread(); });
    // Created before start(), so that no delivery can be missed.
    QSignalSpy finished(&client, &FtpClient::finished);
    FtpJob upload = job(local);
    upload.remoteName = "hilo.txt";
    QVERIFY(client.start(upload));
    QVERIFY(client.isBusy());
    QVERIFY(!client.start(upload)); // one upload at a time
    QCOMPARE(finished.count(), 0);  // never delivered from inside start()
    // start() only begins the work; the result arrives while this wait runs the event loop.
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(deliveredOn, QThread::currentThread());
    QVERIFY(!client.isBusy());
    const FtpResult result = finished.at(0).at(0).value<FtpResult>();
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(FtpResult::commandName(result.stage), QStringLiteral("putfile"));
    QFile landed(QDir(serverRoot_.path()).filePath("hilo.txt"));
    QVERIFY(landed.open(QIODevice::ReadOnly));
    QCOMPARE(landed.readAll(), content_.left(5000));

    // The next upload may start once the first is delivered.
    upload.password = "mala";
    QVERIFY(client.start(upload));
    QVERIFY(finished.wait(10000));
    // The spy keeps the first delivery, so the second upload's result is at index 1.
    QCOMPARE(finished.at(1).at(0).value<FtpResult>().stage, FtpResult::Stage::Login);
    QCOMPARE(FtpResult::commandName(FtpResult::Stage::ChangeFolder), QStringLiteral("changedir"));
}

void TestFtpUpload::deletingTheClientDuringAnUpload() {
    const QString local = writeLocal("borrado.bin", content_);
    // The guarded pointer turns null when the client is deleted, so no dangling pointer is left
    // behind for the rest of the test.
    QPointer<FtpClient> client = new FtpClient;
    bool delivered = false;
    connect(client, &FtpClient::finished, this, [&] { delivered = true; });
    FtpJob upload = job(local);
    upload.remoteName = "borrado.bin";
    QVERIFY(client->start(upload));
    // Deleted right after start(), while the upload is expected to be still under way. The file of
    // more than 300 KB makes that likely.
    delete client.data();
    // The upload finishes on its own; its result goes nowhere.
    QTRY_VERIFY_WITH_TIMEOUT(
        QFile(QDir(serverRoot_.path()).filePath("borrado.bin")).size() == content_.size(), 10000);
    // The complete file shows that the data has arrived, but a result could still be queued. This
    // runs the event loop a little longer so that a stray delivery would set the flag.
    QTest::qWait(100);
    QVERIFY(!delivered);
}

void TestFtpUpload::thePasswordIsNeverLogged() {
    const QString local = writeLocal("log.txt", "x");
    // The most talkative level, so that a secret logged at any level would show up.
    vexa::net::setLogLevel(vexa::net::LogLevel::All);
    captured.clear();
    // Installed only around the two uploads and removed before the checks, so a failing check
    // neither leaves it in place nor has its own message captured.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    FtpJob good = job(local);
    good.remoteName = "log.txt";
    const FtpResult ok = FtpClient::run(good);
    // The refused login is covered too, because an error path could quote what the server was
    // sent.
    FtpJob bad = job(local);
    bad.password = "clave-secreta-mala";
    const FtpResult refused = FtpClient::run(bad);
    qInstallMessageHandler(previous);
    vexa::net::setLogLevel(vexa::net::LogLevel::None);
    QVERIFY(ok.ok);
    QVERIFY(!refused.ok);
    QVERIFY(captured.size() >= 2); // the log does speak
    for (const QString& line : std::as_const(captured)) {
        QVERIFY2(!line.contains(FtpFixture::Password), qPrintable(line));
        QVERIFY2(!line.contains("clave-secreta-mala"), qPrintable(line));
        QVERIFY2(!line.contains(FtpFixture::User), qPrintable(line));
        QVERIFY2(!line.contains("127.0.0.1"), qPrintable(line));
    }
}

// Needs a QCoreApplication for the event loop behind the waits and queued signals, but no display.
QTEST_GUILESS_MAIN(TestFtpUpload)
#include "tst_ftp_upload.moc"
