#pragma once

// What the tests of the top-up window's logic share: the fixture, the hand-given ticks and replies built as
// the server writes them.
#include "tst_telemas_fixture.h"

namespace vexa::telemas::testing {

// Ticks the controller n times.
inline void ticks(TeleMasController& c, int n) {
    for (int i = 0; i < n; ++i)
        c.tick();
}

inline QByteArray replyOf(const QString& operacion, const QList<QPair<QString, QString>>& more = {}) {
    QList<QPair<QString, QString>> e{{"operacion", operacion}};
    e += more;
    return AuthServerDouble::replyXml(e);
}

inline xml::ReplyDocument documento(const QByteArray& bytes) {
    xml::ReplyDocument d;
    if (!d.load(bytes))
        qFatal("reply does not load");
    return d;
}

} // namespace vexa::telemas::testing
