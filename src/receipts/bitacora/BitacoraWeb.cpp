/*
 * Downloads one day's sales page and turns it into the rows and status line of the web log.
 * Actualizar builds the address and starts the fetch; the link then calls back with progress, a
 * parsed reply for alCargar, or a failure for alFallar. A loaded reply passes through leer, which
 * applies the filters before the rows are kept, so filas_ reflects a changed filter only after
 * another download. Status texts go through escribir, and listeners learn of new rows by signal.
 */
#include "receipts/bitacora/BitacoraWeb.h"

#include "platform/Clerk.h"
#include "platform/TextForms.h"

#include <QUrlQuery>

namespace vexa::bitacora {

namespace {
// Removes only spaces, and only at the end; a text of nothing but spaces becomes empty.
QString sinBlancosFinales(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

// A field of one `linea`: its own child's text, cut to the width; a missing child leaves it blank.
QString campo(const xml::RecordReader& linea, const char* name, int width) {
    const QString key = QString::fromLatin1(name);
    return linea.has(key) ? linea.text(key).left(width) : QString();
}
} // namespace

BitacoraWeb::BitacoraWeb(ProcessState& glo, QObject* parent) : QObject(parent), glo_(glo) {
    link::WebOptions options;
    options.pageBufferBytes = BufferPagina;
    options.closingTag = "</respuesta>";
    link_ = new link::WebLink(options, [this](const xml::ReplyDocument& reply) { alCargar(reply); }, this);
    connect(link_, &link::WebLink::failed, this, &BitacoraWeb::alFallar);
    connect(link_, &link::WebLink::progress, this, [this](qint64, qint64) {
        escribir(QStringLiteral("bajando datos") + QString(progreso_, QLatin1Char('.')));
        // The dots run 1, 2, 3, 4, 5, 6 and then start again at 2, since only Actualizar sets the
        // count back to 1.
        progreso_ = progreso_ >= 6 ? 2 : progreso_ + 1;
    });
}

void BitacoraWeb::setMessageSink(link::MessageSink sink) { link_->setMessageSink(std::move(sink)); }

QUrl BitacoraWeb::direccion(const QString& host, qint64 port, const QString& detallista, const QDate& fecha) {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(sinBlancosFinales(host));
    if (port > 0 && port != 80)
        url.setPort(int(port));
    url.setPath(QStringLiteral("/detallemd.php"));
    // Encoded before joining, so an & or # inside the retailer cannot end the id parameter;
    // StrictMode then reads the query as already encoded.
    const QByteArray id = QUrl::toPercentEncoding(sinBlancosFinales(detallista));
    url.setQuery(QStringLiteral("id=") + QString::fromLatin1(id) + QStringLiteral("&fecha1=") +
                     textforms::dateDMY(fecha),
                 QUrl::StrictMode);
    return url;
}

void BitacoraWeb::Actualizar(bool porClerk) {
    // Set again at each call, because showFailures depends on who asked and the link keeps its
    // options between downloads.
    link::WebOptions options = link_->options();
    options.showFailures = porClerk;
    link_->setOptions(options);
    link_->setProxy(link::proxySettings(glo_.CanUseProxy, glo_.ProxyUsername, glo_.ProxyPassword,
                                        proxyServidor_));
    const QUrl url = direccion(glo_.ServidorActual, glo_.PuertoDetalle, detallista_ ? detallista_() : QString(),
                               FechaBitacora);
    escribir(QStringLiteral("Conectandose al servidor..."));
    progreso_ = 1;
    // An address the link refuses is reported as a Network failure, so the rows already shown
    // stay.
    if (!link_->fetch(url))
        alFallar(link::WebLink::Failure::Network, QStringLiteral("La direccion del servidor no es valida."));
}

// The part before the dash must equal the number in full: 8888 does not find 88887777-123, and
// only the number's trailing spaces are ignored.
bool BitacoraWeb::coincideNumero(const QString& numeroBusqueda, const QString& serial) {
    const qsizetype dash = serial.indexOf(QLatin1Char('-'));
    return dash >= 0 && serial.left(dash) == sinBlancosFinales(numeroBusqueda);
}

QVector<RegistroBitacoraWeb> BitacoraWeb::leer(const xml::ReplyDocument& reply, const QString& login,
                                               bool filtroUsuario, const QString& numeroBusqueda,
                                               const std::function<void(int, int)>& alProcesar) {
    QVector<RegistroBitacoraWeb> out;
    const QVector<xml::RecordReader> lineas = reply.records(QStringLiteral("linea"));
    const QString usuario = sinBlancosFinales(login).toUpper();
    const bool buscar = !sinBlancosFinales(numeroBusqueda).isEmpty();
    const int n = int(lineas.size());
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Reported before the filters, so the count runs over all lines of the page, not just the
        // kept ones.
        if (alProcesar)
            alProcesar(i + 1, n);
        const xml::RecordReader& linea = lineas.at(i);
        RegistroBitacoraWeb r;
        r.fecha = campo(linea, "fecha", 20);
        r.pinvouchernumber = linea.has(QStringLiteral("pinvouchernumber"))
                                 ? linea.integer(QStringLiteral("pinvouchernumber"))
                                 : 0;
        r.typepin = campo(linea, "typepin", 10);
        r.serialnumber = campo(linea, "serialnumber", 20);
        r.salesperson = campo(linea, "salesperson", 10);
        r.facevalue =
            linea.has(QStringLiteral("facevalue")) ? linea.scaled(QStringLiteral("facevalue"), 0) : 0;
        // Only the value 1 counts as reversed; a missing field or another number reads as NO.
        r.reversed = linea.has(QStringLiteral("reversed")) &&
                             linea.integer(QStringLiteral("reversed")) == 1
                         ? QStringLiteral("SI")
                         : QStringLiteral("NO");
        if (filtroUsuario && sinBlancosFinales(r.salesperson).toUpper() != usuario)
            continue;
        if (buscar && !coincideNumero(numeroBusqueda, r.serialnumber))
            continue;
        out.push_back(r);
    }
    return out;
}

void BitacoraWeb::alCargar(const xml::ReplyDocument& reply) {
    // The login and filters are read when the page arrives, not when it was asked for.
    filas_ = leer(reply, login_ ? login_() : QString(), FiltroUsuarioBitacora, NumeroBusqueda,
                  [this](int i, int n) {
                      escribir(QStringLiteral("procesando ") + QString::number(i) + QStringLiteral(" de ") +
                               QString::number(n));
                  });
    emit filasCambiadas();
    escribir(QStringLiteral("Proceso termino con exito "));
    emit consultarSaldo();
}

void BitacoraWeb::alFallar(link::WebLink::Failure failure, const QString& text) {
    // A page that came but cannot be read empties the log; a download that failed keeps the last rows.
    if (failure != link::WebLink::Failure::Network) {
        filas_.clear();
        emit filasCambiadas();
    }
    escribir(clerk::oneLine(text)); // the status is one line
}

void BitacoraWeb::escribir(const QString& texto) {
    // Stored before the signal, so a slot that reads estatus() gets the text it was just told.
    estatus_ = texto;
    emit estatusCambiado(texto);
}

} // namespace vexa::bitacora
