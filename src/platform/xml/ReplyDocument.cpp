#include "platform/xml/ReplyDocument.h"

#include "platform/Text1252.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <pugixml.hpp>

#include <limits>

namespace vexa::xml {

namespace {

bool isXmlBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool isBlankText(const char* text) {
    for (const char* p = text; *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            return false;
    return true;
}

QString trimmedXml(const QString& text) {
    int begin = 0;
    int end = text.size();
    while (begin < end && isXmlBlank(text.at(begin)))
        ++begin;
    while (end > begin && isXmlBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString fromUtf8(const char* text) {
    return QString::fromUtf8(text);
}

// The text of all descendants of an element, joined in document order, ends trimmed.
QString elementText(pugi::xml_node node) {
    QByteArray joined;
    pugi::xml_node current = node.first_child();
    while (current) {
        if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata)
            joined += current.value();
        if (current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current && current != node && !current.next_sibling())
            current = current.parent();
        if (!current || current == node)
            break;
        current = current.next_sibling();
    }
    return trimmedXml(QString::fromUtf8(joined));
}

// Every element named `name` below `scope` (not `scope` itself), in document order; stops after `limit`.
QVector<pugi::xml_node> descendants(pugi::xml_node scope, const QByteArray& name, int limit) {
    QVector<pugi::xml_node> found;
    pugi::xml_node current = scope.first_child();
    while (current && found.size() < limit) {
        if (current.type() == pugi::node_element && name == current.name())
            found.append(current);
        if (current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current && current != scope && !current.next_sibling())
            current = current.parent();
        if (!current || current == scope)
            break;
        current = current.next_sibling();
    }
    return found;
}

pugi::xml_node firstDescendant(pugi::xml_node scope, const QString& name) {
    const QVector<pugi::xml_node> found = descendants(scope, name.toUtf8(), 1);
    return found.isEmpty() ? pugi::xml_node() : found.first();
}

// The encoding the reply's bytes are read in (see the class comment).
QString decodeReply(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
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

} // namespace

qint64 toInteger(const QString& text) {
    return toScaled(text, 0);
}

qint64 toScaled(const QString& text, int decimals) {
    bool negative = false;
    QString whole;
    QString fraction;
    if (decimals < 0 || decimals > 18 || !splitNumber(text, &negative, &whole, &fraction))
        return 0;
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    auto push = [&](int digit) {
        if (value > (max - digit) / 10)
            return false;
        value = value * 10 + digit;
        return true;
    };
    for (QChar c : std::as_const(whole))
        if (!push(c.digitValue()))
            return 0;
    for (int i = 0; i < decimals; ++i)
        if (!push(i < fraction.size() ? fraction.at(i).digitValue() : 0))
            return 0;
    // Integers drop the decimals; scaled values round half away from zero on the first dropped digit.
    if (decimals > 0 && fraction.size() > decimals && fraction.at(decimals).digitValue() >= 5) {
        if (value == max)
            return 0;
        ++value;
    }
    return negative ? -value : value;
}

struct ReplyDocument::Impl {
    pugi::xml_document document;
};

ReplyDocument::ReplyDocument() = default;
ReplyDocument::~ReplyDocument() = default;
ReplyDocument::ReplyDocument(ReplyDocument&&) noexcept = default;
ReplyDocument& ReplyDocument::operator=(ReplyDocument&&) noexcept = default;

bool ReplyDocument::load(const QByteArray& bytes) {
    return loadText(decodeReply(bytes));
}

bool ReplyDocument::loadText(const QString& text) {
    auto fresh = std::make_shared<Impl>();
    const QByteArray utf8 = text.toUtf8();
    // parse_fragment keeps text outside the root as nodes so it can be refused below; parse_doctype keeps a
    // DOCTYPE as a node so it can be refused (pugixml never reads a DTD nor expands entities of its own).
    constexpr unsigned options = pugi::parse_default | pugi::parse_fragment | pugi::parse_doctype |
                                 pugi::parse_declaration | pugi::parse_pi | pugi::parse_comments;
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
            if (node.type() == pugi::node_cdata || !isBlankText(node.value())) {
                error_ = QStringLiteral("Texto fuera del elemento raíz");
                return false;
            }
            break;
        case pugi::node_doctype:
            error_ = QStringLiteral("DOCTYPE no admitido");
            return false;
        case pugi::node_declaration:
            if (!first) {
                error_ = QStringLiteral("Declaración XML fuera de lugar");
                return false;
            }
            break;
        default:
            break;
        }
        if (node.type() != pugi::node_pcdata)
            first = false;
    }
    if (elements != 1) {
        error_ = elements == 0 ? QStringLiteral("Documento sin elemento raíz")
                               : QStringLiteral("Más de un elemento raíz");
        return false;
    }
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
    return impl_ && firstDescendant(impl_->document, name);
}

QString ReplyDocument::text(const QString& name) const {
    if (!impl_)
        return GetPropertyFailed;
    const pugi::xml_node node = firstDescendant(impl_->document, name);
    return node ? elementText(node) : QString::fromLatin1(GetPropertyFailed);
}

qint64 ReplyDocument::integer(const QString& name) const {
    return toInteger(text(name));
}
qint64 ReplyDocument::scaled(const QString& name, int decimals) const {
    return toScaled(text(name), decimals);
}

QString ReplyDocument::attribute(const QString& name, const QString& attribute) const {
    if (!impl_)
        return GetPropertyFailed;
    const pugi::xml_node node = firstDescendant(impl_->document, name);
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
            return trimmedXml(fromUtf8(selected.node().value()));
        }
    } catch (const pugi::xpath_exception&) {
    }
    return GetPropertyFailed;
}

