#pragma once

#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <QVector>

// An operation that moves money and that a peer (the authorisation server, the lottery service, the SANAA host)
// may have made while the terminal has not recorded it yet. Its record is written before the request leaves (in
// the transaction that advances the document counter, where the sale has one) and deleted in the transaction that
// writes the operation's rows, or when a reply refuses the operation. A record that outlives its window (a crash,
// a power cut, a time-out) is dealt with at the next start: re-queried where the protocol can, else shown to the
// clerk with its details. So an operation a peer confirmed is never lost silently and never recorded twice.
namespace vexa::pendientes {

// The kinds of operation, as stored in OperacionPendiente.Clase.
namespace clase {
inline const QString Recarga = QStringLiteral("recarga");                      // Kolbi, Full Movil, Tuyo top-ups
inline const QString PinIce = QStringLiteral("pin_ice");                       // ICE mobile PIN
inline const QString TarjetaIce = QStringLiteral("tarjeta_ice");               // ICE cards (Viajera, Colibri, ...)
inline const QString PinInternet = QStringLiteral("pin_internet");             // internet PINs and Gamex
inline const QString VentaPines = QStringLiteral("venta_pines");               // the PIN sale window's products
inline const QString TelePlusCobro = QStringLiteral("teleplus_cobro");         // TelePlus collection
inline const QString TelePlusActivacion = QStringLiteral("teleplus_activacion"); // TelePlus activation
inline const QString RegistroUnico = QStringLiteral("registro_unico");         // Registro Unico payment
inline const QString Yuplon = QStringLiteral("yuplon");                        // Yuplon coupon purchase
inline const QString PremioJps = QStringLiteral("premio_jps");                 // lottery prize claim
inline const QString PagoSanaa = QStringLiteral("pago_sanaa");                 // SANAA bill payment
inline const QString ReversoSanaa = QStringLiteral("reverso_sanaa");           // SANAA reversal
} // namespace clase

struct OperacionPendiente {
    qint64 Id = 0;          // given by guardar(), unique among the records
    QString Clase;          // one of clase::
    QString Operacion;      // the request's operation ("ta_ice_rec", "vender", ...), empty when it has none
    QString Cia;            // company ("ICETA", "RAC", "RU", "SANAA", ...)
    QString Ventana;        // the window that sent it ("wnTeleMas", ...)
    QString Telefono;       // as the kind has them, else empty
    QString Contrato;       // TelePlus contract, SANAA commercial account
    QString Aviso;          // SANAA notice
    QString Recibo;         // lottery or Registro Unico receipt, Yuplon offer
    QString Identidad;      // the customer's identity number
    QString Producto;       // the product, card or PIN type as the clerk knows it
    qint64 Monto = 0;       // in cents (whole colones * 100)
    QString Moneda;         // "" colones, "USD" dollars
    QString Documento;      // documento / idtrans as sent, empty when the request carries none
    qint64 Correlativo = 0; // the counter the request was sent with (0 when none)
    QString Vendedor;       // the clerk's login
    QString NombreVendedor; // and full name
    QDateTime Hora;         // when the request was prepared (UTC)
    QVariantMap Datos;      // what a kind needs besides, to re-query or record it (stored as JSON)
};

// The table OperacionPendiente of this thread's connection (created when missing; records an older version
// left in its table VentaPendiente are carried over once). Each call runs in the caller's transaction when
// there is one.
// Writes `op` and sets op.Id.
bool guardar(OperacionPendiente& op, storage::Error* error = nullptr);
bool borrar(qint64 id, storage::Error* error = nullptr);
// Keeps in record `id`'s Datos the host and port its request went out to (Datos "Host" and "Puerto"), so a
// re-query reaches the same server even when the hosts moved since.
bool anotarDestino(qint64 id, const QString& host, quint16 puerto, storage::Error* error = nullptr);
inline const QString DatoHost = QStringLiteral("Host");
inline const QString DatoPuerto = QStringLiteral("Puerto");
// A SANAA payment's or reversal's record: the audit table's last row when it was written (a row of its notice
// past it was written after it), and a reversal's, the row of the payment it reverses.
inline const QString DatoFilaAuditoria = QStringLiteral("FilaAuditoria");
inline const QString DatoFilaReversada = QStringLiteral("FilaReversada");
// Every record, oldest first.
QVector<OperacionPendiente> todas(storage::Error* error = nullptr);

// A record no answer settled, ended by a supervisor who has read it: the record goes and a row of the
// terminal's audit table (Auditoria, TIPO TipoRevisada) keeps who ended it (NUMEROVENDEDOR: the login; the
// name in EVENTO), when (FECHA, HORA: local), its documento's counter (CORRELATIVO) and the record's text
// (EVENTO), together in one transaction (the caller's, when there is one).
inline const QString TipoRevisada = QStringLiteral("PENDIENTE REVISADA");
bool darPorRevisada(const OperacionPendiente& op, const QString& login, const QString& nombre,
                    const QDateTime& cuando, storage::Error* error = nullptr);
// The records ended so, oldest first.
QVector<storage::Auditoria> revisadas(storage::Error* error = nullptr);

// Amount as the clerk reads it: "1,500.00" colones, "US$ 5.00" dollars.
QString montoTexto(const OperacionPendiente& op);
// The details that identify the operation to the clerk, one per line, joined with "|" (the message boxes'
// line break): the product or service as the clerk knows it ("Recarga Kolbi", "Pago SANAA"), its numbers,
// amount (none for a prize claim, whose prize is not known when it is written), documento, seller and time
// (local).
QString detalles(const OperacionPendiente& op);

} // namespace vexa::pendientes
