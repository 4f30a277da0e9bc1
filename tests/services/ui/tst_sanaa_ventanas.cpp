// The SANAA windows offscreen, driven through their controls' object names against the SANAA double and the
// FTP double: a bill consulted and paid to its printed receipt, a payment reversed and paid again, the
// closing's list, totals, file, upload and report. The sign-in kit answers from a script; the windows' timers
// are ticked by hand.
#include "fakes/FtpFixture.h"
#include "fakes/SanaaDouble.h"
#include "fakes/TestTerminal.h"
#include "platform/Clerk.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/storage/Clock.h"
#include "platform/storage/Storage.h"
#include "receipts/ui/VoucherOutput.h"
#include "services/ui/ReversarPagoSANAA.h"
#include "services/ui/wnPagoSANAA.h"
#include "services/ui/winCierre.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace vexa;
using namespace vexa::login;
using vexa::fakes::SanaaDouble;

namespace {

const char* kPassword = "clave-1234";
const QDateTime kAhora(QDate(2015, 5, 20), QTime(9, 5));
const QString kImpresora = "Impresora SANAA";
// A name that fills its 40 characters.
const QString kNombre = QString::fromUtf8("MARIA DE LOS ANGELES PEÑA CASTRO SOLANO");

template <class T> T* control(QWidget* w, const QString& name) {
    T* c = w->findChild<T*>(name);
    if (!c)
        qWarning("no control %s", qPrintable(name));
    return c;
}

void click(QWidget* w, const QString& name) {
    auto* b = control<QAbstractButton>(w, name);
    QVERIFY2(b, qPrintable(name));
    QVERIFY2(b->isEnabled() && b->isVisibleTo(w), qPrintable(name + " is not pressable"));
    QTest::mouseClick(b, Qt::LeftButton);
}

QString texto(QWidget* w, const QString& name) {
    if (auto* e = w->findChild<QLineEdit*>(name))
        return e->text();
    if (auto* l = w->findChild<QLabel*>(name))
        return l->text();
    qWarning("no text control %s", qPrintable(name));
    return {};
}

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Calls `alAbrirse` once the window of that object name has been shown (from the event loop, after the show).
class VentanaAlAbrirse : public QObject {
  public:
    VentanaAlAbrirse(const QString& nombre, std::function<void(QWidget*)> alAbrirse)
        : nombre_(nombre), alAbrirse_(std::move(alAbrirse)) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() && o->objectName() == nombre_) {
            QPointer<QWidget> w(static_cast<QWidget*>(o));
            QTimer::singleShot(0, this, [this, w] {
                if (w)
                    alAbrirse_(w);
            });
        }
        return false;
    }

  private:
    QString nombre_;
    std::function<void(QWidget*)> alAbrirse_;
};

} // namespace

class TestSanaaVentanas : public QObject {
    Q_OBJECT

    QTemporaryDir usuarios_;
    ScriptedLoginUi* ui_ = nullptr;
    std::unique_ptr<fakes::TestTerminal> t_;
    std::unique_ptr<SanaaDouble> d_;
    std::unique_ptr<receipts::PdfVoucherOutput> pdf_;
    ProcessState glo_;
    DeploymentSettings deployment_;
    clerk::RecordingMessages m_;
    clerk::ScriptedQuestion q_{true};

    sanaa::EntornoSanaa entorno() {
        sanaa::EntornoSanaa e;
        e.mensajes = &m_;
        e.pregunta = &q_;
        e.salida = pdf_.get();
        e.intervaloTickMs = 0;
        e.reloj = [] { return kAhora; };
        e.openTimeoutMs = 3000;
        return e;
    }

    void config(const std::function<void(storage::Configuracion&)>& cambiar = {}) {
        storage::Configuracion c;
        c.CODIGO = 1;
        c.SANAA_IP = "127.0.0.1";
        c.SANAA_PUERTO = QString::number(d_->port());
        c.CODIGOBANCO = "3";
        c.CODIGOCAJA = "CAJA000017";
        c.CORELATIVOSANAA = 41;
        c.NUMEROARCHIVO = "07";
        c.NOMBREIMPRESORA = "otra"; // never used by the SANAA reports
        if (cambiar)
            cambiar(c);
        QString why;
        QVERIFY2(fakes::replaceConfig(c, &why), qPrintable(why));
    }

    std::unique_ptr<wnPagoSANAA> abrirPago(const QString& login = "cajero1") {
        ui_->signInAs(login, kPassword);
        auto w = std::make_unique<wnPagoSANAA>(glo_, deployment_, entorno());
        if (!w->abrir())
            return nullptr;
        w->show();
        return w;
    }

    // Consults the notice and pays it; the window closes.
    void pagar(wnPagoSANAA* w, const QString& aviso) {
        QTest::keyClicks(control<QLineEdit>(w, "LOC:VALORCONSULTA"), aviso);
        click(w, "BTNCONSULTAR");
        QTRY_COMPARE(control<QPushButton>(w, "BTNCONSULTAR")->text(), QString("Pagar"));
        click(w, "BTNCONSULTAR");
        QTRY_VERIFY(!w->isVisible());
    }

    QVector<storage::SanaaAuditoria> filas() { return storage::TypedTable<storage::SanaaAuditoria>().all(); }

