// The terminal's start with operations left in flight, as the program runs it: the start-up (Inicio) on a
// working folder whose deployment points at the authorisation double, then the hosts, the progress window of
// the operations in flight and, after it, the main window, all on one event loop.
#include "app/ui/App.h"
#include "app/ui/Arranque.h"
#include "core/Inicio.h"
#include "core/OperacionPendiente.h"
#include "core/SignIn.h"
#include "core/config/ConfiguracionInicial.h"
#include "fakes/AuthServerDouble.h"
#include "fakes/TestTerminal.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/print/PrinterDriver.h"
#include "platform/storage/Clock.h"
#include "receipts/KolbiRig.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

using namespace vexa;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;
using vexa::pendientes::OperacionPendiente;

namespace {

OperacionPendiente otra(const QString& clase, const QString& cia, qint64 monto, int minuto) {
    OperacionPendiente op;
    op.Clase = clase;
    op.Cia = cia;
    op.Ventana = "wnVentasZun";
    op.Monto = monto;
    op.Vendedor = "cajero1";
    op.NombreVendedor = "Ana Mora";
    op.Hora = QDateTime(QDate(2024, 3, 5), QTime(9, minuto), Qt::UTC);
    return op;
}

} // namespace

class TestArranquePendientes : public QObject {
    Q_OBJECT

    std::unique_ptr<fakes::TestTerminal> t_;
    std::unique_ptr<AuthServerDouble> server_; // the Kolbi pool's port
    std::unique_ptr<AuthServerDouble> otros_;  // every other pool's
    std::unique_ptr<login::ScriptedLoginUi> ui_;
    std::unique_ptr<Inicio> inicio_;
    ProcessState glo_;
    quint16 port_ = 0;
    QList<link::LinkMessage> mensajesPrincipal_;
    clerk::RecordingMessages mensajes_;
    clerk::ScriptedQuestion pregunta_{true};
    RecordingPrinterDriver impresora_;

    // The working folder as an installation leaves it (deployment, quorest.ini), then the program's own
    // start-up.
    void iniciar() {
        t_ = std::make_unique<fakes::TestTerminal>();
        server_ = std::make_unique<AuthServerDouble>();
        port_ = server_->listen();
        QVERIFY(port_ != 0);
        otros_ = std::make_unique<AuthServerDouble>();
        const quint16 otro = otros_->listen();
        QVERIFY(otro != 0 && otro != port_);
        const QByteArray p = QByteArray::number(otro);
        t_->writeDeployment("[Despliegue]\r\n"
                            "ServidorPredeterminado=127.0.0.1\r\n"
                            "ServidorSistema=127.0.0.1\r\n"
                            "ServidorWeb=127.0.0.1\r\n"
                            "PuertosKOLBI=" +
                            QByteArray::number(port_) +
                            "\r\n"
                            "PuertosPINES=" +
                            p +
                            "\r\n"
                            "PuertosFULLMOVIL=" +
                            p +
                            "\r\n"
                            "PuertosTUYO=" +
                            p +
                            "\r\n"
                            "PuertoReplyIP=" +
                            p +
                            "\r\n"
                            "ClaveMezcla=clave-de-prueba-vexa\r\n"
                            "IdentidadTerminal=3000000000\r\n"
                            "[Configuracion]\r\n"
                            "NUMERODETALLISTA=1234567\r\n"
                            "NOMBREDETALLISTA=PULPERIA LA ESQUINA\r\n"
                            "CORRELATIVOACTUAL=816\r\n"
                            "RS232=1\r\n");
        QFile quorest(t_->filePath("quorest.ini"));
        QVERIFY(quorest.open(QIODevice::WriteOnly));
        quorest.write("[imprimirarchivo]\r\nimprimir=1\r\nnombre=recibo.txt\r\n");
        quorest.close();

        login::LoginKit& kit = login::LoginKit::process();
        kit.setHashLimits(login::HashLimits::minimal());
        ui_ = std::make_unique<login::ScriptedLoginUi>();
        ui_->firstSupervisor("ana", "Ana Mora", "clave-1234"); // the main window's sign-in on a fresh install
        kit.setUi(ui_.get());

        glo_ = ProcessState();
        inicio_ = std::make_unique<Inicio>(glo_);
        inicio_->setLoginHooks(signInKitHooks());
        inicio_->setProvisionConfig([](const DeploymentSettings& d, QString* error) {
            return config::ProvisionarConfiguracion(d, error);
        });
        QString error;
        QVERIFY2(inicio_->iniciar(t_->path(), {}, &error), qPrintable(error));
    }

