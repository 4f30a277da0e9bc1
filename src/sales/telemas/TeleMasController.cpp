#include "sales/telemas/TeleMasController.h"

#include "platform/net/NetLog.h"
#include "sales/link/Hosts.h"
#include "sales/link/Replies.h"
#include "sales/pines/MontosVenta.h"
#include "sales/telemas/Correlativo.h"

#include <QPointer>
#include <QUrl>

namespace vexa::telemas {

namespace {
const QString CRLF = QStringLiteral("\r\n");

QString clipped(const QString& text) {
    return link::clipped(text);
}

// The pieces of GLO:ExistenciaMov: bit i is the hidden state of value button i.
qint64 bitsOcultos(const std::array<bool, NumeroBotones>& ocultos) {
    qint64 bits = 0;
    for (int i = 0; i < NumeroBotones; ++i)
        if (ocultos[i])
            bits |= qint64(1) << i;
    return bits;
}
} // namespace

const std::array<BotonValor, NumeroBotones>& botonesValor() {
    static const std::array<BotonValor, NumeroBotones> botones = {{
        {"BTNTELEMAS60", "F2 =  \u00a2 2,500", 2500, "mov2500"},
        {"BTNTELEMAS100", "F3 =  \u00a2 5,000", 5000, "mov5000"},
        {"BTNTELEMAS200", "F4 =  \u00a2 10,000", 10000, "mov10000"},
        {"BUTTON11", "F5 = \u00a2 2,000", 2000, "mov2000"},
        {"BUTTON10", "F6 = \u00a2 1,500", 1500, "mov1500"},
        {"BUTTON9", "F7 = \u00a2 1,000", 1000, "mov1000"},
        {"BUTTON8", "F8 = \u00a2 500 ", 500, "mov500"},
    }};
    return botones;
}

QString telefonoConfirmacion(const QString& numero) {
    bool ok = false;
    const qint64 n = clipped(numero).trimmed().toLongLong(&ok);
    const QString digits =
        QString::number(ok && n > 0 ? n % 100000000 : 0).rightJustified(8, QLatin1Char('0'));
    return digits.left(4) + QLatin1Char('-') + digits.mid(4);
}

TeleMasController::TeleMasController(const QString& modo, ProcessState& glo,
                                     const DeploymentSettings& deployment, EntornoTeleMas entorno,
                                     QObject* parent)
    : QObject(parent), modo_(modo), glo_(glo), deployment_(deployment), entorno_(std::move(entorno)),
      scrambler_(link::deploymentScrambler(deployment)), tipo_(link::topUpKindForMode(modo)) {
    if (!entorno_.hoy)
        entorno_.hoy = [] { return QDate::currentDate(); };
    // The PIN sale and the top-up, one at a time, share the window's context and its operation in flight.
    contexto_ = new link::ContextoVenta(glo_,
                                        {QStringLiteral("wnTeleMas"), entorno_.mostrar,
                                         entorno_.loginVendedor, entorno_.nombreVendedor, &deployment_},
                                        this);
    // The window keeps its own series of re-queries: the link has no time-out of its own.
    link_ = contexto_->nuevoEnlace(pines::opcionesEnlacePines(entorno_.openTimeoutMs),
                                   [this](const xml::ReplyDocument& r) { ProcesarRespuesta(r); });

    pines::AjustesFamilia pin;
    pin.ruta = link::Route::ConectarServidorPinesRecarga();
    pin.palabras = pines::palabrasComunes(glo_);
    pin.iconoPalabras = clerk::Icon::Information;
    pin.saldoBajo = pines::AvisoSaldoBajo::TrasNoCodigo;
    pin.textoSaldoBajo = pines::textoSaldoBajo(QStringLiteral("Deposite a su cuenta prepago"));
    pin.recibo = [this](const xml::ReplyDocument& r, const QString& pinClaro, qint64 pendiente) {
        DatosVenta d = datos();
        d.Pendiente = pendiente;
        if (entorno_.recibos)
            entorno_.recibos->ImprimirReciboICEMovil(r, pinClaro, d);
    };
    pin.ticksEspera = TicksVentaPin;
    familia_ = new pines::FamiliaPines(glo_, deployment_, *link_, *contexto_, std::move(pin), this);
    connect(familia_, &pines::FamiliaPines::cambio, this, &TeleMasController::cambio);
    connect(familia_, &pines::FamiliaPines::cerrar, this, &TeleMasController::cerrar);

    link::WebOptions web; // the top-up page: 5000 bytes, cut through "</raiz>"
    web_ = new link::WebLink(
        web, [this](const xml::ReplyDocument& r) { ProcesarRespuesta(r); }, this);
    web_->setMessageSink(entorno_.mostrar);
    web_->setProxy(link::proxySettings(glo_.CanUseProxy, glo_.ProxyUsername, glo_.ProxyPassword,
                                       deployment_.value(QStringLiteral("ProxyServidor"))));

    switch (tipo_) {
    case link::TopUpKind::FullMovil:
        vista_.imagen4 = QStringLiteral("~virtualis1.jpg");
        break;
    case link::TopUpKind::Tuyo:
        vista_.imagen4 = QStringLiteral("~tuyo_grande.jpg");
        break;
    case link::TopUpKind::Kolbi:
        vista_.imagen4 = QStringLiteral("kolbi");
        break;
    }
}

TeleMasController::~TeleMasController() {
    cerrada_ = true;
}

DatosVenta TeleMasController::datos() const {
    DatosVenta d;
    d.CiaPedida = ciaPedida_;
    d.NombreFavorito = favoritoEnviado_;
    d.ImprimirEnIngles = vista_.imprimirEnIngles ? 1 : 0;
    d.RecargarDeNuevo = vista_.recargarDeNuevo ? 1 : 0;
    d.MontoVenta = glo_.MontoVenta;
    return d;
}

// ---- Opening ----

void TeleMasController::abrir() {
    contexto_->leerConfiguracion();
    vista_.nombreSelect.clear();
    if (modo_ != QLatin1String("0")) {
        vista_.tabVisible[int(Tab::TAB3)] = true;
        vista_.tabVisible[int(Tab::TAB5)] = true;
        vista_.tabVisible[int(Tab::TAB4)] = false;
    }
    const bool pines = modo_ == QLatin1String("0");
    vista_.tabVisible[int(Tab::TAB1)] = pines;
    vista_.tabVisible[int(Tab::TAB2)] = !pines;
    emit cambio();
    if (pines) {
        if (glo_.ExistenciaEnCache == 1) {
            for (int i = 0; i < NumeroBotones; ++i)
                vista_.botonOculto[i] = (glo_.ExistenciaMov >> i) & 1;
            emit cambio();
        } else {
            EnviarExistencia();
        }
    }
}

void TeleMasController::EnviarExistencia() {
    link_->send(link::Route::ConectarServidorPinesRecarga(),
                link::existencia(contexto_->identidad(), QStringLiteral("MOV")));
}

// ---- Entries ----

void TeleMasController::setNumero(const QString& numero) {
    vista_.numero = numero.left(15);
}

void TeleMasController::setMontoTA(qint64 monto) {
    vista_.montoTA = monto;
}

void TeleMasController::setRecargarDeNuevo(bool on) {
    vista_.recargarDeNuevo = on;
}

void TeleMasController::setImprimirEnIngles(bool on) {
    vista_.imprimirEnIngles = on;
}

// ---- PIN sale ----

bool TeleMasController::ConfirmarVenta() {
    Confirmacion c;
    c.recarga = false;
    c.TIPOTARJETA = QStringLiteral("PREPAGO MOVIL");
    c.MONEDA = QStringLiteral("COLONES");
    c.VALORPIN = montoVenta_;
    c.MONTO = montoVenta_;
    return entorno_.confirmar ? entorno_.confirmar(c) : false;
}

void TeleMasController::venderPin(int boton) {
    if (boton < 0 || boton >= NumeroBotones || cerrada_)
        return;
    // One sale at a time: the buttons are disabled from the send until its reply or its time-out.
    if (!vista_.botonHabilitado[boton] || vista_.botonOculto[boton] || familia_->pendiente() ||
        vista_.espera > 0 || atendiendo_)
        return;
    glo_.MontoVenta = botonesValor()[boton].monto * 100;
    montoVenta_ = glo_.MontoVenta;
    if (!ConfirmarVenta()) {
        familia_->cancelada();
        return;
    }
    vista_.botonHabilitado.fill(false);
    vista_.recargarHabilitado = false;
    ciaPedida_ = QStringLiteral("MOV");
    pendientes::OperacionPendiente op =
        pines::ventaPin(*contexto_, pendientes::clase::PinIce, ciaPedida_, glo_.MontoVenta);
    op.Producto = QStringLiteral("PREPAGO MOVIL");
    // When nothing goes out the buttons stay disabled: the clerk closes the window.
    familia_->enviarVenta(link::vender(contexto_->identidad(), glo_.MontoVenta, ciaPedida_), op);
}

// ---- Top-up ----

bool TeleMasController::ConfirmarRecarga() {
    Confirmacion c;
    c.recarga = true;
    switch (tipo_) {
    case link::TopUpKind::FullMovil:
        c.TIPOTARJETA = QStringLiteral("fullmovil Tiempo Aire");
        break;
    case link::TopUpKind::Tuyo:
        c.TIPOTARJETA = QStringLiteral("TUYO MOVIL Tiempo Aire");
        break;
    case link::TopUpKind::Kolbi:
        c.TIPOTARJETA = QStringLiteral("KOLBI TIEMPO AIRE");
        break;
    }
    c.VALORPIN = montoVenta_;
    c.MONEDA = telefonoConfirmacion(vista_.numero);
    return entorno_.confirmar ? entorno_.confirmar(c) : false;
}

void TeleMasController::recargar() {
    if (cerrada_ || !vista_.recargarHabilitado || vista_.espera > 0 || familia_->pendiente() || atendiendo_)
        return;
    const QString numero = clipped(vista_.numero);
    bool digitos = numero.size() == 8;
    for (const QChar c : numero)
        digitos = digitos && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digitos) {
        contexto_->mostrar(QStringLiteral("EL NUMERO DE TELEFONO TIENE QUE SER DE 8 DIGITOS"),
                           QStringLiteral("Validacion"));
        return;
    }
    if (vista_.montoTA <= 0) {
        contexto_->mostrar(QStringLiteral("El monto debe ser mayor que cero"), QStringLiteral("Validacion"));
        return;
    }
    montoVenta_ = vista_.montoTA * 100;
    if (!ConfirmarRecarga()) {
        contexto_->mostrar(QStringLiteral("Operacion cancelada"), QStringLiteral("Mensaje"));
        return;
    }
    vista_.recargarHabilitado = false;
    vista_.ocupado = true;
    emit cambio();
    EnviarRecarga();
}

