// The update kit and the logic of the two update windows, against the HTTP double: versions, the signed
// version file, the look, the download, the hand-off to the installer, and when automatic looks are due.
#include "core/update/SafeAutoUpdateController.h"
#include "core/update/SafeDownloadController.h"
#include "fakes/HttpDouble.h"
#include "platform/CashDrawer.h"
#include "platform/IniFile.h"
#include "platform/update/Handoff.h"
#include "platform/update/UpdateFeed.h"
#include "platform/update/UpdateKit.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>

using namespace vexa;
using namespace vexa::update;
using fakes::HttpDouble;
using fakes::HttpResponse;

namespace {

// The update file of the tests (tests/data/update/vexa-1.28.9): 12 bytes; its SHA-256 from sha256sum.
const char* const FileSha = "0738a8a3e47f8a2ca375ee82894dd65572e0bdbdd04e278c968bb54bd44781fd";
// Counts to 12 with the closing line feed: 4 letters, a space, 6 characters of version and the
// feed. The size "12" in the feeds below and FileSha depend on these exact bytes.
const QByteArray FileBytes = "vexa 1.28.9\n";

// A test key pair made from a fixed seed; the real key is a build setting and never in the tree.
struct TestKey {
    // Raw bytes as libsodium uses them, not hex text.
    QByteArray publicKey, secretKey;
    TestKey() {
        // The library has to be initialised before its other calls. It returns 0 the first time
        // and 1 when it was already initialised, so both count as success.
        QVERIFY(sodium_init() >= 0);
        unsigned char seed[crypto_sign_SEEDBYTES];
        // The seed is the bytes 1, 2, 3 and so on, so the key pair, and with it the signatures
        // made from it, come out the same in each run.
        for (unsigned i = 0; i < sizeof seed; ++i)
            seed[i] = static_cast<unsigned char>(i + 1);
        unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_seed_keypair(pk, sk, seed);
        publicKey = QByteArray(reinterpret_cast<char*>(pk), sizeof pk);
        secretKey = QByteArray(reinterpret_cast<char*>(sk), sizeof sk);
    }
};

// Builds a feed that verifies as it stands. A test that changes a field of the result afterwards
// has broken the signature, unless it signs again.
UpdateFeed signedFeed(const TestKey& key, const QString& version = "1.28.9") {
    UpdateFeed f;
    f.programa = "VEXA";
    f.version = version;
    f.tamano = "12";
    f.sha256 = FileSha;
    // The signature comes last because it is computed from the fields set above.
    f.firma = signFeed(f, key.secretKey);
    return f;
}

// The web-engine module of the tests' version 1.28.9 and its SHA-256 (from sha256sum).
const QByteArray ModuleBytes = "modulo 1.28.9\n";
// Belongs to the 14 bytes of ModuleBytes, line feed included. Changing those bytes means changing
// this hash and the size "14" in signedKit().
const char* const ModuleSha = "b23a0c6327ad7361c8c6ff2d6fcb9815d3835772ddbb3d16e757b773062c41c9";
const char* const ModuleName = "libvexa-webengine.so";

// Version 1.28.9 of the program and its module, signed together.
UpdateFeed signedKit(const TestKey& key) {
    UpdateFeed f;
    f.programa = "VEXA";
    f.version = "1.28.9";
    f.tamano = "12";
    f.sha256 = FileSha;
    // The list has to be complete before signing, since the name, size and hash of a listed file
    // are part of the signed bytes.
    f.archivos = {FeedFile{ModuleName, "14", ModuleSha}};
    f.firma = signFeed(f, key.secretKey);
    return f;
}

// Gives the marker text when the file cannot be opened, so a missing file is not mistaken for an
// empty one in a comparison.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no existe)");
}

} // namespace

// Qt Test runs the private slots as tests, with init() before each one and before each data row. A
// slot ending in _data fills the table for the test of the same name. One object serves the whole
// run, so whatever a test leaves in the members stays there unless init() resets it.
class TestUpdate : public QObject {
    Q_OBJECT

    TestKey key_;
    // Starts listening once, in the first init(), and keeps its port for the rest of the run.
    HttpDouble web_;
    // A fresh folder for each test. It plays the installation: the program, its settings file and
    // the downloads all live in it.
    std::unique_ptr<QTemporaryDir> dir_;
    // State shared between the two controllers and the tests: options are set here before a look
    // and results are read from here after it.
    UpdateObject object_;
    // Takes the place of really starting a program. The tests read the program and arguments from
    // its starts list.
    RecordingLauncher launcher_;
    // The messages the download controller sent to the main window, in order of arrival.
    QList<int> posted_;
    // The current day as a plain day number. Tests move time by changing it, and init() does not
    // put it back, so checks compare with today_ and not with 80000.
    qint64 today_ = 80000;

    // Builds the settings from the current dir_, so it has to be called after init() has made the
    // folder. The result points at launcher_ and at this object and must not outlive them.
    KitEnvironment environment() {
        KitEnvironment e;
        e.quorest = dir_->filePath("quorest.ini");
        e.program = dir_->filePath("vexa");
        e.installer = "/opt/vexa/safeupdateinstaller";
        e.workdir = dir_->path();
        e.arguments = QStringList{"--x"};
        e.pid = 4242;
        e.publicKey = key_.publicKey;
        e.launcher = &launcher_;
        // Reads today_ at the moment of the call, so a day changed after the controller was built
        // is still seen.
        e.today = [this] { return today_; };
        // Both limits stay well below the 5000 ms the tests wait. A server that never answers
        // therefore ends in a failed look before the test itself gives up.
        e.openTimeoutMs = 1500;
        e.inactivityTimeoutMs = 1500;
        return e;
    }

