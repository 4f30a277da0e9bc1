/*
 * Serves scripted lottery replies from a single path, chosen by the "accion" parameter of the
 * query, and builds the XML texts for them. It sits on an HttpDouble, whose routes know only
 * paths: each incoming request first rewrites the route of that path with the answer stored for
 * its accion. The request records stay in the HttpDouble, and requests() and acciones() are
 * computed from them on each call.
 */
#include "fakes/LotteryDouble.h"

namespace vexa::fakes {

namespace {
// Escapes markup and encodes in Latin-1, so that a name with '&' or '<' keeps the reply well
// formed.
QByteArray e(const QString& s) {
    return s.toHtmlEscaped().toLatin1();
}
} // namespace

LotteryDouble::LotteryDouble(QObject* parent) : QObject(parent) {
    // Each request gets the response of its action just before the double answers.
    connect(&http_, &HttpDouble::requestReceived, this, [this](const HttpRequestRecord& r) {
        // Requests to other paths leave the route alone and get the HttpDouble's default response.
        if (r.path() != QLatin1String(Path))
            return;
        const QString accion = r.query().queryItemValue(QStringLiteral("accion"));
        // Replaces the route left by the previous request, so an accion without an answer gets 404
        // and not the last reply.
        http_.route(QLatin1String(Path),
                    answers_.value(accion, HttpResponse::withStatus(404, "Not Found", "no hay respuesta")));
    });
}

quint16 LotteryDouble::listen() {
    return http_.listen(QHostAddress::LocalHost, 0);
}

QString LotteryDouble::base() const {
    return http_.url(QLatin1String(Path));
}

QString LotteryDouble::host() const {
    return QStringLiteral("127.0.0.1:%1").arg(http_.port());
}

void LotteryDouble::answer(const QString& accion, const HttpResponse& response) {
    answers_.insert(accion, response);
}

QList<HttpRequestRecord> LotteryDouble::requests() const {
    QList<HttpRequestRecord> out;
    for (const HttpRequestRecord& r : http_.requests())
        if (r.path() == QLatin1String(Path))
            out.append(r);
    return out;
}

QStringList LotteryDouble::acciones() const {
    QStringList out;
    // A request without the parameter adds an empty string, which keeps this list in step with
    // requests().
    for (const HttpRequestRecord& r : requests())
        out << r.query().queryItemValue(QStringLiteral("accion"));
    return out;
}

QByteArray LotteryDouble::sorteos(const QList<Draw>& draws) {
    QByteArray x = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<consultasorteos><errorcode>00</errorcode>"
                   "<error>OK</error>";
    for (const Draw& d : draws) {
        x += "<detallesorteo><sorteo>" + e(d.sorteo) + "</sorteo>";
        // sinFecha leaves the element out altogether, which differs from an empty fecha.
        if (!d.sinFecha)
            x += "<fecha>" + e(d.fecha) + "</fecha>";
        x += "<fechacaduca>" + e(d.fechacaduca) + "</fechacaduca></detallesorteo>";
    }
    return x + "</consultasorteos>";
}

QByteArray LotteryDouble::sorteosRechazados(const QString& code, const QString& text) {
    return "<?xml version=\"1.0\"?><consultasorteos><errorcode>" + e(code) + "</errorcode><error>" + e(text) +
           "</error></consultasorteos>";
}

QByteArray LotteryDouble::partidos(const QString& tipoResultado, const QList<QStringList>& matches) {
    QByteArray x = "<?xml version=\"1.0\"?><consultaapuestasdeportivas><errorcode>00</errorcode>";
    int evento = 1;
    for (const QStringList& m : matches) {
        // The numbers derive from the position: the first match has evento 1, local 101 and visita
        // 201, the second 2, 102 and 202. The team codes stay distinct up to 100 matches. A
        // missing team name gives an empty element.
        x += "<detallesorteo><tiporesultado>" + e(tipoResultado) + "</tiporesultado><evento>" +
             QByteArray::number(evento) + "</evento><equipolocal>" + e(m.value(0)) + "</equipolocal><local>" +
             QByteArray::number(100 + evento) + "</local><equipovisita>" + e(m.value(1)) +
             "</equipovisita><visita>" + QByteArray::number(200 + evento) + "</visita></detallesorteo>";
        ++evento;
    }
    return x + "</consultaapuestasdeportivas>";
}

QByteArray LotteryDouble::cambioPremio(const QString& recibo, const QStringList& lineas) {
    QByteArray x = "<?xml version=\"1.0\"?><cambiopremio><errorcode>00</errorcode><error>Premio pagado</error>"
                   "<numerorecibo>" +
                   e(recibo) + "</numerorecibo><recibo>";
    // One element per receipt line, in order; an empty list leaves recibo empty but present.
    for (const QString& l : lineas)
        x += "<linea>" + e(l) + "</linea>";
    return x + "</recibo></cambiopremio>";
}

QByteArray LotteryDouble::cambioRechazado(const QString& code, const QString& text) {
    return "<?xml version=\"1.0\"?><cambiopremio><errorcode>" + e(code) + "</errorcode><error>" + e(text) +
           "</error></cambiopremio>";
}

} // namespace vexa::fakes
