#include "sales/link/Replies.h"

#include "platform/storage/Clock.h"

namespace vexa::link {

qint64 replyDay(const xml::ReplyDocument& reply, const QString& name) {
    return reply.integer(name);
}

qint64 replyTime(const xml::ReplyDocument& reply, const QString& name) {
    return reply.integer(name);
}

QDate replyDate(const xml::ReplyDocument& reply, const QString& name) {
    return storage::clock::dateOf(replyDay(reply, name));
}

QTime replyClock(const xml::ReplyDocument& reply, const QString& name) {
    return storage::clock::timeOf(replyTime(reply, name));
}

QString storedText(const xml::ReplyDocument& reply, const QString& name) {
    return reply.has(name) ? reply.text(name) : QString();
}

QString codigo(const xml::ReplyDocument& reply, const QString& name) {
    return storedText(reply, name).trimmed();
}

Resultado resultado(const QString& codigoError) {
    const QString c = codigoError.trimmed();
    if (c.isEmpty())
        return Resultado::Desconocida;
    return c == QLatin1String("00") ? Resultado::Confirmada : Resultado::Rechazada;
}

Resultado resultado(const xml::ReplyDocument& reply) {
    return resultado(codigo(reply, QStringLiteral("errorcode")));
}

bool sinConsulta(const QString& codigoError) {
    const QString c = codigoError.trimmed();
    for (const char* codigo : CodigosSinConsulta)
        if (c == QLatin1String(codigo))
            return true;
    return false;
}

} // namespace vexa::link
