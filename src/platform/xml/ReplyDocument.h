#pragma once

// The xml folder holds the reply document the servers' XML is read with (this file) and the test of a reply's
// end (ReplyEnd.h). It belongs to the platform layer and uses only pugixml, Qt and the rest of the platform.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <limits>
#include <memory>
#include <optional>

namespace pugi {
class xml_document;
struct xml_node_struct;
} // namespace pugi

namespace vexa::xml {

// The text every read gives for an element, item or attribute the reply does not have.
inline constexpr const char* GetPropertyFailed = "GetPropertyFailed";

// Number rules shared by every reader: the text, with blanks around it dropped, must be an optional sign and
// digits with at most one "." (a leading or trailing "." is allowed: ".5", "5."); anything else ("12abc",
// "1,000", "", "GetPropertyFailed") reads 0, and so does a number too large for 64 bits.
// toInteger drops the decimals (toward zero); toScaled gives the value times 10^decimals exactly, rounding
// half away from zero on the first dropped digit ("548.12345" with 4 -> 5481235).
qint64 toInteger(const QString& text);
qint64 toScaled(const QString& text, int decimals);

// The checked forms, for every number that becomes money, a rate or anything else that is computed with or
// stored: the value as above, or std::nullopt when its magnitude (scaled) is over `limit` or past 64 bits, so
// a number the field that keeps it cannot hold is never read as 0 nor wrapped. A text that is no number
// still reads 0. `limit` is the field's own: decimalLimit(d) for a DECIMAL(d,p) column read with p decimals,
// AnyInt64 where no column bounds it.
inline constexpr qint64 AnyInt64 = std::numeric_limits<qint64>::max();
// 10^digits - 1: the largest magnitude a DECIMAL(digits, p) column keeps, scaled by 10^p (digits 1..18).
constexpr qint64 decimalLimit(int digits) {
    qint64 power = 1;
    for (int i = 0; i < digits && i < 18; ++i)
        power *= 10;
    return power - 1;
}
std::optional<qint64> checkedInteger(const QString& text, qint64 limit = AnyInt64);
std::optional<qint64> checkedScaled(const QString& text, int decimals, qint64 limit = AnyInt64);
// a x b, and a x b / divisor rounded half away from zero (divisor > 0), when the product fits 64 bits and the
// result's magnitude is within `limit`; std::nullopt otherwise.
std::optional<qint64> checkedProduct(qint64 a, qint64 b, qint64 limit = AnyInt64);
std::optional<qint64> checkedRoundedProduct(qint64 a, qint64 b, qint64 divisor, qint64 limit = AnyInt64);
// What the clerk reads when a reply's number does not fit its field: the element named, in Spanish.
QString outOfRangeText(const QString& field);

class RecordReader;

// A server reply loaded as an XML document, read the way the sale windows read it.
//
// Loading takes the reply's bytes. Encoding: a byte-order mark or the declaration's encoding decides
// ("UTF-8" -> UTF-8; "windows-1252", "ISO-8859-1" and any other -> Windows-1252); with neither, bytes that
// are valid UTF-8 are read as UTF-8 and anything else as Windows-1252 (the server's own code page).
// A load succeeds only when the text is well-formed XML with exactly one top-level element and nothing but
// blanks, comments and processing instructions outside it (two sibling roots, junk or a character reference
// after the root, a missing closing tag all fail), with the declaration, when there is one, before
// everything else (not even a blank before it, nor a second byte-order mark), and
// when it carries no DOCTYPE: a document with a DOCTYPE is refused, so no DTD is read and no entity of
// its own is ever expanded (only the five XML entities and character references are). What XML 1.0 forbids
// is refused as well: a control character other than tab, line feed and carriage return, a reference to a
// character XML forbids ("&#0;"), an entity no one declared ("&nbsp;"), a bare "&", a "<" inside an
// attribute value, an attribute given twice on one element.
// A successful load replaces the previous document; a failed one leaves it as it was.
//
// Reading: the text of an element is the text of all its descendants joined in document order, exactly as
// sent: blanks at its two ends stay (a reader that wants a code or a number without them says so where it
// reads). Line ends read as line feeds, as XML reads them. Every element read is the FIRST element of that
// name anywhere in the document (document order); a name the reply lacks reads "GetPropertyFailed" (and 0 as
// a number). Names are compared exactly (case matters).
class ReplyDocument {
  public:
    ReplyDocument();
    ~ReplyDocument();
    ReplyDocument(const ReplyDocument&) = delete;
    ReplyDocument& operator=(const ReplyDocument&) = delete;
    ReplyDocument(ReplyDocument&&) noexcept;
    ReplyDocument& operator=(ReplyDocument&&) noexcept;

