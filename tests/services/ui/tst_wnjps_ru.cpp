// The Registro Unico tabs of the lottery window offscreen, driven through their controls' object names: the
// receipt search against the HTTP double, the payment against the server double, the rows it leaves, and the
// failing peers.
#include "ServiceWindowFixture.h"
#include "core/OperacionPendiente.h"
#include "core/ProcessState.h"
#include "fakes/AuthServerDouble.h"
#include "fakes/HttpDouble.h"
#include "fakes/LotteryDouble.h"
#include "fakes/TestTerminal.h"
#include "fakes/WindowDriving.h"
#include "platform/Clerk.h"
#include "platform/login/Login.h"
#include "platform/login/LoginKit.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/print/PrinterDriver.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "services/jps/RegistroUnico.h"
#include "services/ui/RegistroUnicoJps.h"
#include "services/ui/wnJPS.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using namespace vexa;
using namespace vexa::login;
using fakes::AuthServerDouble;
using fakes::HttpResponse;
using fakes::ScriptedReply;
using fakes::control;

namespace {

// The path alone, since the double is routed by it; the query string that carries the key and the
// credentials is checked apart, in searchUrl.
const char* kRuta = "/wmkIntegraSPURL/ConsultarServicioURL";

// Checks the button first, because a disabled widget ignores a mouse click and the test would then
// fail later, far from the cause. A failed QVERIFY2 in this helper leaves only the helper: the
// calling test is marked failed but runs on.
void click(QWidget* w, const QString& name) {
    QAbstractButton* b = control<QAbstractButton>(w, name);
    QVERIFY2(b, qPrintable(name));
    QVERIFY2(b->isEnabled(), qPrintable(name + " is not enabled"));
    QTest::mouseClick(b, Qt::LeftButton);
}

// The name must belong to a QLineEdit of the window: the result is used without a null check, so a
// wrong name crashes instead of failing a comparison.
QString texto(QWidget* w, const QString& name) {
    return control<QLineEdit>(w, name)->text();
}

// The receipts differ on purpose. T-2 has no Evento, which gives an empty cell in the list and an
// empty event name in the payment question, and its 7500 differs from the 5000 of the reply's own
// Monto, so a test can tell which of the two amounts was used.
QByteArray busqueda() {
    return "<?xml version=\"1.0\"?><ConsultarServicioOutput><ErrorCodigo>00</ErrorCodigo><ErrorDes>OK</ErrorDes>"
           "<Llave>T-1</Llave><Categoria>Municipal</Categoria><Evento>Recoleccion</Evento><Monto>5000</Monto>"
           "<Nombre>Luis Mora</Nombre><Cedula>1-0234-0567</Cedula><Recibos>"
           "<Recibo><Tiquete>T-1</Tiquete><Evento>Recoleccion</Evento><Monto>5000</Monto></Recibo>"
           "<Recibo><Tiquete>T-2</Tiquete><Monto>7500</Monto></Recibo>"
           "<Recibo><Tiquete>T-3</Tiquete><Evento>Agua</Evento><Monto>1200</Monto></Recibo>"
           "</Recibos></ConsultarServicioOutput>";
}

// A confirmed payment by default; the arguments turn it into a refusal. Its values are chosen to
// be traceable in the rows: telefono 123 and ice_transid 99 come back as the serial "123-99", and
// valor 5000 differs from the 7500 that the chosen receipt asks for.
QByteArray respuestaPago(const QString& codigo = "00", const QString& des = "Pago aplicado") {
    return AuthServerDouble::replyXml({{"operacion", "ru_pago"},
                                       {"correlativo", "1234567"},
                                       {"fecha", "81234"},
                                       {"hora", "5040001"},
                                       {"ice_transid", "99"},
                                       {"telefono", "123"},
                                       {"valor", "5000"},
                                       {"errorcode", codigo},
                                       {"errordes", des},
                                       {"estadorecarga", "1"},
                                       {"detallerecarga", "Aplicado"}});
}

} // namespace

// QtTest runs init and cleanup around every data row of every test, so each row gets fresh doubles
// and settings. A test scripts the doubles and settings first, opens the window with abrir, works
// its controls by object name, then looks at the messages, the questions, the requests received
// and the stored rows.
class TestWnJpsRU : public QObject, public ServiceWindowFixture {
    Q_OBJECT

    std::unique_ptr<fakes::HttpDouble> http_;
    // The payment peer. Tests that must not pay check that its connection count is still 0, which
    // is stronger than finding no request.
    std::unique_ptr<AuthServerDouble> server_;
    // Scripted answers to the window's yes/no questions, taken in order, and a record of each
    // title and text asked. With no answer scripted a question counts as No, which
    // noOnTheQuestionCloses relies on. The window keeps a pointer to this member, so it has to
    // outlive the window.
    Respuestas respuestas_;
    // Owns the window; the pointer abrir returns is only borrowed and dangles after a reset. Being
    // declared last, it is also destroyed before the doubles and the answers it refers to.
    std::unique_ptr<wnJPS> w_;

    // Builds a window over the present glo_ and deployment_, so a test changes ports and addresses
    // before calling it. It returns null when the window refuses to open, which is why callers
    // check the result before touching a control.
    wnJPS* abrir() {
        // The clerk has to be signed in before the window opens; the payment request later carries
        // this user as vendedor.
        ui_->signInAs("cajero1", kPassword);
        EntornoVentanaJps e;
        // Messages are collected in place of being shown, so nothing blocks waiting for a click
        // and a test can count them and compare their texts.
        e.mostrar = [this](const link::LinkMessage& m) { mensajes_ << m; };
        e.impresora = &driver_;
        e.pregunta = &respuestas_;
        // Two seconds, well inside the ten that most waits in these tests allow.
        e.openTimeoutMs = 2000;
        // The payment's wait is driven by hand: failingPayments calls tick() itself to use it up
        // without spending the real time.
        e.intervaloTickMsRU = 0;
        // A fixed day, so the payment request can be compared byte for byte: it appears there as
        // 20240315.
        e.fechaHoy = [] { return QDate(2024, 3, 15); };
        w_ = std::make_unique<wnJPS>(glo_, deployment_, e);
        if (!w_->abrir())
            return nullptr;
        // The window must really be shown: isVisible() is false for each child of a hidden window,
        // and many checks here depend on it.
        w_->show();
        return w_.get();
    }