void TeleMasController::EnviarRecarga() {
    // The document counter is advanced and saved before the request: each top-up has a number of its own.
    // With it, in the same transaction, the pending record that survives a crash until the sale is recorded
    // or refused.
    pendientes::OperacionPendiente op = contexto_->nueva(pendientes::clase::Recarga);
    op.Operacion = link::operationOf(tipo_);
    op.Cia = link::companyOf(tipo_);
    op.Telefono = clipped(vista_.numero);
    op.Monto = vista_.montoTA * 100;
    op.Datos = {{QStringLiteral("NombreFavorito"), vista_.nombreSelect},
                {QStringLiteral("ImprimirEnIngles"), vista_.imprimirEnIngles ? 1 : 0},
                {QStringLiteral("RecargarDeNuevo"), vista_.recargarDeNuevo ? 1 : 0}};
    if (!contexto_->guardar(op, link::ContextoVenta::Contador::Avanzar)) {
        vista_.recargarHabilitado = true; // nothing went out: the clerk has been told
        vista_.ocupado = false;
        emit cambio();
        return;
    }
    correlativo_ = contexto_->configuracion().CORRELATIVOACTUAL;
    vista_.botonHabilitado.fill(false);
    ciaPedida_ = link::companyOf(tipo_);
    favoritoEnviado_ = vista_.nombreSelect;

    link::TopUp topUp;
    topUp.kind = tipo_;
    topUp.monto = vista_.montoTA;
    topUp.telefono = clipped(vista_.numero);
    topUp.fecha = entorno_.hoy();
    topUp.correlativo = correlativo_;
    const link::Identity id = contexto_->identidad();

    if (glo_.USAUSAURLVENTA != 0) {
        const QByteArray url = link::recargaUrl(glo_.ServidorWeb, quint16(glo_.PuertoWeb), id, topUp);
        net::logTalk(QStringLiteral("wnTeleMas: recarga por HTTP, documento %1")
                         .arg(link::documento(id.detallista, correlativo_)));
        // Its re-queries go over TCP: their failures leave the record alone.
        contexto_->operacion().marcarEnviada();
        vista_.espera = 1;
        emit cambio();
        web_->fetch(QUrl::fromEncoded(url));
        return;
    }
    link_->close();
    vista_.espera = 1;
    emit cambio();
    contexto_->enviar(*link_, link::Route::ConectarServidorOperador(tipo_), link::recarga(id, topUp));
}