    bool load(const QByteArray& bytes); // see above; true when well-formed
    bool loadText(const QString& text); // the same for a text already decoded
    bool isLoaded() const;              // a document has been loaded successfully
    void clear();                       // forget the document
    QString errorText() const;          // why the last load failed (empty after a success); for the log only

    QString rootTag() const; // the document element's tag name; "GetPropertyFailed" when nothing is loaded

    bool has(const QString& name) const;                    // an element of that name exists
    QString text(const QString& name) const;                // text of the first element of that name
    qint64 integer(const QString& name) const;              // toInteger(text(name))
    qint64 scaled(const QString& name, int decimals) const; // toScaled(text(name), decimals)
    std::optional<qint64> checkedInteger(const QString& name, qint64 limit = AnyInt64) const;
    std::optional<qint64> checkedScaled(const QString& name, int decimals, qint64 limit = AnyInt64) const;

    // Attribute of the first element of that name; "GetPropertyFailed" when the element or attribute is
    // missing.
    QString attribute(const QString& name, const QString& attribute) const;

    int count(const QString& name) const;               // number of elements of that name
    // Text of the index-th (from 0) element of that name; each call walks the reply from its start, so a list
    // is read with items() or records().
    QString item(const QString& name, int index) const;

    // Text of the first node an XPath expression selects (an element's text, an attribute's value);
    // "GetPropertyFailed" when nothing is selected or the expression is not valid.
    QString select(const QString& xpath) const;

    // One reader per element of that name, in document order; each reads only inside its own element.
    QVector<RecordReader> records(const QString& name) const;
    // The text of every element of that name, in document order, read in one pass over the reply (where a loop
    // over item() walks the reply from its start for every index): each is records(name)[i].ownText(), the
    // text of its own element, an element of the same name nested in it left out (it is a text of its own).
    QStringList items(const QString& name) const;

    struct Impl;

  private:
    std::shared_ptr<Impl> impl_;
    QString error_;
};

// The fields of one record element of a reply (one row of a list): each read looks only inside that element,
// so a record lacking a field reads "GetPropertyFailed" for it and the records after it are not shifted. A
// field is the first element of its name among the record's descendants, a record of the list nested inside
// it left out: neither its fields nor its text are the outer record's (and a page of records nested inside
// each other is read in time linear in the page). Keeps the document alive on its own.
class RecordReader {
  public:
    RecordReader() = default;
    bool isValid() const { return node_ != nullptr; }

    QString tag() const;                     // the record element's own name
    bool has(const QString& name) const;     // the record has a field of that name
    QString text(const QString& name) const; // the first field of that name, "GetPropertyFailed" if none
    qint64 integer(const QString& name) const;
    qint64 scaled(const QString& name, int decimals) const;
    std::optional<qint64> checkedInteger(const QString& name, qint64 limit = AnyInt64) const;
    std::optional<qint64> checkedScaled(const QString& name, int decimals, qint64 limit = AnyInt64) const;
    QString attribute(const QString& attribute) const; // attribute of the record element itself
    QString ownText() const;                           // text of the record element itself
    // The first field of that name as a record of its own (an invalid reader, whose reads give
    // "GetPropertyFailed", when there is none): for fields nested one level deeper. It leaves out the same
    // nested records as the record it comes from.
    RecordReader child(const QString& name) const;

  private:
    friend class ReplyDocument;
    std::shared_ptr<const ReplyDocument::Impl> doc_;
    pugi::xml_node_struct* node_ = nullptr;
    QByteArray fence_; // the list's record tag: an element of this name inside the record is another record
};

} // namespace vexa::xml