    // The download window's logic, opened with p2 and p3 (on another environment, another program address).
    std::unique_ptr<SafeDownloadController> download(const QString& p2, const QString& p3,
                                                     std::optional<KitEnvironment> e = {},
                                                     const QString& program = "/vexa") {
        // With p3 "0" the look behaves as if asked for from the menu, with "1" as an automatic
        // one. An empty p2 is a plain look; the test of the automatic look passes the version
        // found before. environment() is only called when the caller gave none of its own.
        auto c = std::make_unique<SafeDownloadController>(
            object_, e ? *e : environment(), web_.url("/vexa.xml"), web_.url(program), "1", p2, p3,
            [this](int n) { posted_ << n; });
        return c;
    }

    // Answers the version file and the program. A test whose feed lists more files has to add a
    // route for each of them itself.
    void serve(const UpdateFeed& feed, const QByteArray& file = FileBytes) {
        web_.route("/vexa.xml", HttpResponse::ok(feed.toXml()));
        web_.route("/vexa", HttpResponse::ok(file, "application/octet-stream"));
    }

    // Replaces the whole file. The bytes are flushed when f goes out of scope, so the file is
    // complete once this returns.
    static void writeTo(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    static void waitFor(SafeDownloadController& c, SafeDownloadController::Estado e) {
        // Keeps the event loop running while it polls, which the network replies need in order to
        // arrive. The state has to be one the controller stays in until the test acts.
        QTRY_COMPARE_WITH_TIMEOUT(c.estado(), e, 5000);
    }

  private slots:
    void init() {
        // Replacing the pointer also deletes the folder of the previous test with everything in
        // it.
        dir_ = std::make_unique<QTemporaryDir>();
        QFile program(dir_->filePath("vexa"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("vexa 1.28.8\n");
        // Closed here so that the old program's bytes are on disk before a controller looks at the
        // folder.
        program.close();
        // Drops options and results left by the previous test, such as the ASKUSER and
        // ASKBEFOREINSTALL values that withoutQuestions() sets to 0.
        object_ = UpdateObject{};
        // The installed version that the looks compare with: 1.28.9 counts as newer, 1.28.8 as up
        // to date.
        object_.setStartupOptions("1.28.8");
        launcher_.starts.clear();
        posted_.clear();
        // The port is 0 until the server listens, so listen() is called for the first test only.
        if (web_.port() == 0)
            QVERIFY(web_.listen() != 0);
        // Leaves the request list empty, so a test can compare the full list of paths it caused.
        web_.clearRecords();
    }

    void versions_data() {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<int>("order"); // against 1.28.8; 9: no version
        // Parts compare as numbers: 10 is above 8, although as text "1.28.10" would sort before
        // "1.28.8".
        QTest::newRow("patch 10") << "1.28.10" << 1;
        QTest::newRow("minor") << "1.29" << 1;
        QTest::newRow("same") << "1.28.8" << 0;
        QTest::newRow("same, longer") << "1.28.8.0" << 0;
        // The first differing part decides: 9 is below 28, and the 99 after it no longer matters.
        QTest::newRow("older minor") << "1.9.99" << -1;
        QTest::newRow("older patch") << "1.28.7" << -1;
        QTest::newRow("letter") << "1.28.8a" << 9;
        QTest::newRow("empty part") << "1..9" << 9;
        QTest::newRow("empty") << "" << 9;
        QTest::newRow("sign") << "-1.30" << 9;
    }
    void versions() {
        QFETCH(QString, offered);
        QFETCH(int, order);
        const auto v = parseVersion(offered);
        // 9 cannot be mistaken for an order, which is -1, 0 or 1. The test has to return here,
        // because there is no value to compare below.
        if (order == 9) {
            QVERIFY(!v);
            return;
        }
        QVERIFY(v);
        // Compares with the exact values -1, 0 and 1, so a result that merely has the right sign
        // would fail.
        QCOMPARE(compareVersions(*v, *parseVersion("1.28.8")), order);
    }

    // The signature covers programa, version, tamano and sha256, each followed by a line feed.
    void signedBytesAndSignature() {
        UpdateFeed f = signedFeed(key_);
        // Pins the signed text byte for byte. Any change in order, separator or final line feed
        // would make signatures already given out fail.
        QCOMPARE(f.signedBytes(),
                 QByteArray("VEXA\n1.28.9\n12\n0738a8a3e47f8a2ca375ee82894dd65572e0bdbdd04e278c968bb54bd44781fd\n"));
        QCOMPARE(sha256Hex(FileBytes), QString(FileSha));
        // The data file on disk must hold the same 12 bytes as FileBytes, since both are checked
        // against one hash.
        QCOMPARE(sha256OfFile(QStringLiteral(VEXA_TEST_DATA "/update/vexa-1.28.9")), QString(FileSha));
        QVERIFY(f.verify(key_.publicKey));
        // With no key configured nothing verifies, not even a correctly signed feed.
        QVERIFY(!f.verify(QByteArray()));
        // Writing to XML and reading back must keep the signed fields exactly, otherwise the
        // signature would no longer fit.
        const auto read = readFeed(f.toXml());
        QVERIFY(read);
        QCOMPARE(read->signedBytes(), f.signedBytes());
        QVERIFY(read->verify(key_.publicKey));
    }

    // A newer signed version from the menu: offered, downloaded, checked, handed to the installer.
    void menuOffersDownloadsAndInstalls() {
        serve(signedFeed(key_));
        auto c = download("", "0");
        c->iniciar();
        // The offer appears only after the version file has arrived and passed its checks, so this
        // waits on the network.
        waitFor(*c, SafeDownloadController::Estado::Oferta);
        QVERIFY(c->vista().yes && c->vista().no && c->vista().noUpgradePrompt);
        // Accepting starts the download. The next state is reached when the file has arrived and
        // its size and hash fit.
        c->si();
        waitFor(*c, SafeDownloadController::Estado::Instalar);
        QVERIFY(c->vista().install && c->vista().cancel2);
        const QString staged = c->kit().staged();
        QVERIFY(QFile::exists(staged));
        QCOMPARE(QFileInfo(staged).absolutePath(), dir_->path());
        // 0x0077 selects the rights of the group and of others in Qt's flags. A file with mode
        // 0600 gives 0x6600 and leaves 0; mode 0644 gives 0x6644, leaves 0x0044 and would fail.
        QCOMPARE(QFile::permissions(staged) & 0x0077, QFileDevice::Permissions());
        c->instalar();
        QCOMPARE(c->estado(), SafeDownloadController::Estado::Cerrada);
        QCOMPARE(launcher_.starts.size(), 1);
        QCOMPARE(launcher_.starts[0].program, QString("/opt/vexa/safeupdateinstaller"));
        // The installer gets a single argument, the path of the hand-off file. Everything else it
        // needs is inside that file.
        QCOMPARE(launcher_.starts[0].arguments.size(), 1);
        const auto h = Handoff::read(launcher_.starts[0].arguments[0]);
        QVERIFY(h);
        QCOMPARE(h->staged, staged);
        // The hash travels along with the path, so the installer has something to check the staged
        // file against.
        QCOMPARE(h->sha256, QString(FileSha));
        QCOMPARE(h->program, dir_->filePath("vexa"));
        QCOMPARE(h->pid, qint64(4242));
        QCOMPARE(h->workdir, dir_->path());
        QCOMPARE(h->arguments, QStringList{"--x"});
        QCOMPARE(QFile::permissions(launcher_.starts[0].arguments[0]) & 0x0077, QFileDevice::Permissions());
        // Exactly one message: the controller reports the started installer and nothing about a
        // found version.
        QCOMPARE(posted_, QList<int>{InstallerStarted});
        // The look was recorded.
        IniFile ini(dir_->filePath("quorest.ini"));
        // The file did not exist before this test; the look created it.
        QVERIFY(ini.load());
        QCOMPARE(ini.intValue("SafeUpdate", "LastCheck"), today_);
    }

    // One byte changed anywhere refuses the update: nothing staged, nothing started.
    void tamperedUpdatesAreRefused_data() {
        QTest::addColumn<QString>("what");
        // Each row name doubles as the value that selects the change in the test below.
        for (const char* w : {"file", "size", "version", "programa", "firma"})
            QTest::newRow(w) << w;
    }
    void tamperedUpdatesAreRefused() {
        QFETCH(QString, what);
        // Signed first and changed afterwards, so the signature no longer matches the changed
        // fields.
        UpdateFeed f = signedFeed(key_);
        QByteArray file = FileBytes;
        if (what == "file")
            file[5] = '2';
        else if (what == "size")
            f.tamano = "13";
        else if (what == "version")
            f.version = "1.28.90";
        else if (what == "programa")
            f.programa = "VEXB";
        else
            f.firma[10] = f.firma[10] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        serve(f, file);
        auto c = download("", "0");
        c->iniciar();
        // The other rows are refused on the version file alone and never reach an offer. The
        // changed file is "vexa 2.28.9" with its line feed, still 12 bytes, so the size fits and
        // only the hash gives it away.
        if (what == "file") { // the version file is sound: the download itself is refused
            waitFor(*c, SafeDownloadController::Estado::Oferta);
            c->si();
        }
        waitFor(*c, SafeDownloadController::Estado::Resultado);
        QVERIFY2(c->vista().ok, qPrintable(c->vista().status));
        QVERIFY(!c->vista().yes && !c->vista().install);
        // stagingPath() names the place of the download even when nothing was staged, which is why
        // it can be used for this check.
        QVERIFY(!QFile::exists(c->kit().stagingPath()));
        c->ok();
        QVERIFY(launcher_.starts.isEmpty());
        QVERIFY(posted_.isEmpty());
        // The listing is sorted by name. quorest.ini comes from recording the look; a leftover
        // download or hand-off file would show up here as an extra entry.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList({"quorest.ini", "vexa"}));
    }

    // A file larger than announced is refused as it arrives.
    void oversizeDownloadIsRefused() {
        // The server sends 5012 bytes where the signed size is 12.
        serve(signedFeed(key_), FileBytes + QByteArray(5000, 'x'));
        auto c = download("", "0");
        c->iniciar();
        waitFor(*c, SafeDownloadController::Estado::Oferta);
        c->si();
        waitFor(*c, SafeDownloadController::Estado::Resultado);
        // The message is about the size, so the excess was noticed as such and not left to the
        // hash.
        QVERIFY(c->vista().status.contains("tamano"));
        QVERIFY(!QFile::exists(c->kit().stagingPath()));
        QVERIFY(launcher_.starts.isEmpty());
    }

    // Looks that find nothing to install: every outcome shown from the menu, none when automatic.
    void looksWithoutUpdate_data() {
        QTest::addColumn<HttpResponse>("feed");
        QTest::addColumn<QString>("shown");
        UpdateFeed same = signedFeed(key_, "1.28.8");
        // Without a signature the result is still "al dia": the version is compared first, and a
        // version that is not newer needs no signature.
        same.firma.clear();
        UpdateFeed other = signedFeed(key_);
        // Changed after signing, yet the message expected below speaks of another program. The
        // program name is therefore judged before the signature.
        other.programa = "OTRO";
        UpdateFeed junk = signedFeed(key_, "1.28.9b");
        UpdateFeed none = signedFeed(key_);
        none.version.clear();
        QTest::newRow("same version") << HttpResponse::ok(same.toXml()) << "al dia";
        QTest::newRow("not found") << HttpResponse::withStatus(404, "Not Found") << "No se pudo obtener";
        // The connection gets no answer, so this row lasts until the 1500 ms limit of
        // environment() runs out.
        QTest::newRow("silent") << HttpResponse::silent() << "No se pudo obtener";
        // The version element is closed by the wrong tag, so the XML parser rejects the whole
        // text.
        QTest::newRow("not well-formed") << HttpResponse::ok("<actualizacion><version>1.29</actualizacion>")
                                         << "no es valido";
        QTest::newRow("other program") << HttpResponse::ok(other.toXml()) << "otro programa";
        QTest::newRow("junk version") << HttpResponse::ok(junk.toXml()) << "version valida";
        QTest::newRow("no version") << HttpResponse::ok(none.toXml()) << "version valida";
    }
    void looksWithoutUpdate() {
        QFETCH(HttpResponse, feed);
        QFETCH(QString, shown);
        web_.route("/vexa.xml", feed);
        auto menu = download("", "0");
        menu->iniciar();
        waitFor(*menu, SafeDownloadController::Estado::Resultado);
        QVERIFY2(menu->vista().status.contains(shown), qPrintable(menu->vista().status));
        QVERIFY(menu->vista().ok);

        // The same answer again, now for an automatic look: it has to close its window by itself
        // without showing anything.
        auto automatic = download("", "1");
        // The spy has to exist before iniciar(), or an early signal would be missed.
        QSignalSpy closed(automatic.get(), &SafeDownloadController::cerrarVentana);
        automatic->iniciar();
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 5000);
        // Checked after the window closed, when the look is over; earlier the list would be empty
        // anyway.
        QVERIFY(posted_.isEmpty());
        QCOMPARE(object_.number(NEWVERSIONFOUND), qint64(0));
    }

    void badAddressIsShown() {
        // Built directly because download() always supplies an http address of the test server.
        // The ftp scheme is refused and the reason is shown.
        auto c = std::make_unique<SafeDownloadController>(object_, environment(), "ftp://x/y.xml", "", "1", "", "0",
                                                          [](int) {});
        c->iniciar();
        waitFor(*c, SafeDownloadController::Estado::Resultado);
        QVERIFY(c->vista().status.contains("no es valida"));
    }

    // An automatic look tells the main window of a newer version, unless the clerk declined that one.
    void automaticLookNotifiesTheMainWindow() {
        serve(signedFeed(key_));
        auto c = download("", "1");
        QSignalSpy closed(c.get(), &SafeDownloadController::cerrarVentana);
        c->iniciar();
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 5000);
        // An automatic look does not open the offer itself. It posts the message, leaves the
        // version in the shared object and closes.
        QCOMPARE(posted_, QList<int>{NewVersionFound});
        QCOMPARE(object_.number(NEWVERSIONFOUND), qint64(1));
        QCOMPARE(object_.text(NEWVERSION), QString("1.28.9"));
        QCOMPARE(object_.text(NOTIFYVERSION), QString("1.28.9"));

        // "&No" with the box ticked: the next automatic look says nothing.
        auto offer = download("1.28.9", "1");
        offer->iniciar();
        waitFor(*offer, SafeDownloadController::Estado::Oferta);
        // The argument is the state of the box. Ticked, the declined version is written to the
        // settings file.
        offer->no(true);
        IniFile ini(dir_->filePath("quorest.ini"));
        QVERIFY(ini.load());
        QCOMPARE(ini.value("SafeUpdate", "SkipVersion"), QString("1.28.9"));
        // Both traces of the first look are cleared, so that the checks at the end can only see
        // what the last look did.
        posted_.clear();
        object_.set(NEWVERSIONFOUND, qint64(0));
        auto again = download("", "1");
        QSignalSpy closedAgain(again.get(), &SafeDownloadController::cerrarVentana);
        again->iniciar();
        // The server still offers 1.28.9, so the silence comes from SkipVersion and not from the
        // lack of a newer version.
        QTRY_COMPARE_WITH_TIMEOUT(closedAgain.size(), 1, 5000);
        QVERIFY(posted_.isEmpty());
        QCOMPARE(object_.number(NEWVERSIONFOUND), qint64(0));
    }

    // A newer version that fails its signature is shown even when the look was automatic.
    void refusedVersionIsAlwaysShown() {
        UpdateFeed f = signedFeed(key_);
        // 128 digits is the length of a 64-byte signature in hex, so this one has the right form
        // and fails only as a signature.
        f.firma = QString(128, QLatin1Char('0'));
        serve(f);
        auto c = download("", "1");
        c->iniciar();
        // An automatic look would normally close without a word; here it stops at the result so
        // that the user sees the refusal.
        waitFor(*c, SafeDownloadController::Estado::Resultado);
        QVERIFY(c->vista().status.contains("no pasa la verificacion"));
        QVERIFY(posted_.isEmpty());
    }

    void cancelledDownloadLeavesNothing() {
        UpdateFeed f = signedFeed(key_);
        web_.route("/vexa.xml", HttpResponse::ok(f.toXml()));
        // The program's address never answers, which keeps the download pending long enough to
        // cancel it.
        web_.route("/vexa", HttpResponse::silent());
        auto c = download("", "0");
        c->iniciar();
        waitFor(*c, SafeDownloadController::Estado::Oferta);
        c->si();
        // Compared without waiting: si() changes the state before it returns.
        QCOMPARE(c->estado(), SafeDownloadController::Estado::Descargando);
        QSignalSpy closed(c.get(), &SafeDownloadController::cerrarVentana);
        c->cancelar();
        // Also without waiting: the window is told to close inside cancelar().
        QCOMPARE(closed.size(), 1);
        QVERIFY(!QFile::exists(c->kit().stagingPath()));
        QVERIFY(launcher_.starts.isEmpty());
    }

    // Option 2 = 0 downloads without asking; option 1 = 0 installs without asking.
    void withoutQuestions() {
        // Set before iniciar() so that the controller finds both options at 0. init() has just
        // given object_ its defaults, where both questions are asked.
        object_.set(ASKUSER, qint64(0));
        object_.set(ASKBEFOREINSTALL, qint64(0));
        serve(signedFeed(key_));
        auto c = download("", "0");
        c->iniciar();
        // Waits for the start itself, since neither si() nor instalar() is called: the look runs
        // through to the installer alone.
        QTRY_COMPARE_WITH_TIMEOUT(launcher_.starts.size(), 1, 5000);
        QCOMPARE(posted_, QList<int>{InstallerStarted});
    }

    // ---- an update that carries several files of the installation ----

    // The signature covers every file's name, size and hash after the program's four lines; a version file
    // without files (the single-file form) is signed and read as before.
    void everyFileIsSigned() {
        const UpdateFeed f = signedKit(key_);
        // The module adds three lines, name, size and hash, each ended by a line feed like the
        // four before them.
        QCOMPARE(f.signedBytes(),
                 QByteArray("VEXA\n1.28.9\n12\n0738a8a3e47f8a2ca375ee82894dd65572e0bdbdd04e278c968bb54bd44781fd\n"
                            "libvexa-webengine.so\n14\n"
                            "b23a0c6327ad7361c8c6ff2d6fcb9815d3835772ddbb3d16e757b773062c41c9\n"));
        QCOMPARE(sha256Hex(ModuleBytes), QString(ModuleSha));
        QVERIFY(f.verify(key_.publicKey));
        const auto read = readFeed(f.toXml());
        QVERIFY(read);
        // Compares the whole feed, not only its signed text, so fields and file list must all
        // survive the XML.
        QCOMPARE(*read, f);
        QVERIFY(read->verify(key_.publicKey));

        // A single-file version file as the server has always served it.
        const QByteArray single = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actualizacion>\n"
                                  "  <programa>VEXA</programa>\n  <version>1.28.9</version>\n  <tamano>12</tamano>\n"
                                  "  <sha256>0738a8a3e47f8a2ca375ee82894dd65572e0bdbdd04e278c968bb54bd44781fd</sha256>\n"
                                  "  <firma>" + signedFeed(key_).firma.toLatin1() + "</firma>\n</actualizacion>\n";
        // The text carries the signature of signedFeed(), made over four lines. It verifies only
        // if the missing file list adds nothing to the signed bytes, not even an empty line.
        const auto old = readFeed(single);
        QVERIFY(old);
        QVERIFY(old->archivos.isEmpty());
        QVERIFY(old->verify(key_.publicKey));
    }

    // A file's name, size or hash changed, a file dropped or added: the signature fails. A name that is no
    // plain file name of the program's folder fails even when the key signed it.
    void fileChangesBreakTheSignature_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("name");
        // False leaves the old signature in place, so the change alone must break it. True signs
        // the changed feed again, so only the rule about names can refuse it.
        QTest::addColumn<bool>("resign");
        QTest::newRow("name") << "name" << "libvexa-webengine.so.1" << false;
        QTest::newRow("size") << "size" << "" << false;
        QTest::newRow("hash") << "hash" << "" << false;
        QTest::newRow("dropped") << "dropped" << "" << false;
        // The name itself would be acceptable; the row fails because the added file was never
        // signed.
        QTest::newRow("added") << "added" << "safeupdateinstaller" << false;
        QTest::newRow("signed, parent folder") << "name" << "../libvexa-webengine.so" << true;
        QTest::newRow("signed, folder") << "name" << "lib/libvexa-webengine.so" << true;
        QTest::newRow("signed, dot dot") << "name" << ".." << true;
        QTest::newRow("signed, hidden") << "name" << ".bashrc" << true;
        QTest::newRow("signed, empty") << "name" << "" << true;
        QTest::newRow("signed, blank") << "name" << "libvexa webengine.so" << true;
        // This row and the next three are names ending in suffixes set aside for the update's own
        // files. The download of vexa, for example, is vexa.descarga, so a listed file of that
        // name would collide with it.
        QTest::newRow("signed, backup") << "name" << "vexa.bak" << true;
        QTest::newRow("signed, download") << "name" << "vexa.descarga" << true;
        QTest::newRow("signed, journal") << "name" << "vexa.cambios" << true;
        QTest::newRow("signed, journal being written") << "name" << "vexa.cambios.nuevo" << true;
        // The name is a good one, but the same file may not be listed twice.
        QTest::newRow("signed, twice") << "twice" << "" << true;
    }
    void fileChangesBreakTheSignature() {
        QFETCH(QString, what);
        QFETCH(QString, name);
        QFETCH(bool, resign);
        UpdateFeed f = signedKit(key_);
        if (what == "name")
            f.archivos[0].nombre = name;
        else if (what == "size")
            f.archivos[0].tamano = "15";
        else if (what == "hash")
            f.archivos[0].sha256[3] = f.archivos[0].sha256[3] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        else if (what == "dropped")
            f.archivos.clear();
        else if (what == "added")
            f.archivos.append(FeedFile{name, "12", FileSha});
        else if (what == "twice")
            f.archivos.append(f.archivos[0]);
        // Has to follow the change, so that the signature covers the feed as changed.
        if (resign)
            f.firma = signFeed(f, key_.secretKey);
        QVERIFY(!f.verify(key_.publicKey));
        // Reading still succeeds: refusing is the job of verify(), and it must do so for a feed
        // that came through XML as well.
        const auto read = readFeed(f.toXml());
        QVERIFY(read);
        QVERIFY(!read->verify(key_.publicKey));
        // Says something only for the re-signed "name" rows, where isPlainFileName() has to be
        // false. In the others, such as "twice" with its empty name, one of the last two
        // conditions already makes it true.
        QVERIFY(!isPlainFileName(name) || what != "name" || !resign);
    }

