#include "Simulator.h"
#include "TelePlusSim.h"
#include "RegistroUnicoSim.h"

#include "TarjetasICE.h"
#include "InternetPines.h"
#include "VentaPinesSim.h"
#include "ActivacionSim.h"
#include "InfoPages.h"
#include "YuplonSim.h"

#include "platform/DeploymentSettings.h"
#include "platform/SecretBox.h"
#include "platform/TextForms.h"
#include "platform/storage/Clock.h"
#include "platform/update/UpdateFeed.h"
#include "platform/xml/ReplyDocument.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTime>

namespace vexa::sim {
namespace {

const QHostAddress Loopback = QHostAddress::LocalHost;
const char* const TopUpPath = "/wmkQVNWS/ProcesoGeneral";
const char* const UpdateFeedPath = "/actualizacion/vexa.xml";

using Elements = QList<QPair<QString, QString>>;

// Builds text rather than a number, so leading zeros survive and the length is exactly `count`;
// the digits are random, unlike correlativo, which counts up.
QString digits(int count) {
    QString out;
    for (int i = 0; i < count; ++i)
        out += QChar('0' + QRandomGenerator::global()->bounded(10));
    return out;
}

// Whether the simulator can hold a request's `valor` (its text; a request without one reads 0): its cents fit
// 64 bits, so every amount made of it (a balance, a top-up's cents, a dollar price) is computed exactly.
bool valorManejable(const QString& valor) {
    return xml::checkedScaled(valor, 2).has_value();
}

// The refusal shared by answer and answerWeb for an amount that cannot be held. Both send it
// before touching the balance or the counter, so a refused request leaves the state as it was.
QByteArray montoInvalido(const QString& operation) {
    return fakes::AuthServerDouble::replyXml(
        {{"operacion", operation}, {"errorcode", "05"}, {"errordes", "Monto invalido"}});
}

// The settings hold the pool ports as text, while listening yields numbers.
QStringList toText(const QList<quint16>& ports) {
    QStringList out;
    for (quint16 p : ports)
        out << QString::number(p);
    return out;
}

} // namespace

Simulator::Simulator(QObject* parent) : QObject(parent) {
    // Every request gets its reply made for it just before the double answers.
    connect(&auth_, &fakes::AuthServerDouble::requestReceived, this, [this](const fakes::ReceivedRequest& r) {
        // The observer runs in the same keepingState call as answer, so a sale it records is
        // saved, or undone, together with the counter and balance that the reply was made from.
        const QByteArray reply = keepingState(r.operation, [&] {
            const QByteArray answered = answer(r.raw);
            detalle_.observar(r.raw, answered);
            return answered;
        });
        auth_.queueReply(r.operation, fakes::ScriptedReply::whole(reply));
    });
    connect(&web_, &fakes::HttpDouble::requestReceived, this, [this](const fakes::HttpRequestRecord& r) {
        // The route is set again on each request because the reply depends on the query; a route
        // set once would repeat the first top-up's reply.
        if (r.path() == QLatin1String(TopUpPath)) {
            const QString operation =
                r.query().queryItemValue(QStringLiteral("operacion"), QUrl::FullyDecoded);
            const QByteArray reply = keepingState(operation, [&] {
                const QByteArray answered = answerWeb(r.query());
                detalle_.observarWeb(r.query(), answered);
                return answered;
            });
            web_.route(QLatin1String(TopUpPath), fakes::HttpResponse::ok(reply));
        }
        // This page and the two services below are answered outside keepingState, so a change to
        // the kept state made in one of them would not be saved by its own request.
        if (r.path() == QLatin1String("/detallemd.php"))
            web_.route(QStringLiteral("/detallemd.php"), fakes::HttpResponse::ok(detalle_.pagina(r.query())));
        if (r.path() == QLatin1String(LotterySim::Path))
            web_.route(QLatin1String(LotterySim::Path), fakes::HttpResponse::ok(lottery_.answer(r.query())));
        if (r.path() == QLatin1String(RutaConsultaRU))
            web_.route(QLatin1String(RutaConsultaRU), fakes::HttpResponse::ok(respuestaConsultaRU(r.query())));
    });
    serveInfoPages(web_);
}

// Opens one pool on the authorisation double. `count` matters only in ephemeral mode; otherwise
// there is one port for each text in `wanted`. Failure is told by `*error`, not by the list: an
// ephemeral pool that came out short is still returned, and a pool with no ports configured gives
// an empty list without being an error.
QList<quint16> Simulator::listenPool(const QStringList& wanted, int count, QString* error) {
    QList<quint16> got;
    if (options_.ephemeral) {
        got = auth_.listenMany(count, Loopback);
        if (got.size() != count)
            *error = QStringLiteral("No se pudo escuchar en 127.0.0.1");
        return got;
    }
    for (const QString& text : wanted) {
        quint16 port = auth_.listen(Loopback, link::portNumber(text));
        // Port 0 from the first listen means it failed; asking again for port 0 lets the system
        // pick a free one.
        if (port == 0 && options_.fallBack)
            port = auth_.listen(Loopback, 0);
        if (port == 0) {
            *error = QStringLiteral("El puerto %1 de 127.0.0.1 esta ocupado").arg(text);
            return {};
        }
        got << port;
    }
    return got;
}

// The lambda only stores the reply in a local, so nothing is sent until conservar has said whether
// the state was kept.
QByteArray Simulator::keepingState(const QString& operation, const std::function<QByteArray()>& responder) {
    QByteArray reply;
    if (conservado_.conservar([&] { reply = responder(); }))
        return reply;
    // The reply already made is dropped, as it may carry a correlativo that has just been undone.
    // The "99" goes out under the same operation, so it reaches the request that was waiting.
    return fakes::AuthServerDouble::replyXml({{"operacion", operation},
                                              {"errorcode", "99"},
                                              {"errordes", "El simulador no pudo guardar su estado"}});
}

// Opens the state, then the pools, then the two HTTP ports, and stops at the first failure with
// its message in `*error`. settings_ starts as a copy of the wanted ports and is corrected with
// the real ones once the pools and the web port are all listening.
bool Simulator::start(const Options& options, QString* error) {
    options_ = options;
    // The state comes first so that no request can arrive while the counter and balance are still
    // unread.
    if (!conservado_.abrir(options.stateFolder, error))
        return false;
    settings_ = options.ports;
    settings_.ServidorPredeterminado = settings_.ServidorSistema = settings_.ServidorWeb =
        QStringLiteral("127.0.0.1");
    QString problem;
    // The pools share `problem`: once one of them sets it, the conditions below skip the others,
    // so the first message is the one reported.
    const QList<quint16> kolbi =
        listenPool(options.ports.PuertosKOLBI, options.ports.PuertosKOLBI.size(), &problem);
    const QList<quint16> pines = problem.isEmpty() ? listenPool(options.ports.PuertosPINES,
                                                                options.ports.PuertosPINES.size(), &problem)
                                                   : QList<quint16>();
    const QList<quint16> fullmovil =
        problem.isEmpty()
            ? listenPool(options.ports.PuertosFULLMOVIL, options.ports.PuertosFULLMOVIL.size(), &problem)
            : QList<quint16>();
    const QList<quint16> tuyo =
        problem.isEmpty() ? listenPool(options.ports.PuertosTUYO, options.ports.PuertosTUYO.size(), &problem)
                          : QList<quint16>();
    // The address-discovery port is opened as a pool of one on the same double, which gives it the
    // ephemeral and fallBack rules and makes answer serve it too.
    const QList<quint16> replyIp =
        problem.isEmpty() ? listenPool({QString::number(options.ports.PuertoReplyIP)}, 1, &problem)
                          : QList<quint16>();
    if (!problem.isEmpty()) {
        *error = problem;
        return false;
    }
    quint16 web = web_.listen(Loopback, options.ephemeral ? 0 : options.ports.PuertoWeb);
    if (web == 0 && options.fallBack)
        web = web_.listen(Loopback, 0);
    if (web == 0) {
        *error = QStringLiteral("El puerto %1 de 127.0.0.1 esta ocupado").arg(options.ports.PuertoWeb);
        return false;
    }
    // From here the settings say what was obtained, which differs from what was asked for in
    // ephemeral mode or when a busy port was replaced.
    settings_.PuertosKOLBI = toText(kolbi);
    settings_.PuertosPINES = toText(pines);
    settings_.PuertosFULLMOVIL = toText(fullmovil);
    settings_.PuertosTUYO = toText(tuyo);
    // With `problem` empty the list holds exactly one port, so the default 0 of value is not used.
    settings_.PuertoReplyIP = replyIp.value(0);
    settings_.PuertoWeb = web;
    settings_.ServidorDetalle = QStringLiteral("127.0.0.1");
    settings_.PuertoDetalle = web; // the day-detail service shares the HTTP port
    // Tries 11058 unless ephemeral; if it is busy and fallBack is set, a second listen on 0 takes
    // whatever port the system gives. The result is kept apart from settings_, so writeDeployment
    // has to write it separately as PuertoActivacion.
    puertoServicios_ = servicios_.listen(Loopback, options.ephemeral ? 0 : PuertoServicios);
    if (puertoServicios_ == 0 && options.fallBack)
        puertoServicios_ = servicios_.listen(Loopback, 0);
    if (puertoServicios_ == 0) {
        *error = QStringLiteral("El puerto %1 de 127.0.0.1 esta ocupado").arg(PuertoServicios);
        return false;
    }
    new ActivacionSim(servicios_, conservado_, this);
    serveUpdateFeed();
    serveYuplonOffers(web_); // after listening: the offers name the port of their pictures
    return true;
}

// The feed does not depend on the request, so one route set at start serves for the whole run,
// unlike the routes the constructor renews.
void Simulator::serveUpdateFeed() {
    // The version file of the installed version: "Actualizar Programa" finds the program up to date.
    update::UpdateFeed feed;
    feed.programa = QStringLiteral("VEXA");
    feed.version = QStringLiteral(VEXA_VERSION);
    feed.tamano = QStringLiteral("0");
    web_.route(QLatin1String(UpdateFeedPath), fakes::HttpResponse::ok(feed.toXml()));
}

// Merges the demo's values into the deployment file and writes the files that go with it. The
// order matters: the key is set up before the settings are loaded, all values are set before the
// single save, and the .demo marker comes last, so a failure on the way returns false before the
// marker is written.
bool Simulator::writeDeployment(const QString& dir, QString* error) const {
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("No se puede crear la carpeta %1").arg(dir);
        return false;
    }
    if (!SecretBox::setUpInstallation(QDir(dir).filePath(QStringLiteral("vexa.key")), error))
        return false;
    DeploymentSettings d(QDir(dir).filePath(QString::fromLatin1(DeploymentSettings::FileName)));
    if (!d.load(error)) // keep whatever else the file holds
        return false;
    settings_.writeTo(d);
    d.setValue(QStringLiteral("ClaveMezcla"), QString::fromLatin1(fakes::TestScrambleKey));
    // The cast loses nothing: PuertoWeb was set in start from a quint16.
    tarjetas::ajustesDemo(d, quint16(settings_.PuertoWeb));
    internet::ajustesDemo(d);
    pines::ajustesDemo(d);
    d.setSectionValue(QStringLiteral("Configuracion"), QStringLiteral("NUMERODETALLISTA"),
                      QString::fromLatin1(DemoRetailer));
    d.setSectionValue(QStringLiteral("Configuracion"), QStringLiteral("NOMBREDETALLISTA"),
                      QStringLiteral("Pulperia La Demo"));
    d.setSectionValue(QStringLiteral("Configuracion"), QStringLiteral("IP"), QStringLiteral("127.0.0.1"));
    // The lottery API on the same HTTP port; the demo's receipts go to a file (print-to-file mode).
    d.setValue(QStringLiteral("JpsServidor"), QStringLiteral("127.0.0.1:%1").arg(settings_.PuertoWeb));
    d.setValue(QStringLiteral("JpsRecaudador"), QStringLiteral("300"));
    d.setValue(QStringLiteral("JpsEstablecimiento"), QStringLiteral("15"));
    d.setValue(QStringLiteral("JpsUsuario"), QStringLiteral("demo"));
    d.setValue(QStringLiteral("JpsClave"), QStringLiteral("demo-jps"));
    // Registro Unico: its search on the HTTP port, its payment on the address-discovery port.
    d.setValue(QStringLiteral("RUUsuario"), QString::fromLatin1(UsuarioRU));
    d.setValue(QStringLiteral("RUClave"), QString::fromLatin1(ClaveRU));
    d.setValue(QStringLiteral("PuertoConsultaRU"), QString::number(settings_.PuertoWeb));
    d.setValue(QStringLiteral("PuertoPagoRU"), QString::number(settings_.PuertoReplyIP));
    d.setSectionValue(QStringLiteral("Configuracion"), QStringLiteral("RS232"), QStringLiteral("1"));
    // Done before the save, so if quorest.ini cannot be created the deployment file on disk is not
    // rewritten.
    if (!writeDemoQuorest(dir, error))
        return false;
    d.setSectionValue(QStringLiteral("Configuracion"), QStringLiteral("URLINFORMACION"),
                      informationUrl(settings_.PuertoWeb));
    d.setSectionValue(QStringLiteral("Configuracion"), QStringLiteral("URLVENTAS"), salesUrl(settings_.PuertoWeb));
    // The update address is built from the same UpdateFeedPath that serveUpdateFeed routes, so the
    // two cannot drift apart.
    const QString web = QStringLiteral("http://127.0.0.1:%1").arg(settings_.PuertoWeb);
    d.setSectionValue(QStringLiteral("Configuracion"), QStringLiteral("ACTUALIZACIONARCHIVOXML"),
                      web + QLatin1String(UpdateFeedPath));
    d.setSectionValue(QStringLiteral("Configuracion"), QStringLiteral("ACTUALIZACIONARCHIVOEXE"),
                      web + QStringLiteral("/actualizacion/vexa"));
    // This is the separate services port, not PuertoWeb; SIM activation is served by its own HTTP
    // double.
    d.setValue(QStringLiteral("PuertoActivacion"), QString::number(puertoServicios_));
    // The Yuplon offers and the map pages on the same HTTP port.
    d.setValue(QStringLiteral("ServidorOfertasYuplon"), QStringLiteral("127.0.0.1"));
    d.setValue(QStringLiteral("PuertoOfertasYuplon"), QString::number(settings_.PuertoWeb));
    d.setValue(QStringLiteral("ServidorMapas"), QStringLiteral("127.0.0.1:%1").arg(settings_.PuertoWeb));
    // The coupon sale on the address-discovery port; its receipt's information line.
    d.setValue(QStringLiteral("ServidorYuplon"), QStringLiteral("127.0.0.1"));
    d.setValue(QStringLiteral("PuertoYuplon"), QString::number(settings_.PuertoReplyIP));
    d.setValue(QStringLiteral("TelefonoYuplon"), QStringLiteral("40001234"));
    // A few provinces, cantons and districts for the SIM activation's look-ups.
    QFile sectores(QDir(dir).filePath(QStringLiteral("sectores-demo.csv")));
    // Truncated and written afresh on each call, so edits made to this file by hand are lost,
    // unlike those to quorest.ini.
    if (!sectores.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("No se puede crear %1").arg(sectores.fileName());
        return false;
    }
    // Each row carries the codes of its parents before its own: "D,1,02,01,Escazu" is district 01
    // of canton 02 (Escazu) in province 1 (San Jose). A new district therefore needs its C and P
    // rows as well.
    sectores.write("# Provincias (P), cantones (C) y distritos (D) de la demo\n"
                   "P,1,San Jose\nP,2,Alajuela\nP,3,Cartago\n"
                   "C,1,01,San Jose\nC,1,02,Escazu\nC,2,01,Alajuela\nC,3,01,Cartago\n"
                   "D,1,01,01,Carmen\nD,1,01,02,Merced\nD,1,02,01,Escazu\nD,1,02,02,San Antonio\n"
                   "D,2,01,01,Alajuela\nD,3,01,01,Oriental\n");
    sectores.close();
    d.setValue(QStringLiteral("ArchivoSectores"), QStringLiteral("sectores-demo.csv"));
    if (!d.save(error))
        return false;
    QFile demo(QDir(dir).filePath(QStringLiteral(".demo")));
    if (!demo.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("No se puede crear %1").arg(demo.fileName());
        return false;
    }
    demo.write("vexa-sim\n");
    return true;
}

