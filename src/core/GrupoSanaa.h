#pragma once

#include <QString>
#include <QtGlobal>

namespace vexa {

// A SANAA water bill as the service describes it: the payment window's DTA group and its process-wide copy
// MOD, which the payment receipt prints. Numbers are 64-bit; amounts are cents.
struct GrupoSanaa {
    QString Direccion1;         // up to 40 characters
    QString Direccion2;         // up to 40 characters
    qint64 Aviso = 0;           // notice number
    qint64 LecturaActual = 0;   // meter readings
    qint64 LecturaAnterior = 0;
    qint64 Consumo = 0;
    QString Periodo;            // up to 19 characters
    qint64 Categoria = 0;
    qint64 SubCategoria = 0;
    qint64 Agua = 0;            // cents
    qint64 Alcantarillado = 0;  // cents
    qint64 Medidor = 0;         // cents; the service never fills it
    qint64 TotalPagar = 0;      // cents
    QString CuentaComercial;    // up to 20 characters
    QString Nombre;             // up to 40 characters
    qint64 DescuentoJubilado = 0; // cents
    QString Pagado;             // "0": the bill is not paid yet
    qint64 SaldoPendiente = 0;  // cents
    qint64 Mora = 0;            // cents (the service sends it in whole units)
    QString Banco;              // 1 character
    QString Cajero;             // never filled
    QString BCID;               // the service's transaction code, 20 characters as sent
    qint64 ErroCode = 0;        // never filled
    QString ErrorMessage;       // the service's message, up to 40 characters
    QString Confirmacion;       // 10 characters
};

} // namespace vexa
