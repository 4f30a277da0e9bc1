// The closing of a day's SANAA payments without a screen: the listed rows and their totals, the
// reconciliation file (bytes written by hand from its record layout) and its upload to the FTP double.
#include "fakes/FtpFixture.h"
#include "fakes/TestTerminal.h"
#include "platform/storage/Clock.h"
#include "platform/storage/Storage.h"
#include "services/sanaa/ArchivoReconciliacion.h"
#include "services/sanaa/AuditoriaSanaa.h"

#include <QtTest>

using namespace vexa;
using namespace vexa::sanaa;

namespace {

// The closing day these tests ask for. Its next day, kDia.addDays(1), supplies the payment that
// must stay out of the listing and the file.
const QDate kDia(2015, 5, 20);

// Builds an audit row in memory without adding it. The amount is in cents, so 15075 is written to
// the file as 0000015075, and the date is stored as the clock's day number, the same form that
// pagosDelDia is asked with.
storage::SanaaAuditoria fila(qint64 aviso, const QString& bcid, const QString& conf, const QDate& fecha, qint64 monto,
                             bool reversado = false, const QString& cajero = "ana") {
    storage::SanaaAuditoria f;
    f.NUMERODEAVISO = aviso;
    f.BCID = bcid;
    f.CONFIRMACION = conf;
    f.Fecha = storage::clock::dayNumber(fecha);
    f.MONTO = monto;
    f.Reversado = reversado ? 1 : 0;
    f.CODIGOCAJERO = cajero;
    return f;
}

// The two unreversed payments of 20 May 2015, in the order they were added.
const QByteArray kArchivo = "3" "0012345678" "BC1234567890123456  " "7000000001" "20150520" "0000015075" "\r\n"
                            "3" "0000055555" "BC0003              " "7000000003" "20150520" "0000099999" "\r\n";

} // namespace

// Each test works on a new terminal and on a configuration held in c_, which is handed to the
// functions as an argument. Tests that need payments add them themselves; without that the audit
// table is empty.
class TestSanaaCierre : public QObject {
    Q_OBJECT

    std::unique_ptr<fakes::TestTerminal> t_;
    storage::Configuracion c_;

    // Adds rows that separate the filters: two unreversed payments on kDia, one reversed on kDia
    // and one on the next day. They are not added in notice order, so sorting by notice shows. A
    // failed QVERIFY in here leaves this helper, not the test that called it.
    void cuatroFilas() {
        storage::TypedTable<storage::SanaaAuditoria> t;
        QVERIFY(t.open());
        for (auto f : {fila(12345678, "BC1234567890123456", "7000000001", kDia, 15075),
                       fila(87654321, "BC0002", "7000000002", kDia, 1500, true),
                       fila(11111, "BC0004", "7000000004", kDia.addDays(1), 800),
                       fila(55555, "BC0003", "7000000003", kDia, 99999, false, "beto")})
            QVERIFY(t.add(f));
    }

  private slots:
    // Qt Test runs this before each test function and each data row, so payments and settings of
    // one case do not reach the next.
    void init() {
        t_ = std::make_unique<fakes::TestTerminal>();
        QVERIFY(t_->openTables());
        c_ = storage::Configuracion{};
        c_.CODIGO = 1;
        c_.CODIGOBANCO = "3";
        c_.NUMEROARCHIVO = "07";
        c_.USEMODOPASIVO = 1;
    }
    void cleanup() { t_.reset(); }

    void listAndTotalsOfTheDate() {
        cuatroFilas();
        const auto filas = pagosDelDia(storage::clock::dayNumber(kDia), OrdenCierre::Aviso);
        QCOMPARE(filas.size(), 3);
        // Ordered by number and not by text, where 12345678 would come before 55555. The reversed
        // payment 87654321 stays in the listing.
        QCOMPARE(filas[0].NUMERODEAVISO, qint64(55555));
        QCOMPARE(filas[1].NUMERODEAVISO, qint64(12345678));
        QCOMPARE(filas[2].NUMERODEAVISO, qint64(87654321));
        const auto porConfirmacion = pagosDelDia(storage::clock::dayNumber(kDia), OrdenCierre::Confirmacion);
        QCOMPARE(porConfirmacion[0].CONFIRMACION, QString("7000000001"));
        QCOMPARE(porConfirmacion[2].CONFIRMACION, QString("7000000003"));
        const TotalesCierre t = CalcularTotalesCierre(filas);
        // The totals skip the reversed 1500 that the listing keeps: two payments, 15075 + 99999 =
        // 115074 cents.
        QCOMPARE(t.recuento, qint64(2));
        QCOMPARE(t.total, qint64(15075 + 99999));
        const auto reporte = pagosPorCajero(storage::clock::dayNumber(kDia));
        QCOMPARE(reporte.size(), 2);
        QCOMPARE(reporte[0].CODIGOCAJERO, QString("ana"));
        QCOMPARE(reporte[1].CODIGOCAJERO, QString("beto"));
    }

