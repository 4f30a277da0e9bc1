// A fresh install: the configuration record 1 made from the deployment settings' first values.
#include "core/Inicio.h"
#include "core/SignIn.h"
#include "core/config/ConfiguracionInicial.h"
#include "core/config/ControladorConfiguracion.h"
#include "fakes/TestTerminal.h"
#include "platform/DeploymentSettings.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace vexa;
using namespace vexa::config;
using storage::Configuracion;

namespace {
// The same fixture is loaded directly by one test and copied into an empty folder by another, so a
// value changed in it must also be changed in compararConElDespliegue.
const QString DespliegueDePrueba = QStringLiteral(VEXA_TEST_DATA "/config/vexa-deployment.ini");

// The -1 for a table that will not open matches neither the 0 nor the 1 the tests expect, so an
// unreadable table cannot pass for an empty one.
qint64 filas() {
    storage::Table t("Configuracion");
    return t.open() ? t.count() : -1;
}

// Every value of the deployment fixture, and the defaults of the fields it leaves out.
void compararConElDespliegue(const Configuracion& c) {
    QCOMPARE(c.CODIGO, 1);
    QCOMPARE(c.IP, QString("127.0.0.1"));
    QCOMPARE(c.PUERTO, QString("5001"));
    QCOMPARE(c.NUMERODETALLISTA, QString("7001234"));
    QCOMPARE(c.NOMBREDETALLISTA, QString("Abarrotes Don Tito"));
    QCOMPARE(c.SANAA_IP, QString("127.0.0.2"));
    QCOMPARE(c.SANAA_PUERTO, QString("6000"));
    QCOMPARE(c.CODIGOBANCO, QString("3"));
    QCOMPARE(c.CODIGOCAJA, QString("CAJA000017"));
    QCOMPARE(c.CORELATIVOSANAA, 41);
    QCOMPARE(c.FTPSERVER, QString("127.0.0.3"));
    QCOMPARE(c.FTPUSUARIO, QString("conciliador"));
    QCOMPARE(c.FTPCLAVE, QString("Ftp#Clave9"));
    QCOMPARE(c.USEMODOPASIVO, 1);
    QCOMPARE(c.NUMEROARCHIVO, QString("07"));
    QCOMPARE(c.IP2, QString("127.0.0.4"));
    QCOMPARE(c.PUERTO2, QString("5002"));
    QCOMPARE(c.IP3, QString("127.0.0.5"));
    QCOMPARE(c.PUERTO3, QString("5003"));
    QCOMPARE(c.RS232, 1);
    // com3, and the stop bit 0 below, differ from the defaults com1 and 1, so they show that the
    // file's value wins.
    QCOMPARE(c.PuertoSerial, QString("com3"));
    QCOMPARE(c.StopBit, QString("0"));
    // An amount of 1500.50 held as a whole number: 1500.50 x 100 = 150050.
    QCOMPARE(c.SALDOACTUAL, 150050); // cents
    QCOMPARE(c.VERSIONCONFIGURACION, 12);
    QCOMPARE(c.URLINFORMACION, QString("http://127.0.0.1:8080/informacion"));
    QCOMPARE(c.URLVENTAS, QString("http://127.0.0.1:8080/ventas?detallista="));
    QCOMPARE(c.URLCONTRATO, QString("https://127.0.0.1/contrato"));
    QCOMPARE(c.ACTUALIZACIONARCHIVOXML, QString("http://127.0.0.1:8080/vexa.xml"));
    QCOMPARE(c.ACTUALIZACIONARCHIVOEXE, QString("http://127.0.0.1:8080/vexa.exe"));
    // not in the file: defaults
    QCOMPARE(c.TipoImpresora, 0);
    QCOMPARE(c.Paridad, QString("N"));
    QCOMPARE(c.DataBits, QString("8"));
    QCOMPARE(c.CORRELATIVOACTUAL, 0);
    QCOMPARE(c.GATEWAYSWITCH, 0);
    QCOMPARE(c.NOMBREIMPRESORA, QString());
    QCOMPARE(c.MULTIFON, QString());
    QCOMPARE(c.NOUSARLOGINENVENTAPORTARJETA, 0);
    QCOMPARE(c.VISTAPRELIMINARDELPIN, 0);
}
} // namespace

// Each slot, and each row of a _data slot, runs on a terminal of its own with the tables open and
// no configuration record yet, so the row counts of 0 and 1 are absolute.
class TstConfigInicial : public QObject {
    Q_OBJECT
    std::unique_ptr<fakes::TestTerminal> dir_;

