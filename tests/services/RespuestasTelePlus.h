// The server's reply to a TelePlus collection ("teleplus") or activation ("tvp_activacion") as the authorisation
// server double sends it, for the TelePlus controller's and window's tests: approved ("00") or refused with
// "Contrato no existe", dated 15 March 2024 at `hora`.
#pragma once

#include "fakes/AuthServerDouble.h"
#include "platform/storage/Clock.h"

#include <QDate>
#include <QTime>

inline QByteArray respuestaTelePlus(const QString& operacion, const QString& errorcode, QTime hora) {
    const bool activacion = operacion == QLatin1String("tvp_activacion");
    return vexa::fakes::AuthServerDouble::replyXml(
        {{"operacion", operacion},
         {"correlativo", "123456"},
         {"fecha", QString::number(vexa::storage::clock::dayNumber(QDate(2024, 3, 15)))},
         {"hora", QString::number(vexa::storage::clock::timeNumber(hora))},
         {"dias_exp", "30"},
         {"idtrans", "4711"},
         {activacion ? "num_serie" : "identity", activacion ? "TVP-998877" : "ABC"},
         {"valor", activacion ? "15000.00" : "5000.00"},
         {"errorcode", errorcode},
         {"errordes", errorcode == "00" ? "Transaccion aprobada" : "Contrato no existe"},
         {"estadorecarga", "1"},
         {"detallerecarga", "Aplicada"}});
}
