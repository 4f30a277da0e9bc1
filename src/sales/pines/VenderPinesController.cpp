/*
 * Drives the PIN sale from the server's lists to the receipt. abrir() asks for the companies,
 * choosing one asks for its types, and choosing a type enables vender(), which needs two
 * agreements from the clerk before familia_ sends the request. Replies enter through
 * ProcesarRespuesta(), which fills the lists itself and leaves the sale to familia_, whose
 * callback ends in recibo(). What is being browsed (ciaActual_, vista_) is kept apart from what is
 * being sold (ciaVenta_, tipoVenta_), and the receipt uses the latter.
 */
#include "sales/pines/VenderPinesController.h"

#include "platform/storage/Storage.h"
#include "sales/link/Hosts.h"
#include "sales/link/Replies.h"
#include "sales/link/RequestsPines.h"
#include "sales/pines/MontosVenta.h"
#include "sales/telemas/Correlativo.h"

#include <QPointer>

#include <algorithm>

namespace vexa::pines {

namespace {
const QString ListaIncompleta = QStringLiteral("La lista de productos del servidor esta incompleta.");

// A field holding the GetPropertyFailed text is listed blank, so that text never reaches the clerk
// or the TipoPin table.
QString textoLista(const QString& text, int width) {
    return text == QLatin1String(xml::GetPropertyFailed) ? QString() : text.left(width);
}
} // namespace

qint64 codigoTipoPinComoNumero(const QString& codigo) {
    const QString t = codigo.trimmed();
    // Five characters are enough for 32767 and keep the conversion far from overflow. Leading
    // zeros count: "00007" gives 7, but "000007" is too long and gives 0.
    if (t.isEmpty() || t.size() > 5)
        return 0;
    // Checked digit by digit because toLongLong() would also take a sign.
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    const qint64 n = t.toLongLong();
    return n >= 1 && n <= 32767 ? n : 0;
}

int guardarTiposPin(const QVector<TipoPinVenta>& tipos) {
    storage::TypedTable<storage::TipoPin> tabla;
    // A table that can't be opened only costs the stored names: the caller ignores the count and
    // the types are still listed.
    if (!tabla.open())
        return 0;
    int added = 0;
    for (const TipoPinVenta& t : tipos) {
        const qint64 codigo = codigoTipoPinComoNumero(t.codigo);
        // The lookup also finds rows added earlier in this loop. Codes compare as numbers, so "7"
        // and "007" share key 7 and the first name stays.
        if (codigo == 0 || tabla.get(QStringLiteral("TIP:XTIPOPINCODIGO"), {codigo}))
            continue;
        storage::TipoPin fila;
        fila.CODIGOPIN = codigo;
        fila.NOMBRE = t.nombre;
        if (tabla.add(fila))
            ++added;
    }
    return added;
}

VenderPinesController::VenderPinesController(ProcessState& glo, const DeploymentSettings& deployment,
                                             const QString& modo, EntornoVenderPines entorno, QObject* parent)
    : QObject(parent), glo_(glo), deployment_(deployment), modo_(modo), entorno_(std::move(entorno)) {
    contexto_ = new link::ContextoVenta(glo_,
                                        {QStringLiteral("wnVenderPines"), entorno_.mostrar,
                                         entorno_.loginVendedor, entorno_.nombreVendedor, &deployment_},
                                        this);

    // The link is made from contexto_, and familia_ below needs both, so this order has to hold.
    link_ = contexto_->nuevoEnlace(opcionesEnlacePines(entorno_.openTimeoutMs),
                                   [this](const xml::ReplyDocument& r) { ProcesarRespuesta(r); });

    AjustesFamilia a;
    a.ruta = link::Route::ConectarServidorPinesVenta();
    // "EXCEDE CREDITO" is no sale here either.
    a.palabras = palabrasComunes(glo_, true);
    a.saldoBajo = AvisoSaldoBajo::TrasNoCodigo;
    a.textoSaldoBajo = textoSaldoBajo(QStringLiteral("Deposite a su cuenta prepago"));
    a.tituloSaldoBajo = QStringLiteral("Mensaje");
    // A TITI Online code comes in clear.
    a.cifrado = [this](const xml::ReplyDocument&) { return ciaVenta_ != QLatin1String(CiaTitiOnline); };
    a.recibo = [this](const xml::ReplyDocument& r, const QString& pin, qint64 pendiente) {
        recibo(r, pin, pendiente);
    };
    a.ticksEspera = telemas::TicksVentaPin;
    familia_ = new FamiliaPines(glo_, deployment_, *link_, *contexto_, std::move(a), this);
    // ocupada is refreshed before the signal is passed on, so a window that redraws on cambio sees
    // the lists already locked or released.
    connect(familia_, &FamiliaPines::cambio, this, [this] {
        actualizarOcupada();
        emit cambio();
    });
    connect(familia_, &FamiliaPines::cerrar, this, &VenderPinesController::cerrar);
}

VenderPinesController::~VenderPinesController() {
    cerrada_ = true;
}

// ocupada is a copy of the family's state, and the guards of elegirEmpresa(), elegirTipo() and
// vender() read the copy. It is only as fresh as the last cambio of familia_.
void VenderPinesController::actualizarOcupada() {
    vista_.ocupada = familia_->pendiente() || familia_->atendiendo();
}

// The companies arrive later in respuestaPinDis(); until then both lists are empty and the guards
// on the row index refuse any choice.
void VenderPinesController::abrir() {
    contexto_->leerConfiguracion();
    emit cambio();
    link_->send(link::Route::ConectarServidorPinesVenta(), link::pinDis());
}

void VenderPinesController::pedirTipos(const QString& codigo, const QString& nombre) {
    ciaActual_ = link::clipped(codigo);
    nombreCiaActual_ = nombre;
    // Emptied before the request goes out: ciaActual_ already names the new company, and a type
    // left from the previous one could otherwise be sold under the wrong code.
    vista_.tipos.clear();
    vista_.tipo = -1;
    vista_.vender = false;
    // A known company turns its own picture on and the others off, including the bag shown at the
    // start.
    const int imagen = ciaActual_ == QLatin1String(CiaConsultaLegal) ? ImagenConsultaLegal
                       : ciaActual_ == QLatin1String(CiaTitiOnline)  ? ImagenTiti
                       : ciaActual_ == QLatin1String(CiaMudis)       ? ImagenMudis
                                                                      : -1;
    if (imagen >= 0) // any other company leaves the pictures as they are
        for (int i = 0; i < NumeroImagenes; ++i)
            vista_.imagenes[i] = i == imagen;
    emit cambio();
    link_->send(link::Route::ConectarServidorPinesVenta(), link::tipoPin(ciaActual_));
}

void VenderPinesController::elegirEmpresa(int fila) {
    if (cerrada_ || vista_.ocupada || fila < 0 || fila >= vista_.empresas.size())
        return;
    vista_.empresa = fila;
    // A copy, not a reference: pedirTipos() emits cambio while it works, and the row must not
    // depend on the list staying unchanged.
    const EmpresaPin e = vista_.empresas[fila];
    pedirTipos(e.codigo, e.nombre);
}

void VenderPinesController::elegirTipo(int fila) {
    if (cerrada_ || vista_.ocupada || fila < 0 || fila >= vista_.tipos.size())
        return;
    vista_.tipo = fila;
    vista_.vender = true;
    emit cambio();
}

void VenderPinesController::vender() {
    if (cerrada_ || vista_.ocupada || !vista_.vender || vista_.tipo < 0 || vista_.tipo >= vista_.tipos.size())
        return;
    // Copied before the questions: while they are open a new list may replace vista_.tipos, and
    // the row index would then point at another type or past the end.
    const TipoPinVenta tipo = vista_.tipos[vista_.tipo];
    const QString nombreCia = link::clipped(nombreCiaActual_);
    const QString pregunta = QStringLiteral("Esta seguro que va vender un PIN ") + nombreCia + QStringLiteral(" de ") +
                             link::clipped(tipo.nombre) + QStringLiteral(" Valor:") + QString::number(tipo.valor);
    // Two dialogs follow, and either may outlive the controller, so alive and cerrada_ are tested
    // after each of them before a member is used.
    QPointer<VenderPinesController> alive(this);
    const bool si = entorno_.preguntar && entorno_.preguntar(pregunta, QStringLiteral("Validacion"));
    if (!alive || cerrada_ || !si)
        return;
    const std::optional<qint64> monto = centimosDeEntero(tipo.valor); // bounded when the list was read
    if (!monto)
        return;
    // From here on the sale's own fields are set. The cifrado setting and recibo() read ciaVenta_
    // when the reply comes, so it has to be in place before the request is sent.
    glo_.MontoVenta = *monto;
    ciaVenta_ = ciaActual_;
    tipoVenta_ = tipo;

    // Both amounts are in cents: a type of 2500 colones goes in as 250000. The company name is cut
    // to 20 characters for this window only; the pending record below uses it uncut.
    telemas::Confirmacion c;
    c.recarga = false;
    c.TIPOTARJETA = nombreCia.left(20);
    c.MONEDA = QStringLiteral("COLONES");
    c.VALORPIN = glo_.MontoVenta;
    c.MONTO = glo_.MontoVenta;
    const bool aceptada = entorno_.confirmar && entorno_.confirmar(c);
    if (!alive || cerrada_)
        return;
    // A No here is reported to familia_, while a No to the first question simply returns, since
    // nothing had been set by then.
    if (!aceptada) {
        familia_->cancelada(); // the window stays open, the type still chosen
        return;
    }
    pendientes::OperacionPendiente op =
        ventaPin(*contexto_, pendientes::clase::VentaPines, ciaVenta_, glo_.MontoVenta);
    // The trim matters when the company has no name, as in mode "1" with a list that doesn't
    // include TITI Online: the text would otherwise begin with a blank.
    op.Producto = (nombreCia + QLatin1Char(' ') + link::clipped(tipoVenta_.nombre)).trimmed();
    familia_->enviarVenta(
        link::venderTipoPin(contexto_->identidad(), glo_.MontoVenta, ciaVenta_, tipoVenta_.codigo), op);
}

void VenderPinesController::tick() {
    if (!cerrada_)
        familia_->tick();
}

bool VenderPinesController::puedeCerrar() const {
    return familia_->puedeCerrar();
}

// cerrada_ is set before the family and the link are shut down, so whatever they still deliver is
// ignored.
void VenderPinesController::cerrando() {
    cerrada_ = true;
    familia_->cerrando();
    link_->close();
}

void VenderPinesController::ProcesarRespuesta(const xml::ReplyDocument& r) {
    if (cerrada_)
        return;
    QPointer<VenderPinesController> alive(this);
    // Only the two list replies are handled here; for another operation name this handler does
    // nothing. alive is tested afterwards because a message shown meanwhile may end with the
    // controller destroyed.
    familia_->procesar(r, [&](const QString& op) {
        if (op == QLatin1String("pin_dis"))
            respuestaPinDis(r);
        else if (op == QLatin1String("tipo_pin"))
            respuestaTipoPin(r);
    });
    if (alive)
        emit cambio();
}

void VenderPinesController::respuestaPinDis(const xml::ReplyDocument& r) {
    vista_.empresas.clear();
    vista_.empresa = -1;
    // Codes and names come as two parallel lists, matched by index. With unequal counts the
    // companies stay empty, since one missing name would shift every pair after it.
    const QStringList codigos = r.items(QStringLiteral("codigo")), nombres = r.items(QStringLiteral("nombre"));
    const bool completa = codigos.size() == nombres.size();
    if (completa) {
        for (qsizetype i = 0; i < codigos.size(); ++i)
            vista_.empresas.push_back(
                {textoLista(nombres.at(i), 25), textoLista(codigos.at(i).trimmed(), 10)}); // a code
        // Sorted before the search below, because vista_.empresa is a row number in the sorted
        // list. Companies with equal names keep the server's order.
        std::stable_sort(vista_.empresas.begin(), vista_.empresas.end(),
                         [](const EmpresaPin& a, const EmpresaPin& b) { return a.nombre < b.nombre; });
    }
    if (modo_ != QLatin1String("1")) {
        // The codes and names are paired by their order: a list lacking one of them is not shown shifted.
        if (!completa)
            contexto_->mostrar(ListaIncompleta, QStringLiteral("Mensaje"));
        // Modes other than "1" stop here and wait for the clerk to choose a company.
        return;
    }
    // TITI Online only: its types are asked for whether or not the list names it.
    const QString titi = QString::fromLatin1(CiaTitiOnline);
    // Stays empty, and vista_.empresa stays -1, when the list doesn't name TITI Online or was
    // incomplete; the types are requested all the same.
    QString nombreTiti;
    for (int i = 0; i < vista_.empresas.size(); ++i)
        if (link::clipped(vista_.empresas[i].codigo) == titi) {
            vista_.empresa = i;
            nombreTiti = vista_.empresas[i].nombre;
        }
    // With the company list hidden the clerk has no other company to choose, so the types
    // requested below are the only ones on offer.
    vista_.listaEmpresas = false;
    vista_.imagenes = {true, false, false, false};
    pedirTipos(titi, nombreTiti);
}

void VenderPinesController::respuestaTipoPin(const xml::ReplyDocument& r) {
    vista_.tipos.clear();
    vista_.tipo = -1;
    vista_.vender = false;
    // Filled aside and moved into the view only after every record has passed, so a bad value
    // leaves the list empty and not half filled.
    QVector<TipoPinVenta> tipos;
    for (const xml::RecordReader& t : r.records(QStringLiteral("tipo"))) {
        TipoPinVenta tipo;
        tipo.codigo = textoLista(t.ownText().trimmed(), 10); // a code: the blanks around it are no part of it
        tipo.nombre = textoLista(t.attribute(QStringLiteral("nombre")), 25);
        // A value its sale's row cannot hold makes the list malformed: no type of it is offered.
        const std::optional<qint64> valor = xml::checkedInteger(t.attribute(QStringLiteral("valor")));
        // A value of 99999 passes; 100000 rejects the whole reply. vender() relies on this check
        // when it converts the chosen value to cents again.
        if (!valor || !centimosDeEntero(*valor)) {
            contexto_->mostrar(xml::outOfRangeText(QStringLiteral("valor")), QStringLiteral("Mensaje"));
            emit cambio();
            return;
        }
        tipo.valor = *valor;
        tipos.push_back(tipo);
    }
    vista_.tipos = tipos;
    // Stored before sorting, so among codes with the same number the first one the server sent
    // gives the name that is kept.
    guardarTiposPin(vista_.tipos);
    // The order is that of text, not of numbers: "10" comes before "9". No chosen row needs
    // adjusting, as tipo was reset to -1 above.
    std::stable_sort(vista_.tipos.begin(), vista_.tipos.end(),
                     [](const TipoPinVenta& a, const TipoPinVenta& b) { return a.codigo < b.codigo; });
}

void VenderPinesController::recibo(const xml::ReplyDocument& r, const QString& pinClaro, qint64 pendiente) {
    if (!entorno_.recibos)
        return;
    DatosPin d;
    // Taken from the fields frozen in vender(), not from the lists, so the receipt names what was
    // sold whatever the view shows by now.
    d.CiaPedida = ciaVenta_;
    d.Pendiente = pendiente;
    d.CodigoTipoPin = tipoVenta_.codigo;
    d.NombreTipoPin = tipoVenta_.nombre;
    // A company with a receipt of its own needs a branch here; without one its sale goes to
    // RegistrarSinRecibo(). Its picture is chosen separately, in pedirTipos().
    if (ciaVenta_ == QLatin1String(CiaConsultaLegal))
        entorno_.recibos->ImprimirReciboConsultaLegal(r, pinClaro, d);
    else if (ciaVenta_ == QLatin1String(CiaTitiOnline))
        entorno_.recibos->ImprimirReciboTitiOnline(r, pinClaro, d);
    else if (ciaVenta_ == QLatin1String(CiaMudis))
        entorno_.recibos->ImprimirReciboMudis(r, pinClaro, d);
    else
        entorno_.recibos->RegistrarSinRecibo(r, pinClaro, d);
}

} // namespace vexa::pines
