#include "services/sanaa/PagoSanaa.h"

#include "platform/storage/Clock.h"
#include "platform/storage/Storage.h"
#include "sales/link/Requests.h"
#include "services/sanaa/AuditoriaSanaa.h"
#include "services/sanaa/TramaSanaa.h"

namespace vexa::sanaa {

link::ContextoVenta* contextoSanaa(ProcessState& glo, const QString& ventana, clerk::MessageSink* mensajes,
                                   std::function<QString()> login, std::function<QString()> nombre,
                                   QObject* parent) {
    link::AjustesContexto ajustes;
    ajustes.ventana = ventana;
    ajustes.mostrar = [mensajes](const link::LinkMessage& m) {
        (mensajes ? *mensajes : clerk::defaultSink()).show(m);
    };
    ajustes.loginVendedor = std::move(login);
    ajustes.nombreVendedor = std::move(nombre);
    return new link::ContextoVenta(glo, std::move(ajustes), parent);
}

QString mensajeNoConecta() {
    return QStringLiteral("No se pudo conectar al sistema de captacion de Pagos del SANAA");
}

QString mensajeResultadoDesconocido(const QString& que, qint64 aviso, const QString& detalle) {
    return QStringLiteral("%1|No se sabe si %2 se proceso.|Consulte el aviso %3 para saber si se hizo.")
        .arg(detalle, que)
        .arg(aviso);
}

PagoSanaaController::PagoSanaaController(ProcessState& glo, EntornoPagoSanaa entorno, QObject* parent)
    : QObject(parent), glo_(glo), entorno_(std::move(entorno)), enlace_(this) {
    contexto_ = contextoSanaa(glo_, QStringLiteral("wnPagoSANAA"), entorno_.mensajes, entorno_.loginCajero,
                              entorno_.nombreCajero, this);
    if (!entorno_.reloj)
        entorno_.reloj = [] { return QDateTime::currentDateTime(); };
    enlace_.openTimeoutMs = entorno_.openTimeoutMs;
    connect(&enlace_, &EnlaceSanaa::respuesta, this, &PagoSanaaController::ProcesarRespuestaSanaa);
    connect(&enlace_, &EnlaceSanaa::fallo, this, &PagoSanaaController::alFallar);
}

bool PagoSanaaController::abrir() {
    storage::TypedTable<storage::Configuracion> t;
    if (!t.open())
        return false;
    const QVector<storage::Configuracion> filas = t.all();
    if (filas.isEmpty())
        return false;
    config_ = filas.first();
    return true;
}

void PagoSanaaController::mostrar(const QString& texto, const QString& titulo, clerk::Icon icono) {
    contexto_->mostrar(texto, titulo, icono);
}

DatosTrama PagoSanaaController::datosTrama() const {
    return {config_.CODIGOCAJA, config_.CODIGOBANCO, config_.CORELATIVOSANAA, entorno_.reloj()};
}

void PagoSanaaController::BTNCONSULTAR() {
    if (enlace_.ocupado())
        return;
    QString error;
    if (!destinoSanaa(config_, &host_, &puerto_, &error)) {
        mostrar(error, QStringLiteral("Error"));
        return;
    }
    if (config_.CODIGOBANCO.trimmed().isEmpty()) {
        mostrar(QStringLiteral("Falta el codigo de banco (CODIGOBANCO) en la configuracion."),
                QStringLiteral("Error"));
        return;
    }
    if (textoBoton_ == QLatin1String(TextoPagar)) {
        if (!entorno_.pregunta ||
            !entorno_.pregunta->ask(QStringLiteral("Esta seguro que quiere porcesar este pago?"),
                                    QStringLiteral("Confirmacion"), clerk::Icon::Question))
            return;
        // The notice and the service's transaction code of the last consult; the payment's record is written
        // once the connection stands.
        enviar(tramaPago(dta_.Aviso, dta_.BCID, config_.CODIGOBANCO), [this] {
            const bool ok = guardarPago();
            if (!ok)
                emit cambio();
            return ok;
        });
    } else {
        if (auto fresca = storage::TypedTable<storage::Configuracion>().get(QStringLiteral("CON:XCONCODIGO"), {1}))
            config_.CORELATIVOSANAA = fresca->CORELATIVOSANAA;
        enviar(tramaConsulta(valorConsulta_, datosTrama()));
    }
    valorConsulta_.clear();
    emit cambio();
}

bool PagoSanaaController::guardarPago() {
    // The payment's pending record goes before the request, a bill the service marks paid is never lost;
    // the message counter moves with it (the host counts the payment once it answers).
    pendientes::OperacionPendiente op = contexto_->nueva(pendientes::clase::PagoSanaa);
    op.Cia = QStringLiteral("SANAA");
    op.Aviso = QString::number(dta_.Aviso);
    op.Contrato = recortado(dta_.CuentaComercial).trimmed();
    op.Monto = dta_.TotalPagar;
    op.Datos = {{QStringLiteral("BCID"), dta_.BCID}, {pendientes::DatoFilaAuditoria, ultimaFilaAuditoria()}};
    if (!contexto_->guardar(op, &correlativoDelPago))
        return false; // nothing written: the clerk has been told
    config_.CORELATIVOSANAA = contexto_->operacion().operacion().Correlativo;
    return true;
}

void PagoSanaaController::enviar(const QByteArray& trama, std::function<bool()> alAbrir) {
    enlace_.enviar(host_, puerto_, trama, std::move(alAbrir));
}

void PagoSanaaController::limpiar() {
    if (enlace_.ocupado())
        return;
    dta_ = GrupoSanaa{};
    valorConsulta_.clear();
    pagado_.clear();
    textoBoton_ = QString::fromLatin1(TextoConsultar);
    emit cambio();
}

void PagoSanaaController::tick() {
    enlace_.tick();
}

void PagoSanaaController::cerrando() {
    enlace_.cancelar();
    contexto_->operacion().abandonar(); // a payment still in doubt keeps its record
}

void PagoSanaaController::alFallar(EnlaceSanaa::Fallo f, net::TcpClient::Error e, const QString& texto) {
    const bool pago = enlace_.ultimaTrama().startsWith('1');
    // Nothing went out when the connection did not open (no record was written then) or closed before the
    // send: no payment is in doubt, and the host has counted none.
    link::OperacionEnVuelo& enVuelo = contexto_->operacion();
    if (f == EnlaceSanaa::Fallo::Envio && enVuelo.abierta()) {
        const pendientes::OperacionPendiente& op = enVuelo.operacion();
        QString error;
        if (retirarPagoSinEnviar(op.Id, op.Datos.value(QStringLiteral("CorrelativoAnterior")).toLongLong(),
                                 op.Correlativo, &error))
            config_.CORELATIVOSANAA = op.Datos.value(QStringLiteral("CorrelativoAnterior")).toLongLong();
        else
            mostrar(error, QStringLiteral("Error"));
    }
    enVuelo.abandonar(); // after the send the payment's record stays for the next start
    if (f == EnlaceSanaa::Fallo::Apertura) {
        if (e == net::TcpClient::Error::Refused || e == net::TcpClient::Error::Timeout)
            mostrar(QStringLiteral("Servidor %1 Puerto: %2 no esta disponible.")
                        .arg(config_.SANAA_IP.trimmed(), config_.SANAA_PUERTO.trimmed()),
                    QStringLiteral("Error en TCP/IP Conexion"));
        else
            mostrar(texto, QStringLiteral("Error en TCP/IP Conexion"));
        mostrar(mensajeNoConecta(), QStringLiteral("Error"));
    } else if (f == EnlaceSanaa::Fallo::Envio) {
        mostrar(texto);
    } else if (pago) {
        // The payment may have gone through: the clerk checks it by consulting the notice.
        textoBoton_ = QString::fromLatin1(TextoConsultar);
        mostrar(mensajeResultadoDesconocido(QStringLiteral("el pago"), dta_.Aviso, texto),
                QStringLiteral("Pago sin respuesta"));
    } else {
        mostrar(texto + QStringLiteral("|Intente la consulta de nuevo."), QStringLiteral("Error"));
    }
    emit cambio();
}

void PagoSanaaController::ProcesarRespuestaSanaa(const QByteArray& r) {
    const QByteArray trama = enlace_.ultimaTrama();
    if (trama.startsWith('0')) {
        const QString campo = campoNumericoInvalido(r);
        if (!campo.isEmpty()) {
            // A bill read from a broken reply is never offered: its notice or amount could be anything.
            dta_ = GrupoSanaa{};
            pagado_.clear();
            textoBoton_ = QString::fromLatin1(TextoConsultar);
            emit cambio();
            mostrar(
                QStringLiteral("La respuesta del SANAA no tiene el formato esperado: el campo %1 no trae un "
                               "numero.|No se puede pagar con ella; haga la consulta de nuevo.")
                    .arg(campo),
                QStringLiteral("Error"));
            return;
        }
    }
    leerRespuesta(r, dta_, trama.startsWith('0') ? Lectura::Todo : Lectura::SoloPago);
    // Only a bill not paid yet is offered for payment; any other flag shows it as paid.
    if (estadoPagado(dta_.Pagado) != EstadoPagado::NoPagado) {
        pagado_ = QStringLiteral("SI");
        textoBoton_ = QString::fromLatin1(TextoConsultar);
    } else {
        pagado_ = QStringLiteral("NO");
        textoBoton_ = QString::fromLatin1(TextoPagar);
    }
    emit cambio();
    if (!trama.startsWith('1'))
        return;

    if (recortado(dta_.Confirmacion).trimmed().isEmpty()) {
        // No confirmation number: nothing is recorded, whatever the service's message says (the counter
        // moved with the record: the host counted the message). The clerk consults the notice again before
        // anything else; whether it was paid is not known, so its pending record stays and the next start
        // consults the notice too.
        contexto_->operacion().abandonar();
        textoBoton_ = QString::fromLatin1(TextoConsultar);
        emit cambio();
        mostrar(
            QStringLiteral("El SANAA no envio numero de confirmacion para el pago del aviso %1, asi que no "
                           "se registro nada.|Consulte el aviso de nuevo para saber si quedo pagado.")
                .arg(dta_.Aviso),
            QStringLiteral("Pago sin confirmacion"));
        return;
    }
    registrarPago();
}

void PagoSanaaController::registrarPago() {
    const link::Identity cajero = contexto_->identidad();
    storage::SanaaAuditoria fila =
        filaDePago(dta_, storage::clock::dayNumber(entorno_.reloj().date()), cajero.vendedor, cajero.nombre);
    // The audit row and the end of the payment's pending record, together. When it fails nothing of it was
    // kept: the payment keeps its record and the next start consults its notice.
    QString error;
    if (!registrarPagoSanaa(fila, contexto_->operacion().entregar(), &error))
        mostrar(error);
    glo_.MOD = dta_;
    if (entorno_.imprimirRecibo)
        entorno_.imprimirRecibo();
    mostrar(QStringLiteral("Pago procesado exitodamente|Confirmacion: ") + dta_.Confirmacion +
                QStringLiteral("|Aviso: ") + QString::number(dta_.Aviso) + QStringLiteral("|Nombre: ") +
                recortado(dta_.Nombre) + QStringLiteral("|Total a Pagar: ") + link::plainAmount(dta_.TotalPagar),
            QStringLiteral("Pago Procesado"));
    emit cerrar();
}

} // namespace vexa::sanaa
