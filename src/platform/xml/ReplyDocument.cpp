#include "platform/xml/ReplyDocument.h"

#include "platform/Text1252.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <pugixml.hpp>

#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace vexa::xml {

namespace {

// A text node outside the root, as it stands in the parsed bytes (up to the next "<"): blanks only. The
// node's value has its references already replaced, so the bytes themselves are looked at.
bool rawBlank(const QByteArray& utf8, pugi::xml_node node) {
    const ptrdiff_t offset = node.offset_debug();
    if (offset < 0 || offset > utf8.size())
        return false; // where it stands cannot be told: refused
    for (qsizetype i = qsizetype(offset); i < utf8.size() && utf8.at(i) != '<'; ++i) {
        const char c = utf8.at(i);
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

QString fromUtf8(const char* text) {
    return QString::fromUtf8(text);
}

// An element of the list's record tag inside a record: another record, whose fields and text are its own.
bool fenced(pugi::xml_node node, const QByteArray& fence) {
    return !fence.isEmpty() && node.type() == pugi::node_element && fence == node.name();
}

// The next node after `current` in document order below `scope`, without going into `current`'s children;
// null at the end of `scope`.
pugi::xml_node nextSkipping(pugi::xml_node current, pugi::xml_node scope) {
    while (current && current != scope && !current.next_sibling())
        current = current.parent();
    if (!current || current == scope)
        return {};
    return current.next_sibling();
}

// The text of all descendants of an element, joined in document order, exactly as sent; elements named
// `fence` (records nested inside a record) are left out with all they hold.
QString elementText(pugi::xml_node node, const QByteArray& fence = {}) {
    QByteArray joined;
    pugi::xml_node current = node.first_child();
    while (current) {
        if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata)
            joined += current.value();
        if (current.first_child() && !fenced(current, fence)) {
            current = current.first_child();
            continue;
        }
        current = nextSkipping(current, node);
    }
    return QString::fromUtf8(joined);
}

// Every element named `name` below `scope` (not `scope` itself), in document order; stops after `limit`.
// Elements named `fence` are not looked into (nor taken).
QVector<pugi::xml_node> descendants(pugi::xml_node scope, const QByteArray& name, int limit,
                                    const QByteArray& fence = {}) {
    QVector<pugi::xml_node> found;
    pugi::xml_node current = scope.first_child();
    while (current && found.size() < limit) {
        const bool other = fenced(current, fence);
        if (!other && current.type() == pugi::node_element && name == current.name())
            found.append(current);
        if (!other && current.first_child()) {
            current = current.first_child();
            continue;
        }
        current = nextSkipping(current, scope);
    }
    return found;
}

// The first element named `name` below `scope` (not `scope` itself) in document order, elements named
// `fence` not looked into; null when there is none.
pugi::xml_node firstDescendant(pugi::xml_node scope, const QString& name, const QByteArray& fence = {}) {
    const QByteArray wanted = name.toUtf8();
    pugi::xml_node current = scope.first_child();
    while (current) {
        const bool other = fenced(current, fence);
        if (!other && current.type() == pugi::node_element && wanted == current.name())
            return current;
        if (!other && current.first_child()) {
            current = current.first_child();
            continue;
        }
        current = nextSkipping(current, scope);
    }
    return {};
}

// The encoding the reply's bytes are read in (see the class comment).
QString decodeReply(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // One mark is taken; a second one stays in the text (where the load refuses it).
        // Stateless: a sequence cut short at the end reads as a replacement character, never dropped.
        QStringDecoder afterMark(QStringDecoder::Utf8,
                                 QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
        return afterMark.decode(bytes.mid(3));
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16);
        return decoder.decode(bytes);
    }
    static const QRegularExpression declaration(
        QStringLiteral(R"(^\s*<\?xml\b[^>]*?\bencoding\s*=\s*["']([^"']*)["'])"));
    const QString head = QString::fromLatin1(bytes.left(400));
    const QRegularExpressionMatch match = declaration.match(head);
    if (match.hasMatch()) {
        const QString declared = match.captured(1).trimmed().toLower();
        if (declared == u"utf-8" || declared == u"utf8")
            return QString::fromUtf8(bytes);
        return text1252::decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError())
        return asUtf8;
    return text1252::decode(bytes);
}

