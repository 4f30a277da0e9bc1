#include "platform/Text1252.h"

namespace vexa::text1252 {
namespace {
// Code points of 0x80..0x9F in Windows-1252. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) stand for the C1 characters of the same value, so every byte survives a round trip.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

namespace {
// The byte of a character in the code page; false when the code page has none.
bool byteOf(char16_t u, char* b) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        *b = char(u);
        return true;
    }
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) {
            *b = char(0x80 + i);
            return true;
        }
    return false;
}
} // namespace

QByteArray encode(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    char* to = out.data();
    for (QChar c : text) {
        char b = '?';
        byteOf(c.unicode(), &b);
        *to++ = b;
    }
    return out;
}

bool carries(QChar c) {
    char b = 0;
    return byteOf(c.unicode(), &b);
}

QString decode(const QByteArray& bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* to = out.data();
    for (char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        *to++ = b >= 0x80 && b < 0xA0 ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}
} // namespace vexa::text1252
