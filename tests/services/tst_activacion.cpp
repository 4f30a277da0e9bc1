// The SIM activation logic against the HTTP double: the three requests byte for byte, the replies by root,
// the checks before a registration, and what a failing service leaves.
#include "fakes/HttpDouble.h"
#include "services/activacion/ActivacionController.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace vexa;
using namespace vexa::activacion;
using fakes::HttpDouble;
using fakes::HttpResponse;

namespace {

// Reads a reply page from the test data folder. A file that cannot be opened gives an empty array
// instead of an error, so a missing fixture shows up in the test that serves it, as a wrong count
// or text.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(VEXA_TEST_DATA "/activacion/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Path shared by the three operations. A route is this prefix plus the operation's name, without a
// query: the double finds it by path, while the tests compare the query through the recorded
// target.
const char* const Base = "/wmkCoreVexaActivacion/";

} // namespace

// One HTTP double listens for the whole run, while the controller is built anew for each test.
// Messages and questions go to recorders instead of dialogs, so a test can read what the clerk
// would have seen and choose the answer in advance.
class TestActivacion : public QObject {
    Q_OBJECT

    HttpDouble web_;
    // The controller gets the addresses of this and question_, so both must outlive it. They are
    // declared before c_, and members are destroyed in reverse order, so the controller goes
    // first.
    clerk::RecordingMessages messages_;
    // Answers yes unless a test sets `answer` to false; init() puts yes back for the next test.
    clerk::ScriptedQuestion question_{true};
    std::unique_ptr<ActivacionController> c_;
    // The location callbacks read these flags when they are called, so a test can turn one off
    // after the controller was built.
    bool cantonOk_ = true, distritoOk_ = true;

    // Reads the double's port, so it is usable for real requests only once initTestCase() has made
    // the double listen. The hdd value, 3000000000, is above 2147483647, so it would not survive a
    // signed 32-bit conversion on its way into the address.
    Solicitante solicitante() const {
        Solicitante s;
        s.host = "127.0.0.1";
        s.port = web_.port();
        s.detallista = "1234567";
        s.ip = "201.200.10.7";
        s.usuario = "Ana Mora";
        s.hdd = 3000000000u;
        return s;
    }

    // Builds a controller over the shared recorders and replaces the one in c_. The same limit
    // serves for opening a connection and for inactivity; silentService passes 300 ms so that its
    // two waits end soon.
    void make(int timeoutMs = 5000) {
        ActivacionController::Entorno e;
        e.mensajes = &messages_;
        e.pregunta = &question_;
        // Both lookups ignore the codes they get and return the flag. The checks can thus be
        // driven to either result without a table of cantons and districts.
        e.ubicaciones.cantonExiste = [this](const QString&, const QString&) { return cantonOk_; };
        e.ubicaciones.distritoExiste = [this](const QString&, const QString&, const QString&) { return distritoOk_; };
        e.openTimeoutMs = timeoutMs;
        e.inactivityTimeoutMs = timeoutMs;
        // The new controller exists before the assignment destroys the old one, so for a moment
        // both point at the same recorders.
        c_ = std::make_unique<ActivacionController>(solicitante(), e);
    }

    // Serves a page as the SIM list and waits for the controller to finish with it. Loading also
    // records messages, so a test that counts its own messages clears the list after this call.
    void loadSims(const QByteArray& page = fixture("sims.xml")) {
        web_.route(QString(Base) + "SIMSAsignados", HttpResponse::ok(page));
        c_->traerSims();
        // traerSims() returns before the reply is in. The macro keeps running the event loop,
        // which the reply needs in order to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(!c_->ocupado(), 5000);
    }

    // A form that passes the checks, so that a test can break one field and know which check
    // answers. Its IMSI is the serial of a SIM with an IMEI and a plan, which also selects the
    // longer confirmation text.
    static Formulario formulario() {
        Formulario f;
        f.IDENTIFICACION = "105550333";
        f.NOMBRE = QString::fromUtf8("Ra\u00fal & Sof\u00eda");
        f.DIRECCION = "Del parque 100 m norte";
        f.PROVINCIA = "1";
        f.CANTON = "01";
        f.DISTRITO = "02";
        f.IMSI = "8950601000000000011";
        return f;
    }

    // Gives an empty array when nothing was requested, because last() must not be called on an
    // empty list. A comparison then fails with a readable difference.
    QByteArray lastTarget() const { return web_.requests().isEmpty() ? QByteArray() : web_.requests().last().target; }

  private slots:
    // Runs before the first init(), as it must: make() copies the double's port into the
    // controller's data.
    void initTestCase() { QVERIFY(web_.listen() != 0); }