// Optional sign, digits with at most one "."; ends trimmed. False for anything else.
bool splitNumber(const QString& raw, bool* negative, QString* whole, QString* fraction) {
    const QString text = raw.trimmed();
    int i = 0;
    *negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        *negative = text.at(i) == u'-';
        ++i;
    }
    whole->clear();
    fraction->clear();
    bool dot = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'.') {
            if (dot)
                return false;
            dot = true;
        } else if (c >= u'0' && c <= u'9') {
            (dot ? fraction : whole)->append(c);
        } else {
            return false;
        }
    }
    return !whole->isEmpty() || !fraction->isEmpty();
}

// XML 1.0 characters: tab, line feed, carriage return, U+0020..U+D7FF, U+E000..U+FFFD and the planes
// above (as surrogate pairs). A control character, U+FFFE/U+FFFF or a lone surrogate is not one.
bool allXmlChars(const QString& text, QString* why) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x20 && c < 0xD800)
            continue;
        if (c == 0x9 || c == 0xA || c == 0xD || (c >= 0xE000 && c <= 0xFFFD))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        *why = QStringLiteral("Carácter no permitido U+%1 (posición %2)")
                   .arg(uint(c), 4, 16, QLatin1Char('0'))
                   .arg(i);
        return false;
    }
    return true;
}

bool isXmlCharValue(uint v) {
    return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
           (v >= 0x10000 && v <= 0x10FFFF);
}

// The reference starting with the "&" at `at`: one of the five XML entities or a character reference to an
// XML character. Its length (through ";") goes to *length; false for a bare "&", an entity no one declared
// ("&nbsp;") or a reference to a character XML forbids ("&#0;").
bool validReference(const QString& text, qsizetype at, qsizetype* length) {
    const qsizetype end = text.indexOf(u';', at + 1);
    if (end < 0 || end - at > 16)
        return false;
    const QStringView body = QStringView(text).mid(at + 1, end - at - 1);
    *length = end - at + 1;
    if (body == u"lt" || body == u"gt" || body == u"amp" || body == u"apos" || body == u"quot")
        return true;
    if (body.size() < 2 || body.at(0) != u'#')
        return false;
    const bool hex = body.at(1) == u'x';
    const QStringView digits = body.mid(hex ? 2 : 1);
    if (digits.isEmpty())
        return false;
    uint value = 0;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        int d = -1;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (hex && u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        else if (hex && u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        if (d < 0)
            return false;
        value = value * (hex ? 16 : 10) + uint(d);
        if (value > 0x10FFFF)
            return false;
    }
    return isXmlCharValue(value);
}

// What the parser lets through but XML forbids in the text: a bare "&", an undeclared entity, a reference to
// a forbidden character (in text and in attribute values), and a "<" inside an attribute value. Comments,
// CDATA sections and processing instructions are taken as they are (their own ends are the parser's).
bool referencesWellFormed(const QString& text, QString* why) {
    const qsizetype n = text.size();
    auto skipTo = [&](qsizetype from, QStringView end) {
        const qsizetype found = text.indexOf(end, from);
        return found < 0 ? n : found + end.size();
    };
    auto badReference = [&](qsizetype at) {
        *why = QStringLiteral("Referencia no permitida (posición %1)").arg(at);
        return false;
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'&') {
            qsizetype length = 0;
            if (!validReference(text, i, &length))
                return badReference(i);
            i += length;
            continue;
        }
        if (c != u'<') {
            ++i;
            continue;
        }
        const QStringView rest = QStringView(text).mid(i);
        if (rest.startsWith(u"<!--")) {
            i = skipTo(i + 4, u"-->");
            continue;
        }
        if (rest.startsWith(u"<![CDATA[")) {
            i = skipTo(i + 9, u"]]>");
            continue;
        }
        if (rest.startsWith(u"<?")) {
            i = skipTo(i + 2, u"?>");
            continue;
        }
        // A tag: up to its ">" outside quoted attribute values.
        ++i;
        QChar quote;
        while (i < n) {
            const QChar t = text.at(i);
            if (!quote.isNull()) {
                if (t == quote) {
                    quote = QChar();
                } else if (t == u'<') {
                    *why = QStringLiteral("\"<\" en el valor de un atributo (posición %1)").arg(i);
                    return false;
                } else if (t == u'&') {
                    qsizetype length = 0;
                    if (!validReference(text, i, &length))
                        return badReference(i);
                    i += length;
                    continue;
                }
            } else if (t == u'"' || t == u'\'') {
                quote = t;
            } else if (t == u'>') {
                ++i;
                break;
            }
            ++i;
        }
    }
    return true;
}

