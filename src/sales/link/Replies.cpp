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

} // namespace vexa::link
