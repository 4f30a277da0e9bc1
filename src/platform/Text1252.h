#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the encoding of every text that reaches a wire, a file or a printer.
namespace vexa::text1252 {
// Characters outside the code page become '?'. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) are read as the C1 characters of the same value and written back as those bytes, so
// decode() then encode() gives back every byte sequence unchanged.
QByteArray encode(const QString& text);
// Whether the code page has a byte for the character (encode() writes '?' for any other; a character outside
// the Basic Multilingual Plane is two UTF-16 units, neither of which it carries).
bool carries(QChar c);
QString decode(const QByteArray& bytes);
} // namespace vexa::text1252
