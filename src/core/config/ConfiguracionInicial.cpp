/*
 * Makes sure the configuration table holds record 1 before the terminal uses it. An existing
 * record is left as it is; otherwise built-in defaults are overlaid with the deployment settings'
 * values, matched by field name, and the result is added. Numeric texts pass through a strict
 * reader, and one bad value stops the whole creation. ProvisionarConfiguracion wraps this for
 * callers that need only a message.
 */
#include "core/config/ConfiguracionInicial.h"

#include "platform/storage/Dictionary.h"
#include "platform/storage/Rows.h"

#include <optional>

namespace vexa::config {
namespace {
const QString Seccion = QStringLiteral("Configuracion");
const QString LlaveCodigo = QStringLiteral("CON:XCONCODIGO");

// A whole number, or a DECIMAL(d,p) text such as "-12.5", scaled by 10^decimales.
std::optional<qint64> leerNumero(const QString& texto, int decimales) {
    const QString t = texto.trimmed();
    int i = 0;
    bool negativo = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        negativo = t[i++] == '-';
    qint64 n = 0;
    int enteros = 0, fraccion = 0;
    bool punto = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // With no decimals allowed, a point falls through to the digit test and is refused, as is
        // a second point.
        if (c == '.' && !punto && decimales > 0) {
            punto = true;
            continue;
        }
        if (c.unicode() < '0' || c.unicode() > '9')
            return std::nullopt;
        // Excess decimals are refused, not rounded: "1.234" fails for a field with two.
        if (punto && ++fraccion > decimales)
            return std::nullopt;
        if (!punto)
            ++enteros;
        // Checked before the multiplication, so the digits read never pass 18 nines and n cannot
        // overflow here.
        if (n > (Q_INT64_C(999999999999999999) - 9) / 10)
            return std::nullopt;
        n = n * 10 + (c.unicode() - '0');
    }
    // Refuses an empty text, a lone sign or a lone point; "5." and ".5" pass where decimals are
    // allowed.
    if (enteros + fraccion == 0)
        return std::nullopt;
    // Pads the missing decimals: "-12.5" with two gives n = 125, then 1250, returned as -1250.
    for (; fraccion < decimales; ++fraccion)
        n *= 10;
    return negativo ? -n : n;
}

storage::Configuracion valoresPredeterminados() {
    storage::Configuracion c;
    c.CODIGO = 1;
    c.TipoImpresora = 0;
    c.PuertoSerial = QStringLiteral("com1");
    c.Paridad = QStringLiteral("N");
    c.DataBits = QStringLiteral("8");
    c.StopBit = QStringLiteral("1");
    return c;
}

// Always returns false, so a caller can store the error and leave in one statement.
bool fallar(storage::Error* error, const storage::Error& e) {
    if (error)
        *error = e;
    return false;
}
} // namespace

bool CrearConfiguracionInicial(const DeploymentSettings& despliegue, storage::Error* error, bool* creado) {
    if (creado)
        *creado = false;
    storage::Table tabla(QString::fromLatin1(storage::Configuracion::Label));
    if (!tabla.open())
        return fallar(error, tabla.error());
    if (tabla.get(LlaveCodigo, {1}))
        return true;
    // Only a record reported as not found leads to creation; after another read error it is
    // unknown whether record 1 exists.
    if (tabla.error().code != storage::code::RecordNotFound)
        return fallar(error, tabla.error());

    const storage::TableDef* def = storage::findTable(tabla.label());
    if (!def)
        return fallar(error,
                      {storage::code::FileNotFound, QStringLiteral("La tabla Configuracion no existe."), {}});

    storage::Record r = valoresPredeterminados().toRecord();
    for (const storage::FieldDef& campo : def->fields) {
        if (campo.name.compare(QLatin1String("CODIGO"), Qt::CaseInsensitive) == 0)
            continue; // always record 1
        // A field the settings do not name keeps its default.
        if (!despliegue.contains(Seccion, campo.name))
            continue;
        const QString valor = despliegue.sectionValue(Seccion, campo.name);
        if (campo.isText()) {
            r.set(campo.name, valor);
            continue;
        }
        const std::optional<qint64> n =
            leerNumero(valor, campo.type == storage::FieldType::Decimal ? campo.decimals : 0);
        // Returning here, before the record is added, leaves the table unchanged, so a later start
        // can try again with corrected settings.
        if (!n)
            return fallar(error,
                          {storage::code::FieldNotInList,
                           QStringLiteral("El valor de %1 en la sección [Configuracion] de %2 no es un "
                                          "número válido.")
                               .arg(campo.name, QString::fromLatin1(DeploymentSettings::FileName)),
                           QStringLiteral("Error en Valor")});
        r.set(campo.name, *n);
    }
    // creado becomes true only after this succeeds, which lets a caller tell a new record from one
    // already there.
    if (!tabla.addValidated(r))
        return fallar(error, tabla.error());
    if (creado)
        *creado = true;
    return true;
}

bool ProvisionarConfiguracion(const DeploymentSettings& despliegue, QString* error) {
    storage::Error e;
    if (CrearConfiguracionInicial(despliegue, &e))
        return true;
    if (error)
        *error = e.message;
    return false;
}

} // namespace vexa::config
