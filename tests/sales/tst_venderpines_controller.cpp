// The PIN sale window's logic against the authorisation server double: the company list and the types of a
// company (their order, the TipoPin cache), the question, the confirmation and the sale request, the replies of
// a sale (the receipt by the company of the sale, TITI codes in clear, the code words, the low-balance warning
// after "NO CODIGO" only), the wait and the refused close.
#include "sales/tst_telemas_fixture.h"

#include "core/OperacionPendiente.h"
#include "platform/storage/Storage.h"
#include "sales/pines/VenderPinesController.h"

#include <QSignalSpy>

using namespace vexa;
using namespace vexa::pines;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;
namespace tt = vexa::telemas::testing;

namespace {

// Stands in for the receipt operations and notes which one was chosen, with the PIN and the sale
// data it was given. The reply document is not kept, so tests check what the controller extracted
// from it.
class RecordingPines : public RecibosPines {
  public:
    struct Llamada {
        QString recibo; // "CLE", "TITI", "MUD", "sin recibo"
        QString pin;
        DatosPin datos;
    };
    void ImprimirReciboConsultaLegal(const xml::ReplyDocument&, const QString& pin, const DatosPin& d) override {
        llamadas.push_back({"CLE", pin, d});
    }
    void ImprimirReciboTitiOnline(const xml::ReplyDocument&, const QString& pin, const DatosPin& d) override {
        llamadas.push_back({"TITI", pin, d});
    }
    void ImprimirReciboMudis(const xml::ReplyDocument&, const QString& pin, const DatosPin& d) override {
        llamadas.push_back({"MUD", pin, d});
    }
    // The way taken by a company that has no receipt of its own: the sale is still registered, and
    // the tag keeps it apart from a sale that was not recorded at all.
    void RegistrarSinRecibo(const xml::ReplyDocument&, const QString& pin, const DatosPin& d) override {
        llamadas.push_back({"sin recibo", pin, d});
    }
    QVector<Llamada> llamadas;
};

// The company list: the codes first, then the names, as the server writes them.
QByteArray pinDis(const QList<QPair<QString, QString>>& empresas, int nombresDeMenos = 0) {
    QList<QPair<QString, QString>> e = {{"operacion", "pin_dis"}};
    for (const auto& p : empresas)
        e << QPair<QString, QString>{"codigo", p.first};
    // nombresDeMenos leaves out that many names from the end while the codes stay complete: 4
    // companies with 1 missing give 4 codes and 3 names.
    for (int i = 0; i < empresas.size() - nombresDeMenos; ++i)
        e << QPair<QString, QString>{"nombre", empresas[i].second};
    return AuthServerDouble::replyXml(e);
}

// Neither the codes nor the names are in alphabetical order here, so a list shown as it arrived
// would not pass the order check. XYZ is the company without a receipt of its own.
const QList<QPair<QString, QString>> Empresas = {
    {"MUD", "Mudis"}, {"CLE", "Consulta Legal Prepagada"}, {"XYZ", "Zeta Juegos"}, {"TITI", "TITI Online"}};

struct Tipo {
    QString codigo, nombre, valor;
};
// Unlike the company list, a type travels as one element: the code is its text and the name and
// value are attributes, so its parts cannot be paired wrongly.
QByteArray tipoPin(const QList<Tipo>& tipos) {
    QList<AuthServerDouble::ReplyElement> e = {{"operacion", "tipo_pin", {}}};
    for (const Tipo& t : tipos)
        e << AuthServerDouble::ReplyElement{"tipo", t.codigo, {{"nombre", t.nombre}, {"valor", t.valor}}};
    return AuthServerDouble::replyXmlWithAttributes(e);
}

// Puts the PIN in as given. A test that needs it scrambled does that before calling, because TITI
// codes come in clear and those of other companies do not.
QByteArray respuesta(const QString& pin, const QString& saldobajo = "0") {
    return AuthServerDouble::replyXml({{"operacion", "respuesta"},
                                       {"pin", pin},
                                       {"valor", "2500"},
                                       {"correlativo", "700102"},
                                       {"num_serie", "TT0000555001"},
                                       {"fecha", QString::number(storage::clock::dayNumber(QDate(2024, 3, 5)))},
                                       {"hora", QString::number(storage::clock::timeNumber(QTime(9, 30)))},
                                       {"saldobajo", saldobajo},
                                       {"dias_exp", "90"},
                                       {"msg", "PIN vendido"},
                                       {"pinmsg1", "2222-3333"},
                                       {"pinmsg2", "Gracias"}});
}

// Opens the table anew on each call, so it returns what was really stored and not what the
// controller holds in memory.
QVector<storage::TipoPin> tiposGuardados() {
    storage::TypedTable<storage::TipoPin> t;
    t.open();
    return t.all();
}

// One PIN sale window with its terminal. The order of the members matters: they are destroyed from
// last to first, so the signal spy goes before the controller, and the controller before the
// receipts and the terminal it works on.
struct Pines {
    tt::Terminal t;
    RecordingPines recibos;
    std::unique_ptr<VenderPinesController> c;
    std::unique_ptr<QSignalSpy> cerrar;
    QStringList preguntas; // "title: text"
    bool respuestaPregunta = true;

