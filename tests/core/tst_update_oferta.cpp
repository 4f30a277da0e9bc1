// What a look for a new version offers, and what it refuses and how it says so: the version file read as it
// was signed (no control character in a field, every pattern matched whole), the reason of a refusal named,
// the installed version offered again when the module found beside the program is of another version, a
// version that failed to install before this start not offered again, and the attempt noted for the next
// start.
#include "core/update/SafeDownloadController.h"
#include "fakes/HttpDouble.h"
#include "platform/CashDrawer.h"
#include "platform/update/Handoff.h"
#include "platform/update/InstallOutcome.h"
#include "platform/update/UpdateFeed.h"
#include "platform/update/UpdateKit.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>

using namespace vexa;
using namespace vexa::update;
using fakes::HttpDouble;
using fakes::HttpResponse;

namespace {

// The program file of the tests' versions and the module beside it (sizes and SHA-256 from sha256sum).
const QByteArray FileBytes = "vexa 1.28.9\n";
const char* const FileSha = "0738a8a3e47f8a2ca375ee82894dd65572e0bdbdd04e278c968bb54bd44781fd";
const QByteArray ModuleBytes = "modulo 1.28.9\n";
const char* const ModuleSha = "b23a0c6327ad7361c8c6ff2d6fcb9815d3835772ddbb3d16e757b773062c41c9";
const char* const ModuleName = "libvexa-webengine.so";

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no existe)");
}

} // namespace

class TestUpdateOferta : public QObject {
    Q_OBJECT

    QByteArray publicKey_, secretKey_;
    HttpDouble web_;
    std::unique_ptr<QTemporaryDir> dir_;
    UpdateObject object_;
    RecordingLauncher launcher_;
    QList<int> posted_;

    // Version `version` of the program and its module, signed together.
    UpdateFeed kit(const QString& version = "1.28.9") const {
        UpdateFeed f;
        f.programa = "VEXA";
        f.version = version;
        f.tamano = "12";
        f.sha256 = FileSha;
        f.archivos = {FeedFile{ModuleName, "14", ModuleSha}};
        f.firma = signFeed(f, secretKey_);
        return f;
    }

    std::unique_ptr<SafeDownloadController> download(const QString& p3) {
        KitEnvironment e;
        e.quorest = dir_->filePath("quorest.ini");
        e.program = dir_->filePath("vexa");
        e.installer = "/opt/vexa/safeupdateinstaller";
        e.workdir = dir_->path();
        e.pid = 4242;
        e.publicKey = publicKey_;
        e.companions = {ModuleName};
        e.launcher = &launcher_;
        e.today = [] { return qint64(80000); };
        e.openTimeoutMs = 1500;
        e.inactivityTimeoutMs = 1500;
        return std::make_unique<SafeDownloadController>(object_, e, web_.url("/vexa.xml"), web_.url("/vexa"),
                                                        "1", "", p3, [this](int n) { posted_ << n; });
    }

    void serve(const QByteArray& xml) {
        web_.route("/vexa.xml", HttpResponse::ok(xml));
        web_.route("/vexa", HttpResponse::ok(FileBytes, "application/octet-stream"));
        web_.route("/libvexa-webengine.so", HttpResponse::ok(ModuleBytes, "application/octet-stream"));
    }

    static void waitFor(SafeDownloadController& c, SafeDownloadController::Estado e) {
        QTRY_COMPARE_WITH_TIMEOUT(c.estado(), e, 5000);
    }

    // A look from the menu that ends in a result: its status.
    QString menuResult() {
        auto c = download("0");
        c->iniciar();
        waitFor(*c, SafeDownloadController::Estado::Resultado);
        return c->vista().status;
    }