    // Version 1.28.9 of the program and its module: both downloaded from beside each other, checked, and
    // handed to the installer together; the module's download goes beside the program.
    void theModuleTravelsWithTheProgram() {
        // Different bytes from the new module, so the later check can tell that the installed file
        // was left alone.
        writeTo(dir_->filePath(ModuleName), "modulo 1.28.8\n");
        web_.route("/vexa.xml", HttpResponse::ok(signedKit(key_).toXml()));
        web_.route("/actualizacion/vexa", HttpResponse::ok(FileBytes, "application/octet-stream"));
        web_.route("/actualizacion/libvexa-webengine.so", HttpResponse::ok(ModuleBytes, "application/octet-stream"));
        KitEnvironment e = environment();
        // Names the module as one that this installation has and that an update therefore has to
        // bring.
        e.companions = {ModuleName};
        // The module's address comes from the program's by replacing the last part of the path;
        // the query must not get in the way. Written with this-> because the local variable hides
        // the method of the same name.
        auto download = this->download("", "0", e, "/actualizacion/vexa?canal=1");
        SafeDownloadController& c = *download;
        c.iniciar();
        waitFor(c, SafeDownloadController::Estado::Oferta);
        c.si();
        waitFor(c, SafeDownloadController::Estado::Instalar);
        const QString stagedModule = dir_->filePath(QString(ModuleName) + ".descarga");
        QCOMPARE(contents(c.kit().staged()), FileBytes);
        QCOMPARE(contents(stagedModule), ModuleBytes);
        QCOMPARE(QFile::permissions(stagedModule) & 0x0077, QFileDevice::Permissions());
        // Progress counts all files together, 12 + 14 = 26 bytes, not just the one being fetched.
        QCOMPARE(c.vista().total, qint64(12 + 14));
        QStringList paths;
        for (const auto& r : web_.requests())
            paths << r.path();
        // One request for each file, in this order: version file, program, module.
        QCOMPARE(paths, QStringList({"/vexa.xml", "/actualizacion/vexa", "/actualizacion/libvexa-webengine.so"}));
        // Nothing of the installation has changed yet.
        QCOMPARE(contents(dir_->filePath("vexa")), QByteArray("vexa 1.28.8\n"));
        QCOMPARE(contents(dir_->filePath(ModuleName)), QByteArray("modulo 1.28.8\n"));

        c.instalar();
        QCOMPARE(launcher_.starts.size(), 1);
        QCOMPARE(launcher_.starts[0].program, QString("/opt/vexa/safeupdateinstaller"));
        const auto h = Handoff::read(launcher_.starts[0].arguments[0]);
        QVERIFY(h);
        QCOMPARE(h->staged, c.kit().staged());
        QCOMPARE(h->program, dir_->filePath("vexa"));
        // The list holds the module alone; the program has its own fields in the hand-off. Each
        // entry gives the download, its hash and the file to replace.
        QCOMPARE(h->files, QVector<HandoffFile>({{stagedModule, ModuleSha, dir_->filePath(ModuleName)}}));
    }