bool Simulator::writeDemoQuorest(const QString& dir, QString* error) const {
    // A terminal's own quorest.ini is left as it is.
    QFile quorest(QDir(dir).filePath(QStringLiteral("quorest.ini")));
    // A file already there counts as success, so the deployment goes on with the terminal's own
    // choices.
    if (quorest.exists())
        return true;
    // The permissions apply when the file is created: its owner alone may read and write it.
    if (!quorest.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = QStringLiteral("No se puede crear %1").arg(quorest.fileName());
        return false;
    }
    quorest.write("[imprimirarchivo]\r\nimprimir=1\r\nnombre=recibos.txt\r\n");
    return true;
}

// Only "fecha" selects the date; any other word gives the time.
QString Simulator::now(const char* what) const {
    return QString::number(qstrcmp(what, "fecha") == 0 ? storage::clock::today() : storage::clock::now());
}

// Applies a top-up of `monto` whole colones and remembers its reply. Amounts of zero or less are
// refused first, so they use no number, leave the balance alone and are not remembered: a later
// "reconsulta" for that documento gets "14".
QByteArray Simulator::topUpReply(const QString& operation, const QString& cia, const QString& telefono,
                                 qint64 monto, const QString& documento) {
    if (monto <= 0)
        return fakes::AuthServerDouble::replyXml({{"operacion", operation},
                                                  {"errorcode", "05"},
                                                  {"errordes", "Monto invalido"},
                                                  {"telefono", telefono},
                                                  {"valor", QString::number(monto)}});
    // The balance is in cents: a top-up of 1000 takes off 100000. The product fits 64 bits because
    // both callers have passed the amount through valorManejable.
    estado_.saldoCentimos -= monto * 100;
    const QString transid =
        operation == QLatin1String("ta_fmovil_rec") ? QStringLiteral("FM") + digits(8) : digits(8);
    const QByteArray reply = fakes::AuthServerDouble::replyXml({
        {"operacion", operation},
        {"correlativo", QString::number(++estado_.correlativo)},
        {"fecha", now("fecha")},
        {"hora", now("hora")},
        {"saldobajo", "0"},
        {"dias_exp", "30"},
        {"ice_transid", transid},
        {"telefono", telefono},
        {"valor", QString::number(monto)},
        {"errorcode", "00"},
        {"errordes", "Recarga aplicada a " + cia},
        {"estadorecarga", "APLICADA"},
        {"detallerecarga", "Recarga exitosa"},
    });
    // The finished bytes are stored, not the fields, so "reconsulta" repeats the same correlativo,
    // date and transaction id instead of making new ones.
    estado_.recargas.insert(documento, {QDateTime::currentDateTime(), reply});
    return reply;
}