    // Callers pass only the key lines, each ended by CR LF. A second call in one test brings new
    // values to the same terminal, whose tables keep what the first call produced.
    DeploymentSettings despliegue(const QByteArray& configuracion) {
        dir_->writeDeployment("[Configuracion]\r\n" + configuracion);
        return dir_->deployment();
    }

private slots:
    void init() {
        dir_ = std::make_unique<fakes::TestTerminal>();
        QString e;
        QVERIFY2(dir_->openTables(&e), qPrintable(e));
    }
    // Runs after failed tests too. Resetting here means the old terminal is gone before the next
    // init builds its own; make_unique alone would construct the new one before the assignment
    // destroyed the old.
    void cleanup() { dir_.reset(); }

    void creaElRegistro1ConLosValoresDelDespliegue() {
        DeploymentSettings d(DespliegueDePrueba);
        QVERIFY(d.load());
        storage::Error e;
        bool creado = false;
        QVERIFY2(CrearConfiguracionInicial(d, &e, &creado), qPrintable(e.message));
        QVERIFY(creado);
        const auto c = fakes::configRecord1();
        QVERIFY(c);
        compararConElDespliegue(*c);
        QCOMPARE(filas(), 1);
    }

    void sinSeccionQuedanLosPredeterminados() {
        // A deployment file that does not exist is no error: load still returns true, and the
        // record is then built from defaults alone.
        DeploymentSettings d(dir_->filePath("no-existe.ini"));
        QVERIFY(d.load());
        QVERIFY(CrearConfiguracionInicial(d));
        const auto c = fakes::configRecord1();
        QVERIFY(c);
        QCOMPARE(c->CODIGO, 1);
        QCOMPARE(c->TipoImpresora, 0);
        QCOMPARE(c->PuertoSerial, QString("com1"));
        QCOMPARE(c->Paridad, QString("N"));
        QCOMPARE(c->DataBits, QString("8"));
        QCOMPARE(c->StopBit, QString("1"));
        QCOMPARE(c->NUMERODETALLISTA, QString());
    }

    // The deployment asks for code 7, yet the record is found as number 1: the key is accepted and
    // its value ignored.
    void elCodigoDelDespliegueNoCuenta() {
        QVERIFY(CrearConfiguracionInicial(despliegue("CODIGO=7\r\n")));
        QVERIFY(fakes::configRecord1());
    }

    void unRegistroExistenteNoSeToca() {
        QVERIFY(CrearConfiguracionInicial(despliegue("NOMBREDETALLISTA=Primero\r\n")));
        // Starts true, the opposite of the expected answer. The second call still returns true,
        // because finding the record already there counts as success; creado is what tells the two
        // cases apart.
        bool creado = true;
        QVERIFY(CrearConfiguracionInicial(despliegue("NOMBREDETALLISTA=Segundo\r\n"), nullptr, &creado));
        QVERIFY(!creado);
        QCOMPARE(fakes::configRecord1()->NOMBREDETALLISTA, QString("Primero"));
        QCOMPARE(filas(), 1);
    }

    // The deployment's values pass the record's field lists; a value outside is refused with the table's
    // message and no record is made.
    void unValorFueraDeLaListaSeRechaza_data() {
        QTest::addColumn<QByteArray>("linea");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("tipo") << QByteArray("TipoImpresora=4")
                              << "El valor del campo CON:TipoImpresora debe estar en esta lista : "
                                 "'TM220','TM950','Epson LX','Olivetti PR2E'.";
        // One past the last entry. The capitals in Com6 and Com7 matter, as the message is
        // compared whole.
        QTest::newRow("puerto") << QByteArray("PuertoSerial=com8")
                                << "El valor del campo CON:PuertoSerial debe estar en esta lista : "
                                   "'com1','com2','com3','com4','com5','Com6','Com7'.";
        QTest::newRow("paridad") << QByteArray("Paridad=E")
                                 << "El valor del campo CON:Paridad debe estar en esta lista : 'N','Y'.";
        QTest::newRow("bits") << QByteArray("DataBits=6")
                              << "El valor del campo CON:DataBits debe estar en esta lista : '8','7'.";
        QTest::newRow("stop") << QByteArray("StopBit=2")
                              << "El valor del campo CON:StopBit debe estar en esta lista : '0','1'.";
    }
    // The same bad line goes through both layers. CrearConfiguracionInicial reports title and
    // message in a storage::Error, while ProvisionarConfiguracion, the function start-up is given,
    // hands on the message text alone. The count of 0 shows that the first refusal left no record
    // for the second call to find.
    void unValorFueraDeLaListaSeRechaza() {
        QFETCH(QByteArray, linea);
        QFETCH(QString, mensaje);
        storage::Error e;
        QVERIFY(!CrearConfiguracionInicial(despliegue(linea + "\r\n"), &e));
        QCOMPARE(e.message, mensaje);
        QCOMPARE(e.title, QString("Error en Valor"));
        QCOMPARE(filas(), 0);
        QString texto;
        QVERIFY(!ProvisionarConfiguracion(despliegue(linea + "\r\n"), &texto));
        QCOMPARE(texto, mensaje);
    }