    // Opens the reversal window from the payment window's menu (signed in as the supervisor) and reverses.
    void reversar(wnPagoSANAA* w, const QString& aviso) {
        ui_->signInAs("jefe", kPassword);
        control<QAction>(w, "REVERSIONREVERSARPAGO")->trigger();
        auto* r = w->findChild<ReversarPagoSANAA*>();
        QVERIFY(r);
        QVERIFY(r->isVisible());
        QVERIFY(!control<QAction>(w, "CIERRECIERRE")->isEnabled());
        QTest::keyClicks(control<QLineEdit>(r, "LOC:NUMERODEAVISO"), aviso);
        click(r, "BUTTON1");
        QTRY_VERIFY(!w->findChild<ReversarPagoSANAA*>());
        QTRY_VERIFY(control<QAction>(w, "CIERRECIERRE")->isEnabled());
    }

    // The closing offers its file to the FTP double (passive mode) with that login; the server's "host:port".
    QString subirAl(const fakes::FtpFixture& ftp, const QString& usuario, const QString& clave) {
        const QString servidor = QStringLiteral("127.0.0.1:%1").arg(ftp.port());
        config([&](storage::Configuracion& c) {
            c.USEFTP = 1;
            c.USEMODOPASIVO = 1;
            c.FTPSERVER = servidor;
            c.FTPUSUARIO = usuario;
            c.FTPCLAVE = clave;
        });
        return servidor;
    }

    // "&Print" of the closing window: the closing report, always previewed; the text of its pages.
    QString imprimirCierre(winCierre* w) {
        click(w, "PRINT");
        if (pdf_->calls.size() != 1 || pdf_->calls[0].member != "rptCierre" ||
            pdf_->calls[0].mode != receipts::PdfVoucherOutput::Mode::Preview)
            return QStringLiteral("(no preview of rptCierre)");
        return pdfText(t_->filePath("recibo.pdf"));
    }

    // One payment row of the audit table.
    static void agregarPago(qint64 aviso, qint64 monto, bool reversado, const QString& cajero, qint64 fecha,
                            const QString& confirmacion) {
        storage::SanaaAuditoria f;
        f.NUMERODEAVISO = aviso;
        f.BCID = "BC" + QString::number(aviso);
        f.CONFIRMACION = confirmacion;
        f.Fecha = fecha;
        f.MONTO = monto;
        f.Reversado = reversado;
        f.CODIGOCAJERO = cajero;
        f.NOMBRECAJERO = cajero == "beto" ? "Beto Vargas" : "Ana Mora";
        storage::TypedTable<storage::SanaaAuditoria> t;
        QVERIFY(t.open());
        QVERIFY(t.add(f));
    }

    // The closing window of the supervisor's cashier (every right of the closing).
    std::unique_ptr<winCierre> abrirCierre() {
        ui_->signInAs("beto", kPassword);
        auto w = std::make_unique<winCierre>(glo_, deployment_, entorno());
        if (!w->abrir())
            return nullptr;
        w->show();
        return w;
    }

  private slots:
    void initTestCase() {
        Q_INIT_RESOURCE(vexa);
        QVERIFY(usuarios_.isValid());
        QString why;
        QVERIFY2(fakes::setUpUsers(
                     usuarios_.path(), "jefe", "Jefa Solis", kPassword,
                     [](LoginKit& kit, qint64 sup, QStringList& answers) {
                         qint64 ana = 0, beto = 0, lector = 0;
                         answers << kit.addUser(sup, NewUser{"cajero1", "Ana Mora", 1, kPassword, kPassword}, &ana);
                         answers << kit.addUser(sup, NewUser{"beto", "Beto Vargas", 1, kPassword, kPassword}, &beto);
                         answers << kit.addUser(sup, NewUser{"lector", "Lucia Rios", 1, kPassword, kPassword}, &lector);
                         answers << kit.saveRights(sup, "wnPagoSanaa", {{ana, 1}, {beto, 1}, {lector, 0}});
                         answers << kit.saveRights(sup, "winCierre", {{ana, 1}, {beto, 7}});
                     },
                     &why),
                 qPrintable(why));
    }

    void init() {
        t_ = std::make_unique<fakes::TestTerminal>();
        QVERIFY(t_->openTables());
        d_ = std::make_unique<SanaaDouble>();
        QVERIFY(d_->listen() != 0);
        SanaaDouble::Factura f;
        f.aviso = 12345678;
        f.cuenta = "001234567890";
        f.nombre = kNombre;
        f.lecturaActual = 123;
        f.lecturaAnterior = 100;
        f.consumo = 23;
        f.agua = 12550;
        f.alcantarillado = 4025;
        f.mora = 1500;
        f.total = 1500;
        f.bcid = "BC1234567890123456";
        d_->agregar(f);
        config();
        pdf_ = std::make_unique<receipts::PdfVoucherOutput>(t_->filePath("recibo.pdf"), QStringList{kImpresora});
        glo_ = ProcessState{};
        glo_.ImpresoraActual = kImpresora;
        glo_.VistaPreliminarPin = 1;
        m_.shown.clear();
        q_ = clerk::ScriptedQuestion(true);
        ui_ = new ScriptedLoginUi;
        LoginKit::process().setUi(ui_);
    }

    void cleanup() {
        LoginKit::process().setUi(nullptr);
        delete ui_;
        ui_ = nullptr;
        pdf_.reset();
        d_.reset();
        t_.reset();
    }

    void cleanupTestCase() { ds_CloseTables(); }

    // ---- Payment ----

