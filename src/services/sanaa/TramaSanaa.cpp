/*
 * Builds the 38-byte SANAA requests and turns the fixed-position reply into the bill group.
 * Consult and reversal frames share the tail made by cola; the payment frame instead carries the
 * BCID that leerRespuesta stored from the consult, so a consult has to come first. The payment
 * controller runs campoNumericoInvalido on a consult reply before leerRespuesta, then lets
 * estadoPagado decide whether the bill can be paid. It also tells a consult from a payment by the
 * frame's first character, '0' or '1'.
 */
#include "services/sanaa/TramaSanaa.h"

namespace vexa::sanaa {

namespace {

// A number zero-filled in `ancho` digits; a number that does not fit is sent as zeros.
QByteArray ceros(qint64 numero, int ancho) {
    // The fallback keeps the width, so the fields after it do not shift.
    QByteArray out;
    if (!cerosFijos(numero, ancho, &out))
        out = QByteArray(ancho, '0');
    return out;
}

// Till code, date, time, sequence (positions 18-37) and bank code (38).
QByteArray cola(const DatosTrama& d) {
    QByteArray t = textoFijo(d.codigoCaja, 4);
    t += textoFijo(d.momento.date().toString(QStringLiteral("yyyyMMdd")), 8);
    t += textoFijo(d.momento.time().toString(QStringLiteral("HHmm")), 4);
    // The remainder makes the sequence wrap instead of outgrowing its field: 12345 goes out as
    // 2345, where ceros alone would send 0000.
    t += ceros(d.correlativo % 10000, 4);
    t += textoFijo(d.codigoBanco, 1);
    return t;
}

} // namespace

QByteArray tramaConsulta(const QString& valorConsulta, const DatosTrama& datos) {
    const qint64 numero = numeroDeTexto(valorConsulta);
    // The five blanks pad the shorter number (2 + 10 + 5 = 17), so the tail starts at position 18
    // in both forms.
    if (recortado(valorConsulta).size() == 10)
        return "00" + ceros(numero, 10) + QByteArray(5, ' ') + cola(datos);
    return "01" + ceros(numero, 15) + cola(datos);
}

QByteArray tramaPago(qint64 aviso, const QString& bcid, const QString& codigoBanco) {
    // 2 + 15 + 20 + 1 = 38, which leaves the bank code last, as in the other requests.
    return "11" + ceros(aviso, 15) + textoFijo(bcid, 20) + textoFijo(codigoBanco, 1);
}

QByteArray tramaReversion(qint64 aviso, const DatosTrama& datos) {
    return "21" + ceros(aviso, 15) + cola(datos);
}

QString campoNumericoInvalido(const QByteArray& r) {
    using namespace respuesta;
    const struct {
        const char* nombre;
        CampoFijo campo;
    } digitos[] = {{"Aviso", Aviso},
                   {"Lectura Actual", LecturaActual},
                   {"Lectura Anterior", LecturaAnterior},
                   {"Consumo", Consumo},
                   {"Categoria", Categoria},
                   {"Sub Categoria", SubCategoria},
                   {"Agua", Agua},
                   {"Alcantarillado", Alcantarillado},
                   {"Mora", Mora},
                   {"Total Pagar", TotalPagar},
                   {"Descuento Jubilado", DescuentoJubilado},
                   {"Saldo Pendiente", SaldoPendiente}};
    // Table order decides which name is returned when several fields are bad; the clerk sees that
    // name in the message.
    for (const auto& d : digitos)
        if (!soloDigitos(cortar(r, d.campo)))
            return QString::fromLatin1(d.nombre);
    return {};
}

EstadoPagado estadoPagado(const QString& pagado) {
    if (pagado == QLatin1String("1"))
        return EstadoPagado::Pagado;
    if (pagado == QLatin1String("0"))
        return EstadoPagado::NoPagado;
    // The payment window treats this like a paid bill and does not offer it for payment.
    return EstadoPagado::Ilegible;
}

void leerRespuesta(const QByteArray& r, GrupoSanaa& d, Lectura lectura) {
    using namespace respuesta;
    // After a payment the bill fields keep the consult's values, which the audit row and the
    // receipt then use.
    if (lectura == Lectura::Todo) {
        d.Aviso = numeroDe(cortar(r, Aviso));
        d.LecturaActual = numeroDe(cortar(r, LecturaActual));
        d.LecturaAnterior = numeroDe(cortar(r, LecturaAnterior));
        d.Consumo = numeroDe(cortar(r, Consumo));
        d.Periodo = textoDe(cortar(r, Periodo));
        d.Categoria = numeroDe(cortar(r, Categoria));
        d.SubCategoria = numeroDe(cortar(r, SubCategoria));
        d.Agua = numeroDe(cortar(r, Agua));                     // cents as sent
        d.Alcantarillado = numeroDe(cortar(r, Alcantarillado)); // cents as sent
        // A sent 25 becomes 2500, in cents like the amounts above.
        d.Mora = numeroDe(cortar(r, Mora)) * 100;               // sent in whole units
        d.TotalPagar = numeroDe(cortar(r, TotalPagar));
        d.CuentaComercial = textoDe(cortar(r, CuentaComercial));
        d.Nombre = textoDe(cortar(r, Nombre));
        d.DescuentoJubilado = numeroDe(cortar(r, DescuentoJubilado));
        d.Pagado = textoDe(cortar(r, Pagado));
        d.SaldoPendiente = numeroDe(cortar(r, SaldoPendiente));
        d.Direccion1 = textoDe(cortar(r, Direccion1));
        d.Direccion2 = textoDe(cortar(r, Direccion2));
    }
    d.Banco = textoDe(cortar(r, Banco));
    d.BCID = textoDe(cortar(r, BCID));
    d.ErrorMessage = textoDe(cortar(r, ErrorMessage));
    d.Confirmacion = textoDe(cortar(r, Confirmacion));
}

} // namespace vexa::sanaa
