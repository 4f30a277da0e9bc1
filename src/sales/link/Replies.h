#pragma once

#include "platform/xml/ReplyDocument.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <array>
#include <optional>

// Reading the values of a server reply that every dispatcher shares.
namespace vexa::link {

// Dates in replies are day numbers (days counted so that 1 January 1801 is day 4, the numbers the tables
// keep); times are time numbers (hundredths of a second since midnight, plus one). A missing element reads 0.
// The checked forms give std::nullopt for a number a row's DATE (0 to storage::clock::LastDay) or TIME (0 to
// storage::clock::LastTime) cannot hold, negative ones and ones past 64 bits included: a confirming reply
// that carries one is malformed (fechaHoraFueraDeRango). replyDay and replyTime read such a number as 0, so
// what they give always fits a row and a QDate.
std::optional<qint64> checkedReplyDay(const xml::ReplyDocument& reply, const QString& name = QStringLiteral("fecha"));
std::optional<qint64> checkedReplyTime(const xml::ReplyDocument& reply, const QString& name = QStringLiteral("hora"));
qint64 replyDay(const xml::ReplyDocument& reply, const QString& name = QStringLiteral("fecha"));
qint64 replyTime(const xml::ReplyDocument& reply, const QString& name = QStringLiteral("hora"));
// The first of a sale reply's "fecha" and "hora" whose number its row cannot hold, "" when both fit.
QString fechaHoraFueraDeRango(const xml::ReplyDocument& reply);
// The same for a confirmed sale whose amount was read as `valor` (std::nullopt: its row cannot hold it):
// "valor", "fecha", "hora" or "" when all three fit.
QString fueraDeRango(const std::optional<qint64>& valor, const xml::ReplyDocument& reply);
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

// What a reply says of the operation it answers, read from its "errorcode" element: "00" confirms it, any
// other code refuses it, and a reply without the element (or with an empty one) says nothing of it, so its
// outcome is unknown and its pending record stays. Every kind whose reply carries a code decides by this
// reading, and only by it: a code is compared whole ("001" refuses), never by its first characters.
enum class Resultado {
    Confirmada,  // "00"
    Rechazada,   // any other code: nothing was made
    Desconocida, // no code: whether it was made is unknown
};
// The reading of a code as codigo() gives it (blanks around it are no part of it).
Resultado resultado(const QString& codigoError);
// The reading of a reply's "errorcode".
Resultado resultado(const xml::ReplyDocument& reply);

// The codes of a re-query's answer (`reconsulta`) that say something other than the operation's outcome, read
// from its "errorcode" as codigo() gives it. This is the one list of them.
// The server looked and holds no operation of that documento ("Transaccion no encontrada"): it was not made.
inline constexpr const char* CodigoNoEncontrada = "14";
// The server could not look (the service or the operation asked for is not available, "Operacion no
// disponible"; it could not keep its own state): the answer says nothing of the operation asked about.
inline constexpr std::array<const char*, 1> CodigosSinConsulta = {"99"};
bool sinConsulta(const QString& codigoError);

// What the clerk is told of a reply that carries no result code (the outcome is unknown).
inline constexpr const char* TextoSinCodigo =
    "La respuesta del servidor no trae el codigo de resultado, asi que no se registro nada.";

// The server's operation name: the code in the first "operacion" element ("GetPropertyFailed" when none).
inline QString operacion(const xml::ReplyDocument& reply) {
    return reply.text(QStringLiteral("operacion")).trimmed();
}

} // namespace vexa::link