    // Runs before each test function and each data row, so no row sees the messages, answers or
    // flags of the one before. make() comes last and also drops a controller that a test built
    // with its own timeouts.
    void init() {
        web_.clearRecords();
        messages_.shown.clear();
        question_.asked.clear();
        question_.answer = true;
        cantonOk_ = distritoOk_ = true;
        make();
    }

    // The three requests, written from the service's table.
    void requestUrls() {
        Solicitante s = solicitante();
        // A fixed port replaces the double's, so the expected addresses can be written out in
        // full. Nothing is sent here; the three functions just build text.
        s.port = 11058;
        QCOMPARE(urlSimsAsignados(s),
                 QByteArray("http://127.0.0.1:11058/wmkCoreVexaActivacion/SIMSAsignados?CodigoCadena=1234567"));
        // The space in the status becomes %20, while the slashes of the date stay as they are.
        // Month and day have two digits: May is 05.
        QCOMPARE(urlListadoActivacion(s, "No Activados", QDate(2015, 5, 20)),
                 QByteArray("http://127.0.0.1:11058/wmkCoreVexaActivacion/ListadoActivacion?CodigoCadena=1234567"
                            "&Estado=No%20Activados&Fecha=2015/05/20"));
        // The registration sends the second value, 11, as simid. The serial the clerk typed does
        // not appear in the address; it serves to find this entry.
        SimAsignado sim{"8950601000000000011", "11", "356938035643809", "Plan Conectado 5000"};
        // The name is encoded from one byte per accented letter: u acute is %FA and i acute is
        // %ED, where UTF-8 would give two bytes each. The ampersand becomes %26, since a bare one
        // would end the parameter and start another.
        QCOMPARE(urlRegistrarSim(s, formulario(), sim),
                 QByteArray("http://127.0.0.1:11058/wmkCoreVexaActivacion/RegistrarSIMVexa?simid=11"
                            "&identificacioncliente=105550333&nombrecliente=Ra%FAl%20%26%20Sof%EDa"
                            "&codigoubicacion=1234567&Ip=201.200.10.7&usuario=Ana%20Mora&tipo_id=Nacional"
                            "&provincia=1&canton=01&distrito=02&direccion=Del%20parque%20100%20m%20norte"
                            "&imei=356938035643809&hdd=3000000000&tipo_linea=PUBLICA"));
    }

    void simListWithItsLightAndStatus() {
        loadSims();
        QCOMPARE(lastTarget(), QByteArray("/wmkCoreVexaActivacion/SIMSAsignados?CodigoCadena=1234567"));
        QCOMPARE(c_->sims().size(), 3);
        // The second SIM has no IMEI: it does not take the third one's.
        QCOMPARE(c_->sims()[1].IMEI, QString());
        QCOMPARE(c_->sims()[2].IMEI, QString("490154203237518"));
        QCOMPARE(c_->sims()[2].PLAN, QString("Plan Total [familia]"));
        QCOMPARE(c_->luz(), Luz::Amarilla);
        // The number in the status line is the size of the list, 3 for this page.
        QCOMPARE(c_->STATSTRING(), QString("Sistema en linea- 3 SIMS"));
        QVERIFY(c_->activarHabilitado());
        // Loading a good list shows exactly one message, an information one.
        QCOMPARE(messages_.shown.size(), 1);
        QCOMPARE(messages_.shown[0].title, QString("Estado de Sistema"));
        QCOMPARE(messages_.shown[0].icon, clerk::Icon::Information);
    }

    // A list whose serial is blank counts as no SIMs at all: the light goes red, activation is off
    // and the clerk gets two messages, compared here in the order shown.
    void oneBlankSerialDisablesActivation() {
        loadSims(fixture("sims_vacia.xml"));
        QVERIFY(!c_->activarHabilitado());
        QCOMPARE(c_->luz(), Luz::Roja);
        QCOMPARE(messages_.texts(), QStringList({"NO HAY SIMS REGISTRADOS PARA ACTIVAR", "Sin SIMS"}));
        QCOMPARE(messages_.shown[0].title, QString("Mensaje"));
        QCOMPARE(messages_.shown[1].icon, clerk::Icon::Stop);
        // The refusal holds for a direct call too, not just for a disabled button.
        QVERIFY(!c_->solicitarActivar(formulario()));
    }