    // The callbacks capture this object, so it must stay where it is for as long as the controller
    // lives. Both questions are answered at once from the two flags, which a test may change
    // between sales.
    EntornoVenderPines entorno() {
        EntornoVenderPines e;
        e.mostrar = [this](const link::LinkMessage& m) { t.mensajes << m; };
        e.preguntar = [this](const QString& texto, const QString& titulo) {
            preguntas << titulo + ": " + texto;
            return respuestaPregunta;
        };
        e.confirmar = [this](const telemas::Confirmacion& c) {
            t.confirmaciones << c;
            return t.respuestaConfirmacion;
        };
        e.recibos = &recibos;
        e.loginVendedor = [] { return QStringLiteral("cajero1"); };
        e.nombreVendedor = [] { return QStringLiteral("Ana Mora"); };
        e.openTimeoutMs = 2000;
        return e;
    }
    // The list reply is registered before the window asks for it, and the spy is attached before
    // c->abrir(), so a closing during the opening would be counted too. The company list arrives
    // later, through the event loop.
    void abrir(const QString& modo = "0", const QByteArray& lista = pinDis(Empresas)) {
        t.server.setReply("pin_dis", ScriptedReply::whole(lista));
        c = std::make_unique<VenderPinesController>(t.glo, t.deployment, modo, entorno());
        cerrar = std::make_unique<QSignalSpy>(c.get(), &VenderPinesController::cerrar);
        c->abrir();
    }
    // Gives the position in the list as shown, which is sorted and so differs from the order sent.
    // The -1 also covers a list that has not arrived, which lets elegir() use it as its waiting
    // condition.
    int fila(const QString& codigo) const {
        for (int i = 0; i < c->vista().empresas.size(); ++i)
            if (c->vista().empresas[i].codigo == codigo)
                return i;
        return -1;
    }
    // Chooses the company and its only type, ready to sell.
    bool elegir(const QString& codigo, const Tipo& tipo = {"20", "Paquete Juegos 2500", "2500"}) {
        // The types are requested when a company is chosen, so their reply has to be in place
        // first.
        t.server.setReply("tipo_pin", ScriptedReply::whole(tipoPin({tipo})));
        if (!QTest::qWaitFor([&] { return fila(codigo) >= 0; }, 5000))
            return false;
        c->elegirEmpresa(fila(codigo));
        // Waits for exactly one type because the scripted reply has one; index 0 below is then
        // known to exist.
        if (!QTest::qWaitFor([&] { return c->vista().tipos.size() == 1; }, 5000))
            return false;
        c->elegirTipo(0);
        // False means that a wait ran out or that the window does not offer the sale, so callers
        // put this in a QVERIFY before they sell.
        return c->vista().vender;
    }
};

} // namespace

