#pragma once

#include <QString>
#include <QVector>
#include <functional>
#include <optional>

// The users' store of the sign-in kit: its own SQLite file in the users' folder, opened through QtSql with a
// connection of its own. The folder may be a network share shared by several terminals, so the file keeps a
// rollback journal (journal_mode=DELETE, never WAL) and waits a while for another terminal's lock.
namespace vexa::login {

struct StoredUser {
    qint64 id = 0;
    QString login;         // up to 12 characters, unique regardless of case
    QString name;          // full name
    qint64 level = 0;      // 3 lets the user see the balance
    QString hash;          // Argon2id hash text of the password
    bool allAreas = false; // holds every right of an area that has no rights row for this user (first user)
};

class LoginStore {
  public:
    static constexpr const char* FileName = "vexa-usuarios.db";
    static constexpr int SchemaVersion = 1;

    LoginStore();
    ~LoginStore();
    LoginStore(const LoginStore&) = delete;
    LoginStore& operator=(const LoginStore&) = delete;

    // Opens (creating when missing) the store in `folder`. A file that is not a store, or one written by a
    // newer program, is left untouched and reported. False with a Spanish message in error().
    bool open(const QString& folder, int busyTimeoutMs);
    void close();
    bool isOpen() const;
    QString filePath() const { return path_; }
    const QString& error() const { return error_; }

    // Runs `work` in one write transaction (taken at once, so two terminals never deadlock); `work` returns
    // false to roll back. Nothing is written unless everything is.
    bool inTransaction(const std::function<bool()>& work);

    std::optional<qint64> userCount();
    std::optional<StoredUser> userById(qint64 id); // nullopt with an empty error(): no such user
    std::optional<StoredUser> userByLogin(const QString& login); // case-insensitive
    std::optional<QVector<StoredUser>> users();                  // ordered by login

    bool insertUser(StoredUser& user); // fills user.id
    bool updateUser(const StoredUser& user);
    bool updateHash(qint64 id, const QString& hash);
    bool deleteUser(qint64 id); // its rights go with it

    // The right bits stored for a user and area; nullopt with an empty error(): no row.
    std::optional<qint64> rightsRow(qint64 userId, const QString& area);
    bool setRightsRow(qint64 userId, const QString& area, qint64 bits);

  private:
    bool fail(const QString& what, const QString& detail);
    std::nullopt_t notOpen();
    bool createSchema();

    QString connection_;
    QString path_;
    QString error_;
    bool open_ = false;
    bool registered_ = false; // the QtSql connection exists
};

} // namespace vexa::login