    void planOfTheChosenSim() {
        loadSims();
        messages_.shown.clear();
        // For a SIM tied to a telephone the result joins the IMEI and the plan with a slash, and a
        // message tells the clerk that the two belong together.
        QCOMPARE(c_->MostrarPlanSIM("8950601000000000011"),
                 std::optional<QString>("356938035643809 / Plan Conectado 5000"));
        QCOMPARE(messages_.shown.size(), 1);
        QCOMPARE(messages_.shown[0].text,
                 QString("Este SIM 8950601000000000011 es parte de un PLAN y tiene que estar asociado con el "
                         "telefono con IMEI: 356938035643809 con el PLAN: ( Plan Conectado 5000 )"));
        QCOMPARE(messages_.shown[0].title, QString("ACTIVACION DE PLANES"));
        // Here the result is the plan alone and no message is added, so the count stays at 1.
        QCOMPARE(c_->MostrarPlanSIM("8950601000000000029"), std::optional<QString>("Prepago Kolbi"));
        QCOMPARE(messages_.shown.size(), 1);
        // An unknown serial gives an empty optional, which differs from a SIM whose text is empty.
        // It also adds one message, this time without a title.
        QVERIFY(!c_->MostrarPlanSIM("0000"));
        QCOMPARE(messages_.shown.size(), 2);
        QCOMPARE(messages_.shown[1].title, QString());
    }