// Tests open the window through Pines, which gives each one a new terminal and controller. A sale
// passes through the question, the confirmation, the request and the reply; where it stops is
// decided by the two answer flags and by the reply scripted for "vender".
class TestVenderPinesController : public QObject {
    Q_OBJECT
  private slots:
    void openingListsTheCompaniesByName() {
        Pines p;
        p.abrir();
        QTRY_COMPARE(p.c->vista().empresas.size(), 4);
        // The golden path starts in the telemas data folder, hence the step up. This request is
        // compared without filling in a terminal identity, unlike the sale request.
        QCOMPARE(p.t.server.requests()[0].raw, tt::golden("../pines/pin_dis.xml"));
        QCOMPARE(p.t.server.requests()[0].port, p.t.pines);
        QStringList nombres;
        for (const EmpresaPin& e : p.c->vista().empresas)
            nombres << e.nombre + "=" + e.codigo;
        // Name and code are checked together: sorting by name must move the code along with it, or
        // the clerk would sell another company's PIN.
        QCOMPARE(nombres, (QStringList{"Consulta Legal Prepagada=CLE", "Mudis=MUD", "TITI Online=TITI", "Zeta Juegos=XYZ"}));
        QVERIFY(p.c->vista().listaEmpresas);
        QVERIFY(!p.c->vista().vender);
        // With no company chosen the picture at index 2 is on. Later tests find index 3 on for CLE
        // and index 0 in TITI mode.
        QCOMPARE(p.c->vista().imagenes, (std::array<bool, NumeroImagenes>{false, false, true, false}));
        QVERIFY(p.t.mensajes.isEmpty());
    }

    // Codes and names are paired by order: a list short of a name is refused, never shown shifted.
    void anIncompleteListIsRefused() {
        Pines p;
        // Four codes against three names. It cannot be told which name is missing, so no company
        // is offered, not even the first three.
        p.abrir("0", pinDis(Empresas, 1));
        QTRY_COMPARE(p.t.mensajes.size(), 1);
        QCOMPARE(p.t.mensajes[0].text, QString("La lista de productos del servidor esta incompleta."));
        QVERIFY(p.c->vista().empresas.isEmpty());
    }

    // Mode "1": TITI Online only, its types asked for even when the list lacks it; the company list hidden.
    // Types arrive 30, 10, 20 and list by code; each code lands in TipoPin once, a code already there is kept.
    void titiModeAsksTitiTypesAndCachesThem() {
        Pines p;
        {
            // Stores code 20 under another name before the window opens. The block closes this
            // table object before the controller works on the same table.
            storage::TypedTable<storage::TipoPin> t;
            QVERIFY(t.open());
            storage::TipoPin antes;
            antes.CODIGOPIN = 20;
            antes.NOMBRE = "Nombre anterior";
            QVERIFY(t.add(antes));
        }
        // Set before opening, because in this mode the window asks for the types by itself,
        // without a company being chosen.
        p.t.server.setReply("tipo_pin", ScriptedReply::whole(tipoPin({{"30", "Paquete 30", "3000"},
                                                                     {"10", "Paquete 10", "1000"},
                                                                     {"20", "Paquete 20", "2000"}})));
        p.abrir("1", pinDis({{"CLE", "Consulta Legal"}, {"MUD", "Mudis"}}));
        QTRY_COMPARE(p.c->vista().tipos.size(), 3);
        // Compares the whole list of requests, so it also shows that the types were asked for just
        // once.
        QCOMPARE(p.t.recibidas("tipo_pin"), QList<QByteArray>{tt::golden("../pines/tipo_pin_titi.xml")});
        QCOMPARE(p.c->ciaActual(), QString("TITI"));
        QVERIFY(!p.c->vista().listaEmpresas);
        QCOMPARE(p.c->vista().imagenes, (std::array<bool, NumeroImagenes>{true, false, false, false}));
        QStringList codigos;
        for (const TipoPinVenta& t : p.c->vista().tipos)
            codigos << t.codigo + "=" + QString::number(t.valor);
        QCOMPARE(codigos, (QStringList{"10=1000", "20=2000", "30=3000"}));
        // Sorts the stored rows as text, so the check does not depend on the order in which the
        // table returns them.
        auto guardados = [] {
            QStringList out;
            for (const storage::TipoPin& t : tiposGuardados())
                out << QString::number(t.CODIGOPIN) + "=" + t.NOMBRE;
            out.sort();
            return out;
        };
        // 10 and 30 were added, while 20 keeps the name stored before and not the "Paquete 20" of
        // the reply.
        QCOMPARE(guardados(), (QStringList{"10=Paquete 10", "20=Nombre anterior", "30=Paquete 30"}));
        // The same types again: nothing more in the table, nothing shown.
        QCOMPARE(guardarTiposPin(p.c->vista().tipos), 0);
        QCOMPARE(guardados().size(), 3);
        QVERIFY(p.t.mensajes.isEmpty());
    }