    void fileOfTheDate() {
        cuatroFilas();
        QString ruta, error;
        QVERIFY2(CrearArchivoReconciliacion(c_, kDia, t_->path(), &ruta, &error), qPrintable(error));
        QCOMPARE(QFileInfo(ruta).fileName(), QString("32015052007.txt"));
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Opened without text mode, so the CR LF endings are compared as written. A record is 1 +
        // 10 + 20 + 10 + 8 + 10 = 59 characters plus the line ending.
        QCOMPARE(f.readAll(), kArchivo);
        QCOMPARE(f.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions{});
    }

    void fileIsRewrittenAndEmptyForADayWithoutPayments() {
        // The old file gets the exact name the call will choose, so a size of 0 afterwards proves
        // that its five bytes were replaced and not added to. No payments are stored here, and the
        // call still succeeds.
        const QString ruta = t_->filePath("32015052107.txt");
        QFile previo(ruta);
        QVERIFY(previo.open(QIODevice::WriteOnly));
        previo.write("viejo");
        previo.close();
        QString escrito, error;
        QVERIFY(CrearArchivoReconciliacion(c_, kDia.addDays(1), t_->path(), &escrito, &error));
        QCOMPARE(escrito, ruta);
        QCOMPARE(QFileInfo(ruta).size(), qint64(0));
    }

    void fileNames_data() {
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("nombre"); // empty: refused
        QTest::newRow("bank and number") << "1" << "01" << "12015052001.txt";
        QTest::newRow("blank number") << "1" << "" << "120150520.txt";
        QTest::newRow("blank bank") << "" << "01" << "";
        QTest::newRow("bank with a path") << "." << "01" << "";
        QTest::newRow("number with a path") << "1" << "/x" << "";
        QTest::newRow("number with a dot") << "1" << ".." << "";
    }
    void fileNames() {
        QFETCH(QString, banco);
        QFETCH(QString, numero);
        QFETCH(QString, nombre);
        c_.CODIGOBANCO = banco;
        c_.NUMEROARCHIVO = numero;
        QString n, error;
        // An empty expected name means the call has to fail, so one comparison covers both kinds
        // of row. A blank number just shortens the name, while a blank bank is refused.
        QCOMPARE(nombreArchivoReconciliacion(c_, kDia, &n, &error), !nombre.isEmpty());
        if (nombre.isEmpty())
            QVERIFY(error.contains(banco.isEmpty() || banco == "." ? "CODIGOBANCO" : "NUMEROARCHIVO"));
        else
            QCOMPARE(n, nombre);
    }

    void amountThatDoesNotFitWritesNothing() {
        storage::TypedTable<storage::SanaaAuditoria> t;
        QVERIFY(t.open());
        auto grande = fila(1, "B", "C", kDia, 10000000000LL); // 100,000,000.00: eleven digits of cents
        QVERIFY(t.add(grande));
        QString ruta, error;
        QVERIFY(!CrearArchivoReconciliacion(c_, kDia, t_->path(), &ruta, &error));
        QVERIFY(error.contains("monto"));
        // The amount field is ten digits wide, so 9999999999 is the most it can hold. One cent
        // more has to fail without leaving a file under the day's name that could pass for a
        // finished closing.
        QVERIFY(!QFile::exists(t_->filePath("32015052007.txt")));
    }

    void unwritableFolderIsReported() {
        QString ruta, error;
        QVERIFY(!CrearArchivoReconciliacion(c_, kDia, t_->filePath("no/existe"), &ruta, &error));
        QVERIFY(error.startsWith("No se pudo escribir el archivo de reconciliacion"));
    }

