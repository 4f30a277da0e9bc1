#pragma once

#include <QString>
#include <cstddef>

// Password hashes of the users' store: Argon2id through libsodium's crypto_pwhash_str. The stored text
// carries its own salt and parameters; the clear password is never kept.
namespace vexa::login {

struct HashLimits {
    unsigned long long ops = 0;
    std::size_t mem = 0;
    static HashLimits interactive(); // the program's setting
    static HashLimits minimal();     // the smallest Argon2id allows: tests only
    bool operator==(const HashLimits&) const = default;
};

// The hash text ("$argon2id$..."), or an empty text when hashing failed (out of memory).
QString hashPassword(const QString& password, const HashLimits& limits);
// True when `password` matches `hash`. An empty or damaged hash matches nothing.
bool verifyPassword(const QString& hash, const QString& password);
// True when `hash` was made with other parameters (or another algorithm) than `limits`.
bool needsRehash(const QString& hash, const HashLimits& limits);

} // namespace vexa::login
