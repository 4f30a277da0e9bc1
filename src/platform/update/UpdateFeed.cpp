/*
 * Reads, checks, writes and signs the description of an update: the program's version, size and
 * hash, and the same for each further file. readFeed only parses; check then verifies the
 * signature over signedBytes and, once that holds, the form of the sizes, hashes and names.
 * signFeed signs those same bytes, so both sides depend on one layout. The version and hash
 * helpers serve the comparisons around it.
 */
#include "platform/update/UpdateFeed.h"

#include "platform/xml/ReplyDocument.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <sodium.h>

namespace vexa::update {

// "1.10.2" gives 1, 10, 2. An empty text or part ("1..2", "1."), a sign, a letter or a digit
// outside ASCII gives nothing. Parts are held to nine digits, so toLongLong cannot overflow.
std::optional<QVector<qint64>> parseVersion(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QVector<qint64> numbers;
    for (const QString& part : t.split(QLatin1Char('.'))) {
        if (part.isEmpty() || part.size() > 9)
            return std::nullopt;
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        numbers << part.toLongLong();
    }
    return numbers;
}

// Missing parts count as zero, so 1.2 equals 1.2.0, and parts compare as numbers, so 1.10 is newer
// than 1.9. Returns -1, 0 or 1.
int compareVersions(const QVector<qint64>& a, const QVector<qint64>& b) {
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 x = i < a.size() ? a[i] : 0;
        const qint64 y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

namespace {

// Every pattern here matches the whole text: "$" alone would let a final line feed through.
qint64 sizeOf(const QString& tamano) {
    // Fifteen digits fit a qint64 with plenty of room for adding sizes up. Text of another form
    // gives 0, which check refuses just as it does a written zero.
    static const QRegularExpression digits(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,15}")));
    if (!digits.match(tamano).hasMatch())
        return 0;
    return tamano.toLongLong();
}

// Lower case only, as sha256Hex and sha256OfFile write it: hashes are compared as text, so one in
// upper case would never match.
bool isHash(const QString& text) {
    static const QRegularExpression hash(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    return hash.match(text).hasMatch();
}

bool hasControlCharacter(const QString& text) {
    // Covers the controls below the space, tab and line feed included, and those from 0x7f to
    // 0x9f.
    for (QChar c : text)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
            return true;
    return false;
}

} // namespace

// The name can hold no slash and cannot begin with a dot, so it stays in its folder and is never
// "..". "libx.so.1" passes; "../x", ".x" and "x.bak" do not.
bool isPlainFileName(const QString& name) {
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_+-][A-Za-z0-9._+-]{0,200}")));
    // Nor one of the update's own working files (downloads, backups, the hand-off, the installer's journal).
    static const QRegularExpression working(QStringLiteral("\\.(descarga|bak|instalar|cambios|nuevo)\\z"));
    return plain.match(name).hasMatch() && !working.match(name).hasMatch();
}

qint64 FeedFile::size() const { return sizeOf(tamano); }

qint64 UpdateFeed::size() const { return sizeOf(tamano); }

// A size that is not a number adds 0, so the total means something only for a feed that check
// finds sound.
qint64 UpdateFeed::totalSize() const {
    qint64 total = size();
    for (const FeedFile& f : archivos)
        total += f.size();
    return total;
}

// Each field is signed as the text received, followed by a line feed: four lines for the program
// and three for each file, so seven with one file. Changing the order or a separator invalidates
// every signature made before. The line feeds keep the fields apart only because readFeed refuses
// a field that contains one. The signature itself is left out.
QByteArray UpdateFeed::signedBytes() const {
    QString text = programa + QLatin1Char('\n') + version + QLatin1Char('\n') + tamano + QLatin1Char('\n') + sha256 +
                   QLatin1Char('\n');
    for (const FeedFile& f : archivos)
        text += f.nombre + QLatin1Char('\n') + f.tamano + QLatin1Char('\n') + f.sha256 + QLatin1Char('\n');
    return text.toUtf8();
}

// Gives the element name of the first field with a control character, or an empty text. The
// signature is not looked at here, as check holds it to hexadecimal digits.
QString UpdateFeed::unwritableField() const {
    const std::pair<const char*, const QString*> fields[] = {
        {"programa", &programa}, {"version", &version}, {"tamano", &tamano}, {"sha256", &sha256}};
    for (const auto& [name, text] : fields)
        if (hasControlCharacter(*text))
            return QString::fromLatin1(name);
    for (const FeedFile& f : archivos) {
        if (hasControlCharacter(f.nombre))
            return QStringLiteral("nombre");
        if (hasControlCharacter(f.tamano))
            return QStringLiteral("tamano");
        if (hasControlCharacter(f.sha256))
            return QStringLiteral("sha256");
    }
    return {};
}

// The fields are judged only after the signature holds. *what receives the offending text for a
// bad size, hash or name, and is left untouched for BadSignature and Sound.
UpdateFeed::Check UpdateFeed::check(const QByteArray& publicKey, QString* what) const {
    static const QRegularExpression signature(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{128}")));
    // Both lengths are settled first because libsodium reads a fixed number of bytes from each
    // pointer; 128 digits make the 64 bytes of a signature. sodium_init returns 1 when it had
    // already run, so only a negative value is a failure.
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || !signature.match(firma).hasMatch() ||
        sodium_init() < 0)
        return Check::BadSignature;
    const QByteArray sig = QByteArray::fromHex(firma.toLatin1());
    const QByteArray message = signedBytes();
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.constData()),
                                    reinterpret_cast<const unsigned char*>(message.constData()),
                                    quint64(message.size()),
                                    reinterpret_cast<const unsigned char*>(publicKey.constData())) != 0)
        return Check::BadSignature;
    auto bad = [what](Check c, const QString& text) {
        if (what)
            *what = text;
        return c;
    };
    if (size() <= 0)
        return bad(Check::BadSize, tamano);
    if (!isHash(sha256))
        return bad(Check::BadHash, sha256);
    QStringList names;
    for (const FeedFile& f : archivos) {
        // A repeated name would have two downloads become the same file.
        if (!isPlainFileName(f.nombre) || names.contains(f.nombre))
            return bad(Check::BadName, f.nombre);
        if (f.size() <= 0)
            return bad(Check::BadSize, f.tamano);
        if (!isHash(f.sha256))
            return bad(Check::BadHash, f.sha256);
        names << f.nombre;
    }
    return Check::Sound;
}

