/*
 * Flattens "|"-separated clerk texts into a single line and holds the process-wide fallback sink,
 * which writes to the warning log until another is installed.
 */
#include "platform/Clerk.h"

#include <QDebug>

namespace vexa::clerk {
namespace {
class LogSink : public MessageSink {
  public:
    void show(const QString& text, const QString& title, Icon) override {
        qWarning().noquote() << title << ":" << text;
    }
};
MessageSink* gDefault = nullptr;
} // namespace

QString oneLine(const QString& text) {
    QString out;
    const QStringList pieces = text.split(QLatin1Char('|'));
    for (const QString& piece : pieces) {
        const QString p = piece.trimmed();
        // Blank pieces are skipped before any separator is added, so "a||b" gives "a b" with one
        // blank.
        if (p.isEmpty())
            continue;
        if (!out.isEmpty()) {
            const QChar last = out.back();
            if (last.isLetterOrNumber() && p.front().isUpper())
                out += QLatin1Char('.');
            out += QLatin1Char(' ');
        }
        out += p;
    }
    return out;
}

// The pointer is kept, not owned: the sink must outlive its use here, and null brings the log
// back.
void setDefaultSink(MessageSink* sink) { gDefault = sink; }

MessageSink& defaultSink() {
    static LogSink log;
    return gDefault ? *gDefault : log;
}
} // namespace vexa::clerk
