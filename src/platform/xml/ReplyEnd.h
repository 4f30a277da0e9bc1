#pragma once

#include <QByteArray>
#include <QString>

namespace vexa::xml {

// Watches a reply's bytes as they are gathered and tells when the whole reply can have arrived, so the
// gathered text is parsed then rather than after every packet (which costs the square of the reply's size).
// A reply can be whole once the closing tag of its root element (or the end of an empty root, "<raiz/>")
// has come and the gathered text ends, blanks aside, with a ">". A parse that fails then is simply tried again
// when a later packet brings another such end. Bytes that cannot start a document (text before the first
// element, a second byte-order mark, anything before the XML declaration, blanks included) never can be whole.
// A UTF-16 reply is tried after every packet.
// The closing tag is the root's name as the reader will decode it: the same bytes, or, for a name holding
// bytes that are not valid UTF-8, a name that decodes as UTF-8 to the same text (each such byte reads as a
// replacement character, so "</raiz\xFE>" closes "<raiz\xFF>" in a reply declared UTF-8).
class ReplyEnd {
  public:
    void reset();
    // `gathered`: every byte of the reply so far (the same buffer, only ever grown since the last reset).
    bool mayBeComplete(const QByteArray& gathered);

  private:
    bool closingFound(const QByteArray& gathered);
    bool closesRoot(const QByteArray& name) const;

    enum class State { Prolog, Root, Body, Closed, Never, Always };
    State state_ = State::Prolog;
    QByteArray rootName_;    // the root's name as sent
    QString rootDecoded_;    // the name read as UTF-8, when it holds a byte past ASCII (null otherwise)
    QByteArray closing_;     // "</" and the root's name up to its first byte past ASCII
    qsizetype scanned_ = 0;  // where the search for the closing tag goes on
    qsizetype rootStart_ = 0;
    qsizetype lastTried_ = -1; // the ">" a parse was last allowed at
};

} // namespace vexa::xml
