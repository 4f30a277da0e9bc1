#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

namespace vexa::update {

// A version text: whole numbers separated by "." ("1.2.3", "1.3"). Anything else ("1.2.3a", "1..2", "")
// is no version.
std::optional<QVector<qint64>> parseVersion(const QString& text);
// Compares two versions number by number, a missing number counting as 0: -1, 0 or 1.
int compareVersions(const QVector<qint64>& a, const QVector<qint64>& b);

// A name the feed may give a file of the installation: a plain file name of the program's folder (letters,
// digits, ".", "_", "+", "-"; not starting with "."), so no folder, no "..", nothing a path could hide in; and
// none of the update's own working files (ending in ".descarga", ".bak", ".instalar", ".cambios", ".nuevo").
bool isPlainFileName(const QString& name);

// A file of the installation that changes with the version besides the program (the web-engine module, the
// installer): its plain file name in the program's folder, its size in bytes and its SHA-256. On the server it
// lies beside the program file, under the same name.
struct FeedFile {
    QString nombre;
    QString tamano; // as written; size() reads it
    QString sha256;

    qint64 size() const; // 0 when tamano is no positive whole number
    bool operator==(const FeedFile&) const = default;
};

// The version file of the update server: XML with the elements programa, version, tamano (bytes of the
// program file), sha256 (64 lower-case hexadecimal digits), optionally archivos with one archivo (nombre,
// tamano, sha256) for every other file of the installation that the version changes, and firma (128
// hexadecimal digits: an Ed25519 signature over signedBytes()). A version file without archivos is an update of
// the program file alone.
struct UpdateFeed {
    QString programa;
    QString version;
    QString tamano; // as written; size() reads it
    QString sha256;
    QVector<FeedFile> archivos;
    QString firma;

    qint64 size() const; // 0 when tamano is no positive whole number
    qint64 totalSize() const; // the program file and every file of archivos
    // The bytes the signature covers: programa LF version LF tamano LF sha256 LF, then nombre LF tamano LF
    // sha256 LF of each file of archivos in its order, in UTF-8.
    QByteArray signedBytes() const;
    // What a check of the feed finds, the signature first: a feed the key signed whose name, size or hash is
    // refused says which.
    enum class Check { Sound, BadSignature, BadSize, BadHash, BadName };
    // The signature is checked with the public key (32 bytes), then every size, hash and name (names plain
    // and each once); *what gets the text refused (the name, size or hash as written).
    Check check(const QByteArray& publicKey, QString* what = nullptr) const;
    // check() found it sound.
    bool verify(const QByteArray& publicKey) const;
    // The feed as the server serves it.
    QByteArray toXml() const;
    // The first field (its element's name) holding a control character (a carriage return, which XML reads
    // back as a line feed, a line feed, a tab, any other): empty when there is none. A signer refuses such a
    // feed: a field that does not read back as signed fails the signature on every terminal.
    QString unwritableField() const;
    bool operator==(const UpdateFeed&) const = default;
};

// Reads a version file; std::nullopt, with why in Spanish, when it is not one well-formed document or a field
// holds a control character (as the signing tool never writes one; see unwritableField()).
std::optional<UpdateFeed> readFeed(const QByteArray& bytes, QString* why = nullptr);

// Ed25519, for the signing tool and the tests: the signature of the feed's signedBytes() with the 64-byte
// secret key, in lower-case hexadecimal.
QString signFeed(const UpdateFeed& feed, const QByteArray& secretKey);

// SHA-256 of bytes or of a file, in lower-case hexadecimal (empty when the file cannot be read).
QString sha256Hex(const QByteArray& bytes);
QString sha256OfFile(const QString& path);

// The public key the program accepts updates from: the build setting VEXA_UPDATE_PUBLIC_KEY (64 hexadecimal
// digits). Empty when the build has none: then no update is ever accepted.
QByteArray builtInPublicKey();

} // namespace vexa::update
