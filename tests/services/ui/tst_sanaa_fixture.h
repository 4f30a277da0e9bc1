#pragma once

// The SANAA windows' tests share this fixture: a terminal with its tables, the SANAA double with one bill,
// the configuration pointing at it, the receipts and reports written to a PDF, clerks signed in through a
// script, and the payment and closing windows opened as the clerk opens them; its slots set up and tear down
// every test of the classes built on it.
#include "fakes/FtpFixture.h"
#include "fakes/SanaaDouble.h"
#include "fakes/TestTerminal.h"
#include "fakes/WindowDriving.h"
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
using vexa::fakes::click;
using vexa::fakes::control;

inline constexpr const char* kPassword = "clave-1234";
inline const QDateTime kAhora(QDate(2015, 5, 20), QTime(9, 5));
inline const QString kImpresora = "Impresora SANAA";
// A name that fills its 40 characters.
inline const QString kNombre = QString::fromUtf8("MARIA DE LOS ANGELES PEÑA CASTRO SOLANO");

inline QString texto(QWidget* w, const QString& name) {
    if (auto* e = w->findChild<QLineEdit*>(name))
        return e->text();
    if (auto* l = w->findChild<QLabel*>(name))
        return l->text();
    qWarning("no text control %s", qPrintable(name));
    return {};
}

inline QString pdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class SanaaVentanasFixture : public QObject {
    Q_OBJECT

  protected:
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
    // The supervisor and the clerks of the tests, once.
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

    // A fresh terminal, SANAA double and sign-in script for each test.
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

    // Everything of the test gone.
    void cleanup() {
        LoginKit::process().setUi(nullptr);
        delete ui_;
        ui_ = nullptr;
        pdf_.reset();
        d_.reset();
        t_.reset();
    }

    void cleanupTestCase() { ds_CloseTables(); }
};