    // A module that does not match its signed size or hash, or is not there: nothing is staged, nothing
    // started, the installation as it was.
    void aModuleThatFailsItsCheckChangesNothing_data() {
        QTest::addColumn<HttpResponse>("module");
        QTest::addColumn<QString>("shown");
        QByteArray other = ModuleBytes;
        // Turns "1.28.9" into "2.28.9" at the same length of 14 bytes, so the size passes and the
        // hash has to catch it.
        other[7] = '2';
        QTest::newRow("other bytes") << HttpResponse::ok(other) << "suma de verificacion";
        // 13 bytes, the closing line feed is missing.
        QTest::newRow("shorter") << HttpResponse::ok(ModuleBytes.left(13)) << "tamano";
        QTest::newRow("longer") << HttpResponse::ok(ModuleBytes + "x") << "tamano";
        QTest::newRow("missing") << HttpResponse::withStatus(404, "Not Found") << "No se pudo descargar";
    }
    void aModuleThatFailsItsCheckChangesNothing() {
        QFETCH(HttpResponse, module);
        QFETCH(QString, shown);
        writeTo(dir_->filePath(ModuleName), "modulo 1.28.8\n");
        // The program itself is sound and downloads well; only the module's route, set next, is at
        // fault.
        serve(signedKit(key_));
        web_.route("/libvexa-webengine.so", module);
        auto c = download("", "0");
        c->iniciar();
        waitFor(*c, SafeDownloadController::Estado::Oferta);
        c->si();
        waitFor(*c, SafeDownloadController::Estado::Resultado);
        QVERIFY2(c->vista().status.contains(shown), qPrintable(c->vista().status));
        // With several files in one update the message must say which one failed.
        QVERIFY(c->vista().status.contains(ModuleName));
        c->ok();
        QVERIFY(launcher_.starts.isEmpty());
        QVERIFY(posted_.isEmpty());
        // No vexa.descarga either: the program's good download is removed too, so no half of an
        // update is left behind.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList({ModuleName, "quorest.ini", "vexa"}));
        QCOMPARE(contents(dir_->filePath("vexa")), QByteArray("vexa 1.28.8\n"));
        QCOMPARE(contents(dir_->filePath(ModuleName)), QByteArray("modulo 1.28.8\n"));
    }

