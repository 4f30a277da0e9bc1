/*
 * Turns a TelePlus request into a price, a refusal or an approval, drawing on the caller's counter
 * only for approvals.
 */
#include "TelePlusSim.h"

#include "fakes/AuthServerDouble.h"
#include "platform/storage/Clock.h"

#include <QRandomGenerator>

namespace vexa::sim {

// The price query is answered first and uses no transaction id; collections and activations then
// share the rest.
QByteArray respuestaTelePlus(const xml::ReplyDocument& doc, qint64& correlativo) {
    using fakes::AuthServerDouble;
    const QString op = doc.text(QStringLiteral("operacion"));
    if (op == QLatin1String("tvp_activacion_monto"))
        return AuthServerDouble::replyXml({{"operacion", op},
                                           {"valor", PrecioActivacion},
                                           {"errorcode", "00"},
                                           {"errordes", "Precio de activacion"}});
    const bool activacion = op == QLatin1String("tvp_activacion");
    if (op != QLatin1String("teleplus") && !activacion)
        return {};
    // The upper bound is excluded, so the id runs from 100000 to 999998 and has six digits.
    const QString idtrans = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
    const QString valor = doc.text(QStringLiteral("valor")).trimmed();
    // Only collections are checked against the refused contract. Returning before the increment
    // below means a refusal takes no correlativo.
    if (!activacion && doc.text(QStringLiteral("tp_contrato")).trimmed() == QLatin1String(ContratoRechazado))
        return AuthServerDouble::replyXml({{"operacion", op},
                                           {"idtrans", idtrans},
                                           {"identity", ""},
                                           {"valor", valor},
                                           {"dias_exp", "0"},
                                           {"errorcode", "05"},
                                           {"errordes", "Contrato no existe"}});
    // One reply serves both operations: an activation with id 123456 carries num_serie
    // "TVP123456", a collection carries identity "TPL". The amount is echoed as received, only
    // trimmed.
    return AuthServerDouble::replyXml({
        {"operacion", op},
        {"correlativo", QString::number(++correlativo)},
        {"fecha", QString::number(storage::clock::today())},
        {"hora", QString::number(storage::clock::now())},
        {"dias_exp", "30"},
        {"idtrans", idtrans},
        {activacion ? "num_serie" : "identity", activacion ? "TVP" + idtrans : QStringLiteral("TPL")},
        {"valor", valor},
        {"errorcode", "00"},
        {"errordes", activacion ? "Activacion aprobada" : "Pago aplicado"},
        {"estadorecarga", "1"},
        {"detallerecarga", "Aplicada"},
    });
}

} // namespace vexa::sim
