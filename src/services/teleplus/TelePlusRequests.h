#pragma once

#include "sales/link/Requests.h"
#include "sales/link/ServerLink.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// The TelePlus requests (collection "teleplus", activation "tvp_activacion" and its price
// "tvp_activacion_monto") and the connecting routine of the TelePlus window.
namespace vexa::teleplus {

inline constexpr const char* CiaCobro = "TVPLUS";
inline constexpr const char* CiaActivacion = "TVPACT";

// A collection on a customer contract.
struct Cobro {
    QString valor;    // LOC:VALOR as it stands: all of its 20 characters go in the request, blanks included
    QString contrato; // optional
    QString nombre;   // the customer's name
    QDate fecha;
    qint64 correlativo = 0; // the counter, already advanced for this collection
};

// A new customer's activation.
struct Activacion {
    qint64 precio = 0; // cents: the price the server gave
    QString contrato;
    QString nombre; // the activation's name
    QString telefono1;
    QString telefono2;
    QDate fecha;
    qint64 correlativo = 0;
};

// The value of LOC:VALOR as it is held: the typed digits, left-justified in its 20 characters.
QString valorCampo(const QString& typed);

QByteArray teleplus(const link::Identity& id, const Cobro& cobro);
QByteArray tvpActivacion(const link::Identity& id, const Activacion& activacion);
QByteArray tvpActivacionMonto(const link::Identity& id);

// ConectarTelePlus: PINES from ServidorPines; on failure ServidorActual := ServidorWeb when it was
// ServidorSistema, else ServidorSistema; the retry goes to ServidorPredeterminado on a port newly drawn
// from the PINES pool.
link::Route ConectarTelePlus();

} // namespace vexa::teleplus