    app::Arranque::Entorno entorno() {
        app::Arranque::Entorno e;
        e.principal.mostrar = [this](const link::LinkMessage& m) { mensajesPrincipal_ << m; };
        e.principal.alTerminar = [] {};
        e.principal.quorest = t_->filePath("quorest.ini");
        e.principal.bandeja = false;
        e.revision.mensajes = &mensajes_;
        e.revision.pregunta = &pregunta_;
        e.revision.impresora = &impresora_;
        e.revision.revision.openTimeoutMs = 3000;
        return e;
    }

  private slots:
    void initTestCase() { Q_INIT_RESOURCE(vexa); }

    void cleanup() {
        if (inicio_)
            inicio_->terminar();
        inicio_.reset();
        login::LoginKit::process().setUi(nullptr);
        ui_.reset();
        otros_.reset();
        server_.reset();
        t_.reset();
        mensajesPrincipal_.clear();
        mensajes_.shown.clear();
        pregunta_.asked.clear();
    }

    // A top-up the server sold while the terminal was down: at the next start its re-query reaches the server
    // on the Kolbi pool before any request of the main window, the sale is recorded and its receipt offered
    // and printed, and then the main window opens.
    void theWholeStartRequeriesATopUpTheServerSold() {
        iniciar();
        OperacionPendiente op = testing::rigRecargaPendiente(816, "88887777");
        op.NombreVendedor = "Luis Rojas";
        QVERIFY(pendientes::guardar(op));
        server_->setReply("reconsulta",
                          ScriptedReply::whole(testing::rigRespuestaKolbi("88887777", 1000, "4711")));

        app::Arranque arranque(glo_, inicio_->deployment(), entorno());
        QSignalSpy abierta(&arranque, &app::Arranque::principalAbierta);
        arranque.iniciar();
        QVERIFY(arranque.revision() && arranque.revision()->isVisible());
        QVERIFY(!arranque.principal());
        QTRY_COMPARE_WITH_TIMEOUT(abierta.size(), 1, 20000);

        const auto requests = server_->requests();
        QVERIFY(!requests.isEmpty());
        QCOMPARE(requests[0].operation, QString("reconsulta"));
        QVERIFY(requests[0].raw.contains("<documento>1234567-816</documento>"));
        QCOMPARE(requests[0].port, port_);
        for (const auto& r : otros_->requests())
            QVERIFY2(r.operation != "reconsulta", "a re-query reached another pool");
        const auto filas = storage::TypedTable<storage::Ventas>().all();
        QCOMPARE(filas.size(), 1);
        QCOMPARE(filas[0].NumeroTransaccion, 4711);
        QCOMPARE(filas[0].CodigoVendedor, QString("cajero1")); // the clerk who sold it
        QCOMPARE(pregunta_.asked.size(), 1);                   // the receipt was offered
        QFile recibo(t_->filePath("recibo.txt"));
        QVERIFY(recibo.open(QIODevice::ReadOnly));
        const QByteArray impreso = recibo.readAll();
        QVERIFY2(impreso.contains("4711") && impreso.contains("Luis Rojas"), impreso.constData());
        QVERIFY(pendientes::todas().isEmpty());
        QVERIFY(mensajes_.shown.isEmpty());
        QVERIFY(arranque.principal() && arranque.principal()->isVisible());
    }