    void ftpJobFromTheSettings() {
        DeploymentSettings d;
        d.setValue("CorreoFTPAnonimo", "tienda@example.com");
        c_.FTPSERVER = "ftp.banco.example";
        net::FtpJob j;
        QString error;
        // With no user set, the job logs in as anonymous with the configured mail as password, and
        // with no port after the host it takes 21. The remote name is the local path without its
        // folders. This call just fills the job and connects to nothing.
        QVERIFY(trabajoFtp(c_, d, "/tmp/x/32015052007.txt", &j, &error));
        QCOMPARE(j.host, QString("ftp.banco.example"));
        QCOMPARE(j.port, quint16(21));
        QCOMPARE(j.user, QString("anonymous"));
        QCOMPARE(j.password, QString("tienda@example.com"));
        QCOMPARE(j.remoteFolder, QString("/"));
        QCOMPARE(j.remoteName, QString("32015052007.txt"));
        QVERIFY(j.passive);
        // The same job object is filled again, so the new values must replace the earlier ones.
        // The text after the colon becomes the port.
        c_.FTPSERVER = "10.0.0.5:2121";
        c_.FTPUSUARIO = "banco";
        c_.FTPCLAVE = "s3creta";
        c_.USEMODOPASIVO = 0;
        QVERIFY(trabajoFtp(c_, d, "/tmp/x/a.txt", &j, &error));
        QCOMPARE(j.host, QString("10.0.0.5"));
        QCOMPARE(j.port, quint16(2121));
        QCOMPARE(j.user, QString("banco"));
        QCOMPARE(j.password, QString("s3creta"));
        QVERIFY(!j.passive);
        // 99999 is above 65535, the largest port, and must be refused rather than cut down to
        // sixteen bits.
        c_.FTPSERVER = "10.0.0.5:99999";
        QVERIFY(!trabajoFtp(c_, d, "/tmp/x/a.txt", &j, &error));
        c_.FTPSERVER = " ";
        QVERIFY(!trabajoFtp(c_, d, "/tmp/x/a.txt", &j, &error));
        QVERIFY(error.contains("FTPSERVER"));
    }

    void uploadReachesTheServerByteForByte_data() {
        QTest::addColumn<bool>("pasivo");
        QTest::addColumn<QString>("usuario");
        QTest::newRow("passive") << true << QString(fakes::FtpFixture::User);
        QTest::newRow("active") << false << QString(fakes::FtpFixture::User);
        QTest::newRow("anonymous") << true << QString();
    }
    void uploadReachesTheServerByteForByte() {
        QFETCH(bool, pasivo);
        QFETCH(QString, usuario);
        if (!fakes::FtpFixture::available())
            QSKIP("python3-pyftpdlib is not installed");
        // Declared before the server, so it is destroyed after it and the server's root folder
        // exists for as long as the server does.
        QTemporaryDir raiz;
        fakes::FtpFixture ftp(raiz.path());
        QVERIFY2(ftp.start(), qPrintable(ftp.errorText()));
        cuatroFilas();
        c_.FTPSERVER = QStringLiteral("127.0.0.1:%1").arg(ftp.port());
        c_.FTPUSUARIO = usuario;
        c_.FTPCLAVE = usuario.isEmpty() ? QString() : QString(fakes::FtpFixture::Password);
        c_.USEMODOPASIVO = pasivo ? 1 : 0;
        QString ruta, error;
        QVERIFY(CrearArchivoReconciliacion(c_, kDia, t_->path(), &ruta, &error));
        DeploymentSettings d;
        d.setValue("CorreoFTPAnonimo", "tienda@example.com");
        net::FtpJob j;
        QVERIFY(trabajoFtp(c_, d, ruta, &j, &error));
        const net::FtpResult r = net::FtpClient::run(j);
        QVERIFY2(r.ok, qPrintable(r.message));
        QFile subido(QDir(raiz.path()).filePath("32015052007.txt"));
        QVERIFY(subido.open(QIODevice::ReadOnly));
        QCOMPARE(subido.readAll(), kArchivo);
    }

    void readOnlyUserFailsAtThePut() {
        if (!fakes::FtpFixture::available())
            QSKIP("python3-pyftpdlib is not installed");
        QTemporaryDir raiz;
        fakes::FtpFixture ftp(raiz.path());
        QVERIFY2(ftp.start(), qPrintable(ftp.errorText()));
        c_.FTPSERVER = QStringLiteral("127.0.0.1:%1").arg(ftp.port());
        c_.FTPUSUARIO = fakes::FtpFixture::ReadOnlyUser;
        c_.FTPCLAVE = fakes::FtpFixture::ReadOnlyPassword;
        QString ruta, error;
        // No payments were added, so the file is empty, and the later refusal comes from the
        // user's rights and not from the content.
        QVERIFY(CrearArchivoReconciliacion(c_, kDia, t_->path(), &ruta, &error));
        net::FtpJob j;
        QVERIFY(trabajoFtp(c_, DeploymentSettings{}, ruta, &j, &error));
        const net::FtpResult r = net::FtpClient::run(j);
        QVERIFY(!r.ok);
        // Stage::Put shows that the login went through and that storing the file is what failed.
        QCOMPARE(r.stage, net::FtpResult::Stage::Put);
        QVERIFY(QFile::exists(ruta)); // the file stays on disk
    }
};

QTEST_GUILESS_MAIN(TestSanaaCierre)
#include "tst_sanaa_cierre.moc"
