/*
 * Supplies the card window's stock reply, the rate that a sale's reply carries, and the demo
 * settings for these windows, keeping no state of its own.
 */
#include "TarjetasICE.h"

#include "fakes/AuthServerDouble.h"
#include "platform/DeploymentSettings.h"

namespace vexa::sim::tarjetas {

// The flags read backwards: "0" marks a value in stock and "1" one that has run out.
QByteArray existenciaICETEL() {
    using E = fakes::AuthServerDouble::ReplyElement;
    const QString tasa = QString::fromLatin1(TasaDolar);
    return fakes::AuthServerDouble::replyXmlWithAttributes({
        E{"operacion", "existencia", {}},
        E{"via500", "0", {}},
        E{"via5", "0", {{"tasa", tasa}}},
        E{"via10", "0", {{"tasa", tasa}}},
        E{"via20", "0", {{"tasa", tasa}}},
        E{"via1000", "0", {}},
        E{"via3000", "0", {}},
        E{"via5000", "0", {}},
        E{"via10000", "1", {}},
    });
}

QString tasaDeVenta(const QString& cia, qint64 valorCentimos) {
    // The limit is in cents, so 10000 is 100.00: a VIA of 20 arrives as 2000 and gets the dollar
    // rate, one of 500 arrives as 50000 and gets 1.0000.
    if (cia.trimmed().compare(QLatin1String("VIA"), Qt::CaseInsensitive) == 0 && valorCentimos < 10000)
        return QString::fromLatin1(TasaDolar);
    return QStringLiteral("1.0000");
}

void ajustesDemo(DeploymentSettings& d, quint16 puertoWeb) {
    d.setValue(QStringLiteral("PaginaActivacionFullmovil"),
               QStringLiteral("http://127.0.0.1:%1/activacion-fullmovil").arg(puertoWeb));
    d.setValue(QStringLiteral("TelefonoTigo"), QStringLiteral("2200-0000"));
    d.setValue(QStringLiteral("CorreoTigo"), QStringLiteral("recargas@tigo.demo"));
    d.setValue(QStringLiteral("WebTigo"), QStringLiteral("www.tigo.demo"));
    // Only filled when empty, so an address already in the file is kept, while the settings above
    // are overwritten.
    if (d.value(QStringLiteral("WebRedComercial")).isEmpty())
        d.setValue(QStringLiteral("WebRedComercial"), QStringLiteral("www.redcomercial.demo"));
}

} // namespace vexa::sim::tarjetas