    // The result 0 means that the code cannot be a table key, which is why "0" itself gives the
    // same as letters or a decimal. Blanks around the digits are ignored, and the largest key is
    // 32767, the top of a signed 16-bit number.
    void typeCodesAsTableKeys_data() {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<qint64>("clave");
        QTest::newRow("3") << "3" << qint64(3);
        QTest::newRow("blanks around") << " 12 " << qint64(12);
        QTest::newRow("largest") << "32767" << qint64(32767);
        QTest::newRow("beyond 16 bits") << "40000" << qint64(0);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("negative") << "-5" << qint64(0);
        QTest::newRow("letters") << "A7" << qint64(0);
        QTest::newRow("decimal") << "7.5" << qint64(0);
        QTest::newRow("blank") << "" << qint64(0);
    }
    void typeCodesAsTableKeys() {
        QFETCH(QString, codigo);
        QTEST(codigoTipoPinComoNumero(codigo), "clave");
    }

    // A code the table cannot key is listed (and sold) but never cached, nor as 0; values stay whole.
    void oddTypesAreListedNotCached() {
        Pines p;
        // A7 has no numeric key and its value "abc" reads as 0. 40000 is past the largest key, yet
        // its value, also 40000, must not be cut to 16 bits. Code 5 is the one that can be stored.
        p.t.server.setReply("tipo_pin", ScriptedReply::whole(tipoPin({{"A7", "Letras", "abc"},
                                                                     {"40000", "Grande", "40000"},
                                                                     {"5", "Cinco", "1500"}})));
        p.abrir("1");
        QTRY_COMPARE(p.c->vista().tipos.size(), 3);
        QStringList codigos;
        for (const TipoPinVenta& t : p.c->vista().tipos)
            codigos << t.codigo + "=" + QString::number(t.valor);
        // The codes are ordered as text, not as numbers: "40000" comes before "5" because '4'
        // sorts before '5', and letters follow the digits.
        QCOMPARE(codigos, (QStringList{"40000=40000", "5=1500", "A7=0"}));
        const auto guardados = tiposGuardados();
        // A single row also shows that the two unusable codes were not stored under key 0.
        QCOMPARE(guardados.size(), 1);
        QCOMPARE(guardados[0].CODIGOPIN, qint64(5));
    }