    // Three operations in flight: the progress window shows at once, before any event is processed, with the
    // first of them; each notice waits for the clerk; the main window opens only after the last one, and
    // nothing on the way runs a nested event loop.
    void threePendingShowTheirProgressAtOnceAndTheMainWindowAfter() {
        iniciar();
        for (OperacionPendiente op : {otra(pendientes::clase::TarjetaIce, "VIA", 500000, 0),
                                      otra(pendientes::clase::Yuplon, "YUP", 150000, 1),
                                      otra(pendientes::clase::TelePlusCobro, "TVPLUS", 1200000, 2)})
            QVERIFY(pendientes::guardar(op));

        app::Arranque arranque(glo_, inicio_->deployment(), entorno());
        QList<int>
            niveles; // event loops running on this thread at each step (none: only the test's own turns)
        QSignalSpy abierta(&arranque, &app::Arranque::principalAbierta);
        connect(&arranque, &app::Arranque::principalAbierta, this,
                [&] { niveles << QThread::currentThread()->loopLevel(); });
        arranque.iniciar();

        QPointer<ui::wnRevisionPendientes> ventana = arranque.revision();
        QVERIFY(ventana && ventana->isVisible());
        QVERIFY(!arranque.principal());
        connect(&ventana->controller(), &pendientes::RevisionPendientes::cambio, this,
                [&] { niveles << QThread::currentThread()->loopLevel(); });
        auto* progreso = ventana->findChild<QLabel*>("LOC:PROGRESO");
        auto* operacion = ventana->findChild<QLabel*>("LOC:OPERACION");
        auto* aceptar = ventana->findChild<QPushButton*>("BTNCONTINUAR");
        QVERIFY(progreso && operacion && aceptar);
        QCOMPARE(progreso->text(), QString("Operacion 1 de 3 (quedan 2)"));
        QVERIFY(operacion->text().startsWith("Tarjeta ICE (VIA)\n"));
        QVERIFY(aceptar->isEnabled());

        const QStringList siguientes{"Operacion 2 de 3 (quedan 1)", "Operacion 3 de 3 (quedan 0)"};
        for (const QString& texto : siguientes) {
            QVERIFY(aceptar->isEnabled());
            aceptar->click();
            QVERIFY(!aceptar->isEnabled()); // read once
            QTRY_COMPARE(progreso->text(), texto);
            QVERIFY(!arranque.principal());
        }
        QTRY_VERIFY(aceptar->isEnabled());
        QVERIFY(ventana->findChild<QPlainTextEdit*>("LOC:AVISO")
                    ->toPlainText()
                    .contains("Cobro TelePlus (TVPLUS)"));
        aceptar->click();

        QTRY_COMPARE(abierta.size(), 1);
        QVERIFY(arranque.principal()->isVisible());
        QTRY_VERIFY(!ventana); // gone once the main window is open
        QVERIFY(pendientes::todas().isEmpty());
        QVERIFY(!niveles.isEmpty());
        for (int nivel : niveles)
            QCOMPARE(nivel, 0);
    }

    // With nothing in flight no window of the check shows: the main window opens from the event loop.
    void nothingPendingOpensTheMainWindowAtOnce() {
        iniciar();
        app::Arranque arranque(glo_, inicio_->deployment(), entorno());
        QSignalSpy abierta(&arranque, &app::Arranque::principalAbierta);
        arranque.iniciar();
        QVERIFY(!arranque.revision());
        QVERIFY(abierta.isEmpty());
        QVERIFY(abierta.wait(5000));
        QVERIFY(arranque.principal()->isVisible());
        QCOMPARE(glo_.ServidorKolbi, QString("127.0.0.1"));
        QCOMPARE(glo_.QKP, QStringList{QString::number(port_)});
    }

