#include "services/sanaa/ReversionSanaa.h"

#include "platform/storage/Clock.h"
#include "platform/storage/Storage.h"
#include "services/sanaa/AuditoriaSanaa.h"
#include "services/sanaa/PagoSanaa.h"
#include "services/sanaa/TramaSanaa.h"

namespace vexa::sanaa {

ReversionSanaaController::ReversionSanaaController(ProcessState& glo, EntornoReversionSanaa entorno,
                                                   QObject* parent)
    : QObject(parent), entorno_(std::move(entorno)), enlace_(this) {
    contexto_ = contextoSanaa(glo, QStringLiteral("ReversarPagoSANAA"), entorno_.mensajes,
                              entorno_.loginSupervisor, entorno_.nombreSupervisor, this);
    if (!entorno_.reloj)
        entorno_.reloj = [] { return QDateTime::currentDateTime(); };
    enlace_.openTimeoutMs = entorno_.openTimeoutMs;
    connect(&enlace_, &EnlaceSanaa::respuesta, this, &ReversionSanaaController::ProcesarRespuestaReversion);
    connect(&enlace_, &EnlaceSanaa::fallo, this, &ReversionSanaaController::alFallar);
}

void ReversionSanaaController::mostrar(const QString& texto, const QString& titulo, clerk::Icon icono) {
    contexto_->mostrar(texto, titulo, icono);
}

bool ReversionSanaaController::abrir() {
    storage::TypedTable<storage::Configuracion> t;
    std::optional<storage::Configuracion> c;
    if (t.open())
        c = t.get(QStringLiteral("CON:XCONCODIGO"), {1});
    if (!c) {
        mostrar(QStringLiteral("Error ubicandose en el registro de configuracion!"), QStringLiteral("Error"));
        return false;
    }
    config_ = *c;
    return true;
}

void ReversionSanaaController::reversar() {
    if (enlace_.ocupado())
        return;
    const qint64 aviso = numeroDeTexto(numero_);
    if (aviso <= 0) {
        mostrar(QStringLiteral("Digite el numero de aviso del pago a reversar (solo digitos)."),
                QStringLiteral("Error"));
        return;
    }
    QString host, error;
    quint16 puerto = 0;
    if (!destinoSanaa(config_, &host, &puerto, &error)) {
        mostrar(error, QStringLiteral("Error"));
        return;
    }
    if (config_.CODIGOBANCO.trimmed().isEmpty()) {
        mostrar(QStringLiteral("Falta el codigo de banco (CODIGOBANCO) en la configuracion."),
                QStringLiteral("Error"));
        return;
    }
    if (auto fresca = storage::TypedTable<storage::Configuracion>().get(QStringLiteral("CON:XCONCODIGO"), {1}))
        config_.CORELATIVOSANAA = fresca->CORELATIVOSANAA;
    // The reversal's pending record goes before the request, with the payment it reverses when it is ours
    // (its audit row) and the table's last row: a row of the notice written after the record shows that the
    // notice was paid again, so the reversal went through.
    pendientes::OperacionPendiente op = contexto_->nueva(pendientes::clase::ReversoSanaa);
    op.Cia = QStringLiteral("SANAA");
    op.Aviso = QString::number(aviso);
    op.Correlativo = config_.CORELATIVOSANAA;
    op.Datos = {{pendientes::DatoFilaAuditoria, ultimaFilaAuditoria()}};
    if (const auto pago = pagoPorReversar(aviso)) {
        op.Monto = pago->MONTO;
        op.Datos.insert(QStringLiteral("Confirmacion"), recortado(pago->CONFIRMACION).trimmed());
        op.Datos.insert(pendientes::DatoFilaReversada, pago->rowId);
    }
    if (!contexto_->guardar(op, link::ContextoVenta::Contador::Ninguno))
        return;
    aviso_ = aviso;
    enlace_.enviar(host, puerto,
                   tramaReversion(aviso, {config_.CODIGOCAJA, config_.CODIGOBANCO, config_.CORELATIVOSANAA,
                                          entorno_.reloj()}));
    emit cambio();
}

void ReversionSanaaController::tick() {
    enlace_.tick();
}

void ReversionSanaaController::cerrando() {
    enlace_.cancelar();
    contexto_->operacion().abandonar(); // a reversal still in doubt keeps its record
}

void ReversionSanaaController::alFallar(EnlaceSanaa::Fallo f, net::TcpClient::Error, const QString& texto) {
    // Nothing went out when the connection did not open or closed before the send; otherwise the reversal
    // may have been made: its record stays for the next start.
    if (f == EnlaceSanaa::Fallo::Apertura || f == EnlaceSanaa::Fallo::Envio)
        contexto_->operacion().descartar();
    else
        contexto_->operacion().abandonar();
    if (f == EnlaceSanaa::Fallo::Apertura)
        mostrar(mensajeNoConecta(), QStringLiteral("Error"));
    else if (f == EnlaceSanaa::Fallo::Envio)
        mostrar(texto);
    else
        mostrar(mensajeResultadoDesconocido(QStringLiteral("la reversion"), aviso_, texto),
                QStringLiteral("Reversion sin respuesta"));
    emit cambio();
}

void ReversionSanaaController::ProcesarRespuestaReversion(const QByteArray& r) {
    leerRespuesta(r, dta_, Lectura::Todo);
    emit cambio();
    if (recortado(dta_.ErrorMessage) == QLatin1String("REVERSO EXITOSO")) {
        // The payment's row is marked and the reversal's record deleted together.
        QString error;
        const Reversion hecho = marcarReversion(aviso_, storage::clock::timeNumber(entorno_.reloj().time()),
                                                contexto_->identidad().vendedor,
                                                &error, contexto_->operacion().entregar());
        if (hecho == Reversion::Error)
            mostrar(QStringLiteral("Error actualizando Auditoria ") + error);
    } else {
        contexto_->operacion().descartar(); // the service did not reverse it
    }
    mostrar(recortado(dta_.ErrorMessage));
    emit cerrar();
}

} // namespace vexa::sanaa