  private slots:
    void initTestCase() {
        QVERIFY(sodium_init() >= 0);
        unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        publicKey_ = QByteArray(reinterpret_cast<char*>(pk), sizeof pk);
        secretKey_ = QByteArray(reinterpret_cast<char*>(sk), sizeof sk);
        QVERIFY(web_.listen() != 0);
    }

    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QFile program(dir_->filePath("vexa"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("vexa 1.28.8\n");
        program.close();
        QFile module(dir_->filePath(ModuleName));
        QVERIFY(module.open(QIODevice::WriteOnly));
        module.write("modulo 0.0.0\n");
        module.close();
        object_ = UpdateObject{};
        object_.setStartupOptions("1.28.8");
        launcher_.starts.clear();
        posted_.clear();
        web_.clearRecords();
    }

    // ---- the version file read as it was signed ----

    // A control character written as a character reference reads back as itself: the field is refused as the
    // reading goes, as the signing tool refuses to write it; the same file without it reads.
    void aControlCharacterInAFieldIsRefusedWhenRead_data() {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("written");
        QTest::newRow("version, carriage return") << "version"
                                                  << "1.28.9&#13;";
        QTest::newRow("version, line feed") << "version"
                                            << "1.28.9&#10;";
        QTest::newRow("version, tab first") << "version"
                                            << "&#9;1.28.9";
        QTest::newRow("name, carriage return") << "nombre"
                                               << "libvexa-webengine.so&#13;";
        QTest::newRow("name, line feed") << "nombre"
                                         << "libvexa-webengine.so&#xA;";
        QTest::newRow("size, carriage return") << "tamano"
                                               << "12&#13;";
        QTest::newRow("program, next line") << "programa"
                                            << "VEXA&#133;";
        QTest::newRow("hash, delete") << "sha256" << QString(FileSha) + "&#127;";
    }
    void aControlCharacterInAFieldIsRefusedWhenRead() {
        QFETCH(QString, element);
        QFETCH(QString, written);
        const QByteArray sound = kit().toXml();
        QVERIFY(readFeed(sound));
        // The field replaced where it is written (the first of its name).
        QByteArray xml = sound;
        const QByteArray open = "<" + element.toLatin1() + ">";
        const int at = xml.indexOf(open) + open.size();
        const int end = xml.indexOf("</" + element.toLatin1() + ">", at);
        xml.replace(at, end - at, written.toLatin1());
        QString why;
        QVERIFY2(!readFeed(xml, &why), xml.constData());
        QCOMPARE(why, QString("el campo %1 lleva un caracter de control").arg(element));
    }

    // The same, signed by the key (as a publisher bypassing the tool could): the look says the file is not
    // valid, nothing is offered.
    void aSignedVersionWithACarriageReturnIsNotOffered() {
        UpdateFeed f = kit("1.28.9\r");
        QVERIFY(f.verify(publicKey_));
        QByteArray xml = f.toXml();
        xml.replace("1.28.9\r", "1.28.9&#13;");
        serve(xml);
        const QString status = menuResult();
        QVERIFY2(status.contains("no es valido: el campo version lleva un caracter de control"),
                 qPrintable(status));
        QVERIFY(launcher_.starts.isEmpty());
    }

    // Every pattern matches the whole text: a final line feed (signed with it) does not pass.
    void aFinalLineFeedDoesNotPass_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("check");
        QTest::newRow("size") << "tamano" << int(UpdateFeed::Check::BadSize);
        QTest::newRow("hash") << "sha256" << int(UpdateFeed::Check::BadHash);
        QTest::newRow("file name") << "nombre" << int(UpdateFeed::Check::BadName);
        QTest::newRow("file size") << "archivo tamano" << int(UpdateFeed::Check::BadSize);
        QTest::newRow("file hash") << "archivo sha256" << int(UpdateFeed::Check::BadHash);
        QTest::newRow("signature") << "firma" << int(UpdateFeed::Check::BadSignature);
    }
    void aFinalLineFeedDoesNotPass() {
        QFETCH(QString, field);
        QFETCH(int, check);
        UpdateFeed f = kit();
        QCOMPARE(f.check(publicKey_), UpdateFeed::Check::Sound);
        if (field == "tamano")
            f.tamano += '\n';
        else if (field == "sha256")
            f.sha256 += '\n';
        else if (field == "nombre")
            f.archivos[0].nombre += '\n';
        else if (field == "archivo tamano")
            f.archivos[0].tamano += '\n';
        else if (field == "archivo sha256")
            f.archivos[0].sha256 += '\n';
        if (field != "firma")
            f.firma = signFeed(f, secretKey_);
        else
            f.firma += '\n';
        QCOMPARE(int(f.check(publicKey_)), check);
        QVERIFY(!f.verify(publicKey_));
        QVERIFY(!isPlainFileName(QString(ModuleName) + '\n'));
        QCOMPARE((FeedFile{"x", "12\n", FileSha}.size()), qint64(0));
    }

