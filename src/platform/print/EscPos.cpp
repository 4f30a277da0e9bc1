/*
 * Translates between exact printer bytes and a readable text form, and strips control bytes from
 * text. One table pairs command names with byte sequences, and both directions use it, so what one
 * writes the other recognises. Both converters gather plain characters in a run and pass it to the
 * Windows-1252 codec in one piece. The run has to be flushed before anything else is appended, or
 * the output would come out of order.
 */
#include "platform/print/EscPos.h"

#include "platform/Text1252.h"

#include <algorithm>
#include <array>

namespace vexa::escpos {
namespace {
struct TermInfo {
    Term term;
    const char* name;
    QByteArray bytes;
};

// The lengths are explicit because kick2 and tm950off contain a zero byte, where a plain C string
// would end. LF and CR have no row, so fromReadable rejects <lf> as an unknown name. No sequence
// is the beginning of another, so row order does not affect matching; a new row must keep that
// true.
const std::array<TermInfo, 9>& commands() {
    static const std::array<TermInfo, 9> table{{
        {Term::Init, "init", QByteArray("\x1B\x40", 2)},
        {Term::Double, "double", QByteArray("\x1B\x21\x10", 3)},
        {Term::Centre, "centre", QByteArray("\x1B\x61\x31", 3)},
        {Term::Left, "left", QByteArray("\x1B\x61\x30", 3)},
        {Term::Kick1, "kick1", QByteArray("\x1B\x70\x30\x19\x4B", 5)},
        {Term::Kick2, "kick2", QByteArray("\x1B\x70\x00\x32\x4B", 5)},
        {Term::Tm950On, "tm950on", QByteArray("\x1B\x7A\x01", 3)},
        {Term::Tm950Off, "tm950off", QByteArray("\x1B\x7A\x00", 3)},
        {Term::Cut, "cut", QByteArray("\x1B\x69", 2)},
    }};
    return table;
}

// Pads to two digits and upper-cases only the digits: 13 gives \x0D. The x stays lower case
// because fromReadable accepts no other.
QString hex2(unsigned char b) {
    return QStringLiteral("\\x") + QString::number(b, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}
} // namespace

QByteArray bytes(Term term) {
    switch (term) {
    case Term::LF:
        return QByteArray(1, '\n');
    case Term::CR:
        return QByteArray(1, '\r');
    default:
        break;
    }
    for (const TermInfo& t : commands())
        if (t.term == term)
            return t.bytes;
    return {};
}

QString name(Term term) {
    switch (term) {
    case Term::LF:
        return QStringLiteral("lf");
    case Term::CR:
        return QStringLiteral("cr");
    default:
        break;
    }
    for (const TermInfo& t : commands())
        if (t.term == term)
            return QString::fromLatin1(t.name);
    return {};
}

QString toReadable(const QByteArray& data) {
    QString out;
    QByteArray text; // plain run, decoded from Windows-1252 at the end of the run
    auto flush = [&] {
        out += text1252::decode(text);
        text.clear();
    };
    int i = 0;
    while (i < data.size()) {
        bool matched = false;
        if (data[i] == '\x1B') {
            // Near the end of the data mid() returns fewer bytes, so a cut-off command matches
            // nothing. An unmatched ESC falls through as a plain control byte: 1B 61 32 becomes
            // \x1Ba2.
            for (const TermInfo& t : commands()) {
                if (data.mid(i, t.bytes.size()) == t.bytes) {
                    flush();
                    out += QLatin1Char('<') + QLatin1String(t.name) + QLatin1Char('>');
                    i += t.bytes.size();
                    matched = true;
                    break;
                }
            }
        }
        if (matched)
            continue;
        const unsigned char b = static_cast<unsigned char>(data[i]);
        if (b == '\n') {
            flush();
            // A visible \n followed by a real line break; fromReadable turns the first into a line
            // feed and skips the second.
            out += QStringLiteral("\\n\n");
        } else if (b == '\\') {
            flush();
            out += QStringLiteral("\\\\");
        } else if (b == '<') {
            flush();
            // Written in hex because a bare '<' would be read back as the start of a command.
            out += QStringLiteral("\\x3C");
        } else if (b < 0x20 || b == 0x7F) {
            flush();
            out += hex2(b);
        } else {
            // Bytes from 0x80 up also land here and are decoded as text.
            text.append(char(b));
        }
        ++i;
    }
    flush();
    return out;
}

// *result is assigned only at the very end, so on failure the caller's bytes stay as they were.
// Positions in messages are zero-based indexes into the readable text.
bool fromReadable(const QString& readable, QByteArray* result, QString* error) {
    QByteArray out;
    QString run;
    auto flush = [&] {
        out += text1252::encode(run);
        run.clear();
    };
    auto fail = [&](int pos, const QString& what) {
        if (error)
            *error = QStringLiteral("posicion %1: %2").arg(pos).arg(what);
        return false;
    };
    const int n = readable.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = readable[i];
        if (c == QLatin1Char('\n') ||
            (c == QLatin1Char('\r') && i + 1 < n && readable[i + 1] == QLatin1Char('\n')))
            continue; // layout only
        if (c == QLatin1Char('<')) {
            const int close = readable.indexOf(QLatin1Char('>'), i);
            if (close < 0)
                return fail(i, QStringLiteral("'<' sin '>'"));
            const QString token = readable.mid(i + 1, close - i - 1);
            bool found = false;
            for (const TermInfo& t : commands())
                if (token == QLatin1String(t.name)) {
                    flush();
                    out += t.bytes;
                    found = true;
                    break;
                }
            if (!found)
                return fail(i, QStringLiteral("orden desconocida <%1>").arg(token));
            // The loop's own ++i then steps past the '>'.
            i = close;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= n)
                return fail(i, QStringLiteral("'\\' al final"));
            const QChar e = readable[i + 1];
            if (e == QLatin1Char('n')) {
                flush();
                out += '\n';
                ++i;
            } else if (e == QLatin1Char('\\')) {
                flush();
                out += '\\';
                ++i;
            } else if (e == QLatin1Char('x')) {
                bool ok = false;
                const int v = readable.mid(i + 2, 2).toInt(&ok, 16);
                // The length test catches a single digit at the end: for \x4 alone, n is 3 and
                // mid() yields "4", which would convert without complaint.
                if (!ok || i + 3 >= n)
                    return fail(i, QStringLiteral("\\x sin dos cifras hexadecimales"));
                flush();
                out += char(v);
                i += 3;
            } else {
                return fail(i, QStringLiteral("escape desconocido \\%1").arg(e));
            }
            continue;
        }
        run += c;
    }
    flush();
    *result = out;
    return true;
}

// An empty result can also come from valid input that holds no bytes; use the other overload to
// tell the two apart.
QByteArray fromReadable(const QString& readable) {
    QByteArray out;
    if (!fromReadable(readable, &out))
        return {};
    return out;
}

QByteArray withoutControls(const QByteArray& text) {
    const auto control = [](char ch) {
        // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20, so
        // accented letters would be removed.
        const unsigned char b = static_cast<unsigned char>(ch);
        return b < 0x20 || b == 0x7F;
    };
    if (std::none_of(text.begin(), text.end(), control))
        return text; // the usual case: nothing to remove, no copy
    QByteArray out = text;
    out.truncate(std::remove_if(out.begin(), out.end(), control) - out.begin());
    return out;
}

} // namespace vexa::escpos