    // Each row breaks one thing in an otherwise valid form and names the message expected for it.
    // The two rows for a place elsewhere leave the value empty and unused, because they turn off a
    // lookup flag instead of changing the form.
    void checksBeforeTheRegistration_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("identity letters") << "id" << "ABC123" << "Tiene que digitar numero identidad";
        // Digits alone are not enough for an identity: a number made of zeros is refused like one
        // with letters.
        QTest::newRow("identity 0") << "id" << "000" << "Tiene que digitar numero identidad";
        // Two blanks count as no name.
        QTest::newRow("name") << "nombre" << "  " << "Tiene que digitar nombre";
        QTest::newRow("province") << "provincia" << "" << "Tiene que seleccionar provincia";
        QTest::newRow("canton") << "canton" << "" << "Tiene que seleccionar canton";
        QTest::newRow("canton elsewhere") << "cantonAjeno" << "" << "Tiene que seleccionar canton";
        QTest::newRow("district") << "distrito" << "" << "Tiene que seleccionar distrito";
        QTest::newRow("district elsewhere") << "distritoAjeno" << "" << "Tiene que seleccionar distrito";
        QTest::newRow("address") << "direccion" << "" << "Tiene que digitar direccion";
        QTest::newRow("unknown SIM") << "imsi" << "8950601000000000099" << "Numero de SIM digitado no es valido";
    }
    void checksBeforeTheRegistration() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // The SIM list has to be there first, since the typed serial is checked against it.
        // Clearing messages and requests afterwards makes the counts below start from zero.
        loadSims();
        messages_.shown.clear();
        web_.clearRecords();
        Formulario f = formulario();
        // Picks the change by the row's key. The last branch takes what is left, which in the
        // table above is the unknown SIM.
        if (field == "id")
            f.IDENTIFICACION = value;
        else if (field == "nombre")
            f.NOMBRE = value;
        else if (field == "provincia")
            f.PROVINCIA = value;
        else if (field == "canton")
            f.CANTON = value;
        else if (field == "cantonAjeno")
            cantonOk_ = false;
        else if (field == "distrito")
            f.DISTRITO = value;
        else if (field == "distritoAjeno")
            distritoOk_ = false;
        else if (field == "direccion")
            f.DIRECCION = value;
        else
            f.IMSI = value;
        QVERIFY(!c_->solicitarActivar(f));
        QCOMPARE(messages_.texts(), QStringList{message});
        QCOMPARE(messages_.shown[0].title, QString("Validacion"));
        QCOMPARE(messages_.shown[0].icon, clerk::Icon::None);
        // The checks come before the question and before any request: a refused form neither asks
        // the clerk nor reaches the service.
        QVERIFY(question_.asked.isEmpty());
        QVERIFY(web_.requests().isEmpty());
    }

    void noSendsNothing() {
        loadSims();
        web_.clearRecords();
        question_.answer = false;
        Formulario f = formulario();
        // This SIM has no telephone tied to it, so the question uses the short wording, without
        // IMEI or plan. registrationSucceeds covers the long one.
        f.IMSI = "8950601000000000029";
        QVERIFY(!c_->solicitarActivar(f));
        QCOMPARE(question_.asked.size(), 1);
        QCOMPARE(question_.asked[0].text,
                 QString::fromUtf8("Esta seguro que quiere activar el SIM 8950601000000000029 Para el cliente "
                                   "Ra\u00fal & Sof\u00eda"));
        QCOMPARE(question_.asked[0].title, QString("Validacion"));
        QCOMPARE(question_.asked[0].icon, clerk::Icon::Question);
        QVERIFY(web_.requests().isEmpty());
        // Nothing was sent, so the clerk may try again at once.
        QVERIFY(c_->activarHabilitado());
    }

    // Yes sends the registration; success clears the form and fetches the SIM list again.
    void registrationSucceeds() {
        loadSims();
        // Drops the request of the first list, so that requests()[0] below is the registration.
        web_.clearRecords();
        messages_.shown.clear();
        // An empty output element is enough for success: the reply is judged by the name of its
        // root, and no field is needed inside it.
        web_.route(QString(Base) + "RegistrarSIMVexa",
                   HttpResponse::junkAround("<?xml version=\"1.0\"?><RegistrarSIMVexaOutput></RegistrarSIMVexaOutput>"));
        // The spy must exist before the request goes out, or it could miss the signal.
        QSignalSpy cleared(c_.get(), &ActivacionController::limpiar);
        QVERIFY(c_->solicitarActivar(formulario()));
        QCOMPARE(question_.asked[0].text,
                 QString::fromUtf8("Esta seguro que quiere activar el PLAN con el SIM 8950601000000000011 con el "
                                   "IMEI 356938035643809 con el PLAN ( Plan Conectado 5000 ) Para el cliente "
                                   "Ra\u00fal & Sof\u00eda"));
        // The event loop has not run since the request was sent, so these lines see the state
        // while the registration waits: activation and fetching are both off.
        QVERIFY(!c_->activarHabilitado());
        QVERIFY(c_->registrando());
        QVERIFY(!c_->traerHabilitado());
        c_->traerListado("Todos", QDate(2015, 5, 20)); // refused while the registration waits
        // Two waits in this order: the cleared form marks the end of the registration, and the
        // second wait covers the list fetched after it.
        QTRY_COMPARE_WITH_TIMEOUT(cleared.size(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!c_->ocupado(), 5000);
        // The registration and the new list make two. The activation list asked for in between was
        // refused, so it added none.
        QCOMPARE(web_.requests().size(), 2);
        const QByteArray registro = web_.requests()[0].target;
        QVERIFY(registro.startsWith("/wmkCoreVexaActivacion/RegistrarSIMVexa?simid=11&"));
        QVERIFY(registro.contains("&nombrecliente=Ra%FAl%20%26%20Sof%EDa&"));
        QVERIFY(registro.contains("&imei=356938035643809&hdd=3000000000&tipo_linea=PUBLICA"));
        QCOMPARE(web_.requests()[1].path(), QString(Base) + "SIMSAsignados");
        QCOMPARE(messages_.shown[0].text, QString("Solicitud de registro de SIM exitoso!"));
        QCOMPARE(messages_.shown[0].title, QString());
        QVERIFY(c_->activarHabilitado()); // enabled again by the new SIM list
    }

    // Each operation has its own fault root and message. Pages that match no known root share one
    // text, which starts with a blank.
    void faultRoots_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::newRow("sims") << "SIMSAsignados" << QByteArray("<?xml version=\"1.0\"?><SIMSAsignadosFault></SIMSAsignadosFault>")
                              << "Error trayendo la lista de SIMS disponibles para activar" << int(clerk::Icon::Stop);
        QTest::newRow("register") << "RegistrarSIMVexa"
                                  << QByteArray("<?xml version=\"1.0\"?><RegistrarSIMVexaFault></RegistrarSIMVexaFault>")
                                  << "Error registrado SIM" << int(clerk::Icon::Exclamation);
        QTest::newRow("list") << "ListadoActivacion"
                              << QByteArray("<?xml version=\"1.0\"?><ListadoActivacionFault><x>1</x></ListadoActivacionFault>")
                              << "Error trayendo listado de SIMS activados" << int(clerk::Icon::Exclamation);
        // Just the outermost element counts. The fault name inside Otro is not taken for the
        // reply's root, so the message is the unknown error, not the list's own.
        QTest::newRow("root inside another") << "ListadoActivacion"
                                    << QByteArray("<?xml version=\"1.0\"?><Otro><ListadoActivacionFault/></Otro>")
                                    << " Error desconocido" << int(clerk::Icon::Exclamation);
        QTest::newRow("no tag") << "ListadoActivacion" << QByteArray("<html>mantenimiento</html>")
                                << " Error desconocido" << int(clerk::Icon::Exclamation);
        QTest::newRow("empty") << "ListadoActivacion" << QByteArray() << " Error desconocido"
                               << int(clerk::Icon::Exclamation);
        // Well-formed and with the right root, but padded with 500000 blanks, so size is the one
        // reason left to refuse it.
        QTest::newRow("oversize") << "ListadoActivacion"
                                  << (QByteArray("<?xml version=\"1.0\"?><ListadoActivacionOutput>") +
                                      QByteArray(500000, ' ') + "</ListadoActivacionOutput>")
                                  << " Error desconocido" << int(clerk::Icon::Exclamation);
    }
    void faultRoots() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, page);
        QFETCH(QString, message);
        QFETCH(int, icon);
        // The register row needs the SIM list, because the form's serial must be found in it
        // before anything is sent.
        loadSims();
        web_.route(QString(Base) + "ListadoActivacion", HttpResponse::ok(fixture("listado.html")));
        c_->traerListado("Todos", QDate(2015, 5, 20));
        QTRY_COMPARE_WITH_TIMEOUT(c_->activaciones().size(), 3, 5000); // a list shown before
        messages_.shown.clear();
        // Replaces the answer for one operation. In the list rows this overrides the good page
        // routed above.
        web_.route(QString(Base) + operation, HttpResponse::ok(page));
        if (operation == "SIMSAsignados")
            c_->traerSims();
        else if (operation == "ListadoActivacion")
            c_->traerListado("Todos", QDate(2015, 5, 20));
        else
            QVERIFY(c_->solicitarActivar(formulario()));
        // Holds because the messages were cleared after the first list: the one counted here comes
        // from the failing page.
        QTRY_COMPARE_WITH_TIMEOUT(messages_.shown.size(), 1, 5000);
        QCOMPARE(messages_.shown[0].text, message);
        QCOMPARE(messages_.shown[0].title, QString("Error"));
        QCOMPARE(int(messages_.shown[0].icon), icon);
        QVERIFY(!c_->ocupado());
        if (operation == "ListadoActivacion")
            QCOMPARE(c_->activaciones().size(), 3); // never another page's rows
        if (operation == "RegistrarSIMVexa")
            QVERIFY(!c_->activarHabilitado()); // until the window is opened again
    }

    // Also shows that the activation list does not depend on a loaded SIM list: none is fetched
    // here.
    void activationListSortedByIdAsText() {
        web_.route(QString(Base) + "ListadoActivacion", HttpResponse::ok(fixture("listado.html")));
        c_->traerListado("No Activados", QDate(2015, 5, 20));
        QTRY_COMPARE_WITH_TIMEOUT(c_->activaciones().size(), 3, 5000);
        QCOMPARE(lastTarget(), QByteArray("/wmkCoreVexaActivacion/ListadoActivacion?CodigoCadena=1234567"
                                          "&Estado=No%20Activados&Fecha=2015/05/20"));
        QStringList ids;
        for (const Activacion& a : c_->activaciones())
            ids << a.id;
        // Compared as text, these ids run from high to low: 99 comes before 105 because 9 is above
        // 1, and 105 before 1000 because their third characters are 5 and 0.
        QCOMPARE(ids, QStringList({"99", "105", "1000"}));
        QCOMPARE(c_->activaciones()[1].Nombredelcliente, QString("Mora- Ana [hija]"));
    }

    // No answer: the wait ends with a message; a registration's outcome is unknown.
    void silentService() {
        // Replaces the controller from init() with one that gives up after 300 ms. The SIM list is
        // loaded after that, since the new controller starts without one.
        make(300);
        loadSims();
        messages_.shown.clear();
        web_.route(QString(Base) + "RegistrarSIMVexa", HttpResponse::silent());
        QVERIFY(c_->solicitarActivar(formulario()));
        QTRY_COMPARE_WITH_TIMEOUT(messages_.shown.size(), 1, 5000);
        // After a silent registration the SIM may or may not be registered. The message says so
        // and points to the activation list, where the clerk can look it up.
        QVERIFY(messages_.shown[0].text.contains("No se sabe si el SIM quedo registrado"));
        QVERIFY(messages_.shown[0].text.contains("Listado de Activaciones"));
        QVERIFY(!c_->ocupado());
        QVERIFY(!c_->registrando());
        web_.route(QString(Base) + "ListadoActivacion", HttpResponse::silent());
        c_->traerListado("Todos", QDate(2015, 5, 20));
        // The messages were not cleared after the first silence, so the second one makes two.
        QTRY_COMPARE_WITH_TIMEOUT(messages_.shown.size(), 2, 5000);
        QVERIFY(!c_->ocupado());
    }
};

// Needs an event loop but no display, since messages and questions go to recorders.
QTEST_GUILESS_MAIN(TestActivacion)
#include "tst_activacion.moc"