QVector<RecordReader> ReplyDocument::records(const QString& name) const {
    QVector<RecordReader> readers;
    if (!impl_)
        return readers;
    const QVector<pugi::xml_node> found =
        descendants(impl_->document, name.toUtf8(), std::numeric_limits<int>::max());
    for (const pugi::xml_node& node : found) {
        RecordReader reader;
        reader.doc_ = impl_;
        reader.node_ = node.internal_object();
        readers.append(reader);
    }
    return readers;
}

QString RecordReader::tag() const {
    return node_ ? fromUtf8(pugi::xml_node(node_).name()) : QString();
}

bool RecordReader::has(const QString& name) const {
    return node_ && firstDescendant(pugi::xml_node(node_), name);
}

QString RecordReader::text(const QString& name) const {
    if (!node_)
        return GetPropertyFailed;
    const pugi::xml_node node = firstDescendant(pugi::xml_node(node_), name);
    return node ? elementText(node) : QString::fromLatin1(GetPropertyFailed);
}

qint64 RecordReader::integer(const QString& name) const {
    return toInteger(text(name));
}
qint64 RecordReader::scaled(const QString& name, int decimals) const {
    return toScaled(text(name), decimals);
}

QString RecordReader::attribute(const QString& attribute) const {
    if (!node_)
        return GetPropertyFailed;
    const pugi::xml_attribute value = pugi::xml_node(node_).attribute(attribute.toUtf8().constData());
    return value ? fromUtf8(value.value()) : QString::fromLatin1(GetPropertyFailed);
}

QString RecordReader::ownText() const {
    return node_ ? elementText(pugi::xml_node(node_)) : QString::fromLatin1(GetPropertyFailed);
}

RecordReader RecordReader::child(const QString& name) const {
    RecordReader reader;
    if (!node_)
        return reader;
    const pugi::xml_node node = firstDescendant(pugi::xml_node(node_), name);
    if (node) {
        reader.doc_ = doc_;
        reader.node_ = node.internal_object();
    }
    return reader;
}

} // namespace vexa::xml