    void opensWithItsTitleAndStatus() {
        auto w = abrirPago();
        QVERIFY(w);
        QCOMPARE(ui_->titles.value(0), QString("QRCliente | wnPagoSANAA"));
        QCOMPARE(w->windowTitle(), QString("Pagos SANAA en Linea Cajero: Ana Mora"));
        QCOMPARE(texto(w.get(), "STATUS1"), QString("Usuario: Ana Mora"));
        QCOMPARE(texto(w.get(), "STATUS2"), QString("Estatus: Digite codigo comercial o numero de aviso"));
        QCOMPARE(control<QPushButton>(w.get(), "BUTTON3")->text(), QString("Limpiar"));
        QCOMPARE(control<QPushButton>(w.get(), "BUTTON2")->text(), QString("Cancelar"));
        QCOMPARE(control<QAction>(w.get(), "REVERSIONREVERSARPAGO")->text(), QString("Reversar Pago"));
        QCOMPARE(control<QAction>(w.get(), "CIERRECIERRE")->text(), QString("Cierre"));
        QCOMPARE(glo_.colaAPPNUM.size(), 1);
        w->close();
        QCOMPARE(glo_.colaAPPNUM.size(), 0);
    }

    void userWithoutTheRightCannotOpen() {
        QVERIFY(!abrirPago("lector"));
        QCOMPARE(glo_.colaAPPNUM.size(), 0);
    }