void TeleMasController::EnviarReconsulta() {
    // The same documento and idtrans as the sale; an HTTP top-up is re-queried over TCP as well. A re-query
    // that cannot connect shows the connecting routine's message; the series waits while it is open and
    // then goes on to its time-out.
    link_->send(link::Route::ConectarServidorOperador(tipo_),
                link::reconsulta(contexto_->identidad(), correlativo_));
}

void TeleMasController::terminarEspera() {
    vista_.espera = 0;
    vista_.ocupado = false;
}

void TeleMasController::esperaEnCero() {
    vista_.espera = 0;
    emit cambio();
}

// ---- Other controls ----

void TeleMasController::limpiar() {
    vista_.numero.clear();
    vista_.nombreSelect.clear();
    vista_.montoTA = 0;
    // While a top-up waits for its reply "&Recargar" stays disabled.
    if (vista_.espera == 0 && !familia_->pendiente())
        vista_.recargarHabilitado = true;
    emit cambio();
}

void TeleMasController::regresarAPines() {
    vista_.tabVisible[int(Tab::TAB1)] = true;
    vista_.tabVisible[int(Tab::TAB2)] = false;
    emit cambio();
    // The stock is asked again whatever the cache holds, but never over a sale that waits for its reply.
    if (vista_.espera == 0 && !familia_->pendiente())
        EnviarExistencia();
    emit seleccionarTab(Tab::TAB1);
}

