/*
 * Substitutes printable ASCII characters using a keystream derived from the key with libsodium's
 * generic hash, cached and lengthened as longer texts arrive. Each text starts at stream byte 0,
 * so applying the same key twice restores it.
 */
#include "platform/Scrambler.h"

#include <sodium.h>

namespace vexa {

Scrambler::Scrambler(const QByteArray& key) {
    if (sodium_init() < 0)
        qFatal("libsodium");
    key_.resize(crypto_generichash_KEYBYTES);
    crypto_generichash(reinterpret_cast<unsigned char*>(key_.data()), key_.size(),
                       reinterpret_cast<const unsigned char*>(key.constData()), key.size(), nullptr, 0);
}

void Scrambler::extendStream(int length) const {
    while (stream_.size() < length) {
        const QByteArray block = QByteArray("vexa-scramble-") + QByteArray::number(stream_.size() / 64);
        unsigned char out[64];
        crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(block.constData()), block.size(),
                           reinterpret_cast<const unsigned char*>(key_.constData()), key_.size());
        stream_.append(reinterpret_cast<const char*>(out), sizeof out);
    }
}

QString Scrambler::apply(const QString& text) const {
    extendStream(text.size());
    QString out = text;
    for (int i = 0; i < out.size(); ++i) {
        const char16_t c = out[i].unicode();
        // Blanks, control characters and non-ASCII pass unchanged but still use up their stream
        // position.
        if (c < 33 || c > 126)
            continue;
        const int k = static_cast<unsigned char>(stream_[i]) % 94;
        // With k = 10, "A" (65) gives 10 - 32 = -22, wrapped to 72, so "i" (105); "i" gives 10 -
        // 72 = -62, wrapped to 32, "A" again.
        out[i] = QChar(char16_t(33 + ((k - (c - 33)) % 94 + 94) % 94));
    }
    return out;
}

} // namespace vexa