    // A version file the key signed whose file name is refused says that the name is refused, not that the
    // signature fails; one the key did not sign says the signature fails.
    void aRefusedNameIsNamed_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("signedByKey");
        QTest::addColumn<QString>("shown");
        QTest::newRow("parent folder")
            << "../libvexa-webengine.so" << true
            << "nombra un archivo con un nombre no permitido (\"../libvexa-webengine.so\")";
        QTest::newRow("folder") << "lib/libvexa-webengine.so" << true << "nombre no permitido";
        QTest::newRow("hidden") << ".bashrc" << true << "nombre no permitido (\".bashrc\")";
        QTest::newRow("backup") << "vexa.bak" << true << "nombre no permitido (\"vexa.bak\")";
        QTest::newRow("blank") << "libvexa webengine.so" << true << "nombre no permitido";
        QTest::newRow("twice") << ModuleName << true << "nombre no permitido (\"libvexa-webengine.so\")";
        QTest::newRow("not signed") << "../libvexa-webengine.so" << false
                                    << "no pasa la verificacion de su firma";
    }
    void aRefusedNameIsNamed() {
        QFETCH(QString, name);
        QFETCH(bool, signedByKey);
        QFETCH(QString, shown);
        UpdateFeed f = kit();
        f.archivos.append(FeedFile{name, "14", ModuleSha});
        if (signedByKey)
            f.firma = signFeed(f, secretKey_);
        serve(f.toXml());
        const QString status = menuResult();
        QVERIFY2(status.contains(shown), qPrintable(status));
        QVERIFY2(signedByKey != status.contains("firma"), qPrintable(status));
        QVERIFY(launcher_.starts.isEmpty());
    }

    // ---- the installed version again, for a module of another version ----

    // A look that finds the installed version offers it again when the module found at start is of another
    // version and the version file carries it; otherwise the program is up to date (saying why the module
    // stays when it does).
    void theInstalledVersionIsOfferedAgainForTheModule_data() {
        QTest::addColumn<bool>("otherModule");
        QTest::addColumn<bool>("carried");
        QTest::addColumn<bool>("signedByKey");
        QTest::addColumn<QString>("shown");
        QTest::newRow("module of another version") << true << true << true << "de nuevo";
        QTest::newRow("module fits") << false << true << true << "al dia";
        QTest::newRow("not carried") << true << false << true << "el servidor no lo trae";
        QTest::newRow("not signed") << true << true << false << "firma";
    }
    void theInstalledVersionIsOfferedAgainForTheModule() {
        QFETCH(bool, otherModule);
        QFETCH(bool, carried);
        QFETCH(bool, signedByKey);
        QFETCH(QString, shown);
        if (otherModule)
            object_.setOtherVersion(ModuleName, "0.0.0");
        UpdateFeed f = kit("1.28.8");
        if (!carried)
            f.archivos.clear();
        f.firma = signedByKey ? signFeed(f, secretKey_) : QString(128, QLatin1Char('0'));
        serve(f.toXml());
        auto c = download("0");
        c->iniciar();
        const bool offered = otherModule && carried && signedByKey;
        waitFor(*c,
                offered ? SafeDownloadController::Estado::Oferta : SafeDownloadController::Estado::Resultado);
        const QString said = c->vista().info2 + " | " + c->vista().status;
        QVERIFY2(said.contains(shown), qPrintable(said));
        if (!offered)
            return;
        QVERIFY(c->vista().info2.contains("libvexa-webengine.so es de la version 0.0.0"));
        QCOMPARE(c->vista().status, QString("Desea descargar e instalar de nuevo la version 1.28.8?"));
        c->si();
        waitFor(*c, SafeDownloadController::Estado::Instalar);
        c->instalar();
        QCOMPARE(launcher_.starts.size(), 1);
        const auto h = Handoff::read(launcher_.starts[0].arguments.value(0));
        QVERIFY(h);
        QCOMPARE(h->files, QVector<HandoffFile>({{dir_->filePath(QString(ModuleName) + ".descarga"),
                                                  ModuleSha, dir_->filePath(ModuleName)}}));
        QCOMPARE(contents(h->files[0].staged), ModuleBytes);
    }

    // An automatic look tells the main window as it does of a new version.
    void anAutomaticLookTellsOfTheModule() {
        object_.setOtherVersion(ModuleName, "0.0.0");
        serve(kit("1.28.8").toXml());
        auto c = download("1");
        QSignalSpy closed(c.get(), &SafeDownloadController::cerrarVentana);
        c->iniciar();
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 5000);
        QCOMPARE(posted_, QList<int>{NewVersionFound});
        QCOMPARE(object_.text(NEWVERSION), QString("1.28.8"));
    }

    // ---- an update that did not take ----

    // The version that failed to install before this start is not offered again in this run: from the menu
    // the clerk reads why, an automatic look says nothing. Another version is offered as ever.
    void aVersionThatFailedIsNotOfferedAgain() {
        object_.setFailedVersion("1.28.9");
        serve(kit().toXml());
        const QString status = menuResult();
        QCOMPARE(status,
                 QString("La version 1.28.9 no se pudo instalar al abrir el programa: se ofrecera de nuevo "
                         "en el proximo inicio."));
        auto automatic = download("1");
        QSignalSpy closed(automatic.get(), &SafeDownloadController::cerrarVentana);
        automatic->iniciar();
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 5000);
        QVERIFY(posted_.isEmpty());
        QCOMPARE(object_.number(NEWVERSIONFOUND), qint64(0));

        serve(kit("1.28.10").toXml());
        auto next = download("0");
        next->iniciar();
        waitFor(*next, SafeDownloadController::Estado::Oferta);
    }

    // Handing an update to the installer notes the attempt in the working folder for the next start; an
    // installer that cannot start leaves no note.
    void theAttemptIsNotedForTheNextStart_data() {
        QTest::addColumn<bool>("starts");
        QTest::newRow("installer starts") << true;
        QTest::newRow("installer does not start") << false;
    }
    void theAttemptIsNotedForTheNextStart() {
        QFETCH(bool, starts);
        launcher_.fail = !starts;
        serve(kit().toXml());
        auto c = download("0");
        c->iniciar();
        waitFor(*c, SafeDownloadController::Estado::Oferta);
        c->si();
        waitFor(*c, SafeDownloadController::Estado::Instalar);
        c->instalar();
        launcher_.fail = false;
        if (!starts) {
            QVERIFY(!QFile::exists(attemptFile(dir_->path())));
            return;
        }
        const QJsonObject noted = QJsonDocument::fromJson(contents(attemptFile(dir_->path()))).object();
        QCOMPARE(noted.value("version").toString(), QString("1.28.9"));
        QCOMPARE(noted.value("anterior").toString(), QString("1.28.8"));
        QCOMPARE(QFile::permissions(attemptFile(dir_->path())) & 0x0077, QFileDevice::Permissions());
        // The next start, still on 1.28.8 and no word from the installer: the attempt is told, once.
        const auto failed = takeFailedInstall(dir_->path(), "1.28.8");
        QVERIFY(failed);
        QCOMPARE(failed->version, QString("1.28.9"));
        QCOMPARE(failed->from, QString("1.28.8"));
        QCOMPARE(failed->why, QString("el instalador no termino su trabajo"));
        QVERIFY(!takeFailedInstall(dir_->path(), "1.28.8"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateOferta)
#include "tst_update_oferta.moc"