    void unNumeroQueNoEsNumeroSeRechaza_data() {
        QTest::addColumn<QByteArray>("linea");
        QTest::newRow("letras") << QByteArray("CORRELATIVOACTUAL=abc");
        // A key present with no value is refused, whereas a key left out takes its default.
        QTest::newRow("vacio") << QByteArray("RS232=");
        QTest::newRow("decimal en entero") << QByteArray("CORELATIVOSANAA=1.5");
        // Amounts are kept in whole cents: 1.005 would be 100.5 cents, so the value is refused
        // rather than rounded.
        QTest::newRow("demasiados decimales") << QByteArray("SALDOACTUAL=1.005");
    }
    void unNumeroQueNoEsNumeroSeRechaza() {
        QFETCH(QByteArray, linea);
        storage::Error e;
        QVERIFY(!CrearConfiguracionInicial(despliegue(linea + "\r\n"), &e));
        // The key is the part before the equals sign, RS232 for "RS232=". The message must name
        // both the key and the file.
        QVERIFY(e.message.contains(QString::fromLatin1(linea.left(linea.indexOf('=')))));
        QVERIFY(e.message.contains("vexa-deployment.ini"));
        QCOMPARE(filas(), 0);
    }

    // The program started in an empty working folder with only a deployment file gets to the main window's
    // sign-in (which asks for the first supervisor), with record 1 made from the deployment; that supervisor
    // may then open the configuration window on the record.
    void unaInstalacionNuevaArrancaConElRegistro1() {
        // init opened the tables of dir_, and Database is one per process, so they are closed
        // before Inicio opens those of the other folder.
        storage::Database::close();
        QTemporaryDir vacia;
        QVERIFY(QFile::copy(DespliegueDePrueba, vacia.filePath(DeploymentSettings::FileName)));
        login::LoginKit& kit = login::LoginKit::process();
        login::ScriptedLoginUi ui;
        // The kit belongs to the process and outlives this slot, but ui is a local, so
        // setUi(nullptr) below has to take the pointer back before ui is destroyed.
        kit.setUi(&ui);
        kit.setHashLimits(login::HashLimits::minimal());
        ProcessState glo;
        QString error;
        {
            Inicio inicio(glo);
            inicio.setLoginHooks(signInKitHooks()); // as the application starts
            inicio.setProvisionConfig(&ProvisionarConfiguracion);
            QVERIFY2(inicio.iniciar(vacia.path(), {}, &error), qPrintable(error));
            QCOMPARE(inicio.pasos().last(), QString("configuracion"));
            const auto c = fakes::configRecord1();
            QVERIFY(c);
            compararConElDespliegue(*c);

            ui.firstSupervisor("dueno", "Dueno de la Tienda", "Primera#1");
            glo.APPNUM = login::ds_LoginText("QRCliente | Main", "Main");
            QVERIFY(glo.APPNUM != 0);
            QCOMPARE(ui.titles.size(), 1);
            QStringList mensajes;
            ControladorConfiguracion configuracion(glo,
                                                   [&](const QString& t, const QString&) { mensajes << t; });
            QVERIFY(configuracion.abrir());
            QVERIFY(mensajes.isEmpty());
            QVERIFY(!configuracion.esNuevo());
            QCOMPARE(configuracion.registro().NUMERODETALLISTA, QString("7001234"));
            // Signing out comes first, while the start-up's tables are still open; terminar closes
            // them.
            login::ds_Logout(glo.APPNUM);
            inicio.terminar();
        }
        kit.setUi(nullptr);
        QVERIFY(QFile::exists(vacia.filePath("vexa.db")));
        // The secret of the deployment is sealed in the table as well: never in the clear in the tables.
        QVERIFY(storage::Database::open(vacia.path()));
        // Opened again only to checkpoint and close, so the bytes searched below are those at
        // rest. The pattern vexa.db* also takes in files kept beside the database under its name.
        QVERIFY(storage::Database::checkpoint());
        storage::Database::close();
        const QStringList tablas = QDir(vacia.path()).entryList({"vexa.db*"}, QDir::Files);
        QVERIFY(tablas.contains("vexa.db"));
        for (const QString& nombre : tablas) {
            QFile f(vacia.filePath(nombre));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains("Ftp#Clave9"), qPrintable(nombre));
        }
    }
};

QTEST_GUILESS_MAIN(TstConfigInicial)
#include "tst_config_inicial.moc"