    void consultShowsTheBillAndPayPrintsTheReceipt() {
        auto w = abrirPago();
        QVERIFY(w);
        QTest::keyClicks(control<QLineEdit>(w.get(), "LOC:VALORCONSULTA"), "0012345678");
        click(w.get(), "BTNCONSULTAR");
        QTRY_COMPARE(control<QPushButton>(w.get(), "BTNCONSULTAR")->text(), QString("Pagar"));
        QCOMPARE(texto(w.get(), "LOC:VALORCONSULTA"), QString());
        QCOMPARE(texto(w.get(), "DTA:NOMBRE"), kNombre);
        QCOMPARE(texto(w.get(), "DTA:CUENTACOMERCIAL"), QString("001234567890"));
        QCOMPARE(texto(w.get(), "DTA:AVISO"), QString("12,345,678"));
        QCOMPARE(texto(w.get(), "DTA:AGUA"), QString("125.50"));
        QCOMPARE(texto(w.get(), "DTA:ALCANTARILLADO"), QString("40.25"));
        QCOMPARE(texto(w.get(), "DTA:MORA"), QString("1,500.00"));
        QCOMPARE(texto(w.get(), "DTA:TOTALPAGAR"), QString("15.00"));
        QCOMPARE(texto(w.get(), "DTA:LECTURAACTUAL"), QString("123"));
        QCOMPARE(texto(w.get(), "LOC:PAGADO"), QString("NO"));
        QCOMPARE(texto(w.get(), "DTA:ERRORMESSAGE"), QString("CONSULTA EXITOSA"));

        click(w.get(), "BTNCONSULTAR");
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(d_->solicitudes.value(1), QByteArray("11" "000000012345678" "BC1234567890123456  " "3"));
        const auto rows = filas();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].CODIGOCAJERO, QString("cajero1"));
        QCOMPARE(rows[0].NOMBRECAJERO, QString("Ana Mora"));
        QCOMPARE(rows[0].MONTO, qint64(1500));
        QCOMPARE(fakes::configRecord1OrEmpty().CORELATIVOSANAA, qint64(42));
        QCOMPARE(m_.shown.size(), 1);
        QCOMPARE(m_.shown[0].title, QString("Pago Procesado"));
        QCOMPARE(m_.shown[0].text, "Pago procesado exitodamente|Confirmacion: 7000000001|Aviso: 12345678|Nombre: " +
                                       kNombre + "|Total a Pagar: 15");
        // The receipt: on the current printer, straight away, three copies with the whole name.
        QCOMPARE(pdf_->calls.size(), 1);
        QCOMPARE(pdf_->calls[0].printer, kImpresora);
        QCOMPARE(pdf_->calls[0].member, QString("PrintReciboSanaa"));
        QCOMPARE(int(pdf_->calls[0].mode), int(receipts::PdfVoucherOutput::Mode::Print));
        const QString recibo = pdfText(t_->filePath("recibo.pdf"));
        QCOMPARE(recibo.count("RECIBO - SANAA"), 3);
        QCOMPARE(recibo.count(kNombre), 3);
        QCOMPARE(recibo.count(QRegularExpression("(^|\\s)12345678(\\s|$)")), 1); // n_13 in the first copy
        QCOMPARE(recibo.count("12,345,678"), 2); // n13 in the other two
        QCOMPARE(recibo.count("7000000001"), 3);
        QCOMPARE(glo_.colaAPPNUM.size(), 0);
    }

    void receiptPreviewUnlessSwitchedOff() {
        glo_.VistaPreliminarPin = 0;
        auto w = abrirPago();
        QVERIFY(w);
        pagar(w.get(), "0012345678");
        QCOMPARE(pdf_->calls.size(), 1);
        QCOMPARE(int(pdf_->calls[0].mode), int(receipts::PdfVoucherOutput::Mode::Preview));
    }

    // The receipt's progress window opens before the receipt goes out; "Cancel" prints nothing, and the
    // payment stands.
    void receiptProgressWindow_data() {
        QTest::addColumn<bool>("cancelar");
        QTest::newRow("left alone") << false;
        QTest::newRow("cancelled") << true;
    }
    void receiptProgressWindow() {
        QFETCH(bool, cancelar);
        auto w = abrirPago();
        QVERIFY(w);
        QString ventana;
        int salidas = -1, filasAlAbrir = -1;
        QTest::keyClicks(control<QLineEdit>(w.get(), "LOC:VALORCONSULTA"), "0012345678");
        click(w.get(), "BTNCONSULTAR");
        QTRY_COMPARE(control<QPushButton>(w.get(), "BTNCONSULTAR")->text(), QString("Pagar"));
        VentanaAlAbrirse progreso("Progress", [&](QWidget* modal) {
            ventana = modal->windowTitle();
            salidas = int(pdf_->calls.size());
            filasAlAbrir = int(filas().size());
            if (cancelar)
                modal->findChild<QAbstractButton*>("Progress:Cancel")->click();
        });
        click(w.get(), "BTNCONSULTAR");
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(ventana, QString("Progress..."));
        QCOMPARE(salidas, 0);
        QCOMPARE(filasAlAbrir, 1); // the payment is recorded before its receipt
        QCOMPARE(pdf_->calls.size(), cancelar ? 0 : 1);
        QCOMPARE(filas().size(), 1);
        QCOMPARE(m_.shown.size(), 1);
        QCOMPARE(m_.shown[0].title, QString("Pago Procesado"));
    }

    void missingPrinterIsReportedAndThePaymentStands() {
        glo_.ImpresoraActual.clear();
        glo_.ImpresoraPredeterminada = "no existe";
        auto w = abrirPago();
        QVERIFY(w);
        pagar(w.get(), "0012345678");
        QVERIFY(pdf_->calls.isEmpty());
        QCOMPARE(filas().size(), 1);
        QCOMPARE(m_.shown.size(), 2);
        QCOMPARE(m_.shown[0].title, QString("Recibo SANAA"));
        QVERIFY(m_.shown[0].text.contains("no existe"));
        QCOMPARE(m_.shown[1].title, QString("Pago Procesado"));
    }

    // A payment reply without a confirmation number: nothing recorded or printed, a box that says so whatever
    // the service's message is, and the button back to "Consultar".
    void paymentWithoutConfirmationRecordsNothing_data() {
        QTest::addColumn<QString>("mensajeServicio");
        QTest::newRow("refused") << "PAGO RECHAZADO";
        QTest::newRow("success without confirmation") << "PAGO EXITOSO";
    }
    void paymentWithoutConfirmationRecordsNothing() {
        QFETCH(QString, mensajeServicio);
        d_->rechazarPagos = true;
        d_->mensajeRechazo = mensajeServicio;
        auto w = abrirPago();
        QVERIFY(w);
        QTest::keyClicks(control<QLineEdit>(w.get(), "LOC:VALORCONSULTA"), "0012345678");
        click(w.get(), "BTNCONSULTAR");
        QTRY_COMPARE(control<QPushButton>(w.get(), "BTNCONSULTAR")->text(), QString("Pagar"));
        click(w.get(), "BTNCONSULTAR");
        QTRY_COMPARE(d_->solicitudes.size(), 2);
        QTRY_VERIFY(control<QPushButton>(w.get(), "BTNCONSULTAR")->isEnabled());
        QVERIFY(w->isVisible());
        QVERIFY(filas().isEmpty());
        QVERIFY(pdf_->calls.isEmpty());
        QCOMPARE(texto(w.get(), "DTA:ERRORMESSAGE"), mensajeServicio);
        QCOMPARE(m_.shown.size(), 1);
        QCOMPARE(m_.shown[0].title, QString("Pago sin confirmacion"));
        QVERIFY(m_.shown[0].text.startsWith("El SANAA no envio numero de confirmacion para el pago del aviso "
                                            "12345678, asi que no se registro nada."));
        QVERIFY(!m_.shown[0].text.contains(mensajeServicio));
        QCOMPARE(control<QPushButton>(w.get(), "BTNCONSULTAR")->text(), QString("Consultar"));
    }

    // A consult reply with a letter in a digit field is refused with a message; the button stays "Consultar".
    void brokenConsultReplyOffersNothing() {
        d_->parchesConsulta = {{81, "00000000015O0"}}; // Total Pagar
        auto w = abrirPago();
        QVERIFY(w);
        QTest::keyClicks(control<QLineEdit>(w.get(), "LOC:VALORCONSULTA"), "0012345678");
        click(w.get(), "BTNCONSULTAR");
        QTRY_COMPARE(m_.shown.size(), 1);
        QTRY_VERIFY(control<QPushButton>(w.get(), "BTNCONSULTAR")->isEnabled());
        QCOMPARE(m_.shown[0].title, QString("Error"));
        QVERIFY(m_.shown[0].text.contains("el campo Total Pagar no trae un numero"));
        QCOMPARE(control<QPushButton>(w.get(), "BTNCONSULTAR")->text(), QString("Consultar"));
        QCOMPARE(texto(w.get(), "LOC:PAGADO"), QString());
        QCOMPARE(texto(w.get(), "DTA:NOMBRE"), QString());
    }

    void waitingWindowHoldsItsButtonsAndCannotClose() {
        d_->modo = SanaaDouble::Modo::Muda;
        auto w = abrirPago();
        QVERIFY(w);
        QTest::keyClicks(control<QLineEdit>(w.get(), "LOC:VALORCONSULTA"), "001234567890");
        click(w.get(), "BTNCONSULTAR");
        QTRY_COMPARE(d_->solicitudes.size(), 1);
        QCOMPARE(d_->solicitudes[0].left(17), QByteArray("01" "000001234567890"));
        QVERIFY(!control<QPushButton>(w.get(), "BTNCONSULTAR")->isEnabled());
        QVERIFY(!control<QPushButton>(w.get(), "BUTTON3")->isEnabled());
        QVERIFY(!control<QAction>(w.get(), "REVERSIONREVERSARPAGO")->isEnabled());
        QVERIFY(!control<QAction>(w.get(), "CIERRECIERRE")->isEnabled());
        click(w.get(), "BUTTON2");
        QVERIFY(w->isVisible());
        for (int i = 0; i < sanaa::EnlaceSanaa::TicksEspera; ++i)
            w->controller().tick();
        QVERIFY(control<QPushButton>(w.get(), "BTNCONSULTAR")->isEnabled());
        QCOMPARE(m_.shown.size(), 1);
        QVERIFY(m_.shown[0].text.contains("no respondio a tiempo"));
        click(w.get(), "BUTTON2");
        QVERIFY(!w->isVisible());
    }

    void limpiarClearsTheForm() {
        auto w = abrirPago();
        QVERIFY(w);
        QTest::keyClicks(control<QLineEdit>(w.get(), "LOC:VALORCONSULTA"), "0012345678");
        click(w.get(), "BTNCONSULTAR");
        QTRY_COMPARE(control<QPushButton>(w.get(), "BTNCONSULTAR")->text(), QString("Pagar"));
        click(w.get(), "BUTTON3");
        QCOMPARE(control<QPushButton>(w.get(), "BTNCONSULTAR")->text(), QString("Consultar"));
        QCOMPARE(texto(w.get(), "DTA:NOMBRE"), QString());
        QCOMPARE(texto(w.get(), "LOC:PAGADO"), QString());
        QCOMPARE(texto(w.get(), "DTA:TOTALPAGAR"), QString("0.00"));
    }

    // ---- Reversal ----

    void reversalMarksItsRowAndAPaymentAgainGetsASecondRow() {
        auto w = abrirPago();
        QVERIFY(w);
        pagar(w.get(), "0012345678");

        auto w2 = abrirPago();
        QVERIFY(w2);
        reversar(w2.get(), "12345678");
        QCOMPARE(d_->solicitudes.last().left(17), QByteArray("21" "000000012345678"));
        QCOMPARE(m_.shown.last().text, QString("REVERSO EXITOSO"));
        auto rows = filas();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].Reversado, qint64(1));
        QCOMPARE(rows[0].CODIGOSUPERVISOR, QString("jefe"));
        QCOMPARE(rows[0].HORAREVERSION, storage::clock::timeNumber(QTime(9, 5)));
        QCOMPARE(fakes::configRecord1OrEmpty().CORELATIVOSANAA, qint64(42));

        pagar(w2.get(), "0012345678");
        rows = filas();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].Reversado, qint64(0));
        QCOMPARE(rows[1].CONFIRMACION, QString("7000000002"));

        auto w3 = abrirPago();
        QVERIFY(w3);
        reversar(w3.get(), "12345678");
        rows = filas();
        QCOMPARE(rows[0].Reversado, qint64(1));
        QCOMPARE(rows[1].Reversado, qint64(1));
        w3->close();
    }

    // ---- Closing ----

    void closingListsTotalsFilesAndUploads() {
        if (!fakes::FtpFixture::available())
            QSKIP("python3-pyftpdlib is not installed");
        QTemporaryDir raiz;
        fakes::FtpFixture ftp(raiz.path());
        QVERIFY2(ftp.start(), qPrintable(ftp.errorText()));
        const QString servidor = subirAl(ftp, fakes::FtpFixture::User, fakes::FtpFixture::Password);
        const qint64 hoy = storage::clock::dayNumber(kAhora.date());
        storage::TypedTable<storage::SanaaAuditoria> t;
        QVERIFY(t.open());
        for (auto [aviso, monto, rev, cajero] :
             {std::tuple{qint64(12345678), qint64(15075), false, "cajero1"}, std::tuple{qint64(222), qint64(1500), true, "beto"},
              std::tuple{qint64(333), qint64(100), false, "beto"}}) {
            storage::SanaaAuditoria f;
            f.NUMERODEAVISO = aviso;
            f.BCID = "BC" + QString::number(aviso);
            f.CONFIRMACION = "70000" + QString::number(aviso).right(5).rightJustified(5, '0');
            f.Fecha = hoy;
            f.MONTO = monto;
            f.Reversado = rev;
            f.CODIGOCAJERO = cajero;
            if (rev)
                f.CODIGOSUPERVISOR = "jefe";
            QVERIFY(t.add(f));
        }
        ui_->signInAs("beto", kPassword);
        auto w = std::make_unique<winCierre>(glo_, deployment_, entorno());
        QVERIFY(w->abrir());
        w->show();
        QCOMPARE(ui_->titles.value(0), QString("QRCliente | winCierre"));
        QCOMPARE(w->windowTitle(), QString("Cierre de pagos del SANAA"));
        QCOMPARE(glo_.MODFecha, hoy);
        QCOMPARE(texto(w.get(), "MOD:FECHA"), QString("20/05/2015"));
        auto* lista = control<QTreeWidget>(w.get(), "LIST");
        QCOMPARE(lista->topLevelItemCount(), 3);
        QCOMPARE(lista->topLevelItem(0)->text(0), QString("222"));
        QCOMPARE(lista->topLevelItem(0)->text(4), QString("SI"));
        QCOMPARE(lista->topLevelItem(0)->text(5), QString("jefe"));
        QCOMPARE(lista->topLevelItem(2)->text(0), QString("12345678"));
        QCOMPARE(lista->topLevelItem(2)->text(3), QString("150.75"));
        QCOMPARE(lista->topLevelItem(2)->text(4), QString("NO"));
        QCOMPARE(texto(w.get(), "LOC:RECUENTO"), QString("2"));
        QCOMPARE(texto(w.get(), "LOC:TOTALPAGOS"), QString("151.75"));

        QSignalSpy fin(w.get(), &winCierre::subidaTerminada);
        click(w.get(), "BUTTON1");
        QCOMPARE(q_.asked.size(), 1);
        QCOMPARE(q_.asked[0].text, "Quiere manda el archivo 32015052007.txt|al FTP " + servidor);
        QCOMPARE(q_.asked[0].title, QString("FTP"));
        QCOMPARE(glo_.ArchivoFTP, QString("32015052007.txt"));
        QVERIFY(!control<QPushButton>(w.get(), "CLOSE")->isEnabled());
        QVERIFY(!w->close());
        QVERIFY(fin.wait(20000));
        QCOMPARE(fin.value(0).value(0).toBool(), true);
        QCOMPARE(m_.shown.last().text, "Archivo 32015052007.txt subido al FTP " + servidor + " Exitosamente!");
        QCOMPARE(m_.shown.last().title, QString("FTP"));
        QFile local(t_->filePath("32015052007.txt"));
        QVERIFY(local.open(QIODevice::ReadOnly));
        const QByteArray bytes = local.readAll();
        QCOMPARE(bytes, QByteArray("3" "0012345678" "BC12345678          " "7000045678" "20150520" "0000015075" "\r\n"
                                   "3" "0000000333" "BC333               " "7000000333" "20150520" "0000000100" "\r\n"));
        QFile subido(QDir(raiz.path()).filePath("32015052007.txt"));
        QVERIFY(subido.open(QIODevice::ReadOnly));
        QCOMPARE(subido.readAll(), bytes);
        QVERIFY(control<QPushButton>(w.get(), "CLOSE")->isEnabled());

        // The closing report: two cashiers, each with its total, then the report's total.
        const QString reporte = imprimirCierre(w.get());
        QVERIFY2(reporte.contains("Pagos Procesados en Linea SANAA"), qPrintable(reporte));
        QCOMPARE(reporte.count("Total de:"), 2);
        QVERIFY(reporte.contains("000012345678"));
        QVERIFY(reporte.contains("000000000333"));
        QVERIFY(!reporte.contains("000000000222")); // reversed
        QVERIFY(reporte.indexOf("beto") < reporte.indexOf("cajero1"));
        QVERIFY(reporte.contains("151.75"));
        QVERIFY(reporte.contains("20/05/2015"));
        w->close();
    }

    void closingUploadFailure_data() {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<bool>("enElEnvio"); // the server took the login and refused the file
        QTest::newRow("the server refuses the file") << QString(fakes::FtpFixture::ReadOnlyUser)
                                                     << QString(fakes::FtpFixture::ReadOnlyPassword) << true;
        QTest::newRow("the server refuses the login")
            << QString(fakes::FtpFixture::User) << "otra-clave" << false;
    }

    // A failed upload: the file stays on disk, a refused file is named ("error subiendo archivo ... al FTP"),
    // and the window's buttons and its closing come back.
    void closingUploadFailure() {
        QFETCH(QString, usuario);
        QFETCH(QString, clave);
        QFETCH(bool, enElEnvio);
        if (!fakes::FtpFixture::available())
            QSKIP("python3-pyftpdlib is not installed");
        QTemporaryDir raiz;
        fakes::FtpFixture ftp(raiz.path());
        QVERIFY2(ftp.start(), qPrintable(ftp.errorText()));
        subirAl(ftp, usuario, clave);
        agregarPago(12345678, 15075, false, "cajero1", storage::clock::dayNumber(kAhora.date()),
                    "7000045678");
        auto w = abrirCierre();
        QVERIFY(w);
        QSignalSpy fin(w.get(), &winCierre::subidaTerminada);
        click(w.get(), "BUTTON1");
        QVERIFY(!control<QPushButton>(w.get(), "CLOSE")->isEnabled());
        QVERIFY(fin.wait(20000));
        QCOMPARE(fin.value(0).value(0).toBool(), false);
        QStringList avisos;
        for (const clerk::ShownMessage& m : m_.shown)
            if (m.text.startsWith("error subiendo archivo"))
                avisos << m.text;
        if (enElEnvio) {
            QCOMPARE(avisos, QStringList{"error subiendo archivo 32015052007.txt al FTP"});
            QCOMPARE(m_.shown.last().title, QString("FTP"));
            QCOMPARE(m_.shown.last().icon, clerk::Icon::Information);
        } else {
            QVERIFY(avisos.isEmpty());
            QVERIFY(!m_.shown.isEmpty());
        }
        QVERIFY(!QFile::exists(QDir(raiz.path()).filePath("32015052007.txt")));
        QVERIFY(QFile::exists(t_->filePath("32015052007.txt")));
        for (const char* boton : {"CLOSE", "PRINT", "BUTTON1", "CALENDAR"})
            QVERIFY2(control<QPushButton>(w.get(), boton)->isEnabled(), boton);
        QVERIFY(!w->subiendo());
        QVERIFY(w->close());
    }

    // Reversed rows are drawn in red, in yellow when selected; the others in the list's own colours. Read
    // from what the list's delegate paints, on an image.
    void closingListColoursReversedRows() {
        const qint64 hoy = storage::clock::dayNumber(kAhora.date());
        agregarPago(111, 1000, false, "cajero1", hoy, "7000000111");
        agregarPago(222, 1500, true, "beto", hoy, "7000000222");
        auto w = abrirCierre();
        QVERIFY(w);
        auto* lista = control<QTreeWidget>(w.get(), "LIST");
        QCOMPARE(lista->topLevelItemCount(), 2);
        QCOMPARE(lista->topLevelItem(1)->text(4), QString("SI"));
        // Pixels of the text as the delegate paints the cell (column 0: the notice number).
        const auto pintar = [&](int fila, bool seleccionada) {
            QStyleOptionViewItem opcion;
            opcion.initFrom(lista);
            opcion.rect = QRect(0, 0, 240, 60);
            opcion.font.setPointSize(28);
            opcion.font.setBold(true);
            opcion.state = QStyle::State_Enabled | QStyle::State_Active;
            if (seleccionada)
                opcion.state |= QStyle::State_Selected;
            QImage imagen(opcion.rect.size(), QImage::Format_ARGB32);
            imagen.fill(Qt::white);
            QPainter pintor(&imagen);
            lista->itemDelegate()->paint(&pintor, opcion, lista->model()->index(fila, 0));
            pintor.end();
            return imagen;
        };
        const auto cuenta = [](const QImage& imagen, const std::function<bool(const QColor&)>& es) {
            int n = 0;
            for (int y = 0; y < imagen.height(); ++y)
                for (int x = 0; x < imagen.width(); ++x)
                    n += es(imagen.pixelColor(x, y)) ? 1 : 0;
            return n;
        };
        const auto rojo = [](const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
        const auto amarillo = [](const QColor& c) {
            return c.red() > 200 && c.green() > 200 && c.blue() < 60;
        };
        QVERIFY(cuenta(pintar(1, false), rojo) > 20);
        QCOMPARE(cuenta(pintar(1, false), amarillo), 0);
        QVERIFY(cuenta(pintar(1, true), amarillo) > 20);
        QCOMPARE(cuenta(pintar(1, true), rojo), 0);
        for (bool seleccionada : {false, true}) {
            const QImage normal = pintar(0, seleccionada);
            QCOMPARE(cuenta(normal, rojo), 0);
            QCOMPARE(cuenta(normal, amarillo), 0);
            const QColor texto =
                lista->palette().color(seleccionada ? QPalette::HighlightedText : QPalette::Text);
            QVERIFY(cuenta(normal, [&](const QColor& c) {
                        return qAbs(c.red() - texto.red()) < 20 && qAbs(c.green() - texto.green()) < 20 &&
                               qAbs(c.blue() - texto.blue()) < 20;
                    }) > 20);
        }
        w->close();
    }

    // Each tab orders the list by its key; typing in its locator selects the first row at or after the value.
    void closingListLocators() {
        const qint64 hoy = storage::clock::dayNumber(kAhora.date());
        agregarPago(333, 100, false, "beto", hoy, "7000000001");
        agregarPago(111, 100, false, "beto", hoy, "7000000003");
        agregarPago(222, 100, true, "beto", hoy, "7000000002");
        agregarPago(444, 100, false, "beto", hoy + 1, "7000000000"); // another date: never listed
        auto w = abrirCierre();
        QVERIFY(w);
        auto* lista = control<QTreeWidget>(w.get(), "LIST");
        const auto columna = [&](int c) {
            QStringList out;
            for (int i = 0; i < lista->topLevelItemCount(); ++i)
                out << lista->topLevelItem(i)->text(c);
            return out;
        };
        const auto actual = [&] { return lista->currentItem() ? lista->currentItem()->text(0) : QString(); };
        QCOMPARE(columna(0), QStringList({"111", "222", "333"}));
        QTest::keyClicks(control<QLineEdit>(w.get(), "SAN:NUMERODEAVISO"), "200");
        QCOMPARE(actual(), QString("222"));
        control<QLineEdit>(w.get(), "SAN:NUMERODEAVISO")->clear();
        QTest::keyClicks(control<QLineEdit>(w.get(), "SAN:NUMERODEAVISO"), "223");
        QCOMPARE(actual(), QString("333")); // the next notice
        control<QTabWidget>(w.get(), "SHEET1")->setCurrentIndex(1);
        QCOMPARE(columna(2), QStringList({"7000000001", "7000000002", "7000000003"}));
        QCOMPARE(columna(0), QStringList({"333", "222", "111"}));
        QTest::keyClicks(control<QLineEdit>(w.get(), "SAN:CONFIRMACION"), "7000000002");
        QCOMPARE(actual(), QString("222"));
        control<QLineEdit>(w.get(), "SAN:CONFIRMACION")->clear();
        QTest::keyClicks(control<QLineEdit>(w.get(), "SAN:CONFIRMACION"), "70000000025");
        QCOMPARE(actual(), QString("111"));
        w->close();
    }

    // A date without payments (one reversed, others on other dates): the header and a total of zero.
    void closingReportOfADateWithoutPayments() {
        const qint64 hoy = storage::clock::dayNumber(kAhora.date());
        agregarPago(222, 1500, true, "beto", hoy, "7000000222");
        agregarPago(333, 2500, false, "cajero1", hoy - 1, "7000000333");
        agregarPago(444, 3500, false, "beto", hoy + 1, "7000000444");
        auto w = abrirCierre();
        QVERIFY(w);
        QCOMPARE(texto(w.get(), "LOC:RECUENTO"), QString("0"));
        const QString reporte = imprimirCierre(w.get());
        QVERIFY2(reporte.contains("Pagos Procesados en Linea SANAA"), qPrintable(reporte));
        QVERIFY(reporte.contains("20/05/2015"));
        QVERIFY(reporte.contains(QRegularExpression("Total:\\s+0\\.00\\s")));
        for (const char* ausente : {"Cajero:", "Total de:", "Numero Aviso", "000000000222", "000000000333",
                                    "000000000444", "15.00", "25.00", "35.00"})
            QVERIFY2(!reporte.contains(ausente), ausente);
        QVERIFY(m_.shown.isEmpty());
        w->close();
    }

    // The closing report's progress window opens before the preview; "Cancel" shows nothing.
    void closingReportProgressWindow() {
        agregarPago(12345678, 15075, false, "cajero1", storage::clock::dayNumber(kAhora.date()),
                    "7000045678");
        auto w = abrirCierre();
        QVERIFY(w);
        for (bool cancelar : {true, false}) {
            QString ventana;
            int salidas = -1;
            QTimer::singleShot(0, this, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                QVERIFY(modal);
                ventana = modal->windowTitle();
                salidas = int(pdf_->calls.size());
                if (cancelar)
                    modal->findChild<QAbstractButton*>("Progress:Cancel")->click();
            });
            click(w.get(), "PRINT");
            QCOMPARE(ventana, QString("Progress..."));
            QCOMPARE(salidas, 0);
            QCOMPARE(pdf_->calls.size(), cancelar ? 0 : 1);
        }
        QVERIFY(m_.shown.isEmpty());
        w->close();
    }

    // No printer on the terminal: the closing report is still previewed; printing from it says why nothing
    // was printed.
    void closingReportWithoutPrinterIsPreviewed_data() {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("predeterminada");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("no printer at all") << ""
                                           << ""
                                           << "la terminal no tiene una impresora escogida";
        QTest::newRow("a printer that is gone") << ""
                                                << "Impresora Borrada"
                                                << "no se encontró la impresora \"Impresora Borrada\"";
    }
    void closingReportWithoutPrinterIsPreviewed() {
        QFETCH(QString, actual);
        QFETCH(QString, predeterminada);
        QFETCH(QString, motivo);
        glo_.ImpresoraActual = actual;
        glo_.ImpresoraPredeterminada = predeterminada;
        agregarPago(12345678, 15075, false, "cajero1", storage::clock::dayNumber(kAhora.date()),
                    "7000045678");
        auto w = abrirCierre();
        QVERIFY(w);
        click(w.get(), "PRINT");
        QCOMPARE(pdf_->calls.size(), 1);
        QCOMPARE(int(pdf_->calls[0].mode), int(receipts::PdfVoucherOutput::Mode::Preview));
        QCOMPARE(pdf_->calls[0].printer, QString());
        QVERIFY(pdfText(t_->filePath("recibo.pdf")).contains("000012345678"));
        QCOMPARE(m_.shown.size(), 1);
        QCOMPARE(m_.shown[0].text, "No se imprimió rptCierre: " + motivo + ".");
        QCOMPARE(m_.shown[0].title, QString("Reporte de cierre"));
        // Closed without printing: nothing to say.
        pdf_->closePreview = true;
        click(w.get(), "PRINT");
        QCOMPARE(pdf_->calls.size(), 2);
        QCOMPARE(m_.shown.size(), 1);
        w->close();
    }

    void closingWithoutFtpAsksNothingAndRightsHideButtons() {
        ui_->signInAs("cajero1", kPassword);
        auto w = std::make_unique<winCierre>(glo_, deployment_, entorno());
        QVERIFY(w->abrir());
        w->show();
        QVERIFY(!control<QPushButton>(w.get(), "PRINT")->isVisibleTo(w.get()));
        QVERIFY(!control<QPushButton>(w.get(), "BUTTON1")->isVisibleTo(w.get()));
        w->close();

        ui_->signInAs("jefe", kPassword);
        auto w2 = std::make_unique<winCierre>(glo_, deployment_, entorno());
        QVERIFY(w2->abrir());
        w2->show();
        click(w2.get(), "BUTTON1");
        QVERIFY(q_.asked.isEmpty());
        QVERIFY(QFile::exists(t_->filePath("32015052007.txt")));
        w2->close();
    }

    void calendarChangesTheDate() {
        storage::TypedTable<storage::SanaaAuditoria> t;
        QVERIFY(t.open());
        storage::SanaaAuditoria f;
        f.NUMERODEAVISO = 9;
        f.Fecha = storage::clock::dayNumber(QDate(2015, 5, 18));
        f.MONTO = 250;
        QVERIFY(t.add(f));
        ui_->signInAs("jefe", kPassword);
        auto w = std::make_unique<winCierre>(glo_, deployment_, entorno());
        QVERIFY(w->abrir());
        w->show();
        QCOMPARE(control<QTreeWidget>(w.get(), "LIST")->topLevelItemCount(), 0);
        click(w.get(), "CALENDAR");
        auto* dialogo = w->findChild<QDialog*>("CALENDARIO");
        QVERIFY(dialogo);
        QCOMPARE(dialogo->windowTitle(), QString("Selecione Fecha"));
        control<QCalendarWidget>(dialogo, "CALENDARIO:FECHA")->setSelectedDate(QDate(2015, 5, 18));
        click(dialogo, "CALENDARIO:OK");
        QCOMPARE(texto(w.get(), "MOD:FECHA"), QString("18/05/2015"));
        QCOMPARE(control<QTreeWidget>(w.get(), "LIST")->topLevelItemCount(), 1);
        QCOMPARE(texto(w.get(), "LOC:TOTALPAGOS"), QString("2.50"));
        QCOMPARE(glo_.MODFecha, storage::clock::dayNumber(QDate(2015, 5, 18)));
        w->close();
    }
};

QTEST_MAIN(TestSanaaVentanas)
#include "tst_sanaa_ventanas.moc"