void TeleMasController::seleccionarFavorito(const storage::NumeroFavorito& favorito) {
    vista_.numero = favorito.NUMERO.left(15);
    vista_.nombreSelect = favorito.NOMBRE.left(30);
    emit cambio();
    emit seleccionarTab(Tab::TAB3);
    emit enfocarMonto();
}

// ---- Timer ----

void TeleMasController::avanzarTicker(qint64 ahora) {
    if (ticker_.avanzar(ahora)) {
        vista_.ticker = ticker_.mostrado();
        emit cambio();
    }
}

void TeleMasController::tick() {
    if (cerrada_)
        return;
    // While one of the window's connections is being opened (or its failure is on screen) the wait
    // counters stand still: the series counts from the send.
    if (link_->isConnecting())
        return;
    QPointer<TeleMasController> alive(this);
    if (vista_.espera > 0) {
        const qint64 n = ++vista_.espera;
        emit cambio();
        if (std::find(TicksReconsulta.begin(), TicksReconsulta.end(), n) != TicksReconsulta.end()) {
            EnviarReconsulta();
            if (!alive)
                return;
        } else if (n >= TickAbandono) {
            // Whether it was sold is unknown: its record stays for the next start.
            contexto_->operacion().abandonar();
            terminarEspera();
            link_->close();
            web_->abort();
            emit cambio();
            contexto_->mostrar(QString::fromLatin1(MensajeTimeout));
            if (!alive)
                return;
            emit cerrar();
            return;
        }
    }
    familia_->tick();
}

bool TeleMasController::puedeCerrar() const {
    return vista_.espera == 0 && !familia_->pendiente() && !atendiendo_;
}

void TeleMasController::cerrando() {
    cerrada_ = true;
    familia_->cerrando(); // an operation still in doubt keeps its record
    link_->close();
    web_->abort();
}

// ---- Replies ----

