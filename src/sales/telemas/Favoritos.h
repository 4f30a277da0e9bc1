#pragma once

#include "platform/storage/Rows.h"

#include <QString>
#include <QVector>

// The favourite telephone numbers of the top-up window (table NumeroFavorito): the list in its two orders,
// the incremental locators, and the insert, change and delete of the form actFavoritos.
namespace vexa::telemas {

enum class OrdenFavoritos {
    PorNumero, // key NUNF:XNUMFAVNUMERO (tab "Numero")
    PorNombre  // key NUNF:XNUMFAVNOMBRE (tab "Nombre")
};

// What the form actFavoritos is asked to do with a row.
enum class Solicitud { Insertar, Cambiar, Borrar, Ver };

// The line of the form that names the action; empty for a delete (it asks its confirmation instead).
QString mensajeAccion(Solicitud solicitud);
// The class library's standard confirmation of a delete.
QString confirmacionBorrar();

// The rows in the chosen order; false (with the table's Spanish text) when the table cannot be read.
bool listarFavoritos(OrdenFavoritos orden, QVector<storage::NumeroFavorito>* filas, QString* error = nullptr);

// The incremental locator: the position of the first row whose number (or name) starts with the typed text,
// else of the first row at or after it in the list's order (both without regard to case); the last row when
// every row comes before it; -1 for an empty list. An empty text is the first row.
int localizar(const QVector<storage::NumeroFavorito>& filas, OrdenFavoritos orden, const QString& tecleado);

// Insert, change and delete of one row. A number already stored is refused with the table's duplicate-key
// message. False with the table's Spanish text.
bool agregarFavorito(storage::NumeroFavorito* fila, QString* error);
bool cambiarFavorito(const storage::NumeroFavorito& fila, QString* error);
bool borrarFavorito(const storage::NumeroFavorito& fila, QString* error);

// "Seleccionar": what goes into the top-up form: the number cut to 15 characters (LOC:NUMERO) and the name
// cut to 30 (LOC:NOMBRESELECT).
struct SeleccionFavorito {
    QString numero;
    QString nombre;
};
SeleccionFavorito seleccionar(const storage::NumeroFavorito& fila);

} // namespace vexa::telemas