// An element carrying the same attribute twice.
bool uniqueAttributes(const pugi::xml_document& document, QString* why) {
    struct Walker : pugi::xml_tree_walker {
        QString* why = nullptr;
        bool ok = true;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() != pugi::node_element || !node.first_attribute() ||
                !node.first_attribute().next_attribute())
                return true;
            std::unordered_set<std::string_view> names;
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
                if (!names.insert(std::string_view(a.name())).second) {
                    *why = QStringLiteral("Atributo repetido: %1").arg(QString::fromUtf8(a.name()));
                    ok = false;
                    return false;
                }
            return true;
        }
    } walker;
    walker.why = why;
    const_cast<pugi::xml_document&>(document).traverse(walker);
    return walker.ok;
}

} // namespace

qint64 toInteger(const QString& text) {
    return toScaled(text, 0);
}

qint64 toScaled(const QString& text, int decimals) {
    return checkedScaled(text, decimals).value_or(0);
}

std::optional<qint64> checkedInteger(const QString& text, qint64 limit) {
    return checkedScaled(text, 0, limit);
}

std::optional<qint64> checkedScaled(const QString& text, int decimals, qint64 limit) {
    bool negative = false;
    QString whole;
    QString fraction;
    if (decimals < 0 || decimals > 18)
        return std::nullopt;
    if (!splitNumber(text, &negative, &whole, &fraction))
        return 0; // no number: 0, as every reader has it
    qint64 value = 0;
    auto push = [&](int digit) {
        return !__builtin_mul_overflow(value, qint64(10), &value) &&
               !__builtin_add_overflow(value, qint64(digit), &value);
    };
    for (QChar c : std::as_const(whole))
        if (!push(c.digitValue()))
            return std::nullopt;
    for (int i = 0; i < decimals; ++i)
        if (!push(i < fraction.size() ? fraction.at(i).digitValue() : 0))
            return std::nullopt;
    // Integers drop the decimals; scaled values round half away from zero on the first dropped digit.
    if (decimals > 0 && fraction.size() > decimals && fraction.at(decimals).digitValue() >= 5 &&
        __builtin_add_overflow(value, qint64(1), &value))
        return std::nullopt;
    if (value > limit)
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<qint64> checkedProduct(qint64 a, qint64 b, qint64 limit) {
    qint64 product = 0;
    if (__builtin_mul_overflow(a, b, &product) || product < -limit || product > limit)
        return std::nullopt;
    return product;
}

std::optional<qint64> checkedRoundedProduct(qint64 a, qint64 b, qint64 divisor, qint64 limit) {
    qint64 product = 0;
    if (divisor <= 0 || __builtin_mul_overflow(a, b, &product))
        return std::nullopt;
    // Quotient and remainder, so the half added to round never overflows.
    qint64 quotient = product / divisor;
    const qint64 remainder = product % divisor;
    const qint64 twice = remainder < 0 ? -remainder : remainder;
    if (twice >= divisor - twice)
        quotient += product < 0 ? -1 : 1;
    if (quotient < -limit || quotient > limit)
        return std::nullopt;
    return quotient;
}

QString outOfRangeText(const QString& field) {
    return QStringLiteral("La respuesta del servidor no es valida: el numero de \"%1\" esta fuera de rango.")
        .arg(field);
}

struct ReplyDocument::Impl {
    pugi::xml_document document;
    // The first element of every name in the document, by name (the names are the document's own bytes):
    // a reply is read a name at a time, and each read walking the reply from its start was most of the cost.
    std::unordered_map<std::string_view, pugi::xml_node_struct*> first;

    // Fills `first` in one pass in document order, so the element a name keeps is its first one.
    void indexNames() {
        first.clear();
        pugi::xml_node current = document.first_child();
        while (current) {
            if (current.type() == pugi::node_element)
                first.try_emplace(std::string_view(current.name()), current.internal_object());
            if (current.first_child()) {
                current = current.first_child();
                continue;
            }
            current = nextSkipping(current, document);
        }
    }
    // The first element of that name anywhere in the document; null when there is none.
    pugi::xml_node firstNamed(const QString& name) const {
        const QByteArray wanted = name.toUtf8();
        const auto found = first.find(std::string_view(wanted.constData(), size_t(wanted.size())));
        return found == first.end() ? pugi::xml_node() : pugi::xml_node(found->second);
    }
};

ReplyDocument::ReplyDocument() = default;
ReplyDocument::~ReplyDocument() = default;
ReplyDocument::ReplyDocument(ReplyDocument&&) noexcept = default;
ReplyDocument& ReplyDocument::operator=(ReplyDocument&&) noexcept = default;

bool ReplyDocument::load(const QByteArray& bytes) {
    return loadText(decodeReply(bytes));
}

bool ReplyDocument::loadText(const QString& text) {
    // What the parser would let through but XML 1.0 forbids makes the reply not well-formed.
    QString why;
    if (!allXmlChars(text, &why) || !referencesWellFormed(text, &why)) {
        error_ = QStringLiteral("XML mal formado: %1").arg(why);
        return false;
    }
    // A byte-order mark belongs to the bytes, before everything: one inside the text (a second mark) is text
    // before the document.
    if (text.startsWith(QChar(0xFEFF))) {
        error_ = QStringLiteral("Texto antes del documento (marca de orden de bytes)");
        return false;
    }
    // Whatever may follow the root (a comment, a processing instruction) ends with ">": a text that ends, blanks
    // aside, with anything else has something cut short after the root (the parser takes a last lone "<" for
    // the end of the text).
    qsizetype last = text.size() - 1;
    while (last >= 0 && (text.at(last) == u' ' || text.at(last) == u'\t' || text.at(last) == u'\r' ||
                         text.at(last) == u'\n'))
        --last;
    if (last >= 0 && text.at(last) != u'>') {
        error_ = QStringLiteral("Texto fuera del elemento raíz");
        return false;
    }
    auto fresh = std::make_shared<Impl>();
    const QByteArray utf8 = text.toUtf8();
    // parse_fragment keeps text outside the root as nodes so it can be refused below; parse_doctype keeps a
    // DOCTYPE as a node so it can be refused (pugixml never reads a DTD nor expands entities of its own);
    // parse_ws_pcdata keeps a text made of blanks only, so every element reads exactly as sent.
    constexpr unsigned options = pugi::parse_default | pugi::parse_fragment | pugi::parse_doctype |
                                 pugi::parse_declaration | pugi::parse_pi | pugi::parse_comments |
                                 pugi::parse_ws_pcdata;
    const pugi::xml_parse_result result =
        fresh->document.load_buffer(utf8.constData(), size_t(utf8.size()), options, pugi::encoding_utf8);
    if (!result) {
        error_ = QStringLiteral("XML mal formado: %1 (posición %2)")
                     .arg(QString::fromUtf8(result.description()))
                     .arg(result.offset);
        return false;
    }
    int elements = 0;
    bool first = true;
    for (pugi::xml_node node = fresh->document.first_child(); node; node = node.next_sibling()) {
        switch (node.type()) {
        case pugi::node_element:
            ++elements;
            break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            // Outside the root only blanks may stand, as sent: a reference ("&#xA;") is text even when it
            // stands for a blank.
            if (node.type() == pugi::node_cdata || !rawBlank(utf8, node)) {
                error_ = QStringLiteral("Texto fuera del elemento raíz");
                return false;
            }
            break;
        case pugi::node_doctype:
            error_ = QStringLiteral("DOCTYPE no admitido");
            return false;
        case pugi::node_declaration:
            // The declaration opens the document: not even a blank may come before it.
            if (!first) {
                error_ = QStringLiteral("Declaración XML fuera de lugar");
                return false;
            }
            break;
        default:
            break;
        }
        first = false;
    }
    if (elements != 1) {
        error_ = elements == 0 ? QStringLiteral("Documento sin elemento raíz")
                               : QStringLiteral("Más de un elemento raíz");
        return false;
    }
    if (!uniqueAttributes(fresh->document, &why)) {
        error_ = QStringLiteral("XML mal formado: %1").arg(why);
        return false;
    }
    fresh->indexNames();
    impl_ = std::move(fresh);
    error_.clear();
    return true;
}

bool ReplyDocument::isLoaded() const {
    return impl_ != nullptr;
}
void ReplyDocument::clear() {
    impl_.reset();
}
QString ReplyDocument::errorText() const {
    return error_;
}

QString ReplyDocument::rootTag() const {
    if (!impl_)
        return GetPropertyFailed;
    return fromUtf8(impl_->document.document_element().name());
}

bool ReplyDocument::has(const QString& name) const {
    return impl_ && impl_->firstNamed(name);
}

QString ReplyDocument::text(const QString& name) const {
    if (!impl_)
        return GetPropertyFailed;
    const pugi::xml_node node = impl_->firstNamed(name);
    return node ? elementText(node) : QString::fromLatin1(GetPropertyFailed);
}

qint64 ReplyDocument::integer(const QString& name) const {
    return toInteger(text(name));
}
qint64 ReplyDocument::scaled(const QString& name, int decimals) const {
    return toScaled(text(name), decimals);
}
std::optional<qint64> ReplyDocument::checkedInteger(const QString& name, qint64 limit) const {
    return xml::checkedInteger(text(name), limit);
}
std::optional<qint64> ReplyDocument::checkedScaled(const QString& name, int decimals, qint64 limit) const {
    return xml::checkedScaled(text(name), decimals, limit);
}

QString ReplyDocument::attribute(const QString& name, const QString& attribute) const {
    if (!impl_)
        return GetPropertyFailed;
    const pugi::xml_node node = impl_->firstNamed(name);
    const pugi::xml_attribute value = node.attribute(attribute.toUtf8().constData());
    return value ? fromUtf8(value.value()) : QString::fromLatin1(GetPropertyFailed);
}

int ReplyDocument::count(const QString& name) const {
    if (!impl_)
        return 0;
    return int(descendants(impl_->document, name.toUtf8(), std::numeric_limits<int>::max()).size());
}

QString ReplyDocument::item(const QString& name, int index) const {
    if (!impl_ || index < 0)
        return GetPropertyFailed;
    const QVector<pugi::xml_node> found = descendants(impl_->document, name.toUtf8(), index + 1);
    return found.size() > index ? elementText(found.at(index)) : QString::fromLatin1(GetPropertyFailed);
}

QString ReplyDocument::select(const QString& xpath) const {
    if (!impl_)
        return GetPropertyFailed;
    try {
        const pugi::xpath_node selected = impl_->document.select_node(xpath.toUtf8().constData());
        if (selected.attribute())
            return fromUtf8(selected.attribute().value());
        if (selected.node()) {
            if (selected.node().type() == pugi::node_element)
                return elementText(selected.node());
            return fromUtf8(selected.node().value());
        }
    } catch (const pugi::xpath_exception&) {
    }
    return GetPropertyFailed;
}

QVector<RecordReader> ReplyDocument::records(const QString& name) const {
    QVector<RecordReader> readers;
    if (!impl_)
        return readers;
    const QByteArray tag = name.toUtf8();
    const QVector<pugi::xml_node> found = descendants(impl_->document, tag, std::numeric_limits<int>::max());
    readers.reserve(found.size());
    for (const pugi::xml_node& node : found) {
        RecordReader reader;
        reader.doc_ = impl_;
        reader.node_ = node.internal_object();
        reader.fence_ = tag;
        readers.append(reader);
    }
    return readers;
}

QStringList ReplyDocument::items(const QString& name) const {
    QStringList texts;
    const QVector<RecordReader> found = records(name);
    texts.reserve(found.size());
    for (const RecordReader& record : found)
        texts.append(record.ownText());
    return texts;
}

QString RecordReader::tag() const {
    return node_ ? fromUtf8(pugi::xml_node(node_).name()) : QString();
}

bool RecordReader::has(const QString& name) const {
    return node_ && firstDescendant(pugi::xml_node(node_), name, fence_);
}

QString RecordReader::text(const QString& name) const {
    if (!node_)
        return GetPropertyFailed;
    const pugi::xml_node node = firstDescendant(pugi::xml_node(node_), name, fence_);
    return node ? elementText(node, fence_) : QString::fromLatin1(GetPropertyFailed);
}

qint64 RecordReader::integer(const QString& name) const {
    return toInteger(text(name));
}
qint64 RecordReader::scaled(const QString& name, int decimals) const {
    return toScaled(text(name), decimals);
}
std::optional<qint64> RecordReader::checkedInteger(const QString& name, qint64 limit) const {
    return xml::checkedInteger(text(name), limit);
}
std::optional<qint64> RecordReader::checkedScaled(const QString& name, int decimals, qint64 limit) const {
    return xml::checkedScaled(text(name), decimals, limit);
}

QString RecordReader::attribute(const QString& attribute) const {
    if (!node_)
        return GetPropertyFailed;
    const pugi::xml_attribute value = pugi::xml_node(node_).attribute(attribute.toUtf8().constData());
    return value ? fromUtf8(value.value()) : QString::fromLatin1(GetPropertyFailed);
}

QString RecordReader::ownText() const {
    return node_ ? elementText(pugi::xml_node(node_), fence_) : QString::fromLatin1(GetPropertyFailed);
}

RecordReader RecordReader::child(const QString& name) const {
    RecordReader reader;
    if (!node_)
        return reader;
    const pugi::xml_node node = firstDescendant(pugi::xml_node(node_), name, fence_);
    if (node) {
        reader.doc_ = doc_;
        reader.node_ = node.internal_object();
        reader.fence_ = fence_;
    }
    return reader;
}

} // namespace vexa::xml