    // The question, then the confirmation, then the request; No and Cancelar leave the window as it was.
    void questionConfirmationAndRequest() {
        Pines p;
        // With no answer from the server the sale stays open after its request, which lets the
        // test look at the waiting state and then let the time run out.
        p.t.server.setReply("vender", ScriptedReply::silent());
        p.abrir();
        QVERIFY(p.elegir("CLE", {"3", "Consulta Familiar", "2500"}));
        QCOMPARE(p.c->vista().imagenes, (std::array<bool, NumeroImagenes>{false, false, false, true}));

        // First attempt: a No to the question ends it, so the confirmation is never shown.
        p.respuestaPregunta = false;
        p.c->vender();
        QCOMPARE(p.preguntas, QStringList{"Validacion: Esta seguro que va vender un PIN Consulta Legal Prepagada de "
                                          "Consulta Familiar Valor:2500"});
        QVERIFY(p.t.confirmaciones.isEmpty());

        p.respuestaPregunta = true;
        // Second attempt: the question gets a Yes and the confirmation is cancelled. This is where
        // the message "Operacion cancelada" appears; the No before it showed nothing.
        p.t.respuestaConfirmacion = false;
        p.c->vender();
        QCOMPARE(p.t.confirmaciones.size(), 1);
        // The name is cut to 20 characters: "Consulta Legal Prepagada" ends after "Prepa".
        QCOMPARE(p.t.confirmaciones[0].TIPOTARJETA, QString("Consulta Legal Prepa"));
        QCOMPARE(p.t.confirmaciones[0].MONEDA, QString("COLONES"));
        // The type's 2500 whole colones become 250000 hundredths; the question before it shows the
        // value unconverted.
        QCOMPARE(p.t.confirmaciones[0].VALORPIN, qint64(250000));
        QCOMPARE(p.t.confirmaciones[0].MONTO, qint64(250000));
        QCOMPARE(p.t.textos(), QStringList{"Operacion cancelada"});
        QCOMPARE(p.t.mensajes[0].title, QString("Mensaje"));
        // Cancelling neither closes the window nor takes the sale away, so the third attempt can
        // use the same choice of company and type.
        QVERIFY(p.cerrar->isEmpty());
        QVERIFY(p.c->vista().vender);

        p.t.respuestaConfirmacion = true;
        p.c->vender();
        QTRY_COMPARE(p.t.recibidas("vender").size(), 1);
        // Checks the neighbouring elements with their line breaks and indentation, since the
        // request is compared as the bytes sent: the chosen company, then the code of its type.
        QVERIFY(p.t.recibidas("vender")[0].contains("<cia>CLE</cia>\r\n    <pin_tipo>3</pin_tipo>\r\n"));
        QCOMPARE(p.t.glo.MontoVenta, qint64(250000));
        // Waiting: the lists and "Vender" are off, no second sale, no other company, no close.
        QVERIFY(p.c->vista().ocupada);
        p.c->vender();
        // Three questions from the three earlier attempts; the call made while waiting returned
        // without asking a fourth.
        QCOMPARE(p.preguntas.size(), 3);
        p.c->elegirEmpresa(p.fila("MUD"));
        // The company must stay fixed while a sale waits, because the receipt is chosen by the
        // company that was sold.
        QCOMPARE(p.c->ciaActual(), QString("CLE"));
        QVERIFY(!p.c->puedeCerrar());
        // No reply in time: the outcome is unknown, the window closes.
        for (int i = 0; i < telemas::TicksVentaPin; ++i)
            p.c->tick();
        // The loop gives exactly the number of ticks the sale may wait, the same limit that the
        // top-up window uses.
        QVERIFY(p.t.textos().last().startsWith("No llego respuesta del servidor a tiempo."));
        QCOMPARE(p.cerrar->size(), 1);
        QVERIFY(p.c->puedeCerrar());
    }

