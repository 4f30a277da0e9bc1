#pragma once

#include <QString>
#include <QtGlobal>

namespace vexa::principal {

// One sale of the web sales log (a record of ColaBitacoraWeb), as the day-detail service lists it.
struct RegistroBitacoraWeb {
    QString fecha;               // STRING(20)
    qint64 pinvouchernumber = 0; // transaction number
    QString typepin;             // STRING(10): "ICETA", "FMOVIL", ...
    QString serialnumber;        // STRING(20): for a top-up, the telephone, "-" and the transaction
    QString salesperson;         // STRING(10)
    qint64 facevalue = 0;        // DECIMAL(7,0): whole colones
    QString reversed;            // "SI" or "NO"
};

} // namespace vexa::principal
