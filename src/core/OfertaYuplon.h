#pragma once

#include <QString>
#include <QtGlobal>

namespace vexa {

// One Yuplon coupon offer as listed (an entry of QMO). Texts keep at most their field's width.
struct OfertaYuplon {
    QString CODIGO;       // 20
    QString TITULO;       // 60
    QString PRECIO;       // 15, as text; read as a number where used
    QString IMAGENURL;    // 500
    QString DESCRIPCION;  // 1000
    QString DIRECCIONES;  // 200
    QString COORDENADAS;  // 50, "latitude,longitude"
    qint64 DESCUENTO = 0; // percent
    QString EXPIRACION;   // 20
    QString YOUMUSTKNOW1; // 1000
    QString YOUMUSTKNOW2; // 1000
    QString HIGHLIGHTS1;  // 1000
    QString HIGHLIGHTS2;  // 1000

    bool operator==(const OfertaYuplon&) const = default;
};

} // namespace vexa
