/*
 * Turns passwords into Argon2id texts and checks them, with libsodium started on first use.
 * Hashing and checking both pass the password through SecretBytes, so the UTF-8 copy is wiped on
 * every return path. needsRehash looks only at the parameters inside a stored text and needs no
 * password.
 */
#include "platform/login/LoginPasswords.h"

#include <QByteArray>
#include <sodium.h>

namespace vexa::login {
namespace {
// sodium_init gives 1 when the library was already started, hence >= 0. The static keeps the first
// answer, also a failure, for the whole process.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The password as UTF-8 bytes, wiped when it goes out of scope.
struct SecretBytes {
    QByteArray bytes;
    explicit SecretBytes(const QString& s) : bytes(s.toUtf8()) {}
    ~SecretBytes() {
        if (!bytes.isEmpty())
            sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    }
};
} // namespace

HashLimits HashLimits::interactive() {
    return {crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE, crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE};
}

HashLimits HashLimits::minimal() {
    return {crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
}

// The salt is random, so the same password gives a different text each time; compare through
// verifyPassword, never by equality.
QString hashPassword(const QString& password, const HashLimits& limits) {
    if (!sodiumReady())
        return {};
    SecretBytes secret(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, secret.bytes.constData(),
                              static_cast<unsigned long long>(secret.bytes.size()), limits.ops, limits.mem,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& hash, const QString& password) {
    if (!sodiumReady() || hash.isEmpty())
        return false;
    const QByteArray h = hash.toLatin1();
    // STRBYTES counts the ending NUL, so a text this long cannot have come from hashPassword.
    if (h.size() >= crypto_pwhash_STRBYTES)
        return false;
    SecretBytes secret(password);
    return crypto_pwhash_str_verify(h.constData(), secret.bytes.constData(),
                                    static_cast<unsigned long long>(secret.bytes.size())) == 0;
}

bool needsRehash(const QString& hash, const HashLimits& limits) {
    if (!sodiumReady())
        return false;
    const QByteArray h = hash.toLatin1();
    // 0: same algorithm and parameters; 1: other parameters; -1: not an Argon2id hash at all.
    return crypto_pwhash_argon2id_str_needs_rehash(h.constData(), limits.ops, limits.mem) != 0;
}

} // namespace vexa::login
