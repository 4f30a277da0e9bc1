/*
 * Makes the cleaned copy of a sale that the recording code works from, leaving the received reply
 * untouched.
 */
#include "receipts/ResultadoVenta.h"

#include "receipts/ReceiptFormat.h"

namespace vexa::receipts {

ResultadoVenta ResultadoVenta::withoutMissing() const {
    ResultadoVenta r = *this;
    // A new QString member must be added to this list, or its marker would pass through.
    for (QString* s : {&r.CiaPedida, &r.correlativo, &r.cia, &r.pin, &r.num_serie, &r.telefono,
                       &r.ice_transid, &r.errorcode, &r.errordes, &r.detallerecarga, &r.racLogin, &r.racZip,
                       &r.CodigoTipoPin, &r.NombreTipoPin, &r.identity, &r.Contrato, &r.NombreCliente,
                       &r.NombreActivacion, &r.NombreFavorito})
        *s = present(*s);
    return r;
}

} // namespace vexa::receipts
