#pragma once

#include "platform/xml/ReplyDocument.h"

#include <QDate>
#include <QString>
#include <QTime>

// Reading the values of a server reply that every dispatcher shares.
namespace vexa::link {

// Dates in replies are day numbers (days counted so that 1 January 1801 is day 4, the numbers the tables
// keep); times are time numbers (hundredths of a second since midnight, plus one). A missing element reads 0.
qint64 replyDay(const xml::ReplyDocument& reply, const QString& name = QStringLiteral("fecha"));
qint64 replyTime(const xml::ReplyDocument& reply, const QString& name = QStringLiteral("hora"));
QDate replyDate(const xml::ReplyDocument& reply,
                const QString& name = QStringLiteral("fecha")); // null when 0
QTime replyClock(const xml::ReplyDocument& reply,
                 const QString& name = QStringLiteral("hora")); // null when 0

// The text of an element for storing or printing: a missing element gives an empty text, never
// "GetPropertyFailed".
QString storedText(const xml::ReplyDocument& reply, const QString& name);

// A code of the reply (an operation's name, an error code, a company): the element's text without the blanks
// around it, which are no part of a code; an empty text when the reply lacks it. Texts for the clerk, the
// tables and the receipts are read as sent (storedText).
QString codigo(const xml::ReplyDocument& reply, const QString& name);

// The server's operation name: the code in the first "operacion" element ("GetPropertyFailed" when none).
inline QString operacion(const xml::ReplyDocument& reply) {
    return reply.text(QStringLiteral("operacion")).trimmed();
}

} // namespace vexa::link
