/*
 * Builds the GET addresses for the lottery service as raw bytes. The url functions share one path:
 * inicio writes the base and the credentials, then each function adds its own accion and keys,
 * with the values passed through valorConsulta. Nothing is kept between calls and nothing is sent
 * from here. The result is already encoded, so a caller hands the bytes on unchanged: a second
 * encoding would turn each % into %25.
 */
#include "services/jps/JpsSolicitudes.h"

#include "core/ProcessState.h"
#include "platform/Text1252.h"

namespace vexa::jps {

namespace {
QString sinBlancosFinales(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// The base and the five identification keys, ending in "&".
QByteArray inicio(const IdentidadJps& id) {
    // The base is an address already, so it goes as plain UTF-8; percent-encoding it would break
    // its colon and slashes.
    QByteArray url = sinBlancosFinales(id.base.trimmed()).toUtf8();
    url += "?entidad=" + valorConsulta(id.entidad);
    url += "&recaudador=" + valorConsulta(id.recaudador);
    url += "&establecimiento=" + valorConsulta(id.establecimiento);
    url += "&usuario=" + valorConsulta(id.usuario);
    url += "&clave=" + valorConsulta(id.clave);
    url += "&";
    return url;
}
} // namespace

IdentidadJps IdentidadJps::from(const ProcessState& glo) {
    return {glo.URLServiciosPublicos, glo.JpsEntidad,  glo.JpsRecaudador,
            glo.JpsEstablecimiento,   glo.JpsUsuario, glo.JpsClave};
}

QByteArray valorConsulta(const QString& value) {
    // Encoding to Windows-1252 comes before escaping, so an n with tilde (byte F1) goes as %F1 and
    // not as the UTF-8 pair %C3%B1. A blank inside the value goes as %20, not as a plus sign.
    const QByteArray bytes = text1252::encode(sinBlancosFinales(value));
    QByteArray out;
    out.reserve(bytes.size());
    static const char hex[] = "0123456789ABCDEF";
    for (const char ch : bytes) {
        // Where char is signed, a byte above 7F would be negative without this cast, and c >> 4
        // would index before the start of hex.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

QByteArray urlConsultaSorteos(const IdentidadJps& id, const QString& cedula, const QString& producto,
                              const QString& numeroVendedor) {
    return inicio(id) + "accion=consultasorteos&cedulaconsultar=" + valorConsulta(cedula) +
           "&producto=" + valorConsulta(producto) + "&numerovendedor=" + valorConsulta(numeroVendedor);
}

QByteArray urlApuestasDeportivas(const IdentidadJps& id, const QString& sorteo, const QString& numeroVendedor) {
    return inicio(id) + "accion=consultaapuestasdeportivas&sorteo=" + valorConsulta(sorteo) +
           "&numerovendedor=" + valorConsulta(numeroVendedor);
}

QByteArray urlCambioPremio(const IdentidadJps& id, const QString& cedula, const QString& producto,
                           const QString& numeroVendedor, const QString& comprobante) {
    return inicio(id) + "accion=cambiopremio" + "&cedula=" + valorConsulta(cedula) +
           "&producto=" + valorConsulta(producto) + "&numerovendedor=" + valorConsulta(numeroVendedor) +
           "&comprobante=" + valorConsulta(comprobante);
}

} // namespace vexa::jps
