/*
 * Turns the clerk's actions into requests of a lottery API and keeps what the window shows in
 * vista_, announcing changes with cambio(). Requests leave through enviar(), which notes their
 * kind in pendiente_; a reply comes back through ProcesarRespuestaJPS(), which picks a handler by
 * root element, and a failure through fallo(). abrir() comes first, as it loads the configuration
 * and the products a claim needs. A prize claim is saved as a pending record before it is sent: a
 * refusal discards the record, a confirmed receipt takes it over, and a doubtful outcome leaves it
 * in place.
 */
#include "services/jps/JpsController.h"

#include "platform/storage/Clock.h"
#include "platform/storage/Storage.h"
#include "receipts/ReceiptFormat.h"
#include "sales/link/Replies.h"
#include "services/jps/ReciboJps.h"

#include <QPointer>

namespace vexa::jps {

namespace {

// A reply value: a missing element reads empty, never as the reader's marker.
QString valor(const xml::RecordReader& r, const char* nombre, int ancho = 0) {
    const QString t = receipts::present(r.text(QString::fromLatin1(nombre)));
    // An ancho of 0 means no limit; a positive one keeps that many characters from the left, so a
    // longer reply value is cut without notice.
    return ancho > 0 ? t.left(ancho) : t;
}
QString valor(const xml::ReplyDocument& d, const char* nombre, int ancho = 0) {
    const QString t = receipts::present(d.text(QString::fromLatin1(nombre)));
    return ancho > 0 ? t.left(ancho) : t;
}

QString nombreProducto(TabJps tab) {
    switch (tab) {
    case TabJps::ProGol:
        return QStringLiteral("Progol");
    case TabJps::Tiempos:
        return QStringLiteral("Tiempos Digitales");
    case TabJps::Pega1:
        return QStringLiteral("Pega 1");
    default:
        return QStringLiteral("Pega 6");
    }
}

// The same codes that abrir() lists for the prize claim. The default also catches CambioPremio and
// Otra, so seleccionarTab() tests esLoteria() before it asks for draws.
QString codigoProducto(TabJps tab) {
    switch (tab) {
    case TabJps::ProGol:
        return QStringLiteral("PR");
    case TabJps::Tiempos:
        return QStringLiteral("T");
    case TabJps::Pega1:
        return QStringLiteral("P1");
    default:
        return QStringLiteral("P6");
    }
}

bool esLoteria(TabJps tab) {
    return tab == TabJps::ProGol || tab == TabJps::Tiempos || tab == TabJps::Pega1 || tab == TabJps::Pega6;
}

qint64 numero(const QString& texto) {
    return receipts::numberFromText(texto);
}

} // namespace

JpsController::JpsController(ProcessState& glo, EntornoJps entorno, QObject* parent)
    : QObject(parent), glo_(glo), entorno_(std::move(entorno)) {
    // Filled in once here, so that respuestaCambioPremio() can call hoy() without testing it.
    if (!entorno_.hoy)
        entorno_.hoy = [] { return storage::clock::today(); };
    contexto_ =
        new link::ContextoVenta(glo_,
                                {QStringLiteral("wnJPS"), entorno_.mostrar, entorno_.vendedor,
                                 entorno_.nombreVendedor, nullptr, QStringLiteral("Cambio de Premio")},
                                this);
    link::WebOptions options;
    options.pageBufferBytes = TamanoPaginaJps;
    options.openTimeoutMs = entorno_.openTimeoutMs;
    options.inactivityTimeoutMs = entorno_.inactivityTimeoutMs;
    options.showFailures = false; // told here, with what the failure means for the request
    link_ = new link::WebLink(options, [this](const xml::ReplyDocument& d) { ProcesarRespuestaJPS(d); }, this);
    // The lottery API has no proxy credentials: the deployment's proxy whenever there is one.
    const QString proxy = entorno_.proxyServidor.trimmed();
    link_->setProxy(link::proxySettings(proxy.isEmpty() ? 0 : 1, QString(), QString(), proxy));
    connect(link_, &link::WebLink::failed, this, &JpsController::fallo);

    // The branches are registered only now because registrarRama() reads and changes the options
    // of link_, which must exist by then.
    registrarRama(QStringLiteral("consultasorteos"), [this](const xml::ReplyDocument& d) { respuestaSorteos(d); });
    registrarRama(QStringLiteral("consultaapuestasdeportivas"),
                  [this](const xml::ReplyDocument& d) { CargarResultadosDeportivos(d); });
    registrarRama(QStringLiteral("cambiopremio"),
                  [this](const xml::ReplyDocument& d) { respuestaCambioPremio(d); });
}

// Ties a root element to its handler and adds its closing tag to the link's options:
// "cambiopremio" adds "</cambiopremio>". Registering the same root again replaces the handler,
// while the tag stays in the list once.
void JpsController::registrarRama(const QString& raiz, Rama rama) {
    ramas_.insert(raiz, std::move(rama));
    link::WebOptions options = link_->options();
    const QByteArray cierre = "</" + raiz.toLatin1() + ">";
    if (!options.closingTags.contains(cierre))
        options.closingTags.append(cierre);
    // The options were changed in a local copy, so the new tag counts only once they are set back
    // on the link.
    link_->setOptions(options);
}

void JpsController::mostrar(const link::LinkMessage& m) {
    contexto_->mostrar(m);
}

// Cuts the text to 120 characters. The methods here that assign vista_.estatus directly do not
// pass through this limit.
void JpsController::setEstatus(const QString& estatus) {
    vista_.estatus = estatus.left(120);
    emit cambio();
}

// Hides the group only: the draws and the chosen row stay in vista_, ready for
// mostrarGrupoSorteos().
void JpsController::ocultarSorteos() {
    vista_.grupoRegistroUnico = false;
    emit cambio();
}

void JpsController::mostrarGrupoSorteos() {
    vista_.grupoRegistroUnico = true;
    emit cambio();
}

void JpsController::abrir() {
    glo_.JpsEntidad = QStringLiteral("JPS");
    storage::TypedTable<storage::JpsVentas>().open(); // made on first use, before any claim needs it
    contexto_->leerConfiguracion(); // told when missing: the window works on with an empty record
    vista_.tipos = {{QStringLiteral("PR"), QStringLiteral("PROGOL")},
                    {QStringLiteral("T"), QStringLiteral("TIEMPOS DIGITALES")},
                    {QStringLiteral("P1"), QStringLiteral("PEGA 1")},
                    {QStringLiteral("P6"), QStringLiteral("PEGA MILLONES")}};
    // -1 stands for no product chosen; cambioDePremio() sends nothing until elegirTipo() has set a
    // row.
    vista_.tipoActual = -1;
    emit cambio();
}

// Switches the tab and, for the four lottery products, asks for their draws at once. The claim tab
// only swaps the visible groups and sends nothing.
bool JpsController::seleccionarTab(TabJps tab) {
    if (cambioPendiente())
        return false; // the claim's reply must not be lost to another request
    tab_ = tab;
    vista_.seguirApostando = tab == TabJps::Tiempos || tab == TabJps::Pega1 || tab == TabJps::Pega6;
    if (tab == TabJps::CambioPremio) {
        vista_.listaSorteos = false;
        vista_.grupoCambioPremio = true;
        emit cambio();
        return true;
    }
    // Stays hidden until respuestaSorteos() has a good list, so the draws of the former product
    // are not shown under the new tab.
    vista_.grupoRegistroUnico = false;
    vista_.grupoCambioPremio = false;
    if (esLoteria(tab))
        ConsultarSorteosJPS();
    else
        emit cambio(); // the other services' tabs ask for no draws
    return true;
}

// Sets the view for the wait but does not emit cambio() itself: enviar() does so whether or not
// the request goes out, which is also why its result is not looked at here.
void JpsController::ConsultarSorteosJPS() {
    vista_.ocupado = true;
    vista_.grupoCambioPremio = false;
    producto_ = codigoProducto(tab_);
    vista_.listaSorteos = true;
    vista_.estatus =
        QStringLiteral("Consultando sorteo con la JPS...") + nombreProducto(tab_) + QStringLiteral(" Favor esperar");
    // Built from glo_ again for each request, so settings changed while the window is open count
    // from the next one.
    const IdentidadJps id = IdentidadJps::from(glo_);
    enviar(urlConsultaSorteos(id, cedula_, producto_, contexto_->configuracion().NUMERODETALLISTA),
           Pedido::Sorteos);
}

void JpsController::elegirSorteo(int fila) {
    if (fila < 0 || fila >= vista_.sorteos.size())
        return;
    vista_.sorteoActual = fila;
    // Both match lists belong to the draw chosen before; CargarResultadosDeportivos() shows the
    // one that fits the new draw when its reply comes.
    vista_.listaMarcadores = false;
    vista_.listaPartidos = false;
    // The first row only asks the clerk to choose: it is no draw.
    if (tab_ == TabJps::ProGol && fila > 0 && !cambioPendiente())
        ConsultarApuestasDeportivas();
    else
        emit cambio();
}

void JpsController::ConsultarApuestasDeportivas() {
    // This method is public and may run with no row chosen, so the index is checked and the draw
    // number falls back to empty.
    const QString sorteo = vista_.sorteoActual >= 0 && vista_.sorteoActual < vista_.sorteos.size()
                               ? vista_.sorteos.at(vista_.sorteoActual).NUMEROSORTEO
                               : QString();
    vista_.ocupado = true;
    vista_.estatus = QStringLiteral("Consultando Sorteo ") + receipts::clip(sorteo) + QStringLiteral("...");
    enviar(
        urlApuestasDeportivas(IdentidadJps::from(glo_), sorteo, contexto_->configuracion().NUMERODETALLISTA),
        Pedido::Apuestas);
}

void JpsController::elegirTipo(int fila) {
    if (fila < 0 || fila >= vista_.tipos.size())
        return;
    vista_.tipoActual = fila;
    emit cambio();
}

void JpsController::cambioDePremio() {
    // Stops a second click from sending the same claim twice while the first one is unanswered.
    if (cambioPendiente() || !vista_.cambioPremioHabilitado)
        return;
    if (vista_.tipoActual < 0 || vista_.tipoActual >= vista_.tipos.size()) {
        mostrar({QStringLiteral("Cambio de Premio"), QString::fromLatin1(TextoSinTipoSorteo),
                 link::LinkMessage::Icon::Exclamation});
        return;
    }
    SolicitarCambioPremio();
}

// Saves the pending record, then sends the claim. The checks on the clerk's choice are made in
// cambioDePremio(); the index tests here only keep a direct call from reading outside the lists.
void JpsController::SolicitarCambioPremio() {
    // Used for the status text only: the claim's URL carries the product code and comprobante_,
    // not the draw number.
    const QString sorteo = vista_.sorteoActual >= 0 && vista_.sorteoActual < vista_.sorteos.size()
                               ? vista_.sorteos.at(vista_.sorteoActual).NUMEROSORTEO
                               : QString();
    const QString codigo =
        vista_.tipoActual >= 0 && vista_.tipoActual < vista_.tipos.size() ? vista_.tipos.at(vista_.tipoActual).CODIGO
                                                                          : QString();
    // The claim's pending record goes before the request: a prize the service paid out is never forgotten.
    pendientes::OperacionPendiente op = contexto_->nueva(pendientes::clase::PremioJps);
    op.Operacion = QStringLiteral("cambiopremio");
    op.Cia = QStringLiteral("JPS");
    op.Identidad = receipts::clip(cedula_);
    op.Recibo = receipts::clip(comprobante_);
    op.Producto = vista_.tipoActual >= 0 && vista_.tipoActual < vista_.tipos.size()
                      ? vista_.tipos.at(vista_.tipoActual).NOMBRE
                      : QString();
    if (!contexto_->guardar(op, link::ContextoVenta::Contador::Ninguno))
        return; // the clerk has been told: nothing goes out
    vista_.estatus = QStringLiteral("Registrando Apuesta ") + receipts::clip(sorteo) + QStringLiteral("...");
    vista_.ocupado = true;
    // The button goes off only once the request is out; ProcesarRespuestaJPS() and fallo() turn it
    // on again, so either ending lets the clerk go on.
    if (enviar(urlCambioPremio(IdentidadJps::from(glo_), cedula_, codigo,
                               contexto_->configuracion().NUMERODETALLISTA, comprobante_),
               Pedido::CambioPremio))
        vista_.cambioPremioHabilitado = false;
    else
        contexto_->operacion().descartar(); // nothing went out
    // enviar() announced the view before cambioPremioHabilitado changed, so it has to be announced
    // again.
    emit cambio();
}

bool JpsController::ConsultarURLJPS(const QByteArray& url) {
    if (cambioPendiente())
        return false; // the claim's reply must not be lost to another request
    vista_.ocupado = true; // the busy pictures and the wait cursor until the reply
    return enviar(url, Pedido::Otro);
}

// The single way out for requests. It returns true when the link took the request; otherwise it
// resets the busy state, shows "Error" and tells the clerk why, so callers need no message of
// their own.
bool JpsController::enviar(const QByteArray& url, Pedido pedido) {
    if (pedido != Pedido::Otro && !IdentidadJps::from(glo_).configurada()) {
        vista_.ocupado = false;
        vista_.estatus = QStringLiteral("Error");
        pendiente_ = Pedido::Ninguno;
        emit cambio();
        mostrar({QStringLiteral("JPS"), QString::fromLatin1(TextoNoConfigurado), link::LinkMessage::Icon::Exclamation});
        return false;
    }
    // The link serves one request at a time: a lottery request drops another service's request under way.
    const bool descarta = pendiente_ == Pedido::Otro && pedido != Pedido::Otro;
    // Must come after descarta, which is worked out from the old value, and before fetch(), so
    // that the answer is judged by the new kind of request.
    pendiente_ = pedido;
    // The URL arrives percent-encoded. Strict mode makes a malformed one invalid instead of
    // letting Qt repair it into a different address.
    const bool enviado = link_->fetch(QUrl::fromEncoded(url, QUrl::StrictMode));
    // A slot of solicitudDescartada() may destroy this controller, so the guard is tested before
    // any member is touched again.
    QPointer<JpsController> vivo(this);
    if (descarta)
        emit solicitudDescartada();
    if (!vivo)
        return false;
    if (!enviado) {
        // No reply will come for this request, so the waiting state is undone here; left set, a
        // claim would block the tabs and keep puedeCerrar() false.
        pendiente_ = Pedido::Ninguno;
        vista_.ocupado = false;
        vista_.estatus = QStringLiteral("Error");
        emit cambio();
        mostrar({QStringLiteral("JPS"),
                 pedido == Pedido::Otro
                     ? QStringLiteral("La direccion del servicio no es valida.|Pida al soporte tecnico que revise "
                                      "la configuracion.")
                     : QStringLiteral("La direccion del servicio de la JPS no es valida.|Pida al soporte tecnico "
                                      "que revise la configuracion."),
                 link::LinkMessage::Icon::Exclamation});
        return false;
    }
    emit cambio();
    return true;
}

void JpsController::fallo(link::WebLink::Failure, const QString& texto) {
    // Read before pendiente_ is reset below, as the closing message depends on it.
    const bool eraCambio = cambioPendiente();
    contexto_->operacion().abandonar(); // whether the prize was paid out is unknown: the claim's record stays
    pendiente_ = Pedido::Ninguno;
    vista_.ocupado = false;
    vista_.estatus = QStringLiteral("Error");
    // The clerk may claim again after a failure, which is why the message for a failed claim says
    // what to look up before repeating it.
    vista_.cambioPremioHabilitado = true;
    emit cambio();
    QString mensaje = texto;
    if (eraCambio)
        mensaje += QLatin1Char('|') + QString::fromLatin1(TextoCambioDesconocido);
    mostrar({QString::fromLatin1(link::TituloMensajes), mensaje, link::LinkMessage::Icon::Exclamation});
}

void JpsController::cerrando() {
    contexto_->operacion().abandonar();
    pendiente_ = Pedido::Ninguno;
    link_->abort();
}

// Receives each reply of the link, puts the view back to idle and passes the document to the
// branch of its root element. Handlers run after the reset, so they may overwrite "Listo", send a
// new request or close the window.
void JpsController::ProcesarRespuestaJPS(const xml::ReplyDocument& doc) {
    // A claim answered by anything else stays in doubt: its record stays.
    if (doc.rootTag() != QLatin1String("cambiopremio"))
        contexto_->operacion().abandonar();
    // Cleared before the handler runs: a request the handler sends sets its own kind, which a
    // later reset would wipe out.
    pendiente_ = Pedido::Ninguno;
    vista_.ocupado = false;
    vista_.estatus = QStringLiteral("Listo");
    vista_.cambioPremioHabilitado = true;
    const auto rama = ramas_.constFind(doc.rootTag());
    if (rama != ramas_.constEnd()) {
        // A copy, so that a handler calling registrarRama(), which may move or replace entries of
        // the hash, does not destroy the function being run.
        const Rama r = rama.value();
        r(doc);
        return;
    }
    vista_.estatus = QStringLiteral("Error");
    emit cambio();
    mostrar({QString(), QStringLiteral("Operacion desconocida ") + valor(doc, "operacion"),
             link::LinkMessage::Icon::None});
}

void JpsController::respuestaSorteos(const xml::ReplyDocument& doc) {
    const QString codigo = valor(doc, "errorcode");
    // Only "00" is success. A reply without the element reads empty and so takes the error path
    // too.
    if (codigo.trimmed() != QLatin1String("00")) {
        vista_.estatus = QStringLiteral("Error");
        emit cambio();
        // Showing the message may let the window be closed and this object destroyed, so cerrar()
        // is emitted only if it still exists.
        QPointer<JpsController> vivo(this);
        mostrar({QString(), QStringLiteral("sorteo no existe ") + codigo + QLatin1Char(' ') + valor(doc, "error"),
                 link::LinkMessage::Icon::None});
        if (vivo)
            emit cerrar();
        return;
    }
    // Row 0 is the prompt and carries no draw number, so the reply's draws start at row 1: three
    // draws give four rows. elegirSorteo() relies on this when it asks for matches only above row
    // 0.
    vista_.sorteos = {{QStringLiteral("Seleccione sorteo"), QString(), QString()}};
    for (const xml::RecordReader& r : doc.records(QStringLiteral("detallesorteo")))
        vista_.sorteos.append({valor(r, "sorteo", 20), valor(r, "fecha", 20), valor(r, "fechacaduca", 20)});
    vista_.sorteoActual = 0;
    vista_.grupoRegistroUnico = true;
    emit cambio();
}

void JpsController::CargarResultadosDeportivos(const xml::ReplyDocument& doc) {
    // Chooses the layout: "1" gives the pick list, where each match gets one of three captions;
    // any other value, a missing one included, gives the score list.
    const QString tipo = valor(doc, "tiporesultado").trimmed();
    const QVector<xml::RecordReader> partidos = doc.records(QStringLiteral("detallesorteo"));
    if (tipo == QLatin1String("1")) {
        vista_.partidos.clear();
        vista_.listaMarcadores = false;
        vista_.listaPartidos = true;
        vista_.botonesResultado = true;
        // Each match starts as a draw ("Empata con") until marcarResultado() writes another
        // caption, so no row is without a pick.
        for (const xml::RecordReader& r : partidos)
            vista_.partidos.append(
                {valor(r, "equipolocal", 20), QString::fromLatin1(EmpataCon), valor(r, "equipovisita", 20)});
    } else {
        vista_.listaMarcadores = true;
        vista_.listaPartidos = false;
        // Besides hiding the buttons, this makes marcarResultado() ignore calls while the score
        // list is in use.
        vista_.botonesResultado = false;
        vista_.tabsApuesta = false;
        vista_.marcadores.clear();
        for (const xml::RecordReader& r : partidos) {
            Marcador m;
            m.DESCRIPTION = valor(r, "equipolocal", 15);
            // Both scores start at "0", which agrees with the initial total of 0 in FIELD4.
            m.FIELD1 = QStringLiteral("0");
            m.FIELD2 = valor(r, "equipovisita", 15);
            m.FIELD3 = QStringLiteral("0");
            m.EVENTO = numero(valor(r, "evento"));
            m.LOCAL = numero(valor(r, "local"));
            m.VISITA = numero(valor(r, "visita"));
            vista_.marcadores.append(m);
        }
    }
    emit cambio();
}

void JpsController::marcarResultado(int fila, const QString& caption) {
    if (!vista_.botonesResultado || fila < 0 || fila >= vista_.partidos.size())
        return;
    vista_.partidos[fila].RESULTADO = caption.left(20);
    emit cambio();
}

// Columns 1 and 3 hold the scores; 0 and 2 are the team names, so a write to them is ignored.
void JpsController::ponerMarcador(int fila, int columna, const QString& texto) {
    if (fila < 0 || fila >= vista_.marcadores.size() || (columna != 1 && columna != 3))
        return;
    Marcador& m = vista_.marcadores[fila];
    (columna == 1 ? m.FIELD1 : m.FIELD3) = texto.trimmed().left(15);
    // Worked out again from both scores instead of being added up, so a correction does not count
    // twice: 2 and 1 give 3, and changing the 2 to 4 gives 5.
    m.FIELD4 = numero(m.FIELD1) + numero(m.FIELD3);
    emit cambio();
}

// Ends a claim in one of three ways: no usable code leaves it in doubt, a refusal discards it, and
// a confirmation stores and prints the receipt before closing the window. After the first two the
// window stays open.
void JpsController::respuestaCambioPremio(const xml::ReplyDocument& doc) {
    const QString codigo = valor(doc, "errorcode", 20);
    const QString error = valor(doc, "error", 100);
    // Shows the idle state set by ProcesarRespuestaJPS() before any message below comes up.
    emit cambio();
    const link::Resultado resultado = link::resultado(doc);
    if (resultado == link::Resultado::Desconocida) {
        // No code: whether the prize was paid out is not known; the claim's record stays.
        contexto_->operacion().abandonar();
        mostrar({QStringLiteral("Cambio de Premio"),
                 QString::fromLatin1(link::TextoSinCodigo) + QLatin1Char('|') +
                     QString::fromLatin1(TextoCambioDesconocido),
                 link::LinkMessage::Icon::Exclamation});
        return;
    }
    if (resultado == link::Resultado::Rechazada) {
        contexto_->operacion().descartar(); // refused: nothing was paid out
        mostrar({QStringLiteral("Codigo: ") + receipts::clip(codigo), error, link::LinkMessage::Icon::Exclamation});
        return;
    }
    // Built once from the reply, so the stored receipt and the lines handed to the printer are the
    // same.
    const QStringList lineas = lineasCambioPremio(doc);
    // Kept as text because it is printed even when it cannot be stored. The length test further
    // down matters: toLongLong() gives 0 for a number too long for 64 bits, which would pass the
    // range test. "2147483647" is accepted, "2147483648" is not.
    const QString recibo = valor(doc, "numerorecibo").trimmed();
    bool guardado = false;
    QString problema;
    // JPS:NUMERORECIBO is a LONG.
    if (!receipts::isDigits(recibo) || recibo.size() > 10 || recibo.toLongLong() > 2147483647) {
        contexto_->operacion().abandonar(); // no rows: the claim's record stays, so the next start names it
        problema = QStringLiteral("La JPS confirmo el cambio de premio, pero su numero de recibo \"%1\" no es un "
                                  "numero: el recibo no quedo guardado en la terminal.|Se imprime el recibo; "
                                  "guardelo.")
                       .arg(recibo);
    } else {
        storage::Error error;
        // entregar() passes the claim's pending operation along with the receipt, so from here on
        // this method neither discards nor abandons it.
        guardado = registrarReciboJps(recibo.toLongLong(), lineas, entorno_.hoy(), &error,
                                      contexto_->operacion().entregar());
        if (!guardado)
            problema = QStringLiteral("La JPS confirmo el cambio de premio con el recibo %1, pero no se pudo "
                                      "guardar en la terminal: %2|Se imprime el recibo; guardelo.")
                           .arg(recibo, error.message);
    }
    // The message and the print callback may both end with the window gone, so the guard is tested
    // after each of them.
    QPointer<JpsController> vivo(this);
    if (!problema.isEmpty())
        mostrar({QStringLiteral("Cambio de Premio"), problema, link::LinkMessage::Icon::Exclamation});
    // Runs even when storing failed: the prize is confirmed by then, and the paper may be the only
    // receipt the clerk has.
    if (vivo && entorno_.imprimir)
        entorno_.imprimir(recibo, lineas, guardado);
    if (vivo)
        emit cerrar();
}

} // namespace vexa::jps
