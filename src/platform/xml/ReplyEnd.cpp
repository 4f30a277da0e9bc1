#include "platform/xml/ReplyEnd.h"

namespace vexa::xml {

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// A byte that may start an element's name (ASCII letters, "_", ":" and any byte of a multi-byte character).
bool startsName(char c) {
    const unsigned char b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_' || b == ':' || b >= 0x80;
}
bool endsName(char c) {
    return isBlank(c) || c == '/' || c == '>';
}
} // namespace

void ReplyEnd::reset() {
    state_ = State::Prolog;
    rootName_.clear();
    rootDecoded_ = QString();
    closing_.clear();
    scanned_ = 0;
    rootStart_ = 0;
    lastTried_ = -1;
}

bool ReplyEnd::mayBeComplete(const QByteArray& gathered) {
    const qsizetype n = gathered.size();
    if (state_ == State::Prolog) {
        for (const char* mark : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"})
            if (n < qsizetype(qstrlen(mark)) && QByteArray(mark).startsWith(gathered))
                return false; // a byte-order mark not whole yet
        if (gathered.startsWith("\xFF\xFE") || gathered.startsWith("\xFE\xFF")) {
            state_ = State::Always;
        } else {
            // Skip the byte-order mark, blanks, the declaration, comments and processing instructions.
            const qsizetype start = gathered.startsWith("\xEF\xBB\xBF") ? 3 : 0;
            qsizetype i = start;
            while (true) {
                while (i < n && isBlank(gathered.at(i)))
                    ++i;
                if (i >= n)
                    return false;
                if (gathered.at(i) != '<') {
                    state_ = State::Never;
                    break;
                }
                if (i + 1 >= n)
                    return false;
                const char next = gathered.at(i + 1);
                if (next == '?') {
                    // "<?xml" and a blank or "?" (in any case) is the declaration: only the very first thing.
                    if (n - i < 6)
                        return false;
                    const QByteArray target = gathered.mid(i + 2, 3).toLower();
                    const char after = gathered.at(i + 5);
                    if (target == "xml" && (isBlank(after) || after == '?') && i != start) {
                        state_ = State::Never;
                        break;
                    }
                }
                const char* end = next == '?' ? "?>" : next == '!' ? "-->" : nullptr;
                if (next == '!') {
                    if (n - i < 4)
                        return false;
                    if (gathered.mid(i, 4) != "<!--") {
                        state_ = State::Never; // a DOCTYPE or junk: such a reply is refused anyway
                        break;
                    }
                }
                if (end) {
                    const qsizetype found = gathered.indexOf(end, i + (next == '!' ? 4 : 2));
                    if (found < 0)
                        return false;
                    i = found + qsizetype(qstrlen(end));
                    continue;
                }
                if (!startsName(next)) {
                    state_ = State::Never;
                    break;
                }
                qsizetype j = i + 1;
                while (j < n && !endsName(gathered.at(j)))
                    ++j;
                if (j >= n)
                    return false; // the root's name has not ended yet
                rootName_ = gathered.mid(i + 1, j - i - 1);
                qsizetype ascii = 0;
                while (ascii < rootName_.size() && static_cast<unsigned char>(rootName_.at(ascii)) < 0x80)
                    ++ascii;
                rootDecoded_ = ascii < rootName_.size() ? QString::fromUtf8(rootName_) : QString();
                closing_ = "</" + rootName_.left(ascii);
                rootStart_ = j;
                scanned_ = j;
                state_ = State::Root;
                break;
            }
        }
    }
    if (state_ == State::Never)
        return false;
    if (state_ == State::Always)
        return true;
    if (state_ == State::Root) {
        // The rest of the root's start tag (looked at whole each time, so a quote split across packets is
        // seen whole): an empty root ends with "/>".
        char quote = 0;
        qsizetype i = rootStart_;
        for (; i < n; ++i) {
            const char c = gathered.at(i);
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (i >= n)
            return false;
        if (gathered.at(i - 1) == '/') {
            state_ = State::Closed;
        } else {
            state_ = State::Body;
            scanned_ = i + 1;
        }
    }
    if (state_ == State::Body) {
        if (!closingFound(gathered))
            return false;
        state_ = State::Closed;
    }
    // Closed: the end can have come; parse when the text ends at a tag's end.
    qsizetype last = n - 1;
    while (last >= 0 && isBlank(gathered.at(last)))
        --last;
    if (last < 0 || gathered.at(last) != '>' || last == lastTried_)
        return false; // not at a tag's end, or at the one already tried
    lastTried_ = last;
    return true;
}

// A closing tag whose whole name closes the root, searched from where the last search stopped.
bool ReplyEnd::closingFound(const QByteArray& gathered) {
    const qsizetype n = gathered.size();
    qsizetype from = qMax(rootStart_, scanned_);
    while (true) {
        const qsizetype at = gathered.indexOf(closing_, from);
        if (at < 0) {
            // A closing tag may yet begin in the last bytes.
            scanned_ = qMax(from, n - closing_.size() + 1);
            return false;
        }
        qsizetype end = at + 2;
        while (end < n && !endsName(gathered.at(end)))
            ++end;
        if (end >= n) {
            scanned_ = at; // its name has not ended yet: looked at again with the next packet
            return false;
        }
        if (closesRoot(gathered.mid(at + 2, end - at - 2)))
            return true;
        from = at + 1;
    }
}

// The bytes are the root's, or both names hold bytes past ASCII and read the same as UTF-8 (where bytes that
// are not valid UTF-8 read as replacement characters). A name made of ASCII only never reads like one that is
// not, nor does Windows-1252 ever read two different names alike.
bool ReplyEnd::closesRoot(const QByteArray& name) const {
    if (name == rootName_)
        return true;
    return !rootDecoded_.isNull() && QString::fromUtf8(name) == rootDecoded_;
}

} // namespace vexa::xml
