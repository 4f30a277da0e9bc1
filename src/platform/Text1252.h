#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the encoding of every text that reaches a wire, a file or a printer.
namespace vexa::text1252 {
QByteArray encode(const QString& text); // characters outside the code page become '?'
QString decode(const QByteArray& bytes);
} // namespace vexa::text1252