    // A type's value is whole colones its sale's row (DECIMAL(7,2)) must hold once in cents: a list with a value
    // past it is malformed and offers no type (it used to wrap into the sale's amount).
    void typeValuesAgainstTheirRow_data() {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<qint64>("montoVenta"); // -1: the list is refused
        // The row holds five digits before the decimal point. 99999 fits and is 9999900 in
        // hundredths; 100000 needs a sixth digit and is refused. The same limit holds below zero.
        QTest::newRow("largest") << "99999" << qint64(9999900);
        QTest::newRow("smallest") << "-99999" << qint64(-9999900);
        QTest::newRow("one past") << "100000" << qint64(-1);
        QTest::newRow("one below") << "-100000" << qint64(-1);
        // The number itself fits in 64 bits, but times 100 it is about 10^19, above the maximum of
        // about 9.22 × 10^18. The range therefore has to be checked before the multiplication.
        QTest::newRow("wraps 64 bits once in cents") << "99999999999999999" << qint64(-1);
        // This is 2^63, one more than a signed 64-bit number can hold, so it already fails when
        // the text is read.
        QTest::newRow("past 64 bits") << "9223372036854775808" << qint64(-1);
    }
    void typeValuesAgainstTheirRow() {
        QFETCH(QString, valor);
        QFETCH(qint64, montoVenta);
        Pines p;
        p.t.server.setReply("vender", ScriptedReply::silent());
        // The first type is valid in every row of the data, which makes it visible that one bad
        // value refuses the whole list.
        p.t.server.setReply("tipo_pin", ScriptedReply::whole(tipoPin({{"10", "Paquete 10", "1000"},
                                                                     {"20", "Paquete grande", valor}})));
        p.abrir("1", pinDis({}));
        QTRY_COMPARE(p.t.recibidas("tipo_pin").size(), 1);
        // -1 cannot be mistaken for a real amount, because amounts converted from whole colones
        // are multiples of 100.
        if (montoVenta == -1) {
            QTRY_COMPARE(p.t.textos(), QStringList{"La respuesta del servidor no es valida: el numero de \"valor\" "
                                                   "esta fuera de rango."});
            QVERIFY(p.c->vista().tipos.isEmpty());
            // The valid type 10 must not be stored either: the list is checked in full before
            // anything is cached.
            QVERIFY(tiposGuardados().isEmpty());
            return;
        }
        QTRY_COMPARE(p.c->vista().tipos.size(), 2);
        // The types are listed by code, so index 1 is code 20, the one that carries the value
        // under test.
        p.c->elegirTipo(1);
        p.c->vender();
        QCOMPARE(p.t.glo.MontoVenta, montoVenta);
        QCOMPARE(p.t.confirmaciones.size(), 1);
        QCOMPARE(p.t.confirmaciones[0].MONTO, montoVenta);
        // The amount was accepted without a complaint, and since the server stays silent no reply
        // can add a message of its own.
        QVERIFY(p.t.mensajes.isEmpty());
    }

    // A sale reply whose value the row cannot hold: nothing recorded, the sale's record kept, the clerk told.
    void aSaleReplyPastItsRowKeepsTheRecord() {
        Pines p;
        QByteArray r = respuesta("TT9X-44KQ-PL20");
        // Makes sure the text to be replaced is there. QByteArray::replace does nothing when it
        // finds no match, and the test would then run with a valid value.
        QVERIFY(r.contains("<valor>2500</valor>"));
        r.replace("<valor>2500</valor>", "<valor>100000</valor>");
        p.t.server.setReply("vender", ScriptedReply::whole(r));
        p.abrir("1", pinDis({}));
        p.t.server.setReply("tipo_pin", ScriptedReply::whole(tipoPin({{"20", "Paquete Juegos 2500", "2500"}})));
        QTRY_COMPARE(p.c->vista().tipos.size(), 1);
        p.c->elegirTipo(0);
        p.c->vender();
        // The window closes even though the reply was refused: the sale has an end for the clerk,
        // but its result remains uncertain.
        QTRY_COMPARE(p.cerrar->size(), 1);
        QVERIFY(p.recibos.llamadas.isEmpty());
        // The record of the pending sale stays, because the server may have sold the PIN. Removing
        // it would leave no trace of a sale that the receipts do not show either.
        QCOMPARE(pendientes::todas().size(), 1);
        // One message carries both parts: why the reply was refused, then the text about the
        // uncertain result.
        QCOMPARE(p.t.textos(), QStringList{"La respuesta del servidor no es valida: el numero de \"valor\" esta "
                                           "fuera de rango.|" + QString::fromLatin1(link::TextoResultadoIncierto)});
        QVERIFY(p.c->puedeCerrar());
    }