    // Reaches the controller through the window's child object, so w_ must hold a window. A window
    // that is closed but still owned will do, as in searchThatNeverAnswers after "Cancelar".
    jps::RegistroUnico& ru() { return w_->findChild<RegistroUnicoJps*>()->controller(); }

    // A search that lists the three receipts, the second chosen.
    bool buscarYElegir(wnJPS* w) {
        // Sets the good reply itself, replacing an earlier one for this path. A test that wants a
        // different answer to a second search has to set its route after this call.
        http_->route(kRuta, HttpResponse::ok(busqueda()));
        control<QLineEdit>(w, "LOC:CEDULA")->setText("T-1");
        click(w, "BUTTON_BUSCAR");
        // The click has already marked the search busy by the time it returns, so this wait cannot
        // end before the search has begun.
        if (!QTest::qWaitFor([this] { return !ru().ocupado(); }, 10000))
            return false;
        auto* t = control<QTableWidget>(w, "RUQ");
        if (t->rowCount() != 3)
            return false;
        // Row 1 is T-2, for 7500 and without an event; the payment tests expect exactly these
        // values in the question and in the request.
        t->selectRow(1);
        return true;
    }

    QVector<storage::RUVentas> ruVentas() { return storage::TypedTable<storage::RUVentas>().all(); }

  private slots:
    // The ampersand in the clerk's name is there to show escaping: the payment request must carry
    // it as "Ana &amp; Mora".
    void initTestCase() { setUpClerks({{"cajero1", "Ana & Mora", {{"wnJPS", 1}}}}); }

    void init() {
        storage::Configuracion con = tienda();
        // Set before startCase stores the configuration. The first payment takes the next number,
        // so 816 in a request and in the configuration means one payment was started, and 815
        // means none was.
        con.CORRELATIVOACTUAL = 815;
        startCase(con);
        http_ = std::make_unique<fakes::HttpDouble>();
        // The double must be listening before its port is written to the settings below; 0 means
        // that listening failed.
        QVERIFY(http_->listen() != 0);
        server_ = std::make_unique<AuthServerDouble>();
        QVERIFY(server_->listen() != 0);
        // No lottery address: the search needs none.
        glo_.ServidorPredeterminado = "127.0.0.1";
        glo_.TEXTWWW = "www.vexa.example";
        deployment_.setValue("RUUsuario", "tiendaru");
        // Holds the three characters that change meaning when left bare in a query string, so a
        // missing encoding shows up in the URL the double receives.
        deployment_.setValue("RUClave", "a+b/c=d");
        deployment_.setValue("PuertoConsultaRU", QString::number(http_->port()));
        deployment_.setValue("PuertoPagoRU", QString::number(server_->ports().value(0)));
        // Assigned over and not recreated elsewhere, so answers left unused by one test cannot
        // reply to a question in the next.
        respuestas_ = Respuestas();
    }

    // Also runs after a failed test, which may have left a search or a payment waiting, so it
    // cannot assume a quiet window or even that one was opened.
    void cleanup() {
        if (w_) {
            // The controller is told of the closing before the window is destroyed, and the window
            // goes before the doubles, so their disappearance cannot reach it as a failed
            // connection.
            w_->controller().cerrando();
            w_.reset();
        }
        server_.reset();
        http_.reset();
        endCase();
    }

    void cleanupTestCase() { ds_CloseTables(); }

    // The URL of each key type, the password's "+", "/" and "=" percent-encoded.
    void searchUrl_data() {
        QTest::addColumn<QString>("opcion");
        QTest::addColumn<int>("tipo");
        // The number is the TipoLlave that the option must put in the URL.
        QTest::newRow("Tiquete") << "OPTION_TIQUETE" << 10;
        QTest::newRow("Cedula") << "OPTION_CEDULA" << 1;
        QTest::newRow("Telefono") << "OPTION_TELEFONO" << 7;
    }
    void searchUrl() {
        QFETCH(QString, opcion);
        QFETCH(int, tipo);
        // The function is tried alone first, with a harder key than the window gets: "1 02&34  "
        // loses its trailing spaces, the inner space becomes %20 and the ampersand %26, so the key
        // cannot start a parameter of its own. Of the two ports the URL takes the first, 11015.
        QCOMPARE(jps::urlConsultaRU("ru.example", tipo, "1 02&34  ", {"tiendaru", "a+b/c=d", 11015, 11051}),
                 QByteArray("http://ru.example:11015/wmkIntegraSPURL/ConsultarServicioURL?Servicio=26&TipoLlave=") +
                     QByteArray::number(tipo) +
                     "&Llave=1%2002%2634&Clave=a%2Bb%2Fc%3Dd&Entidad=26&Usuario=tiendaru");
        wnJPS* w = abrir();
        QVERIFY(w);
        http_->route(kRuta, HttpResponse::ok(busqueda()));
        click(w, opcion);
        control<QLineEdit>(w, "LOC:CEDULA")->setText("1-0234-0567");
        click(w, "BUTTON_BUSCAR");
        // Read straight after the click, before the test waits for anything, so this is the state
        // while the reply is still to come.
        QCOMPARE(control<QLabel>(w, "LOC:ESTATUS")->text(), QString("Consultando Recibo... favor esperar."));
        QVERIFY(!control<QAbstractButton>(w, "BUTTON_BUSCAR")->isEnabled());
        // While it waits: the busy pictures, the draw group and the match lists out of the way.
        QVERIFY(control<QLabel>(w, "IMAGE_BARRA")->isVisible());
        QVERIFY(!control<QWidget>(w, "GRUPO_REGISTROUNICO")->isVisible());
        QVERIFY(QTest::qWaitFor([this] { return !ru().ocupado(); }, 10000));
        QVERIFY(!control<QLabel>(w, "IMAGE_BARRA")->isVisible());
        // The three receipts found show on "Recibos", where the draw group is out of the way as on every tab
        // but the lottery's.
        QCOMPARE(control<QTabWidget>(w, "SHEET")->currentWidget()->objectName(), QString("TAB_RECIBOSRU"));
        QVERIFY(!control<QWidget>(w, "GRUPO_REGISTROUNICO")->isVisible());
        QCOMPARE(control<QLabel>(w, "LOC:ESTATUS")->text(), QString("Listo: se encontraron 3 recibos."));
        QCOMPARE(http_->requests().size(), 1);
        // What the peer really received. The hyphens of the key travel as they are, and the
        // password arrives encoded exactly once.
        QCOMPARE(http_->requests()[0].target,
                 QByteArray("/wmkIntegraSPURL/ConsultarServicioURL?Servicio=26&TipoLlave=") + QByteArray::number(tipo) +
                     "&Llave=1-0234-0567&Clave=a%2Bb%2Fc%3Dd&Entidad=26&Usuario=tiendaru");
        QVERIFY(control<QAbstractButton>(w, "BUTTON_BUSCAR")->isEnabled());
    }

