#pragma once

#include "receipts/reimpresion/Reimpresion.h"

#include <QVector>

// ReimprimirVenta: prints a past sale again from its stored row. The sale is fetched by its transaction
// number; the company code (clipped, lower case, matched whole) and the printer kind choose, from one table,
// what prints: a text reprint, a reprint routine, a voucher report, a service's voucher, or nothing.
namespace vexa::receipts {

// The product row a cell looks up before it prints.
enum class Lectura : quint8 {
    Ninguna,
    TipoPin,      // TipoPin by the integer part of VENT:Tasa
    RUVentas,     // RUVentas by VENT:NumeroSerieTarjeta
    VentaYuplon,  // VentaYuplon by VENT:NumeroTransaccion
    UltimoCarton, // the TicoBingoLocal row stored last
};

// What a cell does.
enum class Destino : quint8 {
    Nada,        // nothing prints and nothing is shown
    Rutina,      // a text reprint or reprint routine of this library, by name
    Comprobante, // a voucher report, by name
    Gancho,      // a service's voucher through its hook, by name
};

struct AccionReimpresion {
    Destino destino = Destino::Nada;
    const char* nombre = "";
    Lectura lectura = Lectura::Ninguna;
    bool mostrarRacZip = false; // VENT:RacZip is shown to the clerk first
    bool operator==(const AccionReimpresion& o) const;
};

struct FilaDespacho {
    const char* codigo;
    AccionReimpresion tipo0;  // text printer
    AccionReimpresion tipo1;  // wide voucher
    AccionReimpresion otros;  // narrow voucher (kinds 2, 3)
};

// The dispatch table, in the order its codes are compared.
const QVector<FilaDespacho>& tablaDespacho();
// The company key of a stored code: trailing blanks removed, lower case.
QString claveCompania(const QString& codigoCompania);
// The cell of a key and printer kind; Nada for a key that is not in the table.
AccionReimpresion accionReimpresion(const QString& clave, qint64 tipoImpresora);

// The transaction number an entry stands for: a whole number other than 0 that a transaction number can
// hold; nullopt for anything else (empty, letters, 0, too many digits).
std::optional<qint64> numeroTransaccion(const QString& entrada);

// The rows a cell prints: the sale and the product row it looks up (absent when not found).
VentaReimpresa leerFilas(const storage::Ventas& venta, Lectura lectura);

// The reprint of the sale numbered by `entrada`. A number that matches no sale shows "Aviso" and prints
// nothing; so does a Registro Unico or Yuplon sale whose own product row is missing, naming what is missing.
// Returns the cell that ran (Nada when nothing ran).
AccionReimpresion ReimprimirVenta(const QString& entrada, ContextoReimpresion& ctx);

// Runs a cell on the rows (the routine, voucher or hook it names).
void ejecutar(const AccionReimpresion& accion, const VentaReimpresa& filas, ContextoReimpresion& ctx);

} // namespace vexa::receipts
