#pragma once

#include "platform/storage/Storage.h"

#include <QDateTime>
#include <QString>
#include <QVector>

// A top-up the server may have sold but the terminal has not recorded yet. Its record is written in the same
// transaction that advances the document counter, before the request goes out, and deleted in the
// transaction that adds the sale's Ventas row, or when a reply refuses the sale. A record that outlives its
// window (a time-out, a crash, a power cut) is re-queried at the next start, so a sale the server confirmed is
// never lost and never recorded twice.
namespace vexa::telemas {

struct VentaPendiente {
    QString Operacion;      // "ta_ice_rec", "ta_fmovil_rec" or "ta_tuyo_rec"
    QString Cia;            // "ICETA", "FMOVIL" or "TUYO"
    QString Telefono;       // as entered (8 digits)
    qint64 Monto = 0;       // whole colones
    QString Documento;      // retailer "-" counter, as sent
    qint64 Correlativo = 0; // the counter the sale was sent with
    QString Vendedor;       // the clerk's login
    QString NombreVendedor; // and full name, printed on the receipt
    QString NombreFavorito; // the favourite's name, when the number was picked from one
    qint64 ImprimirEnIngles = 0;
    qint64 RecargarDeNuevo = 0;
    QDateTime Hora; // when the request was prepared (UTC)
};

namespace pendientes {
// The table VentaPendiente of this thread's connection (created when missing). Each call runs in the
// caller's transaction when there is one.
bool guardar(const VentaPendiente& venta, storage::Error* error = nullptr);
bool borrar(const QString& documento, storage::Error* error = nullptr);
// Every record, oldest first.
QVector<VentaPendiente> todas(storage::Error* error = nullptr);
} // namespace pendientes

} // namespace vexa::telemas