    // The boxes above the list come from the reply's own header and stay so with another row
    // chosen: T-2 is selected, yet they show T-1 and 5000.
    void searchListsReceiptsInOrder() {
        wnJPS* w = abrir();
        QVERIFY(w);
        QVERIFY(buscarYElegir(w));
        QCOMPARE(texto(w, "LOC:RU_RECIBO"), QString("T-1"));
        QCOMPARE(texto(w, "LOC:RU_NOMBRESERVICIO"), QString("Municipal"));
        QCOMPARE(texto(w, "LOC:RU_NOMBREEVENTO"), QString("Recoleccion"));
        QCOMPARE(texto(w, "LOC:RU_MONTO"), QString("5000"));
        QCOMPARE(texto(w, "XML:NOMBRE"), QString("Luis Mora"));
        QCOMPARE(texto(w, "XML:ID"), QString("1-0234-0567"));
        auto* t = control<QTableWidget>(w, "RUQ");
        // The middle row has an empty event: a receipt without Evento still gets a cell there, and
        // is listed in its place instead of being skipped.
        const QStringList esperado = {"T-1|Recoleccion|5000", "T-2||7500", "T-3|Agua|1200"};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(t->item(i, 0)->text() + "|" + t->item(i, 1)->text() + "|" + t->item(i, 2)->text(),
                     esperado[i]);
        QVERIFY(mensajes_.isEmpty());
    }

    // A search that answers says on the status line how many receipts it found and, when it found any, shows
    // them: the sheet turns to "Recibos". The ProGol tab keeps its match list, rows and all.
    void searchSaysWhatItFound_data() {
        QTest::addColumn<int>("recibos");
        QTest::addColumn<QString>("estatus");
        QTest::addColumn<QString>("pestana");
        QTest::newRow("three") << 3 << "Listo: se encontraron 3 recibos." << "TAB_RECIBOSRU";
        QTest::newRow("one") << 1 << "Listo: se encontro 1 recibo." << "TAB_RECIBOSRU";
        // Finding nothing is a good answer, not a refusal: the code is still 00, no message is
        // given and the sheet stays where the clerk was.
        QTest::newRow("none") << 0 << "Listo: no se encontraron recibos pendientes." << "TAB_PROGOL";
    }
    // Uses both web peers: the lottery double fills the ProGol tab and the HTTP double answers the
    // search, so it can be seen that the second leaves the rows of the first alone.
    void searchSaysWhatItFound() {
        QFETCH(int, recibos);
        QFETCH(QString, estatus);
        QFETCH(QString, pestana);
        fakes::LotteryDouble loteria;
        QVERIFY(loteria.listen() != 0);
        loteria.answer("consultasorteos", HttpResponse::ok(fakes::LotteryDouble::sorteos(
                                              {{"4567", "05/03/2024", "05/06/2024"}, {"4568", "12/03/2024", "x"}})));
        loteria.answer("consultaapuestasdeportivas",
                       HttpResponse::ok(fakes::LotteryDouble::partidos(
                           "1", {{"Saprissa", "Heredia"}, {"Liberia", "Cartago"}})));
        // Set before the window opens, because it asks for the draws while opening.
        glo_.URLServiciosPublicos = loteria.base();
        QByteArray cuerpo = "<?xml version=\"1.0\"?><ConsultarServicioOutput><ErrorCodigo>00</ErrorCodigo>"
                            "<ErrorDes>OK</ErrorDes><Llave>T-1</Llave><Recibos>";
        // Builds as many receipts as the row asks for, T-1 for 1000, T-2 for 2000 and so on; with
        // 0 the Recibos element is present but empty.
        for (int i = 1; i <= recibos; ++i)
            cuerpo += "<Recibo><Tiquete>T-" + QByteArray::number(i) + "</Tiquete><Evento>Agua</Evento><Monto>" +
                      QByteArray::number(1000 * i) + "</Monto></Recibo>";
        cuerpo += "</Recibos></ConsultarServicioOutput>";
        http_->route(kRuta, HttpResponse::ok(cuerpo));
        wnJPS* w = abrir();
        QVERIFY(w);
        // Waits on the lottery side's busy flag, which is not the one that ru().ocupado() reports
        // for the receipt search.
        auto libre = [w] { return QTest::qWaitFor([w] { return !w->controller().vista().ocupado; }, 10000); };
        QVERIFY(libre()); // the draws asked for at the opening
        // The clerk chooses a ProGol draw: its matches show.
        auto* sorteos = control<QComboBox>(w, "LISTA_SORTEOS");
        sorteos->setCurrentIndex(1);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand to make the window act on the new draw.
        emit sorteos->activated(1);
        QVERIFY(libre());
        auto* partidos = control<QTableWidget>(w, "LISTA_PARTIDOS");
        QVERIFY(partidos->isVisible());
        QCOMPARE(partidos->rowCount(), 2);
        auto* hoja = control<QTabWidget>(w, "SHEET");
        QCOMPARE(hoja->currentWidget()->objectName(), QString("TAB_PROGOL"));

        control<QLineEdit>(w, "LOC:CEDULA")->setText("1-0234-0567");
        click(w, "BUTTON_BUSCAR");
        QVERIFY(QTest::qWaitFor([this] { return !ru().ocupado(); }, 10000));
        QCOMPARE(control<QLabel>(w, "LOC:ESTATUS")->text(), estatus);
        QCOMPARE(hoja->currentWidget()->objectName(), pestana);
        auto* ruq = control<QTableWidget>(w, "RUQ");
        QCOMPARE(ruq->rowCount(), recibos);
        // A page of a tab widget that is not the current one is hidden, so with no receipts the
        // list is not visible because the sheet never turned to it.
        QCOMPARE(ruq->isVisible(), recibos > 0);
        QVERIFY(ruq->selectedItems().isEmpty()); // the clerk chooses the receipt to pay
        QVERIFY(mensajes_.isEmpty());

        // Back on ProGol: the match list as the clerk left it.
        hoja->setCurrentWidget(control<QWidget>(w, "TAB_PROGOL"));
        // Turning to a lottery tab can start a request, as TAB_PEGA6 does in
        // lotteryRequestDropsTheSearch, so the rows are read after any such request has ended.
        QVERIFY(libre());
        QVERIFY(partidos->isVisible());
        QCOMPARE(partidos->rowCount(), 2);
        QCOMPARE(partidos->item(1, 0)->text(), QString("Liberia"));
        QVERIFY(mensajes_.isEmpty());
    }

