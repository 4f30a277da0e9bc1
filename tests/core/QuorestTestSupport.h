#pragma once

// What the quorest.ini tests share: reading files and the hand-written goldens, and the file with the proxy's
// sealed password made comparable.

#include "platform/SecretBox.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace vexa::config::testing {

inline QByteArray leer(const QString& p) {
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

inline QByteArray golden(const char* name) {
    return leer(QStringLiteral(VEXA_TEST_DATA "/config/") + name);
}

// The file with the sealed Clave of the [proxy] section replaced by "<sellada>" once it opens to `clave`.
inline QByteArray conClaveSellada(const QByteArray& archivo, const QString& clave) {
    QList<QByteArray> lineas = archivo.split('\n');
    bool enProxy = false;
    for (QByteArray& l : lineas) {
        if (l.startsWith('['))
            enProxy = l.trimmed().toLower() == "[proxy]";
        if (enProxy && l.startsWith("Clave=")) {
            const QString valor = QString::fromLatin1(l.mid(6)).trimmed();
            if (!SecretBox::isSealedText(valor))
                return archivo; // left in the clear: the comparison fails
            if (SecretBox::installation().openText(valor).value_or(QString()) != clave)
                return archivo;
            l = "Clave=<sellada>\r";
        }
    }
    return lineas.join('\n');
}

} // namespace vexa::config::testing