// Tries the handlers in turn, and the first that recognises the request answers it. The special
// ones return an empty array for requests that are not theirs, so they must stand before the
// general replies to "existencia" and "vender", which take whatever is left.
QByteArray Simulator::answer(const QByteArray& request) {
    xml::ReplyDocument doc;
    if (!doc.load(request))
        return fakes::AuthServerDouble::replyXml(
            {{"operacion", "error"}, {"errordes", "Solicitud no valida"}});
    // Told apart by its root tag, so it is settled before any operation is read.
    if (doc.rootTag() == QLatin1String("ReplyIP"))
        return "<ReplyIPOutput><IP>127.0.0.1</IP></ReplyIPOutput>";

    using fakes::AuthServerDouble;
    const QString op = doc.text(QStringLiteral("operacion"));
    // Checked ahead of all the handlers, because those below compute with the amount.
    if (!valorManejable(doc.text(QStringLiteral("valor"))))
        return montoInvalido(op);
    // The internet PIN window's stock and sales (RAC, GAM).
    if (op == QLatin1String("existencia"))
        if (const QByteArray r = internet::existencia(doc); !r.isEmpty())
            return r;
    if (op == QLatin1String("vender"))
        if (const QByteArray r = internet::venta(doc, auth_, estado_.correlativo, estado_.saldoCentimos,
                                                 now("fecha"), now("hora"));
            !r.isEmpty())
            return r;
    // The PIN sale window: company list, types, sales of a type.
    if (const QByteArray venta =
            pines::respuestaVentaPines(doc, auth_, estado_.correlativo, estado_.saldoCentimos);
        !venta.isEmpty())
        return venta;
    // Must precede the general "existencia" below, which would answer ICETEL with the mov fields
    // instead of the via ones.
    if (op == QLatin1String("existencia") && doc.text(QStringLiteral("cia")) == QLatin1String("ICETEL"))
        return tarjetas::existenciaICETEL();
    if (op == QLatin1String("existencia"))
        return AuthServerDouble::replyXml({{"operacion", "existencia"},
                                           {"mov2500", "0"},
                                           {"mov5000", "0"},
                                           {"mov10000", "0"},
                                           {"mov2000", "0"},
                                           {"mov1500", "0"},
                                           {"mov1000", "0"},
                                           {"mov500", "0"}});
    if (op == QLatin1String("vender")) {
        // Scaled by two decimals to match saldoCentimos: "1000" becomes 100000.
        const qint64 valor = doc.scaled(QStringLiteral("valor"), 2);
        // Lack of balance is not told by an errorcode: the text "NO SALDO" travels in the pin
        // field, scrambled as a PIN would be. Neither balance nor counter changes.
        if (estado_.saldoCentimos < valor)
            return AuthServerDouble::replyXml(
                {{"operacion", "respuesta"}, {"pin", auth_.scramble("NO SALDO")}});
        estado_.saldoCentimos -= valor;
        // Sixteen digits in four groups joined by hyphens. The PIN is scrambled in the reply,
        // while the serial number goes as plain text.
        const QString pin = digits(4) + '-' + digits(4) + '-' + digits(4) + '-' + digits(4);
        const QString serie = digits(10);
        return AuthServerDouble::replyXml({
            {"operacion", "respuesta"},
            {"cia", doc.text(QStringLiteral("cia")).toLower()},
            {"pin", auth_.scramble(pin)},
            {"valor", doc.text(QStringLiteral("valor"))},
            {"correlativo", QString::number(++estado_.correlativo)},
            {"num_serie", serie},
            {"fecha", now("fecha")},
            {"hora", now("hora")},
            {"saldobajo", "0"},
            {"dias_exp", "90"},
            {"msg", "PIN " + doc.text(QStringLiteral("cia")) + " vendido"},
            {"pinmsg1", "Marque *888# y siga las instrucciones"},
            {"pinmsg2", "Gracias por su compra"},
            {"tasa", tarjetas::tasaDeVenta(doc.text(QStringLiteral("cia")), valor)},
        });
    }
    // Here the amount is read in whole colones, not in cents as for "vender", because topUpReply
    // does the conversion itself.
    if (op == QLatin1String("ta_ice_rec") || op == QLatin1String("ta_fmovil_rec") ||
        op == QLatin1String("ta_tuyo_rec"))
        return topUpReply(op, doc.text(QStringLiteral("cia")), doc.text(QStringLiteral("telefono")),
                          doc.integer(QStringLiteral("valor")), doc.text(QStringLiteral("documento")));
    if (op == QLatin1String("reconsulta")) {
        const QString documento = doc.text(QStringLiteral("documento"));
        if (estado_.recargas.contains(documento))
            return estado_.recargas.value(documento).respuesta;
        return AuthServerDouble::replyXml(
            {{"operacion", "reconsulta"}, {"errorcode", "14"}, {"errordes", "Transaccion no encontrada"}});
    }
    // The integer division drops the cents: 123456 is reported as 1234.
    if (op == QLatin1String("saldo"))
        return AuthServerDouble::replyXml({{"operacion", "saldo"},
                                           {"saldo", QString::number(estado_.saldoCentimos / 100)},
                                           {"fecha", now("fecha")},
                                           {"hora", now("hora")}});
    if (op == QLatin1String("act_config"))
        // url_con starting with "G" leaves the terminal's hosts where they are (on this simulator).
        return AuthServerDouble::replyXml(
            {{"operacion", "act_config"}, {"version", "0"}, {"bncr_numero", "0"}, {"url_con", "G"}});
    // These three are also asked in turn, an empty array meaning the request belongs to another.
    // They share the one correlativo with the sales above, so their numbers continue the same
    // series.
    if (const QByteArray teleplus = respuestaTelePlus(doc, estado_.correlativo); !teleplus.isEmpty())
        return teleplus;
    if (const QByteArray ru = respuestaPagoRU(doc, estado_.correlativo); !ru.isEmpty())
        return ru;
    if (const QByteArray yuplon = respuestaVentaYuplon(doc, estado_.correlativo); !yuplon.isEmpty())
        return yuplon;
    // Answers without looking in recargas; "reconsulta" is the operation that depends on a stored
    // top-up.
    if (op == QLatin1String("ta_ice_con") || op == QLatin1String("ta_fmovil_con"))
        return AuthServerDouble::replyXml({{"operacion", op},
                                           {"estadorecarga", "APLICADA"},
                                           {"detallerecarga", "Recarga aplicada en el simulador"}});
    return AuthServerDouble::replyXml(
        {{"operacion", op}, {"errorcode", "99"}, {"errordes", "Operacion no disponible en el simulador"}});
}

// The HTTP way in takes only the three top-up operations; anything else gets "99" before its
// amount is looked at.
QByteArray Simulator::answerWeb(const QUrlQuery& query) {
    const auto value = [&](const char* key) {
        // Percent escapes are decoded, and a missing key reads as empty text.
        return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };
    const QString op = value("operacion");
    if (op != QLatin1String("ta_ice_rec") && op != QLatin1String("ta_fmovil_rec") &&
        op != QLatin1String("ta_tuyo_rec"))
        return fakes::AuthServerDouble::replyXml(
            {{"operacion", op}, {"errorcode", "99"}, {"errordes", "Operacion desconocida"}});
    if (!valorManejable(value("valor")))
        return montoInvalido(op);
    // toLongLong gives 0 for text that is not a whole number, such as "10.50" or an empty value,
    // and topUpReply then refuses it as "Monto invalido".
    return topUpReply(op, value("cia"), value("telefono"), value("valor").toLongLong(), value("documento"));
}

} // namespace vexa::sim
