#pragma once

#include "sales/link/Requests.h"

#include <QByteArray>
#include <QString>

// The requests of the PIN sale window: the list of PIN companies, the types of one company, and the sale of
// a type. Layout A (declaration with a blank before "?>", CR LF after each line, none after "</raiz>").
namespace vexa::link {

// "pin_dis": the companies that sell PINs. No retailer, seller or identity.
QByteArray pinDis();
// "tipo_pin": the PIN types of a company (its code without trailing blanks).
QByteArray tipoPin(const QString& cia);
// "vender" of a PIN type: the sale request with "<pin_tipo>" right after "<cia>", indented by four blanks.
QByteArray venderTipoPin(const Identity& id, qint64 montoCentimos, const QString& cia, const QString& pinTipo);

} // namespace vexa::link
