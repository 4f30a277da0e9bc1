#pragma once

#include <QByteArray>
#include <QString>

namespace vexa {

// The text scramble the terminal shares with the authorisation server: the server sends PINs scrambled, the
// terminal's identity value travels scrambled, and stored PINs are kept in this form.
// Same length, self-inverse (apply(apply(x)) == x), printable in and out so it can ride in XML: each character
// from '!' to '~' at position i becomes 33 + ((k[i] - (c - 33)) mod 94), with k from a keyed BLAKE2b stream;
// the blank and every other character pass unchanged, so padded and clipped texts survive.
class Scrambler {
public:
    explicit Scrambler(const QByteArray& key);
    QString apply(const QString& text) const;

private:
    void extendStream(int length) const;
    QByteArray key_;            // 32 bytes derived from the deployment key
    mutable QByteArray stream_; // key stream, grown on demand
};

} // namespace vexa