    // A newer version that leaves the installation's module behind is refused: the new program would refuse
    // the old module. The module is where the installation has it: beside the program, or in the installed
    // layout (cmake --install) in lib/vexa/ with the program in bin/.
    void aVersionWithoutTheInstalledModuleIsRefused_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("module");
        QTest::addColumn<bool>("byPath"); // the environment names the module by its path, not its name
        QTest::newRow("beside the program") << "vexa" << ModuleName << false;
        QTest::newRow("installed layout") << "bin/vexa" << QString("lib/vexa/") + ModuleName << true;
    }
    void aVersionWithoutTheInstalledModuleIsRefused() {
        QFETCH(QString, program);
        QFETCH(QString, module);
        QFETCH(bool, byPath);
        // Both folders are made for either row; the first one simply does not use them.
        QVERIFY(QDir(dir_->path()).mkpath("bin") && QDir(dir_->path()).mkpath("lib/vexa"));
        writeTo(dir_->filePath(program), "vexa 1.28.8\n");
        writeTo(dir_->filePath(module), "modulo 1.28.8\n");
        // Newer and correctly signed, but with no file list. The missing module is the one reason
        // left to refuse it.
        serve(signedFeed(key_));
        KitEnvironment e = environment();
        e.program = dir_->filePath(program);
        e.companions = {byPath ? dir_->filePath(module) : module};
        // An automatic look, yet the refusal is shown and the main window is not told of a
        // version.
        auto download = this->download("", "1", e);
        SafeDownloadController& c = *download;
        c.iniciar();
        waitFor(c, SafeDownloadController::Estado::Resultado);
        // The message gives the bare file name, also in the row where the environment names the
        // module by its path.
        QVERIFY2(c.vista().status.contains("no trae libvexa-webengine.so"), qPrintable(c.vista().status));
        QVERIFY(posted_.isEmpty());
        QVERIFY(!QFile::exists(c.kit().stagingPath()));
    }

    // In the installed layout the module of the next version is downloaded next to the module the program
    // takes (lib/vexa/), and the installer replaces it there: nothing of it goes beside the program in bin/.
    void theModuleGoesWhereTheInstallationHasIt() {
        QVERIFY(QDir(dir_->path()).mkpath("bin") && QDir(dir_->path()).mkpath("lib/vexa"));
        const QString module = dir_->filePath(QString("lib/vexa/") + ModuleName);
        writeTo(dir_->filePath("bin/vexa"), "vexa 1.28.8\n");
        writeTo(module, "modulo 1.28.8\n");
        serve(signedKit(key_));
        web_.route("/libvexa-webengine.so", HttpResponse::ok(ModuleBytes, "application/octet-stream"));
        KitEnvironment e = environment();
        e.program = dir_->filePath("bin/vexa");
        // The feed knows only the file name, so the path given here decides where the module's
        // download and its target are.
        e.companions = {module};
        auto download = this->download("", "0", e);
        SafeDownloadController& c = *download;
        c.iniciar();
        waitFor(c, SafeDownloadController::Estado::Oferta);
        c.si();
        waitFor(c, SafeDownloadController::Estado::Instalar);
        QCOMPARE(contents(module + ".descarga"), ModuleBytes);
        // bin/ gets the program's own download and nothing of the module.
        QCOMPARE(QDir(dir_->filePath("bin")).entryList(QDir::Files), QStringList({"vexa", "vexa.descarga"}));
        c.instalar();
        QCOMPARE(launcher_.starts.size(), 1);
        const auto h = Handoff::read(launcher_.starts[0].arguments[0]);
        QVERIFY(h);
        QCOMPARE(h->program, dir_->filePath("bin/vexa"));
        // Both paths lie in lib/vexa/, so the replacement stays inside the module's folder.
        QCOMPARE(h->files, QVector<HandoffFile>({{module + ".descarga", ModuleSha, module}}));
    }

    // An update that carries the installer runs that installer, from its verified download, and has it swap
    // its own file last.
    void anUpdatedInstallerRunsFromItsDownload() {
        const QByteArray installer = "instalador 1.28.9\n";
        UpdateFeed f = signedKit(key_);
        // Put first in the feed on purpose: the hand-off checked below must still have it last, so
        // the order cannot simply be copied from the feed.
        f.archivos.prepend(FeedFile{"safeupdateinstaller", QString::number(installer.size()), sha256Hex(installer)});
        // The added entry changed the signed bytes, so the signature of signedKit() no longer
        // holds.
        f.firma = signFeed(f, key_.secretKey);
        serve(f);
        web_.route("/libvexa-webengine.so", HttpResponse::ok(ModuleBytes));
        web_.route("/safeupdateinstaller", HttpResponse::ok(installer));
        KitEnvironment e = environment();
        // Moves the installer into the test folder, so that the listed file and the installed one
        // are the same path.
        e.installer = dir_->filePath("safeupdateinstaller");
        auto download = this->download("", "0", e);
        SafeDownloadController& c = *download;
        c.iniciar();
        waitFor(c, SafeDownloadController::Estado::Oferta);
        c.si();
        waitFor(c, SafeDownloadController::Estado::Instalar);
        c.instalar();
        QCOMPARE(launcher_.starts.size(), 1);
        const QString stagedInstaller = dir_->filePath("safeupdateinstaller.descarga");
        QCOMPARE(launcher_.starts[0].program, stagedInstaller);
        QCOMPARE(contents(stagedInstaller), installer);
        // A downloaded file has no execute permission by itself. Without it the installer could
        // not be started from there.
        QVERIFY(QFileInfo(stagedInstaller).isExecutable());
        const auto h = Handoff::read(launcher_.starts[0].arguments[0]);
        QVERIFY(h);
        QCOMPARE(h->files.size(), 2);
        QCOMPARE(h->files[0].target, dir_->filePath(ModuleName));
        // Last in the list, after the module, although the feed had it first.
        QCOMPARE(h->files[1].target, dir_->filePath("safeupdateinstaller"));
        QCOMPARE(h->files[1].staged, stagedInstaller);
    }

    // ---- when automatic looks are due ----

    void lookIsDueEveryUpdateFreqDays() {
        IniFile ini(dir_->filePath("quorest.ini"));
        // Settings that the update does not own. They are compared at the end to show that writing
        // the file leaves them alone.
        ini.setValue("cfg", "MostrarSaldo", "1");
        ini.setIntValue("SafeUpdate", "UpdateFreq", 3);
        // Day 79998. With a frequency of 3 the next look falls due on day 80001, one day after
        // today_.
        ini.setIntValue("SafeUpdate", "LastUpdate", today_ - 2);
        ini.setValue("zz", "Otra", "x y");
        QVERIFY(ini.save());
        QFile before(dir_->filePath("quorest.ini"));
        QVERIFY(before.open(QIODevice::ReadOnly));
        // Read after save(), so the later comparison starts from the format that IniFile itself
        // writes.
        const QByteArray original = before.readAll();
        before.close();

        SafeAutoUpdateController auto2(object_, dir_->filePath("quorest.ini"), [this] { return today_; });
        QSignalSpy starts(&auto2, &SafeAutoUpdateController::iniciarDescarga);
        QObject window;
        // Reads the settings file into object_, as the checks below show, and marks the automatic
        // window as open.
        auto2.abrir(&window);
        QCOMPARE(object_.number(AUTOTHREAD), qint64(1));
        QCOMPARE(object_.number(UPDATEFREQ), qint64(3));
        // Looks at this one bit and leaves the others open.
        QVERIFY(object_.number(SAVE) & 4);
        auto2.tick();
        QCOMPARE(starts.size(), 0); // two days: not yet

        // 80001 - 79998 = 3, which reaches the frequency exactly.
        ++today_; // three days
        auto2.tick();
        QCOMPARE(starts.size(), 1);
        // The same three values that download() passes on for an automatic look: "1", an empty
        // version and "1".
        QCOMPARE(starts[0], QVariantList({"1", "", "1"}));
        // The day is noted in the shared object as soon as the look is started, before anything is
        // written to the file.
        QCOMPARE(object_.number(LASTUPDATE), today_);

        // The look itself records it: LastUpdate today, the rest of the file as it was.
        serve(signedFeed(key_, "1.28.8"));
        // The tick only emits a signal, so the test runs the look itself. The served version
        // equals the installed one, and the window closes without a message.
        auto c = download("", "1");
        QSignalSpy closed(c.get(), &SafeDownloadController::cerrarVentana);
        c->iniciar();
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 5000);
        QFile after(dir_->filePath("quorest.ini"));
        QVERIFY(after.open(QIODevice::ReadOnly));
        const QByteArray written = after.readAll();
        IniFile read(dir_->filePath("quorest.ini"));
        QVERIFY(read.load());
        QCOMPARE(read.intValue("SafeUpdate", "LastUpdate"), today_);
        QCOMPARE(read.intValue("SafeUpdate", "LastCheck"), today_);
        // Cuts out one section, from its header to the line break before the next header. The last
        // section has none after it and runs to the end of the text.
        auto section = [](const QByteArray& text, const QByteArray& name) {
            const int at = text.indexOf("[" + name + "]");
            const int end = text.indexOf("\r\n[", at + 1);
            return text.mid(at, end < 0 ? -1 : end - at);
        };
        QCOMPARE(section(written, "cfg"), section(original, "cfg"));
        QCOMPARE(section(written, "zz"), section(original, "zz"));
        // The look of today is on record, so a further tick on the same day starts nothing.
        auto2.tick();
        QCOMPARE(starts.size(), 1); // not due again today
    }

    void autoUpdateOffLooksOnTheFirstTick() {
        IniFile ini(dir_->filePath("quorest.ini"));
        // With 30 days between looks and the last one today, the interval gives no reason to look.
        // Whatever starts one here is AutoUpdate 0.
        ini.setIntValue("SafeUpdate", "AutoUpdate", 0);
        ini.setIntValue("SafeUpdate", "UpdateFreq", 30);
        ini.setIntValue("SafeUpdate", "LastUpdate", today_);
        QVERIFY(ini.save());
        SafeAutoUpdateController c(object_, dir_->filePath("quorest.ini"), [this] { return today_; });
        QSignalSpy starts(&c, &SafeAutoUpdateController::iniciarDescarga);
        QObject window;
        c.abrir(&window);
        // Already true after opening, before the first tick acts on it.
        QVERIFY(c.lookNow());
        c.tick();
        QCOMPARE(starts.size(), 1);
        // The mark is used up by that tick, so the immediate look is not asked for again.
        QCOMPARE(object_.number(OFFERNOW), qint64(0));
    }

    // UpdateFreq 0 (the default): one look, on the first tick, and the timer stops.
    void defaultLooksOnceAndStops() {
        // No settings file is written in this test, so the controller works with its defaults.
        SafeAutoUpdateController c(object_, dir_->filePath("quorest.ini"), [this] { return today_; });
        QSignalSpy starts(&c, &SafeAutoUpdateController::iniciarDescarga);
        QSignalSpy stopped(&c, &SafeAutoUpdateController::detenerTimer);
        QObject window;
        c.abrir(&window);
        c.tick();
        QCOMPARE(starts.size(), 1);
        QCOMPARE(stopped.size(), 1);
    }

    void dueLookWaitsForAnOpenDownloadWindow() {
        IniFile ini(dir_->filePath("quorest.ini"));
        ini.setIntValue("SafeUpdate", "UpdateFreq", 1);
        // Yesterday, with a frequency of one day: a look is due from the first tick on.
        ini.setIntValue("SafeUpdate", "LastUpdate", today_ - 1);
        QVERIFY(ini.save());
        SafeAutoUpdateController c(object_, dir_->filePath("quorest.ini"), [this] { return today_; });
        QSignalSpy starts(&c, &SafeAutoUpdateController::iniciarDescarga);
        QObject window;
        c.abrir(&window);
        // Stands for the download window. It is made on the heap so that the test can choose the
        // moment it is destroyed.
        auto* open = new QObject;
        QVERIFY(object_.claimWindow(DOWNTHREAD, open));
        QVERIFY(!object_.claimWindow(DOWNTHREAD, &window)); // no second download window
        c.tick();
        // The due look is neither started nor lost while the window is open; further ticks just
        // find it still waiting.
        c.tick();
        QCOMPARE(starts.size(), 0);
        delete open; // the download window closes
        // Destroying the claiming object is enough to release the claim; no separate call is made.
        QCOMPARE(object_.number(DOWNTHREAD), qint64(0));
        c.tick();
        QCOMPARE(starts.size(), 1);
        // Closing the controller takes back the mark that abrir() set.
        c.cerrar();
        QCOMPARE(object_.number(AUTOTHREAD), qint64(0));
    }
};

// Runs the class with a QCoreApplication: the event loop that network and signals need, without a
// display. The moc file has to be included after it because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestUpdate)
#include "tst_update.moc"
