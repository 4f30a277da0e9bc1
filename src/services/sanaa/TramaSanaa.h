#pragma once

// The sanaa folder holds the SANAA water-bill service: its request and reply frames (this file) and their
// fixed fields, the link to the host, the payment, the reversal, the audit rows and the closing's file. It
// belongs to the services layer and uses sales (the link's requests and its operation in flight), core and
// platform.

#include "core/GrupoSanaa.h"
#include "services/sanaa/CamposFijos.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The SANAA protocol: 38-byte requests of four types and the 319-byte reply, one pair per TCP connection.
namespace vexa::sanaa {

inline constexpr int LargoTrama = 38;
inline constexpr int LargoRespuesta = 319;

// What every request but the payment carries besides its number.
struct DatosTrama {
    QString codigoCaja;       // CON:CODIGOCAJA: its first 4 characters are sent
    QString codigoBanco;      // CON:CODIGOBANCO: 1 character
    qint64 correlativo = 0;   // CON:CORELATIVOSANAA, sent as 4 digits
    QDateTime momento;        // the terminal's date and time
};

// The four requests, always 38 bytes.
// "00" (a clipped entry of exactly 10 characters: the notice) or "01" (the commercial account, 15 digits).
QByteArray tramaConsulta(const QString& valorConsulta, const DatosTrama& datos);
// "11": the notice of the last consult in 15 digits, its BCID as the consult gave it, the bank code.
QByteArray tramaPago(qint64 aviso, const QString& bcid, const QString& codigoBanco);
// "21": the notice to reverse in 15 digits.
QByteArray tramaReversion(qint64 aviso, const DatosTrama& datos);

// How much of a reply is read: everything after a consult or a reversal, positions 246-319 after a payment.
enum class Lectura { Todo, SoloPago };
// Reads a reply into the bill group; a reply shorter than 319 bytes leaves the missing fields blank or zero.
void leerRespuesta(const QByteArray& respuesta, GrupoSanaa& dta, Lectura lectura);

// The first digit field of a consult reply that breaks the fixed layout (a letter, a sign ...), by its name;
// empty when every one holds digits (or blanks) only.
QString campoNumericoInvalido(const QByteArray& respuesta);

// What the paid flag of a consult (position 152) says of the bill: "1" paid, "0" not paid yet; any other
// text (a blank, another character) says neither.
enum class EstadoPagado { Pagado, NoPagado, Ilegible };
EstadoPagado estadoPagado(const QString& pagado);

// The positions of the reply's fields.
namespace respuesta {
inline constexpr CampoFijo Aviso{1, 10}, LecturaActual{11, 5}, LecturaAnterior{16, 5}, Consumo{21, 5},
    Periodo{26, 7}, Categoria{33, 2}, SubCategoria{35, 2}, Agua{37, 13}, Alcantarillado{50, 13}, Mora{68, 13},
    TotalPagar{81, 13}, CuentaComercial{94, 12}, Nombre{106, 40}, DescuentoJubilado{146, 6}, Pagado{152, 1},
    SaldoPendiente{153, 13}, Direccion1{166, 40}, Direccion2{206, 40}, Banco{246, 1}, BCID{247, 20},
    ErrorMessage{270, 40}, Confirmacion{310, 10};
}

} // namespace vexa::sanaa