    void titiSaleRequestGolden() {
        Pines p;
        p.t.server.setReply("vender", ScriptedReply::whole(respuesta("TT9X-44KQ-PL20")));
        p.abrir("1", pinDis({}));
        p.t.server.setReply("tipo_pin", ScriptedReply::whole(tipoPin({{"20", "Paquete Juegos 2500", "2500"}})));
        QTRY_COMPARE(p.c->vista().tipos.size(), 1);
        p.c->elegirTipo(0);
        p.c->vender();
        // There are two blanks after "PIN" because the company list was empty: TITI has no name to
        // show, and the question is built with an empty one.
        QCOMPARE(p.preguntas, QStringList{"Validacion: Esta seguro que va vender un PIN  de Paquete Juegos 2500 Valor:2500"});
        QTRY_COMPARE(p.recibos.llamadas.size(), 1);
        // The identity element depends on the terminal's folder and settings, so the golden has a
        // placeholder that is filled in here. The rest is compared byte by byte.
        QCOMPARE(p.t.recibidas("vender"),
                 QList<QByteArray>{tt::golden("../pines/vender_titi_20.xml", {{"chksm", p.t.chksm()}})});
        QCOMPARE(p.recibos.llamadas[0].recibo, QString("TITI"));
        QCOMPARE(p.recibos.llamadas[0].pin, QString("TT9X-44KQ-PL20")); // in clear as it came
        QCOMPARE(p.recibos.llamadas[0].datos.CodigoTipoPin, QString("20"));
        QCOMPARE(p.recibos.llamadas[0].datos.NombreTipoPin, QString("Paquete Juegos 2500"));
        QTRY_COMPARE(p.cerrar->size(), 1);
    }

    // The replies of a sale, by the company sold and what the server sends in place of the PIN.
    void replies_data() {
        QTest::addColumn<QString>("cia");
        QTest::addColumn<QString>("pin");
        // Tells whether the PIN field is sent scrambled. It is false in the TITI rows, where even
        // the code word "NO CODIGO" comes in clear.
        QTest::addColumn<bool>("cifrado");
        QTest::addColumn<QString>("saldobajo");
        // Empty when the reply is a refusal, in which case no receipt operation may be called.
        QTest::addColumn<QString>("recibo");
        QTest::addColumn<QStringList>("mensajes"); // "title: text"
        const QString saldoBajo = QStringLiteral("Mensaje: El Saldo de su cuenta esta BAJO\r\nDeposite a su cuenta "
                                                 "prepago\r\nPara que poder seguir brindandoles a \r\nsus clientes "
                                                 "Tarjetas de Prepago!");
        // The balance is low, but the sale succeeded, so no warning is shown; only "NO CODIGO"
        // brings it.
        QTest::newRow("Consulta Legal sale, low balance: no warning")
            << "CLE" << "4821-3390-1177" << true << "1" << "CLE" << QStringList{};
        QTest::newRow("TITI sale in clear") << "TITI" << "TT9X-44KQ-PL20" << false << "0" << "TITI" << QStringList{};
        QTest::newRow("Mudis sale") << "MUD" << "7730-1184-5521" << true << "0" << "MUD" << QStringList{};
        QTest::newRow("a company without receipt")
            << "XYZ" << "9999-0000" << true << "0" << "sin recibo" << QStringList{};
        QTest::newRow("NO HAY") << "CLE" << "NO HAY" << true << "0" << ""
                                << QStringList{"informacion: No hay Pines de 2500 disponibles"};
        QTest::newRow("NO SALDO") << "MUD" << "NO SALDO" << true << "1" << ""
                                  << QStringList{"informacion: No tiene suficiente en prepago para vender este pin."};
        QTest::newRow("NO CODIGO with low balance: two messages")
            << "TITI" << "NO CODIGO" << false << "1" << ""
            << QStringList{"informacion: El Codigo de detallista no se enceuntra en el servidor.", saldoBajo};
        QTest::newRow("NO CODIGO without") << "CLE" << "NO CODIGO" << true << "0" << ""
                                           << QStringList{"informacion: El Codigo de detallista no se enceuntra en el servidor."};
        // This code word has to be recognised like the others; taken for a PIN, it would be
        // recorded as a sale.
        QTest::newRow("EXCEDE CREDITO is no sale")
            << "CLE" << "EXCEDE CREDITO" << true << "0" << ""
            << QStringList{"informacion: El limite de credito para ventas se se excedio."};
    }
    void replies() {
        QFETCH(QString, cia);
        QFETCH(QString, pin);
        QFETCH(bool, cifrado);
        QFETCH(QString, saldobajo);
        QFETCH(QString, recibo);
        QFETCH(QStringList, mensajes);
        Pines p;
        p.abrir();
        // Scrambled with the double's own key when the row asks for it. The reply is scripted
        // before elegir() so that it is ready when the sale is sent.
        p.t.server.setReply("vender",
                            ScriptedReply::whole(respuesta(cifrado ? p.t.server.scramble(pin) : pin, saldobajo)));
        QVERIFY(p.elegir(cia));
        p.c->vender();
        QTRY_COMPARE(p.cerrar->size(), 1);
        QStringList vistos;
        for (const auto& m : p.t.mensajes)
            vistos << m.title + ": " + m.text;
        // Compares titles, texts and their order; an unexpected extra message fails here as well.
        QCOMPARE(vistos, mensajes);
        if (recibo.isEmpty()) {
            QVERIFY(p.recibos.llamadas.isEmpty());
        } else {
            QCOMPARE(p.recibos.llamadas.size(), 1);
            QCOMPARE(p.recibos.llamadas[0].recibo, recibo);
            // The same clear text is expected for both kinds of company, so a TITI code that was
            // wrongly unscrambled would show here.
            QCOMPARE(p.recibos.llamadas[0].pin, pin);
            QCOMPARE(p.recibos.llamadas[0].datos.CiaPedida, cia);
        }
        // Outside the branch above: the first footer line reaches the process state after a
        // refusal as well as after a sale.
        QCOMPARE(p.t.glo.MSG1, QString("2222-3333"));
    }

