/*
 * Fetches a page of coupon offers and turns it into a sorted list in the shared process state. A
 * search empties the list and the current offer, asks the web link for the page and returns; the
 * page handler later parses each record, repairs its texts and replaces the list. The chosen row
 * and the copy of its offer belong to one list, so both are reset whenever the list is emptied or
 * replaced. The signal cambio follows each change of the list or of the search flag, except the
 * one made by cerrando.
 */
#include "services/yuplon/OfertasYuplon.h"

#include <algorithm>

namespace vexa::yuplon {

namespace {

QString sinBlancosFinales(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// The four fix-ups of a title or a description, in their order.
QString arreglarTitulo(QString s) {
    // The arguments run replacement, search, text: this turns each "-" into ",", so "cena- postre"
    // becomes "cena, postre". No replacement here creates or breaks the search text of a later
    // one.
    s = ReemplazarTodo(QStringLiteral(","), QStringLiteral("-"), s);
    s = ReemplazarTodo(QStringLiteral("¡"), QStringLiteral("&iexcl;"), s);
    s = ReemplazarTodo(QStringLiteral("¿"), QStringLiteral("&iquest;"), s);
    return ReemplazarTodo(QStringLiteral("'"), QStringLiteral("&#039;"), s);
}

// A field as the offer holds it: empty when missing, entities cleaned, cut to the field's width.
QString campo(const xml::RecordReader& r, const QString& name, int width) {
    if (!r.isValid() || !r.has(name))
        return {};
    // The width is measured after the accent entities have shrunk: "caf&eacute;" counts as 4
    // characters, not 11. Entities outside that table still count in full here.
    return LimpiarEntidades(r.text(name)).left(width);
}

QString campo(const xml::RecordReader& r, const QString& outer, const QString& inner, int width) {
    return campo(r.child(outer), inner, width);
}

} // namespace

QString ReemplazarTodo(const QString& replacement, const QString& search, const QString& text) {
    // The guard also keeps an empty search away from QString::replace, which would match it at
    // every position. Beyond this test the search keeps its own trailing blanks and must match
    // them, case included.
    if (sinBlancosFinales(text).isEmpty() || sinBlancosFinales(search).isEmpty())
        return text;
    QString out = text;
    return out.replace(search, sinBlancosFinales(replacement));
}

QString LimpiarEntidades(QString text) {
    static const struct {
        const char* entidad;
        const char16_t* letra;
    } pares[] = {
        {"&aacute;", u"á"}, {"&eacute;", u"é"}, {"&iacute;", u"í"}, {"&oacute;", u"ó"},
        {"&uacute;", u"ú"}, {"&Aacute;", u"A"}, {"&Eacute;", u"E"}, {"&Iacute;", u"I"},
        {"&Oacute;", u"O"}, {"&Uacute;", u"U"}, {"&ntilde;", u"ñ"}, {"&cent;", u"c"},
    };
    if (!text.contains(QLatin1Char('&')))
        return text;
    // Matching is case-sensitive, so "&aacute;" and "&Aacute;" need a pair each. An entity without
    // a pair passes through; "&iexcl;" and "&iquest;" are left for the later fix-ups of the title,
    // the description and the two YOUMUSTKNOW texts.
    for (const auto& p : pares)
        text.replace(QLatin1String(p.entidad), QString::fromUtf16(p.letra));
    return text;
}

QVector<OfertaYuplon> CargarOfertasYuplon(const xml::ReplyDocument& page) {
    QVector<OfertaYuplon> ofertas;
    const QVector<xml::RecordReader> records = page.records(QStringLiteral("offers"));
    ofertas.reserve(records.size());
    for (const xml::RecordReader& r : records) {
        OfertaYuplon o;
        o.CODIGO = campo(r, QStringLiteral("identifier"), 20);
        o.TITULO = campo(r, QStringLiteral("short_title"), 60);
        o.PRECIO = campo(r, QStringLiteral("price"), 15);
        o.IMAGENURL = campo(r, QStringLiteral("wideImageURL"), 500);
        o.DESCRIPCION = campo(r, QStringLiteral("title"), 1000);
        o.DIRECCIONES = campo(r, QStringLiteral("location"), QStringLiteral("description"), 200);
        o.COORDENADAS = campo(r, QStringLiteral("location"), QStringLiteral("coordinates"), 50);
        o.DESCUENTO = xml::toInteger(campo(r, QStringLiteral("discount"), 1000));
        o.EXPIRACION = campo(r, QStringLiteral("finish-date"), 20);
        o.YOUMUSTKNOW1 = campo(r, QStringLiteral("youMustKnow"), QStringLiteral("youMustKnow_1"), 1000);
        o.YOUMUSTKNOW2 = campo(r, QStringLiteral("youMustKnow"), QStringLiteral("youMustKnow_2"), 1000);
        o.HIGHLIGHTS1 = campo(r, QStringLiteral("Highlights"), QStringLiteral("Highlights_1"), 1000);
        o.HIGHLIGHTS2 = campo(r, QStringLiteral("Highlights"), QStringLiteral("Highlights_2"), 1000);

        // The comma the page's character rule turned into "-": only the first one of the coordinates.
        const qsizetype guion = o.COORDENADAS.indexOf(QLatin1Char('-'));
        // Changing just the first dash keeps a minus sign behind it: "9.93--84.08" becomes
        // "9.93,-84.08". Without a dash indexOf gives -1, which must not be used as an index.
        if (guion >= 0)
            o.COORDENADAS[guion] = QLatin1Char(',');
        o.TITULO = arreglarTitulo(o.TITULO).left(60);
        o.DESCRIPCION = arreglarTitulo(o.DESCRIPCION).left(1000);
        QString s = ReemplazarTodo(QStringLiteral(","), QStringLiteral("-"), o.YOUMUSTKNOW1);
        s = ReemplazarTodo(QStringLiteral("(r)"), QStringLiteral("&reg;"), s);
        s = ReemplazarTodo(QStringLiteral("¡"), QStringLiteral("&iexcl;"), s);
        s = ReemplazarTodo(QStringLiteral("¿"), QStringLiteral("&iquest;"), s);
        o.YOUMUSTKNOW1 = ReemplazarTodo(QStringLiteral("'"), QStringLiteral("&#039;"), s).left(1000);
        s = ReemplazarTodo(QStringLiteral("¡"), QStringLiteral("&iexcl;"), o.YOUMUSTKNOW2);
        s = ReemplazarTodo(QStringLiteral("(r)"), QStringLiteral("&reg;"), s);
        s = ReemplazarTodo(QStringLiteral(","), QStringLiteral("-"), s);
        s = ReemplazarTodo(QStringLiteral("¿"), QStringLiteral("&iquest;"), s);
        o.YOUMUSTKNOW2 = ReemplazarTodo(QStringLiteral("'"), QStringLiteral("&#039;"), s).left(1000);
        ofertas.append(std::move(o));
    }
    // Codes compare as text, so "10" comes before "9". Offers with equal codes are all kept, in
    // page order.
    std::stable_sort(ofertas.begin(), ofertas.end(),
                     [](const OfertaYuplon& a, const OfertaYuplon& b) { return a.CODIGO < b.CODIGO; });
    return ofertas;
}

QUrl urlOfertas(const QString& host, quint16 port) {
    const QString h = host.trimmed();
    if (h.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(h);
    url.setPort(port);
    url.setPath(QString::fromLatin1(RutaOfertas));
    // A host that QUrl rejects ends like a blank one, as an empty address, so callers have a
    // single case to handle.
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

OfertasController::OfertasController(ProcessState& glo, EntornoOfertas entorno, QObject* parent)
    : QObject(parent), glo_(glo), entorno_(std::move(entorno)) {
    link::WebOptions options;
    options.pageBufferBytes = TamanoPaginaOfertas;
    options.closingTag = CierreOfertas;
    options.openTimeoutMs = entorno_.openTimeoutMs;
    options.inactivityTimeoutMs = entorno_.inactivityTimeoutMs;
    options.showFailures = true;
    link_ = new link::WebLink(options, [this](const xml::ReplyDocument& doc) { ProcesarPaginaOfertas(doc); },
                              this);
    link_->setMessageSink(entorno_.mostrar);
    // A proxy setting of blanks only counts as none: the first argument is then 0 instead of 1.
    const QString proxy = entorno_.proxyServidor.trimmed();
    link_->setProxy(link::proxySettings(proxy.isEmpty() ? 0 : 1, QString(), QString(), proxy));
    connect(link_, &link::WebLink::failed, this, [this](link::WebLink::Failure, const QString&) {
        buscando_ = false;
        emit cambio();
    });
}

void OfertasController::BuscarOferta() {
    glo_.QMO.clear();
    glo_.QMOActual = {};
    fila_ = -1;
    // Set before the request, because a refused fetch runs fallo within this same call and clears
    // the flag; set afterwards, it would stay true with no search under way.
    buscando_ = true;
    emit cambio();
    ConsultarOfertasYuplon(urlOfertas(entorno_.host, entorno_.port));
}

void OfertasController::ConsultarOfertasYuplon(const QUrl& url) {
    if (!link_->fetch(url))
        fallo(QStringLiteral("El servicio de ofertas Yuplon no esta configurado en esta terminal.|Pida al "
                             "soporte tecnico que configure el servidor de ofertas Yuplon."));
}

void OfertasController::ProcesarPaginaOfertas(const xml::ReplyDocument& page) {
    // List, current offer, row and flag are all updated before cambio, so its receivers see one
    // consistent state.
    glo_.QMO = CargarOfertasYuplon(page);
    glo_.QMOActual = {};
    fila_ = -1;
    buscando_ = false;
    emit cambio();
}

bool OfertasController::seleccionar(int fila) {
    // A refused row leaves the previous choice as it was.
    if (fila < 0 || fila >= glo_.QMO.size())
        return false;
    fila_ = fila;
    glo_.QMOActual = glo_.QMO.at(fila);
    return true;
}

void OfertasController::cerrando() {
    // Drops the request and the flag only: the list and the current offer stay in the process
    // state, and this method itself emits no cambio.
    link_->abort();
    buscando_ = false;
}

void OfertasController::fallo(const QString& texto) {
    buscando_ = false;
    link::showMessage(entorno_.mostrar,
                      {QString::fromLatin1(link::TituloMensajes), texto, link::LinkMessage::Icon::Exclamation});
    emit cambio();
}

} // namespace vexa::yuplon