bool UpdateFeed::verify(const QByteArray& publicKey) const {
    return check(publicKey) == Check::Sound;
}

// The fields are escaped, and reading undoes it, so a feed read back gives the same signed bytes.
// The element names are those readFeed asks for, and a feed without further files has no archivos
// element.
QByteArray UpdateFeed::toXml() const {
    auto esc = [](const QString& s) { return s.toHtmlEscaped().toUtf8(); };
    QByteArray files;
    if (!archivos.isEmpty()) {
        files = "  <archivos>\n";
        for (const FeedFile& f : archivos)
            files += "    <archivo><nombre>" + esc(f.nombre) + "</nombre><tamano>" + esc(f.tamano) +
                     "</tamano><sha256>" + esc(f.sha256) + "</sha256></archivo>\n";
        files += "  </archivos>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actualizacion>\n  <programa>" + esc(programa) +
           "</programa>\n  <version>" + esc(version) + "</version>\n  <tamano>" + esc(tamano) +
           "</tamano>\n  <sha256>" + esc(sha256) + "</sha256>\n" + files + "  <firma>" + esc(firma) +
           "</firma>\n</actualizacion>\n";
}

// Success says only that the XML is well formed and no field holds a control character. The
// signature is not checked here, and a missing field reads as empty text for check to refuse or
// judge.
std::optional<UpdateFeed> readFeed(const QByteArray& bytes, QString* why) {
    xml::ReplyDocument doc;
    if (!doc.load(bytes)) {
        if (why)
            *why = QStringLiteral("no es un documento XML bien formado");
        return std::nullopt;
    }
    auto field = [&doc](const char* name) {
        const QString n = QString::fromLatin1(name);
        return doc.has(n) ? doc.text(n) : QString();
    };
    UpdateFeed feed;
    feed.programa = field("programa");
    feed.version = field("version");
    feed.tamano = field("tamano");
    feed.sha256 = field("sha256");
    feed.firma = field("firma");
    // Each file from its own element: one lacking a field reads it empty and fails the signature.
    for (const xml::RecordReader& r : doc.records(QStringLiteral("archivo"))) {
        auto own = [&r](const char* name) {
            const QString n = QString::fromLatin1(name);
            return r.has(n) ? r.text(n) : QString();
        };
        feed.archivos.append(FeedFile{own("nombre"), own("tamano"), own("sha256")});
    }
    // A control character written as a character reference ("&#13;") reads back as itself: the signing tool
    // never writes one, so a field holding one is refused here, before anything else looks at it.
    const QString unwritable = feed.unwritableField();
    if (!unwritable.isEmpty()) {
        if (why)
            *why = QStringLiteral("el campo %1 lleva un caracter de control").arg(unwritable);
        return std::nullopt;
    }
    return feed;
}

// Returns 128 lower-case hexadecimal digits, or an empty text when the key has the wrong length or
// libsodium cannot start. The feed's own firma does not enter the signed bytes, so it can be
// filled in afterwards.
QString signFeed(const UpdateFeed& feed, const QByteArray& secretKey) {
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES || sodium_init() < 0)
        return {};
    const QByteArray message = feed.signedBytes();
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.constData()),
                         quint64(message.size()), reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(sig), sizeof sig).toHex());
}

QString sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Reads the file through the hash piece by piece, so a large download is not held in memory. The
// empty text returned on failure equals no valid hash.
QString sha256OfFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        return {};
    return QString::fromLatin1(h.result().toHex());
}

// Without the macro, or with one that does not decode to the length of a key, the result is empty,
// and check then answers BadSignature to every feed.
QByteArray builtInPublicKey() {
#ifdef VEXA_UPDATE_PUBLIC_KEY
    const QByteArray hex(VEXA_UPDATE_PUBLIC_KEY);
#else
    const QByteArray hex;
#endif
    const QByteArray key = QByteArray::fromHex(hex);
    return key.size() == crypto_sign_PUBLICKEYBYTES ? key : QByteArray();
}

} // namespace vexa::update
