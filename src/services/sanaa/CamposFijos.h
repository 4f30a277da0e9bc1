#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Records of fixed-width fields in Windows-1252 bytes: the SANAA request and reply, the reconciliation file.
// A field is cut out of a record by its byte positions before any decoding, and written into one already
// padded to its width, so a record always keeps its length.
namespace vexa::sanaa {

struct CampoFijo {
    int desde = 1; // first position, 1-based
    int ancho = 0; // bytes
};

// The bytes of a field; shorter (or empty) when the record ends before the field does.
QByteArray cortar(const QByteArray& registro, CampoFijo campo);
// A field's bytes read as a number: blanks around it allowed, a leading "-" allowed; anything else gives 0.
qint64 numeroDe(const QByteArray& bytes);
// Whether a digit field holds what its layout allows: digits, with blanks around them (a blank field too);
// no sign, no other character.
bool soloDigitos(const QByteArray& bytes);
// A field's bytes as text (Windows-1252), as sent (trailing blanks kept).
QString textoDe(const QByteArray& bytes);

// A text in exactly `ancho` bytes: Windows-1252 (a character outside it becomes '?'), each control byte
// written as a blank, cut to the width, padded with blanks.
QByteArray textoFijo(const QString& texto, int ancho);
// A number zero-filled in exactly `ancho` digits; false when it is negative or does not fit.
bool cerosFijos(qint64 numero, int ancho, QByteArray* salida);
// Writes `valor` (already `campo.ancho` bytes) into the record at the field's place.
void poner(QByteArray& registro, CampoFijo campo, const QByteArray& valor);

// A typed entry read as a number: digits only, blanks around them allowed; any other text gives 0.
qint64 numeroDeTexto(const QString& texto);

// Text without its trailing blanks.
QString recortado(const QString& texto);

} // namespace vexa::sanaa
