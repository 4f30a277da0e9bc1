#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace vexa {

// Seals secrets at rest (libsodium secretbox, XSalsa20-Poly1305) under a per-installation key kept in a
// file of mode 0600 in the working folder. One key for the process, set up at start-up (and by tests).
class SecretBox {
public:
    // Loads the key file, or creates it with a fresh random key when it does not exist.
    // False with a Spanish message when the file cannot be read, created or is not a key.
    static bool setUpInstallation(const QString& keyFilePath, QString* error = nullptr);
    static bool isSetUp();
    static const SecretBox& installation(); // only after setUpInstallation

    explicit SecretBox(const QByteArray& key); // 32 bytes

    QByteArray seal(const QByteArray& plain) const;              // nonce followed by the box
    std::optional<QByteArray> open(const QByteArray& sealed) const; // nullopt when forged or damaged

    // Text form for INI files: "sealed:" and base64.
    QString sealText(const QString& plain) const;
    std::optional<QString> openText(const QString& sealedText) const;
    static bool isSealedText(const QString& text);

private:
    QByteArray key_;
};

} // namespace vexa
