/*
 * Encrypts and authenticates small secrets with libsodium and keeps one box for the whole process.
 * Start-up calls setUpInstallation(), which reads or makes the key file and places the box in
 * gInstallation; callers then reach it through installation(). Binary data goes through seal() and
 * open(), and the text forms wrap those two in base64 behind a prefix. gMutex guards the shared
 * pointer.
 */
#include "platform/SecretBox.h"

#include <QFile>
#include <QFileDevice>
#include <QMutex>
#include <QSaveFile>
#include <memory>
#include <sodium.h>

namespace vexa {
namespace {
QMutex gMutex;
std::unique_ptr<SecretBox> gInstallation;
constexpr char kPrefix[] = "sealed:";
} // namespace

bool SecretBox::setUpInstallation(const QString& keyFilePath, QString* error) {
    if (sodium_init() < 0) {
        if (error)
            *error = QStringLiteral("No se pudo iniciar la biblioteca criptografica");
        return false;
    }
    QByteArray key;
    QFile f(keyFilePath);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("No se puede leer la llave de la instalacion %1: %2").arg(keyFilePath, f.errorString());
            return false;
        }
        key = f.readAll();
        // An existing file of another length is refused, not replaced: a new key could not open
        // anything sealed under the old one.
        if (key.size() != crypto_secretbox_KEYBYTES) {
            if (error)
                *error = QStringLiteral("La llave de la instalacion %1 esta danada").arg(keyFilePath);
            return false;
        }
    } else {
        key.resize(crypto_secretbox_KEYBYTES);
        crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
        QSaveFile out(keyFilePath);
        // QSaveFile writes to a temporary file that commit() renames, so the permissions are
        // narrowed before commit() and the key appears under its final name already owner-only.
        if (!out.open(QIODevice::WriteOnly) || out.write(key) != key.size() ||
            !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !out.commit()) {
            if (error)
                *error = QStringLiteral("No se puede crear la llave de la instalacion %1: %2").arg(keyFilePath, out.errorString());
            return false;
        }
    }
    QMutexLocker lock(&gMutex);
    gInstallation = std::make_unique<SecretBox>(key);
    return true;
}

bool SecretBox::isSetUp() {
    QMutexLocker lock(&gMutex);
    return gInstallation != nullptr;
}

const SecretBox& SecretBox::installation() {
    QMutexLocker lock(&gMutex);
    Q_ASSERT(gInstallation);
    return *gInstallation;
}

SecretBox::SecretBox(const QByteArray& key) : key_(key) {
    if (sodium_init() < 0)
        qFatal("libsodium");
}

QByteArray SecretBox::seal(const QByteArray& plain) const {
    // The layout is nonce (24 bytes), tag (16), then ciphertext as long as the plain text: 5 bytes
    // in give 45 out. The nonce is random for each call, so sealing the same text twice gives
    // different results.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          plain.size(), nonce, reinterpret_cast<const unsigned char*>(key_.constData()));
    return out;
}

std::optional<QByteArray> SecretBox::open(const QByteArray& sealed) const {
    const int overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Shorter input cannot hold nonce and tag, and the size computed below would go negative.
    // Exactly 40 bytes is a sealed empty text.
    if (sealed.size() < overhead)
        return std::nullopt;
    QByteArray plain(sealed.size() - overhead, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   sealed.size() - crypto_secretbox_NONCEBYTES, nonce,
                                   reinterpret_cast<const unsigned char*>(key_.constData())) != 0)
        return std::nullopt;
    return plain;
}

QString SecretBox::sealText(const QString& plain) const {
    return QString::fromLatin1(kPrefix) + QString::fromLatin1(seal(plain.toUtf8()).toBase64());
}

std::optional<QString> SecretBox::openText(const QString& sealedText) const {
    if (!isSealedText(sealedText))
        return std::nullopt;
    // sizeof counts the closing zero, so 8 - 1 skips the 7 characters of the prefix. Qt's default
    // base64 decoding passes over foreign characters without complaint, so it is open() that
    // detects damage.
    const auto plain = open(QByteArray::fromBase64(sealedText.mid(int(sizeof kPrefix) - 1).toLatin1()));
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}

bool SecretBox::isSealedText(const QString& text) { return text.startsWith(QLatin1String(kPrefix)); }

} // namespace vexa