    // A reply without its PIN, or with a blank one, is a sale without its PIN: recorded, and the clerk gets
    // the PIN from the operator.
    void aMissingPinIsRecordedAndAskedOfTheOperator() {
        // The first reply has no "pin" element and the second has one of three blanks. Both must
        // lead to the same result, an empty PIN.
        for (const QByteArray& r : {AuthServerDouble::replyXml({{"operacion", "respuesta"}, {"correlativo", "7001"}}),
                                    AuthServerDouble::replyXml({{"operacion", "respuesta"}, {"pin", "   "}})}) {
            // A new window and terminal for each reply, so the counts of receipts and messages
            // start from zero.
            Pines p;
            p.abrir();
            p.t.server.setReply("vender", ScriptedReply::whole(r));
            QVERIFY(p.elegir("MUD"));
            p.c->vender();
            QTRY_COMPARE(p.cerrar->size(), 1);
            QCOMPARE(p.recibos.llamadas.size(), 1);
            QCOMPARE(p.recibos.llamadas[0].recibo, QString("MUD"));
            QCOMPARE(p.recibos.llamadas[0].pin, QString());
            QCOMPARE(p.t.mensajes.size(), 1);
            // Start and end are checked separately because the middle depends on the transaction
            // number, which the second reply does not have.
            QVERIFY(p.t.mensajes[0].text.startsWith("El servidor confirmo la venta pero no envio el PIN."));
            QVERIFY(p.t.mensajes[0].text.endsWith("|Pida el PIN al operador con el numero de transaccion."));
        }
    }

    void serviceDownClosesTheWindow() {
        Pines p;
        p.abrir();
        // The failure is scripted for the sale alone; the company list and the types are still
        // answered, so the window gets as far as selling.
        p.t.server.setReply("vender", ScriptedReply::socketAbajo());
        QVERIFY(p.elegir("CLE"));
        p.c->vender();
        QTRY_COMPARE(p.cerrar->size(), 1);
        QCOMPARE(p.t.textos(), QStringList{"Servicio de venta de PINES esta caido"});
        // The service failed before any PIN was given, so there is nothing to record, unlike the
        // confirmed sale without a PIN above.
        QVERIFY(p.recibos.llamadas.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVenderPinesController)
#include "tst_venderpines_controller.moc"
