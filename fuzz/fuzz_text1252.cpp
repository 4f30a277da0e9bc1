// Windows-1252 on any bytes: decoding then encoding gives every byte back; any text encodes to one byte per
// UTF-16 unit, and decodes back to as many characters.
#include "platform/Text1252.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = vexa::text1252::decode(bytes);
    if (text.size() != bytes.size() || vexa::text1252::encode(text) != bytes)
        __builtin_trap();
    const QString units(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    const QByteArray encoded = vexa::text1252::encode(units);
    if (encoded.size() != units.size() || vexa::text1252::decode(encoded).size() != units.size())
        __builtin_trap();
    return 0;
}
