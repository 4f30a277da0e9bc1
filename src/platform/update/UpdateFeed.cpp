#include "platform/update/UpdateFeed.h"

#include "platform/xml/ReplyDocument.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <sodium.h>

namespace vexa::update {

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

qint64 sizeOf(const QString& tamano) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    if (!digits.match(tamano).hasMatch())
        return 0;
    return tamano.toLongLong();
}

bool isHash(const QString& text) {
    static const QRegularExpression hash(QStringLiteral("^[0-9a-f]{64}$"));
    return hash.match(text).hasMatch();
}

bool hasControlCharacter(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
            return true;
    return false;
}

} // namespace

bool isPlainFileName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_+-][A-Za-z0-9._+-]{0,200}$"));
    // Nor one of the update's own working files (downloads, backups, the hand-off, the installer's journal).
    static const QRegularExpression working(QStringLiteral("\\.(descarga|bak|instalar|cambios|nuevo)$"));
    return plain.match(name).hasMatch() && !working.match(name).hasMatch();
}

qint64 FeedFile::size() const { return sizeOf(tamano); }

qint64 UpdateFeed::size() const { return sizeOf(tamano); }

qint64 UpdateFeed::totalSize() const {
    qint64 total = size();
    for (const FeedFile& f : archivos)
        total += f.size();
    return total;
}

QByteArray UpdateFeed::signedBytes() const {
    QString text = programa + QLatin1Char('\n') + version + QLatin1Char('\n') + tamano + QLatin1Char('\n') + sha256 +
                   QLatin1Char('\n');
    for (const FeedFile& f : archivos)
        text += f.nombre + QLatin1Char('\n') + f.tamano + QLatin1Char('\n') + f.sha256 + QLatin1Char('\n');
    return text.toUtf8();
}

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

bool UpdateFeed::verify(const QByteArray& publicKey) const {
    static const QRegularExpression signature(QStringLiteral("^[0-9a-fA-F]{128}$"));
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || size() <= 0 || !isHash(sha256) ||
        !signature.match(firma).hasMatch())
        return false;
    QStringList names;
    for (const FeedFile& f : archivos) {
        if (!isPlainFileName(f.nombre) || names.contains(f.nombre) || f.size() <= 0 || !isHash(f.sha256))
            return false;
        names << f.nombre;
    }
    if (sodium_init() < 0)
        return false;
    const QByteArray sig = QByteArray::fromHex(firma.toLatin1());
    const QByteArray message = signedBytes();
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       quint64(message.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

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

std::optional<UpdateFeed> readFeed(const QByteArray& bytes) {
    xml::ReplyDocument doc;
    if (!doc.load(bytes))
        return std::nullopt;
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
    return feed;
}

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

QString sha256OfFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        return {};
    return QString::fromLatin1(h.result().toHex());
}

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