void TeleMasController::ProcesarRespuesta(const xml::ReplyDocument& r) {
    if (cerrada_)
        return;
    QPointer<TeleMasController> alive(this);
    vista_.ocupado = false;
    link_->close();
    const QString op = link::operacion(r);
    atendiendo_ = true;
    if (op == QLatin1String("socket_abajo")) {
        // The server's sale service is down: nothing is waited for any more. A top-up in flight may have been
        // sold before (the answer may be a re-query's): its record stays for the next start.
        if (contexto_->operacion().operacion().Clase == pendientes::clase::Recarga)
            contexto_->operacion().abandonar();
        terminarEspera();
        web_->abort();
        emit cambio();
        familia_->socketAbajo(); // a PIN sale in flight: its record goes (the service did not take it) // the
                                 // message, then the window closes
        if (!alive)
            return;
    } else if (op == QLatin1String("xta_disp")) {
        vista_.tiempoAire = r.integer(QStringLiteral("tiempoaire"));
        const bool disponible = vista_.tiempoAire == 1;
        if (!disponible)
            vista_.mensajeTA = link::storedText(r, QStringLiteral("mensajeta")).left(5000);
        vista_.tabVisible[int(Tab::TAB3)] = disponible;
        vista_.tabVisible[int(Tab::TAB5)] = disponible;
        vista_.tabVisible[int(Tab::TAB4)] = !disponible;
    } else if (op == QLatin1String("ta_ice_rec") || op == QLatin1String("ta_tuyo_rec") ||
               op == QLatin1String("ta_fmovil_rec")) {
        respuestaRecarga(op, r);
    } else if (op == QLatin1String("respuesta")) {
        familia_->respuesta(r);
    } else if (op == QLatin1String("existencia")) {
        respuestaExistencia(r);
    } else if (op == QLatin1String("saldo")) {
        vista_.saldo = r.scaled(QStringLiteral("saldo"), 2);
        vista_.saldoFecha = link::replyDay(r);
        vista_.saldoHora = link::replyTime(r);
    }
    if (!alive)
        return;
    atendiendo_ = false;
    emit cambio();
}

void TeleMasController::respuestaRecarga(const QString& op, const xml::ReplyDocument& r) {
    if (vista_.espera == 0)
        return; // no top-up waits: a late or repeated reply is not taken
    // A reply that refuses the sale ends its pending record; a confirmed one ends it with the sale's row (the
    // receipt step reads the same code the same way). A reply without its code tells nothing: the record
    // stays for the next start and the window ends as after a time-out.
    const link::Resultado resultado = link::resultado(r);
    if (resultado == link::Resultado::Rechazada)
        contexto_->operacion().descartar();
    terminarEspera();
    web_->abort();
    emit cambio();
    // No code, or a confirmed amount, day or time its row cannot hold (a malformed reply): whether the top-up
    // was made is unknown, nothing is recorded, its record stays for the next start and the window ends as
    // after a time-out. The re-query at the next start reads the amount the same way.
    QString fueraDeRango;
    if (resultado == link::Resultado::Confirmada)
        fueraDeRango = link::fueraDeRango(pines::valorRecarga(r), r);
    if (resultado == link::Resultado::Desconocida || !fueraDeRango.isEmpty()) {
        QPointer<TeleMasController> alive(this);
        if (!fueraDeRango.isEmpty())
            contexto_->respuestaFueraDeRango(fueraDeRango);
        else
            contexto_->respuestaSinCodigo();
        if (alive)
            emit cerrar();
        return;
    }
    const QString linea =
        QStringLiteral("Tiempo Aire ") + clipped(link::storedText(r, QStringLiteral("telefono"))) +
        QStringLiteral(" Monto: ") + link::plainAmount(r.scaled(QStringLiteral("valor"), 2)) +
        QStringLiteral(" Expira: ") + QString::number(r.integer(QStringLiteral("dias_exp"))) +
        QStringLiteral(" dias") + CRLF;
    glo_.MENSAJESERVIDOR.prepend(linea);
    if (entorno_.recibos) {
        DatosVenta d = datos();
        d.Pendiente = contexto_->operacion().entregar();
        entorno_.recibos->ImprimirReciboRecarga(op, r, d, *this);
    }
    contexto_->operacion().abandonar(); // nothing records it here: its record stays for the next start
}

void TeleMasController::respuestaExistencia(const xml::ReplyDocument& r) {
    for (int i = 0; i < NumeroBotones; ++i)
        vista_.botonOculto[i] = r.integer(QString::fromLatin1(botonesValor()[i].elemento)) != 0;
    glo_.ExistenciaEnCache = 1;
    glo_.ExistenciaMov = bitsOcultos(vista_.botonOculto);
}

} // namespace vexa::telemas