    // The two kinds of refusal are told differently: an output with a code other than 00 joins
    // code and text with " - ", a fault joins them with a space under another title. The padding
    // in both replies must be trimmed, so " 14 " reads "14".
    void searchRefusals_data() {
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("code not 00")
            << QByteArray("<?xml version=\"1.0\"?><ConsultarServicioOutput><ErrorCodigo> 14 </ErrorCodigo><ErrorDes>  Sin recibos pendientes"
                          "   </ErrorDes></ConsultarServicioOutput>")
            << "Validacion" << "14 - Sin recibos pendientes";
        QTest::newRow("fault")
            << QByteArray("<?xml version=\"1.0\"?><ConsultarServicioFault><ErrorCodigo>99  </ErrorCodigo><ErrorDes> Clave invalida </ErrorDes>"
                          "</ConsultarServicioFault>")
            << "Validacion consulta" << "99 Clave invalida";
    }
    void searchRefusals() {
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, titulo);
        QFETCH(QString, mensaje);
        wnJPS* w = abrir();
        QVERIFY(w);
        // A good search comes first, so that the receipt box and the list hold something;
        // otherwise the checks that the refusal empties them would pass on a window that had never
        // been filled.
        QVERIFY(buscarYElegir(w));
        http_->route(kRuta, HttpResponse::ok(cuerpo));
        click(w, "BUTTON_BUSCAR");
        QVERIFY(QTest::qWaitFor([this] { return !mensajes_.isEmpty(); }, 10000));
        QCOMPARE(mensajes_.last().title + " | " + mensajes_.last().text, titulo + " | " + mensaje);
        QCOMPARE(mensajes_.last().title, titulo);
        QCOMPARE(mensajes_.last().text, mensaje);
        QCOMPARE(mensajes_.last().icon, clerk::Icon::Brand); // the program's own picture
        QCOMPARE(texto(w, "LOC:RU_RECIBO"), QString());
        QCOMPARE(control<QTableWidget>(w, "RUQ")->rowCount(), 0);
        QVERIFY(control<QAbstractButton>(w, "BUTTON_BUSCAR")->isEnabled());
    }

    // The port is changed after a first window was opened, so that window is destroyed and a
    // second one built over the new setting.
    void searchPeerDown() {
        wnJPS* w = abrir();
        QVERIFY(w);
        deployment_.setValue("PuertoConsultaRU", QString::number(AuthServerDouble::refusedPort()));
        w_.reset();
        // The pointer must be taken again: the reset has just destroyed the window it pointed to.
        w = abrir();
        click(w, "BUTTON_BUSCAR");
        QVERIFY(QTest::qWaitFor([this] { return !mensajes_.isEmpty(); }, 10000));
        // The message may arrive before the search has finished letting go, so the busy flag is
        // waited for on its own before the button is checked.
        QVERIFY(QTest::qWaitFor([this] { return !ru().ocupado(); }, 10000));
        QVERIFY(control<QAbstractButton>(w, "BUTTON_BUSCAR")->isEnabled());
        QCOMPARE(control<QTableWidget>(w, "RUQ")->rowCount(), 0);
    }

    // A lottery request takes the web link from a search under way: the search is dropped (no reply will
    // come) and the clerk is told so, its buttons come back and the window can close; a search never takes
    // the link from a prize claim.
    void lotteryRequestDropsTheSearch_data() {
        QTest::addColumn<bool>("cambioPremio");
        QTest::newRow("lottery tab") << false;
        QTest::newRow("prize claim") << true;
    }
    void lotteryRequestDropsTheSearch() {
        QFETCH(bool, cambioPremio);
        fakes::LotteryDouble loteria;
        QVERIFY(loteria.listen() != 0);
        loteria.answer("consultasorteos", HttpResponse::ok(fakes::LotteryDouble::sorteos(
                                              {{"4567", "05/03/2024", "05/06/2024"}, {"4568", "12/03/2024", "x"}})));
        loteria.answer("cambiopremio",
                       HttpResponse::ok(fakes::LotteryDouble::cambioRechazado("05", "Comprobante ya pagado")));
        glo_.URLServiciosPublicos = loteria.base();
        // A peer that accepts the request and says nothing keeps the search under way for as long
        // as the test needs to interrupt it.
        http_->route(kRuta, HttpResponse::silent());
        wnJPS* w = abrir();
        QVERIFY(w);
        // The draws the window asks for as it opens come first.
        QVERIFY(QTest::qWaitFor([w] { return !w->controller().vista().ocupado; }, 10000));
        QCOMPARE(loteria.acciones(), QStringList{"consultasorteos"});
        // Forgets the request made at the opening, so the later list of actions holds just the one
        // that displaced the search.
        loteria.http().clearRecords();
        auto* hoja = control<QTabWidget>(w, "SHEET");
        // The claim is filled in before the search starts, so that a single click is enough to
        // send it while the search is waiting.
        if (cambioPremio) {
            hoja->setCurrentWidget(control<QWidget>(w, "TAB_CAMBIOPREMIO")); // asks for nothing
            auto* tipos = control<QComboBox>(w, "LISTA_TIPOSORTEO");
            tipos->setCurrentIndex(2);
            emit tipos->activated(2);
            control<QLineEdit>(w, "LOC:NUMERORECIBO")->setText("998877");
        }
        control<QLineEdit>(w, "LOC:CEDULA")->setText("T-1");
        click(w, "BUTTON_BUSCAR");
        // Waits until the request has reached the peer; what is dropped below is then a search
        // really under way and not one still connecting.
        QVERIFY(QTest::qWaitFor([this] { return http_->requests().size() == 1; }, 10000));
        QVERIFY(!control<QAbstractButton>(w, "BUTTON_BUSCAR")->isEnabled());
        QVERIFY(!control<QAbstractButton>(w, "BUTTON_PAGAREVENTO")->isEnabled());

        if (cambioPremio)
            click(w, "BUTTON_CAMBIOPREMIO");
        else
            hoja->setCurrentWidget(control<QWidget>(w, "TAB_PEGA6"));
        // Checked without a wait: the search is dropped, and the clerk told, within the click or
        // the change of tab itself. value(0) gives an empty message if none came, so a failure
        // shows as a comparison and not as a crash.
        QVERIFY(!ru().ocupado());
        QCOMPARE(mensajes_.value(0).text, QString(jps::TextoBusquedaDescartada));
        QVERIFY(control<QAbstractButton>(w, "BUTTON_PAGAREVENTO")->isEnabled());
        // While the claim waits, "Buscar" rests: its reply is never dropped for a search.
        QCOMPARE(control<QAbstractButton>(w, "BUTTON_BUSCAR")->isEnabled(), !cambioPremio);

        if (cambioPremio) {
            // Two messages in order: the notice of the dropped search, then the peer's refusal of
            // the claim, titled with its code.
            QVERIFY(QTest::qWaitFor([this] { return mensajes_.size() == 2; }, 10000));
            QCOMPARE(mensajes_.last().title, QString("Codigo: 05"));
            QCOMPARE(mensajes_.last().text, QString("Comprobante ya pagado"));
        } else {
            QVERIFY(QTest::qWaitFor(
                [w, &loteria] { return loteria.acciones().size() == 1 && !w->controller().vista().ocupado; }, 10000));
            // Two draws make three entries, since the combo box holds one more than the draws
            // received.
            QCOMPARE(control<QComboBox>(w, "LISTA_SORTEOS")->count(), 3);
            QCOMPARE(mensajes_.size(), 1);
        }
        QCOMPARE(loteria.acciones(), QStringList{cambioPremio ? "cambiopremio" : "consultasorteos"});
        QCOMPARE(control<QLabel>(w, "LOC:ESTATUS")->text(), QString("Listo"));
        QVERIFY(control<QAbstractButton>(w, "BUTTON_BUSCAR")->isEnabled());
        QCOMPARE(control<QTableWidget>(w, "RUQ")->rowCount(), 0);
        // Still one: the dropped search is not sent again once the lottery request has ended.
        QCOMPARE(http_->requests().size(), 1);
        QVERIFY(w->close());
    }

    // A search moves no money: "Cancelar" (or closing the window) drops a search that never answers and
    // closes at once, saying nothing more; left alone, the wait ends with a message and "Buscar" comes back.
    void searchThatNeverAnswers_data() {
        QTest::addColumn<bool>("cancelar");
        QTest::newRow("Cancelar") << true;
        QTest::newRow("left alone") << false;
    }
    // The silent route makes the two ends of a search comparable: the clerk leaves without a
    // message, or the wait runs out with exactly one. In both the request was sent once and the
    // payment server was not contacted.
    void searchThatNeverAnswers() {
        QFETCH(bool, cancelar);
        http_->route(kRuta, HttpResponse::silent());
        wnJPS* w = abrir();
        QVERIFY(w);
        control<QLineEdit>(w, "LOC:CEDULA")->setText("T-1");
        click(w, "BUTTON_BUSCAR");
        QVERIFY(QTest::qWaitFor([this] { return http_->requests().size() == 1; }, 10000));
        QVERIFY(ru().ocupado());
        if (cancelar) {
            click(w, "BUTTON_CANCELAR");
            QVERIFY(QTest::qWaitFor([w] { return !w->isVisible(); }, 5000));
            QVERIFY(!ru().ocupado());
            QVERIFY(!w->controller().enlace().isBusy()); // the request is dropped: nothing of it comes back
            QVERIFY(mensajes_.isEmpty());
        } else {
            QVERIFY(QTest::qWaitFor([this] { return !mensajes_.isEmpty(); }, 10000));
            QCOMPARE(mensajes_.size(), 1);
            // Only that something is said is checked here, not the wording.
            QVERIFY(!mensajes_[0].text.isEmpty());
            QVERIFY(!ru().ocupado());
            QVERIFY(control<QAbstractButton>(w, "BUTTON_BUSCAR")->isEnabled());
            QVERIFY(w->isVisible());
            QVERIFY(w->close());
        }
        QCOMPARE(http_->requests().size(), 1);
        QCOMPARE(server_->connectionCount(), 0);
    }

    // What the search page may hold besides a clean reply: text around the XML is cut away; an empty page or one
    // as large as the buffer is told, nothing is listed and "Buscar" comes back.
    void searchPages_data() {
        QTest::addColumn<int>("caso");
        QTest::addColumn<int>("filas");
        QTest::newRow("junk around the reply") << 0 << 3;
        QTest::newRow("empty page") << 1 << 0;
        QTest::newRow("page as large as the buffer") << 2 << 0;
        QTest::newRow("not a reply") << 3 << 0;
    }
    void searchPages() {
        QFETCH(int, caso);
        QFETCH(int, filas);
        // Indexed by the data row's caso, so the order here must follow the numbers in
        // searchPages_data.
        const HttpResponse respuestas[] = {HttpResponse::junkAround(busqueda()), HttpResponse::empty(),
                                           HttpResponse::oversize(100000),
                                           HttpResponse::ok("<html><body>Servicio no disponible</body></html>")};
        http_->route(kRuta, respuestas[caso]);
        wnJPS* w = abrir();
        QVERIFY(w);
        control<QLineEdit>(w, "LOC:CEDULA")->setText("T-1");
        click(w, "BUTTON_BUSCAR");
        QVERIFY(QTest::qWaitFor([this] { return !ru().ocupado(); }, 10000));
        QCOMPARE(control<QTableWidget>(w, "RUQ")->rowCount(), filas);
        // The expected row count serves twice: a case that lists receipts must say nothing, and
        // one that lists none must give a message.
        QCOMPARE(mensajes_.isEmpty(), filas > 0); // every failure is told
        QVERIFY(control<QAbstractButton>(w, "BUTTON_BUSCAR")->isEnabled());
        QVERIFY(w->close());
    }

    // A listed receipt without its number or its amount cannot be paid: the clerk is told and nothing is sent.
    void incompleteReceiptIsNotPaid_data() {
        QTest::addColumn<QByteArray>("recibo");
        QTest::newRow("no Tiquete") << QByteArray("<Recibo><Evento>Agua</Evento><Monto>1200</Monto></Recibo>");
        QTest::newRow("blank Monto") << QByteArray("<Recibo><Tiquete>T-9</Tiquete><Monto>  </Monto></Recibo>");
    }
    // The receipt is listed all the same, so it can be chosen; it is refused when the clerk tries
    // to pay it.
    void incompleteReceiptIsNotPaid() {
        QFETCH(QByteArray, recibo);
        http_->route(kRuta, HttpResponse::ok("<?xml version=\"1.0\"?><ConsultarServicioOutput><ErrorCodigo>00"
                                             "</ErrorCodigo><Llave>T-9</Llave><Recibos>" +
                                             recibo + "</Recibos></ConsultarServicioOutput>"));
        wnJPS* w = abrir();
        QVERIFY(w);
        click(w, "BUTTON_BUSCAR");
        QVERIFY(QTest::qWaitFor([this] { return !ru().ocupado(); }, 10000));
        auto* t = control<QTableWidget>(w, "RUQ");
        QCOMPARE(t->rowCount(), 1);
        t->selectRow(0);
        // A Yes stands ready, so if the question were asked the payment would go out and the
        // checks below would fail. The receipt must be refused before the question.
        respuestas_.answers = {true};
        click(w, "BUTTON_PAGAREVENTO");
        QCOMPARE(mensajes_.size(), 1);
        QCOMPARE(mensajes_[0].text, QString(jps::TextoReciboIncompleto));
        QVERIFY(respuestas_.asked.isEmpty());
        QVERIFY(w->isVisible());
        QCOMPARE(server_->connectionCount(), 0);
        // A refused receipt uses up no number.
        QCOMPARE(correlativo(), qint64(815));
    }

    // Two separate conditions, checked in this order: without a search there is no receipt number
    // at all, and with one there must still be a chosen row. Each gives its own message, at once,
    // and neither gets as far as the question.
    void payWithoutReceiptOrRow() {
        wnJPS* w = abrir();
        QVERIFY(w);
        click(w, "BUTTON_PAGAREVENTO");
        QCOMPARE(mensajes_.size(), 1);
        QCOMPARE(mensajes_[0].text, QString("Tiene que traer un numero de recibo"));
        QVERIFY(buscarYElegir(w));
        // Undoes only the choice made by buscarYElegir; the list and the receipt number stay, so
        // the second condition is the one that fails.
        control<QTableWidget>(w, "RUQ")->clearSelection();
        click(w, "BUTTON_PAGAREVENTO");
        QCOMPARE(mensajes_.size(), 2);
        QCOMPARE(mensajes_[1].text, QString("Tiene que seleccionar un evento de la lista."));
        QCOMPARE(mensajes_[1].title, QString("Validacion"));
        QVERIFY(respuestas_.asked.isEmpty());
        QCOMPARE(server_->connectionCount(), 0);
    }

    // No answer is scripted, so the question gets a No: the window closes without contacting the
    // server and without taking a number.
    void noOnTheQuestionCloses() {
        wnJPS* w = abrir();
        QVERIFY(w);
        QVERIFY(buscarYElegir(w));
        click(w, "BUTTON_PAGAREVENTO");
        QCOMPARE(respuestas_.asked.size(), 1);
        QCOMPARE(respuestas_.asked[0].first, QString("Pago Registro Unico"));
        // The two spaces after "evento:" are where T-2's missing event name would stand. The
        // amount is that of the chosen row, 7500, not the 5000 of the reply's header.
        QCOMPARE(respuestas_.asked[0].second,
                 QString("DESEA PAGAR RECIBO T-2 para evento:  POR UN MONTO DE 7500 COLONES"));
        QVERIFY(QTest::qWaitFor([w] { return !w->isVisible(); }, 5000));
        QCOMPARE(server_->connectionCount(), 0);
        QCOMPARE(correlativo(), qint64(815));
    }

    void payRecordsAndPrints_data() {
        QTest::addColumn<bool>("imprimir");
        QTest::newRow("Yes prints") << true;
        QTest::newRow("No prints nothing") << false;
    }
    void payRecordsAndPrints() {
        QFETCH(bool, imprimir);
        server_->setReply("ru_pago", ScriptedReply::whole(respuestaPago()));
        wnJPS* w = abrir();
        QVERIFY(w);
        QVERIFY(buscarYElegir(w));
        // The first answer confirms the payment, the second is for the print question that follows
        // the reply.
        respuestas_.answers = {true, imprimir};
        click(w, "BUTTON_PAGAREVENTO");
        QVERIFY(QTest::qWaitFor([w] { return !w->isVisible(); }, 10000));
        QCOMPARE(server_->requests().size(), 1);
        // Compared whole, so the line ends, the indentation and the lack of a line break after the
        // closing tag count too. The receipt number travels in telefono, the amount is the row's
        // 7500, and documento and idtrans both join the detallista with the new number, 815 + 1 =
        // 816.
        const QByteArray esperado =
            "<?xml version=\"1.0\"?>\r\n<raiz>\r\n"
            "  <operacion>ru_pago</operacion>\r\n"
            "  <valor>7500</valor>\r\n"
            "  <cia>RU</cia>\r\n"
            "  <detallista>1234567</detallista>\r\n"
            "  <telefono>T-2</telefono>\r\n"
            "  <provincia>0</provincia>\r\n"
            "  <canton>0</canton>\r\n"
            "  <distrito>0</distrito>\r\n"
            "  <vendedor>cajero1</vendedor>\r\n"
            "  <nombre>Ana &amp; Mora</nombre>\r\n"
            "  <sucursal>1234567</sucursal>\r\n"
            "  <fecha>20240315</fecha>\r\n"
            "  <documento>1234567-816</documento>\r\n"
            "  <idtrans>1234567-816</idtrans>\r\n"
            "  </raiz>";
        QCOMPARE(server_->requests()[0].raw, esperado);
        QCOMPARE(correlativo(), qint64(816));
        const QVector<storage::Ventas> v = ventas();
        QCOMPARE(v.size(), 1);
        QCOMPARE(v[0].CodigoCompania, QString("RU"));
        // The reply's telefono and ice_transid joined by a hyphen: 123 and 99.
        QCOMPARE(v[0].NumeroSerieTarjeta, QString("123-99"));
        // Money is kept in hundredths: the 5000 confirmed by the reply becomes 500000. The row
        // follows the reply, not the 7500 that was sent.
        QCOMPARE(v[0].ValorTarjeta, qint64(500000));
        QCOMPARE(v[0].NumeroTransaccion, qint64(1234567));
        // The name comes from the search, as the payment reply has none, so the search's data must
        // survive until the payment is recorded.
        QCOMPARE(v[0].RacZip, QString("Luis Mora"));
        const QVector<storage::RUVentas> r = ruVentas();
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].NUMEROSERIETARJETA, QString("123-99"));
        QCOMPARE(r[0].CEDULA, QString("1-0234-0567"));
        QCOMPARE(r[0].MONTO, qint64(500000));
        QCOMPARE(respuestas_.asked.size(), 2);
        QCOMPARE(respuestas_.asked[1].first, QString("ICE recarga Respuesta"));
        QVERIFY2(respuestas_.asked[1].second.startsWith("00 - Pago aplicado TransID = 99|Al recibo 123 se pago"),
                 qPrintable(respuestas_.asked[1].second));
        QCOMPARE(driver_.jobs.size(), imprimir ? 1 : 0);
        QVERIFY(mensajes_.isEmpty());
    }

    // A confirmed payment's amount, day and time against the rows that keep them: VENT:ValorTarjeta is
    // DECIMAL(7,2) (RUV:MONTO, DECIMAL(9,2), holds whatever it does), a DATE runs through 31 December 9999, a
    // TIME through 23:59:59.99. At the limit the payment is recorded exactly; one past it, or a number near or
    // past 64 bits, makes the reply malformed: no row, nothing printed, the record kept, the clerk told.
    void confirmedValuesAgainstTheirRows_data() {
        QTest::addColumn<QString>("elemento");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<qint64>("fila"); // what the Ventas row takes when recorded
        QTest::addColumn<QString>("campo"); // empty: recorded
        // The largest amount for five digits before the point and two after: 99999.99 is stored as
        // 9999999 hundredths. The next case, 100000.00, would need an eighth digit.
        QTest::newRow("valor largest") << "valor" << "99999.99" << qint64(9999999) << "";
        QTest::newRow("valor one past") << "valor" << "100000.00" << qint64(0) << "valor";
        QTest::newRow("valor a million") << "valor" << "1000000.00" << qint64(0) << "valor";
        QTest::newRow("valor past 64 bits") << "valor" << "99999999999999999999" << qint64(0) << "valor";
        QTest::newRow("fecha last day") << "fecha" << "2994626" << qint64(2994626) << "";
        QTest::newRow("fecha one past") << "fecha" << "2994627" << qint64(0) << "fecha";
        QTest::newRow("fecha near 2^63") << "fecha" << "9223372036854775807" << qint64(0) << "fecha";
        // Times count hundredths of a second from 1 at midnight. A day has 24 x 60 x 60 x 100 =
        // 8640000 of them, so 23:59:59.99 is 8639999 + 1 = 8640000 and 8640001 belongs to no day.
        QTest::newRow("hora last hundredth") << "hora" << "8640000" << qint64(8640000) << "";
        QTest::newRow("hora one past") << "hora" << "8640001" << qint64(0) << "hora";
        QTest::newRow("hora negative") << "hora" << "-1" << qint64(0) << "hora";
    }
    void confirmedValuesAgainstTheirRows() {
        QFETCH(QString, elemento);
        QFETCH(QString, texto);
        QFETCH(qint64, fila);
        QFETCH(QString, campo);
        // Starts from a good reply and changes one element, so a refusal can have no cause but
        // that value.
        QString respuesta = QString::fromLatin1(respuestaPago());
        const QRegularExpression e(QStringLiteral("<%1>[^<]*</%1>").arg(elemento));
        // Without this check a misspelt element name would replace nothing, and the case would
        // quietly test the unchanged reply.
        QVERIFY(respuesta.contains(e));
        respuesta.replace(e, QStringLiteral("<%1>%2</%1>").arg(elemento, texto));
        server_->setReply("ru_pago", ScriptedReply::whole(respuesta.toLatin1()));
        wnJPS* w = abrir();
        QVERIFY(w);
        QVERIFY(buscarYElegir(w));
        // The Yes for printing is ready in the refused cases too, so an empty printer there shows
        // that the question was not asked, not that it was answered No.
        respuestas_.answers = {true, true};
        click(w, "BUTTON_PAGAREVENTO");
        if (campo.isEmpty()) {
            QVERIFY(QTest::qWaitFor([w] { return !w->isVisible(); }, 10000));
            QVERIFY2(mensajes_.isEmpty(), qPrintable(mensajes_.value(0).text));
            const QVector<storage::Ventas> v = ventas();
            QCOMPARE(v.size(), 1);
            // Picks the column that the changed element ends up in; the three share one type,
            // which lets a single expected number serve them all.
            QCOMPARE(elemento == "valor"   ? v[0].ValorTarjeta
                     : elemento == "fecha" ? v[0].FechaTransaccion
                                           : v[0].HoraTransaccion,
                     fila);
            QCOMPARE(ruVentas().size(), 1);
            if (elemento == "valor")
                QCOMPARE(ruVentas()[0].MONTO, fila);
            QCOMPARE(driver_.jobs.size(), 1);
            // A pending record lasts only while the outcome is unknown; once the payment is in the
            // rows it must be gone.
            QVERIFY(pendientes::todas().isEmpty());
        } else {
            QVERIFY(QTest::qWaitFor([this] { return !mensajes_.isEmpty(); }, 10000));
            QCOMPARE(mensajes_.size(), 1);
            QCOMPARE(mensajes_[0].text, QStringLiteral("La respuesta del servidor no es valida: el numero de "
                                                       "\"%1\" esta fuera de rango.|")
                                                .arg(campo) +
                                            QString::fromLatin1(link::TextoResultadoIncierto));
            QCOMPARE(mensajes_[0].title, QString("Aviso"));
            QVERIFY(ventas().isEmpty());
            QVERIFY(ruVentas().isEmpty());
            QVERIFY(driver_.jobs.isEmpty());
            QCOMPARE(respuestas_.asked.size(), 1); // no print question
            QCOMPARE(pendientes::todas().size(), 1); // its outcome is unknown: the next start asks about it
        }
    }

    // The first case is a success, a reply that arrives in pieces and must be put together. In the
    // others quedan follows what is known: a refusal, or a server that was not reached, settles
    // the matter and leaves no record, while a request sent without a usable answer keeps one.
    void failingPayments_data() {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<int>("filas");
        QTest::addColumn<bool>("cierra");
        QTest::addColumn<int>("quedan"); // pending records left: a payment whose outcome is unknown keeps its own
        QTest::newRow("split in three") << 0 << QString() << 1 << true << 0;
        QTest::newRow("silent") << 1 << QString(link::MensajeResultadoDesconocido) << 0 << false << 1;
        QTest::newRow("refused 05") << 2 << "05 - Recibo ya pagado" << 0 << false << 0;
        const QString incierto =
            "|No se sabe si la operacion se hizo: revise la bitacora de ventas o consulte al "
            "CALL CENTER antes de repetirla.";
        QTest::newRow("closed early")
            << 3 << "El servidor cerro la conexion sin enviar una respuesta completa." + incierto << 0 << false
            << 1;
        QTest::newRow("no server") << 4 << QString(link::MensajeSinConexion) << 0 << false << 0;
        QTest::newRow("malformed") << 5 << QString(link::MensajeResultadoDesconocido) << 0 << false << 1;
        QTest::newRow("another operation")
            << 6
            << "El servidor contesto con otra operacion (socket_abajo) en lugar de la respuesta a esta." +
                   incierto
            << 0 << false << 1;
    }
    void failingPayments() {
        QFETCH(int, caso);
        QFETCH(QString, mensaje);
        QFETCH(int, filas);
        QFETCH(bool, cierra);
        QFETCH(int, quedan);
        // Scripted before the window opens, because one case changes a port setting and not the
        // server's reply.
        switch (caso) {
        case 0:
            server_->setReply("ru_pago", ScriptedReply::split(respuestaPago(), 3, 20));
            break;
        case 1:
            server_->setReply("ru_pago", ScriptedReply::silent());
            break;
        case 2:
            // The padding must be trimmed before the code and the text are joined, giving "05 -
            // Recibo ya pagado".
            server_->setReply("ru_pago", ScriptedReply::whole(respuestaPago(" 05  ", "  Recibo ya pagado  ")));
            break;
        case 3:
            server_->setReply("ru_pago", ScriptedReply::closedEarly());
            break;
        case 4:
            deployment_.setValue("PuertoPagoRU", QString::number(AuthServerDouble::refusedPort()));
            break;
        case 5:
            server_->setReply("ru_pago", ScriptedReply::malformed());
            break;
        case 6:
            server_->setReply("ru_pago", ScriptedReply::socketAbajo());
            break;
        }
        wnJPS* w = abrir();
        QVERIFY(w);
        QVERIFY(buscarYElegir(w));
        // Pays and declines the print; the second answer is needed only where the payment goes
        // through.
        respuestas_.answers = {true, false};
        click(w, "BUTTON_PAGAREVENTO");
        // A malformed reply does not end the wait by itself: as with a silent server, the payment
        // stays open until its ticks run out, and both give the same message. The other failures
        // are told as soon as they happen.
        if (caso == 1 || caso == 5) {
            QVERIFY(QTest::qWaitFor([this] { return server_->requests().size() == 1; }, 10000));
            QVERIFY(!control<QAbstractButton>(w, "BUTTON_PAGAREVENTO")->isEnabled());
            QVERIFY(!w->close()); // the payment waits for its reply
            // Uses up the whole wait at once. The request has already been seen at the server, so
            // the payment ends as one whose outcome is unknown, not as one that was not sent.
            for (int i = 0; i < jps::TicksPagoRU; ++i)
                ru().tick();
        }
        if (cierra) {
            QVERIFY(QTest::qWaitFor([w] { return !w->isVisible(); }, 10000));
            QVERIFY(mensajes_.isEmpty());
        } else {
            QVERIFY(QTest::qWaitFor([this] { return !mensajes_.isEmpty(); }, 10000));
            QCOMPARE(mensajes_.size(), 1); // one message, naming what happened
            QCOMPARE(mensajes_.last().text, mensaje);
            QVERIFY(w->isVisible());
            // After a failure the window stays open with both buttons working, so the clerk is not
            // locked out by a payment that has ended.
            QVERIFY(control<QAbstractButton>(w, "BUTTON_PAGAREVENTO")->isEnabled());
            QVERIFY(control<QAbstractButton>(w, "BUTTON_BUSCAR")->isEnabled());
        }
        QCOMPARE(ventas().size(), filas);
        QCOMPARE(ruVentas().size(), filas);
        QCOMPARE(pendientes::todas().size(), quedan);
    }
};

// Makes the QApplication that widgets need and runs the slots above. The moc file has to be
// included after it because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestWnJpsRU)
#include "tst_wnjps_ru.moc"
