/*
 * Reads configuration record 1 and hands out the next document number from it. The number is
 * advanced inside a database transaction together with the caller's optional extra step, so both
 * are kept or neither is. The caller's copy of the record changes along the way and is put back on
 * failure.
 */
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
    // Only the counter's own column is written, and read with the retailer code the document number is made
    // of: the record is wide, and the rest of it is what the caller read already.
    const QString campo = QStringLiteral("CORRELATIVOACTUAL");
    const QString detallista = QStringLiteral("NUMERODETALLISTA");
    storage::Table table(QString::fromLatin1(storage::Configuracion::Label));
    // The lambda changes *config before the outcome is known, so this copy is what a failure
    // restores.
    const storage::Configuracion antes = *config;
    bool missing = false;
    storage::Error failure;
    const bool ok = storage::Database::inTransaction(
        [&] {
            if (!table.open()) {
                failure = table.error();
                return false;
            }
            std::optional<storage::Record> current = table.getFields(kLlave, {1}, {campo, detallista});
            if (!current) {
                // No row and no table error also counts as missing, which selects the "vacio"
                // message below instead of the one with code and text.
                missing = !table.error() || table.error().code == storage::code::RecordNotFound;
                failure = table.error();
                return false;
            }
            // The increment starts from the value just read in this transaction, not from the
            // caller's copy: with 41 stored and a stale 38 in *config, the sale gets 42.
            config->CORRELATIVOACTUAL = current->number(campo) + 1;
            config->NUMERODETALLISTA = current->text(detallista);
            current->set(campo, config->CORRELATIVOACTUAL);
            if (!table.putFields(*current, {campo})) {
                failure = table.error();
                return false;
            }
            // Returning false here undoes the counter already written, so tambien should fill in
            // its error for the clerk's message.
            return !tambien || tambien(*config, &failure);
        },
        &failure);
    if (ok)
        return true;
    *config = antes;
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
