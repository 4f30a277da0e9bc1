/*
 * Turns the elements of a server reply into day and time numbers, texts and result codes. The
 * checked readers refuse what a row cannot hold; the plain ones build on them and put 0 in its
 * place, and dates and clocks come from those. Codes pass through codigo, which trims them, before
 * resultado classifies them.
 */
#include "sales/link/Replies.h"

#include "platform/storage/Clock.h"

namespace vexa::link {

namespace {
// Drops negative numbers, the lower bound that goes with the upper limit given to checkedInteger.
std::optional<qint64> noNegativo(std::optional<qint64> n) {
    return n && *n >= 0 ? n : std::nullopt;
}
} // namespace

std::optional<qint64> checkedReplyDay(const xml::ReplyDocument& reply, const QString& name) {
    return noNegativo(reply.checkedInteger(name, storage::clock::LastDay));
}

std::optional<qint64> checkedReplyTime(const xml::ReplyDocument& reply, const QString& name) {
    return noNegativo(reply.checkedInteger(name, storage::clock::LastTime));
}

qint64 replyDay(const xml::ReplyDocument& reply, const QString& name) {
    return checkedReplyDay(reply, name).value_or(0);
}

qint64 replyTime(const xml::ReplyDocument& reply, const QString& name) {
    return checkedReplyTime(reply, name).value_or(0);
}

QString fechaHoraFueraDeRango(const xml::ReplyDocument& reply) {
    if (!checkedReplyDay(reply))
        return QStringLiteral("fecha");
    if (!checkedReplyTime(reply))
        return QStringLiteral("hora");
    return {};
}

// The amount is judged before the date, so with both out of range the answer is "valor".
QString fueraDeRango(const std::optional<qint64>& valor, const xml::ReplyDocument& reply) {
    return valor ? fechaHoraFueraDeRango(reply) : QStringLiteral("valor");
}

QDate replyDate(const xml::ReplyDocument& reply, const QString& name) {
    return storage::clock::dateOf(replyDay(reply, name));
}

QTime replyClock(const xml::ReplyDocument& reply, const QString& name) {
    return storage::clock::timeOf(replyTime(reply, name));
}

QString storedText(const xml::ReplyDocument& reply, const QString& name) {
    // has() is asked first because text() answers a missing element with "GetPropertyFailed",
    // which must not reach a table or receipt.
    return reply.has(name) ? reply.text(name) : QString();
}

QString codigo(const xml::ReplyDocument& reply, const QString& name) {
    return storedText(reply, name).trimmed();
}

Resultado resultado(const QString& codigoError) {
    const QString c = codigoError.trimmed();
    if (c.isEmpty())
        return Resultado::Desconocida;
    // The whole code is compared: " 00 " confirms after trimming, while "0" and "000" refuse.
    return c == QLatin1String("00") ? Resultado::Confirmada : Resultado::Rechazada;
}

Resultado resultado(const xml::ReplyDocument& reply) {
    return resultado(codigo(reply, QStringLiteral("errorcode")));
}

// resultado() reads "99" as Rechazada, so a re-query has to ask this as well before it takes the
// answer for a refusal.
bool sinConsulta(const QString& codigoError) {
    const QString c = codigoError.trimmed();
    for (const char* codigo : CodigosSinConsulta)
        if (c == QLatin1String(codigo))
            return true;
    return false;
}

} // namespace vexa::link
