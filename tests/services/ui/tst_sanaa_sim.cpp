// The SANAA windows against vexa-sim, as the demo runs them: the configuration made from the simulator's
// deployment, a bill paid and its payment reversed, paid again, and the day closed with the file uploaded to
// the simulator's FTP server.
#include "app/ui/SimMainWindowFixture.h"
#include "fakes/FtpFixture.h"
#include "platform/Clerk.h"
#include "platform/DeploymentSettings.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/storage/Storage.h"
#include "receipts/ui/VoucherOutput.h"
#include "services/ui/ReversarPagoSANAA.h"
#include "services/ui/wnPagoSANAA.h"
#include "services/ui/winCierre.h"

#include <QAction>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa;
using namespace vexa::login;

namespace {
const QDateTime kAhora(QDate(2015, 5, 20), QTime(16, 40));
}

// The demo's first start, the configuration record made from the simulator's deployment and the first
// supervisor (ana) asked for, come from the simulator fixture; the SANAA windows open without the main window.
class TestSanaaSim : public SimMainWindowFixture {
    Q_OBJECT

  public:
    TestSanaaSim() { simStartMs_ = 10000; }

  private slots:
    void payReverseAndClose() {
        if (!fakes::FtpFixture::available())
            QSKIP("python3-pyftpdlib is not installed");
        glo_.ImpresoraActual = "Demo";
        glo_.VistaPreliminarPin = 1;
        receipts::PdfVoucherOutput pdf(dir_.filePath("recibo.pdf"), {"Demo"});
        clerk::RecordingMessages mensajes;
        clerk::ScriptedQuestion si(true);
        sanaa::EntornoSanaa e;
        e.mensajes = &mensajes;
        e.pregunta = &si;
        e.salida = &pdf;
        e.intervaloTickMs = 0;
        e.reloj = [] { return kAhora; };

        auto pagar = [&] {
            ui_.signInAs("ana", "clave-1234");
            wnPagoSANAA w(glo_, deployment_, e);
            QVERIFY(w.abrir());
            w.show();
            QTest::keyClicks(w.findChild<QLineEdit*>("LOC:VALORCONSULTA"), "1234567890");
            auto* boton = w.findChild<QPushButton*>("BTNCONSULTAR");
            QTest::mouseClick(boton, Qt::LeftButton);
            QTRY_COMPARE(boton->text(), QString("Pagar"));
            QTest::mouseClick(boton, Qt::LeftButton);
            QTRY_VERIFY(!w.isVisible());
        };
        pagar();
        QCOMPARE(mensajes.shown.last().title, QString("Pago Procesado"));
        QVERIFY(mensajes.shown.last().text.contains(QString::fromUtf8("JOSE ANTONIO PEÑA SOLANO")));
        QCOMPARE(pdf.calls.size(), 1);

        {
            ui_.signInAs("ana", "clave-1234");
            wnPagoSANAA w(glo_, deployment_, e);
            QVERIFY(w.abrir());
            w.show();
            ui_.signInAs("ana", "clave-1234");
            w.findChild<QAction*>("REVERSIONREVERSARPAGO")->trigger();
            auto* r = w.findChild<ReversarPagoSANAA*>();
            QVERIFY(r);
            QTest::keyClicks(r->findChild<QLineEdit*>("LOC:NUMERODEAVISO"), "1234567890");
            QTest::mouseClick(r->findChild<QPushButton*>("BUTTON1"), Qt::LeftButton);
            QTRY_VERIFY(!w.findChild<ReversarPagoSANAA*>());
            QCOMPARE(mensajes.shown.last().text, QString("REVERSO EXITOSO"));
            w.close();
        }
        pagar();

        // The simulator starts its FTP server without waiting for it: it must be listening by now.
        const quint16 puertoFtp = quint16(QString(storage::TypedTable<storage::Configuracion>()
                                                      .get("CON:XCONCODIGO", {1})
                                                      ->FTPSERVER)
                                              .section(':', 1)
                                              .toUInt());
        QTRY_VERIFY_WITH_TIMEOUT(
            [puertoFtp] {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, puertoFtp);
                return s.waitForConnected(1000);
            }(),
            20000);

        ui_.signInAs("ana", "clave-1234");
        winCierre c(glo_, deployment_, e);
        QVERIFY(c.abrir());
        c.show();
        QSignalSpy fin(&c, &winCierre::subidaTerminada);
        QTest::mouseClick(c.findChild<QPushButton*>("BUTTON1"), Qt::LeftButton);
        QVERIFY(fin.wait(20000));
        QVERIFY2(fin.value(0).value(0).toBool(), qPrintable(mensajes.texts().join("\n")));
        QFile subido(dir_.filePath("ftp/32015052001.txt"));
        QVERIFY(subido.open(QIODevice::ReadOnly));
        QCOMPARE(subido.readAll(),
                 QByteArray("3" "1234567890" "BC000000000000000101" "7000000002" "20150520" "0000024115" "\r\n"));
        c.close();
    }
};

QTEST_MAIN(TestSanaaSim)
#include "tst_sanaa_sim.moc"
#include "app/ui/moc_SimMainWindowFixture.cpp"
