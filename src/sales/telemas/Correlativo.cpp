#include "sales/telemas/Correlativo.h"

#include "platform/storage/Storage.h"

namespace vexa::telemas {

namespace {
const QString kLlave = QStringLiteral("CON:XCONCODIGO");
}

bool LeerConfiguracion(storage::Configuracion* config) {
    storage::TypedTable<storage::Configuracion> table;
    if (!table.open())
        return false;
    const auto row = table.get(kLlave, {1});
    if (!row)
        return false;
    *config = *row;
    return true;
}

bool AvanzarCorrelativo(storage::Configuracion* config, QString* error,
                        const std::function<bool(const storage::Configuracion&, storage::Error*)>& tambien) {
    storage::TypedTable<storage::Configuracion> table;
    storage::Configuracion row;
    bool missing = false;
    storage::Error failure;
    const bool ok = storage::Database::inTransaction(
        [&] {
            if (!table.open()) {
                failure = table.error();
                return false;
            }
            const auto current = table.get(kLlave, {1});
            if (!current) {
                missing = !table.error() || table.error().code == storage::code::RecordNotFound;
                failure = table.error();
                return false;
            }
            row = *current;
            row.CORRELATIVOACTUAL += 1;
            if (!table.putFields(row, {QStringLiteral("CORRELATIVOACTUAL")})) {
                failure = table.error();
                return false;
            }
            return !tambien || tambien(row, &failure);
        },
        &failure);
    if (ok) {
        *config = row;
        return true;
    }
    if (error) {
        if (missing)
            *error = QStringLiteral("Archivo de configuracion esta vacio!|No se envio la venta.");
        else
            *error = QStringLiteral("No se pudo guardar el numero de documento en la configuracion:|%1 %2|"
                                    "No se envio la venta.")
                         .arg(failure.code)
                         .arg(failure.message);
    }
    return false;
}

} // namespace vexa::telemas