    // A top-up the server never answers: at the start a supervisor ends it after reading it ("Dar por
    // revisada": asked first, then a sign-in that asks for a supervisor since nobody is signed in yet); the
    // terminal's audit table keeps who ended which record and when, the window says it was ended, and the
    // main window opens.
    void aSupervisorEndsARecordTheServerNeverAnswers() {
        iniciar();
        OperacionPendiente op = testing::rigRecargaPendiente(816, "88887777");
        QVERIFY(pendientes::guardar(op));
        server_->setReply("reconsulta", ScriptedReply::silent());
        ui_->signInAs("ana", "clave-1234"); // the main window's, after the first supervisor was made here
        app::Arranque::Entorno e = entorno();
        e.revision.revision.timeoutTicks = 2;
        app::Arranque arranque(glo_, inicio_->deployment(), e);
        QSignalSpy abierta(&arranque, &app::Arranque::principalAbierta);
        arranque.iniciar();
        QPointer<ui::wnRevisionPendientes> ventana = arranque.revision();
        auto* revisada = ventana->findChild<QPushButton*>("BTNREVISADA");
        QVERIFY(revisada);
        QVERIFY(!revisada->isVisible()); // not while the server is asked
        QTRY_VERIFY_WITH_TIMEOUT(revisada->isVisible(), 10000);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral(
                                            "dada por revisada por ana \\(Ana Mora\\): .*88887777.*1234567-816")));
        revisada->click();
        QCOMPARE(pregunta_.asked.size(), 1); // asked before anything is done
        QCOMPARE(pregunta_.asked[0].title, QString("Dar por revisada"));
        QVERIFY2(pregunta_.asked[0].text.contains("88887777") && pregunta_.asked[0].text.contains("No se consultara mas"),
                 qPrintable(pregunta_.asked[0].text));
        QCOMPARE(ui_->firstSupervisors.size(), 0); // the sign-in asked for (a supervisor)
        QCOMPARE(ui_->titles.size(), 1);
        QVERIFY2(ui_->titles[0].contains("supervisor", Qt::CaseInsensitive), qPrintable(ui_->titles[0]));
        QVERIFY(pendientes::todas().isEmpty());
        QCOMPARE(mensajes_.shown.size(), 1); // said on screen
        QCOMPARE(mensajes_.shown[0].title, QString("Operacion dada por revisada"));
        QVERIFY2(mensajes_.shown[0].text.contains("dada por revisada por ana") &&
                     mensajes_.shown[0].text.contains("88887777"),
                 qPrintable(mensajes_.shown[0].text));
        const auto revisadas = pendientes::revisadas(); // kept where the terminal keeps its records
        QCOMPARE(revisadas.size(), 1);
        QCOMPARE(revisadas[0].NUMEROVENDEDOR, QString("ana"));
        QCOMPARE(revisadas[0].FECHA, storage::clock::dayNumber(QDate::currentDate()));
        QVERIFY2(revisadas[0].EVENTO.contains(QString("Operacion pendiente %1 dada por revisada por ana (Ana Mora)").arg(op.Id)) &&
                     revisadas[0].EVENTO.contains("Telefono: 88887777") &&
                     revisadas[0].EVENTO.contains("Documento: 1234567-816"),
                 qPrintable(revisadas[0].EVENTO));
        QTRY_COMPARE(abierta.size(), 1);
        QVERIFY(arranque.principal()->isVisible());
        QCOMPARE(server_->requests().size(), 1); // one round
    }

    // "Dar por revisada" answered No: nothing is ended, nobody is asked to sign in, nothing is kept.
    void endingARecordIsAskedFirst() {
        iniciar();
        OperacionPendiente op = testing::rigRecargaPendiente(816, "88887777");
        QVERIFY(pendientes::guardar(op));
        server_->setReply("reconsulta", ScriptedReply::closedEarly());
        pregunta_.answer = false;
        app::Arranque arranque(glo_, inicio_->deployment(), entorno());
        QSignalSpy abierta(&arranque, &app::Arranque::principalAbierta);
        arranque.iniciar();
        auto* revisada = arranque.revision()->findChild<QPushButton*>("BTNREVISADA");
        QTRY_VERIFY_WITH_TIMEOUT(revisada->isVisible(), 10000);
        revisada->click();
        QCOMPARE(pregunta_.asked.size(), 1);
        QVERIFY(ui_->titles.isEmpty());
        QVERIFY(mensajes_.shown.isEmpty());
        QCOMPARE(pendientes::todas().size(), 1);
        QVERIFY(pendientes::revisadas().isEmpty());
        QVERIFY(revisada->isVisible()); // the notice still waits
        arranque.revision()->findChild<QPushButton*>("BTNCONTINUAR")->click();
        QTRY_COMPARE(abierta.size(), 1);
        QCOMPARE(pendientes::todas().size(), 1);
        pregunta_.answer = true;
    }

    // With nothing pending, Supervisor -> "Operaciones pendientes" says so, and opens no window.
    void theMainWindowSaysWhenNothingIsPending() {
        iniciar();
        app::Arranque::Entorno e = entorno();
        e.registrarVentanas = [&](ui::MainWindow& main) {
            app::registerWindows(main, glo_, inicio_->deployment());
            main.setAction("wnRevisionPendientes", ui::wnRevisionPendientes::fabrica(glo_, inicio_->deployment(), e.revision));
        };
        app::Arranque arranque(glo_, inicio_->deployment(), e);
        QSignalSpy abierta(&arranque, &app::Arranque::principalAbierta);
        arranque.iniciar();
        QTRY_COMPARE(abierta.size(), 1);
        QVERIFY(mensajes_.shown.isEmpty());
        QVERIFY(arranque.principal()->trigger("SUPERVISOROPERACIONESPENDIENTES"));
        QCOMPARE(mensajes_.shown.size(), 1);
        QCOMPARE(mensajes_.shown[0].text, QString("No hay operaciones pendientes."));
        QCOMPARE(mensajes_.shown[0].title, QString("Operaciones pendientes"));
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(w->objectName() != "wnRevisionPendientes");
        QVERIFY(arranque.principal()->isVisible());
    }

    // Someone who signs in for "Dar por revisada" without the supervisor right is told so, and the record
    // stays; the clerk reads on and the main window opens.
    void aClerkWhoIsNoSupervisorCannotEndARecord() {
        iniciar();
        QString why;
        QVERIFY2(fakes::setUpClerks(t_->path(), "clave-1234", {{"cajero1", "Ana Mora", {{"Main", 1}}}}, nullptr, &why),
                 qPrintable(why));
        ui_ = std::make_unique<login::ScriptedLoginUi>();
        login::LoginKit::process().setUi(ui_.get());
        ui_->signInAs("cajero1", "clave-1234"); // asked for by "Dar por revisada"
        ui_->signInAs("jefe", "clave-1234");    // the main window's
        OperacionPendiente op = testing::rigRecargaPendiente(816, "88887777");
        QVERIFY(pendientes::guardar(op));
        server_->setReply("reconsulta", ScriptedReply::closedEarly());
        app::Arranque arranque(glo_, inicio_->deployment(), entorno());
        QSignalSpy abierta(&arranque, &app::Arranque::principalAbierta);
        arranque.iniciar();
        auto* revisada = arranque.revision()->findChild<QPushButton*>("BTNREVISADA");
        QTRY_VERIFY_WITH_TIMEOUT(revisada->isVisible(), 10000);
        revisada->click();
        QCOMPARE(mensajes_.shown.size(), 1);
        QCOMPARE(mensajes_.shown[0].title, QString("Acceso restringido"));
        QCOMPARE(pendientes::todas().size(), 1);
        QVERIFY(revisada->isVisible());
        arranque.revision()->findChild<QPushButton*>("BTNCONTINUAR")->click();
        QTRY_COMPARE(abierta.size(), 1);
        QCOMPARE(pendientes::todas().size(), 1); // for the next start
    }

    // A record left after the start: the main window offers "Operaciones pendientes" (registered by the
    // application), which asks again; the supervisor signed in ends it without a second sign-in.
    void theMainWindowOffersTheRecordsThatRemain() {
        iniciar();
        OperacionPendiente op = testing::rigRecargaPendiente(816, "88887777");
        QVERIFY(pendientes::guardar(op));
        server_->setReply("reconsulta", ScriptedReply::silent());
        app::Arranque::Entorno e = entorno();
        e.revision.revision.timeoutTicks = 2;
        bool registrada = false;
        e.registrarVentanas = [&](ui::MainWindow& main) {
            app::registerWindows(main, glo_, inicio_->deployment());
            registrada = main.hasAction("wnRevisionPendientes");
            main.setAction("wnRevisionPendientes", ui::wnRevisionPendientes::fabrica(glo_, inicio_->deployment(), e.revision));
        };
        app::Arranque arranque(glo_, inicio_->deployment(), e);
        QSignalSpy abierta(&arranque, &app::Arranque::principalAbierta);
        arranque.iniciar();
        auto* aceptar = arranque.revision()->findChild<QPushButton*>("BTNCONTINUAR");
        QTRY_VERIFY_WITH_TIMEOUT(aceptar->isEnabled(), 10000);
        aceptar->click(); // read: the record stays
        QTRY_COMPARE(abierta.size(), 1);
        QVERIFY(registrada);
        QCOMPARE(pendientes::todas().size(), 1);

        const int firmas = ui_->titles.size();
        QVERIFY(arranque.principal()->trigger("SUPERVISOROPERACIONESPENDIENTES"));
        QPointer<QWidget> ventana;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "wnRevisionPendientes" && w->isVisible())
                ventana = w;
        QVERIFY(ventana);
        auto* revisada = ventana->findChild<QPushButton*>("BTNREVISADA");
        QTRY_VERIFY_WITH_TIMEOUT(revisada->isVisible(), 10000);
        QCOMPARE(server_->requests().size(), 2); // asked again
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("dada por revisada por ana "));
        revisada->click();
        QCOMPARE(ui_->titles.size(), firmas); // the signed-in supervisor: no sign-in asked
        QVERIFY(pendientes::todas().isEmpty());
        QCOMPARE(pendientes::revisadas().size(), 1);
        QCOMPARE(pendientes::revisadas()[0].NUMEROVENDEDOR, QString("ana"));
        QTRY_VERIFY(!ventana); // closed once done
    }
};

QTEST_MAIN(TestArranquePendientes)
#include "tst_arranque_pendientes.moc"
