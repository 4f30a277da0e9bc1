/*
 * Backs the favourites window: lists the rows by number or by name, finds the row for typed text,
 * and stores single-row changes. Each call that touches the table opens its own, and no state is
 * kept in between. The locator works on the list the caller holds, so that list has to be read
 * again after a change.
 */
#include "sales/telemas/Favoritos.h"

#include "platform/storage/Storage.h"

namespace vexa::telemas {

namespace {
QString campo(const storage::NumeroFavorito& f, OrdenFavoritos orden) {
    return orden == OrdenFavoritos::PorNumero ? f.NUMERO : f.NOMBRE;
}

QString textoError(const storage::Error& e) {
    // Falls back to the bare error code so that the clerk never gets an empty message.
    return e.message.isEmpty() ? QStringLiteral("Error %1 en la tabla de numeros favoritos").arg(e.code)
                               : e.message;
}
} // namespace

QString mensajeAccion(Solicitud solicitud) {
    switch (solicitud) {
    case Solicitud::Insertar:
        return QStringLiteral("Agregar Numero Favorito");
    case Solicitud::Cambiar:
        return QStringLiteral("Cambiar Numero Favorito");
    case Solicitud::Ver:
        return QStringLiteral("View Record");
    case Solicitud::Borrar:
        break;
    }
    return QString();
}

QString confirmacionBorrar() {
    return QStringLiteral("Esta seguro que desea borrar el registro seleccionado?");
}

bool listarFavoritos(OrdenFavoritos orden, QVector<storage::NumeroFavorito>* filas, QString* error) {
    storage::TypedTable<storage::NumeroFavorito> table;
    if (!table.open()) {
        if (error)
            *error = textoError(table.error());
        return false;
    }
    const QString llave = orden == OrdenFavoritos::PorNumero ? QStringLiteral("NUNF:XNUMFAVNUMERO")
                                                             : QStringLiteral("NUNF:XNUMFAVNOMBRE");
    *filas = table.list(llave);
    // list() hands back only rows, so a read failure shows only in the table's error; by then
    // *filas has already been overwritten.
    if (table.error()) {
        if (error)
            *error = textoError(table.error());
        return false;
    }
    return true;
}

int localizar(const QVector<storage::NumeroFavorito>& filas, OrdenFavoritos orden, const QString& tecleado) {
    if (filas.isEmpty())
        return -1;
    for (int i = 0; i < filas.size(); ++i)
        if (campo(filas[i], orden).startsWith(tecleado, Qt::CaseInsensitive))
            return i;
    // Reached when no row has the prefix. It relies on rows sorted by the same orden: with Ana,
    // Carlos and Maria by name, "b" gives 1 (Carlos), while "z" finds nothing here and falls to
    // the last row, 2.
    for (int i = 0; i < filas.size(); ++i)
        if (campo(filas[i], orden).compare(tecleado, Qt::CaseInsensitive) >= 0)
            return i;
    return int(filas.size()) - 1;
}

bool agregarFavorito(storage::NumeroFavorito* fila, QString* error) {
    storage::TypedTable<storage::NumeroFavorito> table;
    // A failed open skips the add, so the error reported below belongs to whichever step failed.
    if (table.open() && table.add(*fila))
        return true;
    if (error)
        *error = textoError(table.error());
    return false;
}

bool cambiarFavorito(const storage::NumeroFavorito& fila, QString* error) {
    storage::TypedTable<storage::NumeroFavorito> table;
    if (table.open() && table.put(fila))
        return true;
    if (error)
        *error = textoError(table.error());
    return false;
}

bool borrarFavorito(const storage::NumeroFavorito& fila, QString* error) {
    storage::TypedTable<storage::NumeroFavorito> table;
    if (table.open() && table.remove(fila))
        return true;
    if (error)
        *error = textoError(table.error());
    return false;
}

SeleccionFavorito seleccionar(const storage::NumeroFavorito& fila) {
    // left() leaves shorter values whole, so only a number over 15 characters or a name over 30
    // loses its end.
    return {fila.NUMERO.left(15), fila.NOMBRE.left(30)};
}

} // namespace vexa::telemas
