/*
 * Shows a link's messages through the given sink or the default one, and words the texts for an
 * unknown outcome: otherOperationReply builds its sentence and unknownOutcome adds the advice
 * after a "|".
 */
#include "sales/link/LinkTypes.h"

namespace vexa::link {

void showMessage(const MessageSink& sink, const LinkMessage& message) {
    if (sink)
        sink(message);
    else
        clerk::defaultSink().show(message);
}

QString unknownOutcome(const QString& whatHappened) {
    return whatHappened + QLatin1Char('|') + QString::fromLatin1(TextoResultadoIncierto);
}

QString otherOperationReply(const QString& operacion) {
    // The server's text names the operation: printable, one line, short.
    QString op;
    // A "|" would start a new line in the message box, so "a|b" becomes "a b".
    for (const QChar c : operacion.left(40))
        op += c.isPrint() && c != QLatin1Char('|') ? c : QLatin1Char(' ');
    // A name made only of blanks or replaced characters ends up empty and takes the unnamed text.
    op = op.trimmed();
    return unknownOutcome(
        op.isEmpty() ? QStringLiteral("El servidor contesto sin nombrar la operacion, en lugar de la "
                                      "respuesta a esta.")
                     : QStringLiteral("El servidor contesto con otra operacion (%1) en lugar de la "
                                      "respuesta a esta.")
                           .arg(op));
}

} // namespace vexa::link
