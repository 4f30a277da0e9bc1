/*
 * Keeps users and their right bits per area in one SQLite file that several terminals may share.
 * open() checks the file, sets up a QtSql connection of its own and brings the schema up to date;
 * the other calls fetch that connection by name and run one statement each. Calls that must
 * succeed or fail together go through inTransaction(). Failures leave their text in error_, which
 * the calls clear when they start, so it has to be read before the next call.
 */
#include "platform/login/LoginStore.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <utility>

namespace vexa::login {
namespace {
// Numbers the connections, because QtSql keeps them by name for the whole process: the first store
// gets "vexa-usuarios-1", the second "vexa-usuarios-2", and neither closes the other's.
QAtomicInteger<quint64> gConnections;

// Reads by position, so the indexes 0 to 5 must follow the column order of kUserColumns; a column
// added in the middle there shifts every value here.
StoredUser userFrom(const QSqlQuery& q) {
    StoredUser u;
    u.id = q.value(0).toLongLong();
    u.login = q.value(1).toString();
    u.name = q.value(2).toString();
    u.level = q.value(3).toLongLong();
    u.hash = q.value(4).toString();
    u.allAreas = q.value(5).toLongLong() != 0;
    return u;
}

constexpr const char* kUserColumns = "Id, Login, Nombre, Nivel, Clave, TodasLasAreas";
} // namespace

// Returns nullopt_t rather than one optional type, so readers with different results can all
// return it directly.
std::nullopt_t LoginStore::notOpen() {
    fail(QStringLiteral("El archivo de usuarios no esta abierto."), {});
    return std::nullopt;
}

LoginStore::LoginStore()
    : connection_(QStringLiteral("vexa-usuarios-%1").arg(gConnections.fetchAndAddRelaxed(1) + 1)) {}

LoginStore::~LoginStore() {
    close();
}

bool LoginStore::isOpen() const {
    return open_;
}

// Always returns false, so a caller can record the error and leave in one statement. With a detail
// the text becomes "what (detail)". Both are filled in by a single arg() call, so a "%1" inside a
// path or driver message is not replaced again.
bool LoginStore::fail(const QString& what, const QString& detail) {
    error_ = detail.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, detail);
    return false;
}

// Reopening is allowed: an earlier connection is closed first. On false the store is closed and
// error_ says why. A missing or empty file is accepted and becomes a new store; a file with other
// content is refused before SQLite touches it.
bool LoginStore::open(const QString& folder, int busyTimeoutMs) {
    close();
    error_.clear();
    const QFileInfo dir(folder);
    if (folder.isEmpty() || !dir.isDir())
        return fail(QStringLiteral("La carpeta de usuarios %1 no existe o no es una carpeta.").arg(folder),
                    {});
    path_ = QDir(folder).absoluteFilePath(QString::fromLatin1(FileName));

    QFile existing(path_);
    if (existing.exists() && existing.size() > 0) {
        if (!existing.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("No se puede leer el archivo de usuarios %1.").arg(path_),
                        existing.errorString());
        const QByteArray head = existing.read(16);
        // The header is 15 characters and a NUL. The explicit 16 keeps that NUL in the comparison;
        // without it the literal would end one byte short and no store would match.
        if (head != QByteArray("SQLite format 3\0", 16))
            return fail(QStringLiteral("El archivo de usuarios %1 no es valido; no se modifico.").arg(path_),
                        {});
    }

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        // Set before db.open(), since addDatabase has already put the name in QtSql's registry and
        // it must be removed even if opening fails.
        registered_ = true;
        db.setDatabaseName(path_);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        if (!db.open()) {
            const QString detail = db.lastError().text();
            // Drops this handle first: removeDatabase must not run while a QSqlDatabase still
            // refers to the connection.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection_);
            registered_ = false;
            return fail(QStringLiteral("No se puede abrir el archivo de usuarios %1.").arg(path_), detail);
        }
    }
    // Has to be set before the schema step, because createSchema() works through inTransaction(),
    // which refuses a store that is not open.
    open_ = true;

    bool ok = true;
    {
        // The inner block ends the query's life before the close() below, which removes the
        // connection.
        QSqlQuery q(QSqlDatabase::database(connection_, false));
        const auto pragma = [&](const QString& sql) {
            if (!q.exec(sql))
                return fail(QStringLiteral("No se puede preparar el archivo de usuarios %1.").arg(path_),
                            q.lastError().text());
            return true;
        };
        // A shared folder may be a network share: a rollback journal, full syncs, and a wait for other
        // terminals.
        ok = pragma(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyTimeoutMs)) &&
             pragma(QStringLiteral("PRAGMA journal_mode = DELETE")) &&
             pragma(QStringLiteral("PRAGMA synchronous = FULL")) &&
             pragma(QStringLiteral("PRAGMA foreign_keys = ON")) &&
             pragma(QStringLiteral("PRAGMA user_version"));
        qint64 version = 0;
        if (ok && q.next())
            version = q.value(0).toLongLong();
        // Ends the read of user_version, so no statement is still active when createSchema() asks
        // for the write lock.
        q.finish();
        if (ok && version > SchemaVersion)
            ok = fail(
                QStringLiteral(
                    "El archivo de usuarios %1 es de una version mas nueva del programa; no se modifico.")
                    .arg(path_),
                {});
        // A new file reports version 0 and so gets its tables here.
        if (ok && version < SchemaVersion)
            ok = createSchema();
    }
    if (!ok) {
        const QString message = error_;
        close();
        error_ = message;
    }
    return ok;
}

// Tables and version number are committed together, so a failure halfway leaves the old version
// and the next open tries again. If two terminals both read version 0, the second waits for the
// first one's lock, then finds the tables there, and IF NOT EXISTS lets it pass.
bool LoginStore::createSchema() {
    return inTransaction([this] {
        QSqlQuery q(QSqlDatabase::database(connection_, false));
        const char* statements[] = {
            "CREATE TABLE IF NOT EXISTS Usuarios ("
            " Id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " Login TEXT NOT NULL UNIQUE COLLATE NOCASE,"
            " Nombre TEXT NOT NULL,"
            " Nivel INTEGER NOT NULL DEFAULT 0,"
            " Clave TEXT NOT NULL,"
            " TodasLasAreas INTEGER NOT NULL DEFAULT 0)",
            "CREATE TABLE IF NOT EXISTS Derechos ("
            " Usuario INTEGER NOT NULL REFERENCES Usuarios(Id) ON DELETE CASCADE,"
            " Area TEXT NOT NULL COLLATE NOCASE,"
            " Bits INTEGER NOT NULL,"
            " PRIMARY KEY (Usuario, Area))",
            "PRAGMA user_version = 1",
        };
        for (const char* sql : statements) {
            if (!q.exec(QString::fromLatin1(sql)))
                return fail(QStringLiteral("No se puede escribir en la carpeta de usuarios (%1).").arg(path_),
                            q.lastError().text());
        }
        return true;
    });
}

void LoginStore::close() {
    // Only a connection this store made; never QtSql's registry otherwise (it may be gone at process exit).
    if (std::exchange(registered_, false)) {
        {
            // The handle lives in its own block so that it is gone when removeDatabase runs.
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(connection_);
    }
    open_ = false;
}

// Runs `work` between BEGIN and COMMIT; false from it undoes everything it wrote and keeps the
// error it recorded. Calls cannot be nested, as SQLite refuses a BEGIN inside a transaction.
bool LoginStore::inTransaction(const std::function<bool()>& work) {
    if (!open_)
        return fail(QStringLiteral("El archivo de usuarios no esta abierto."), {});
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // IMMEDIATE takes the write lock at the start, waiting up to the busy timeout. What `work`
    // reads therefore cannot be changed by another terminal before it writes.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(
            QStringLiteral("El archivo de usuarios %1 esta ocupado o no se puede escribir; intente de nuevo.")
                .arg(path_),
            q.lastError().text());
    if (!work()) {
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        // Taken before the ROLLBACK, which would replace the query's last error.
        const QString detail = q.lastError().text();
        q.exec(QStringLiteral("ROLLBACK"));
        return fail(QStringLiteral("No se pudo guardar en el archivo de usuarios %1.").arg(path_), detail);
    }
    return true;
}

// An empty store gives 0; nullopt means the count could not be read. The two must not be confused
// when deciding whether any user exists.
std::optional<qint64> LoginStore::userCount() {
    error_.clear();
    if (!open_)
        return notOpen();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM Usuarios")) || !q.next()) {
        fail(QStringLiteral("No se puede leer el archivo de usuarios %1.").arg(path_), q.lastError().text());
        return std::nullopt;
    }
    return q.value(0).toLongLong();
}

std::optional<QVector<StoredUser>> LoginStore::users() {
    error_.clear();
    if (!open_)
        return notOpen();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.exec(QStringLiteral("SELECT %1 FROM Usuarios ORDER BY Login COLLATE NOCASE").arg(kUserColumns))) {
        fail(QStringLiteral("No se puede leer el archivo de usuarios %1.").arg(path_), q.lastError().text());
        return std::nullopt;
    }
    QVector<StoredUser> out;
    while (q.next())
        out.append(userFrom(q));
    return out;
}

// nullopt has two meanings: with an empty error_ there is no such user, otherwise the read failed.
std::optional<StoredUser> LoginStore::userById(qint64 id) {
    error_.clear();
    if (!open_)
        return notOpen();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("SELECT %1 FROM Usuarios WHERE Id = ?").arg(kUserColumns));
    q.addBindValue(id);
    if (!q.exec()) {
        fail(QStringLiteral("No se puede leer el archivo de usuarios %1.").arg(path_), q.lastError().text());
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return userFrom(q);
}

// Reads the whole table and compares in memory: " ÑANDU " is trimmed and folded to "ñandu" and so
// finds a stored "Ñandu". As with userById, error_ tells a failed read from an unknown login.
std::optional<StoredUser> LoginStore::userByLogin(const QString& login) {
    // SQLite's NOCASE folds only ASCII letters: compare folded texts here so "Ñ" and "ñ" are one login too.
    auto all = users();
    if (!all)
        return std::nullopt;
    const QString wanted = login.trimmed().toCaseFolded();
    for (const StoredUser& u : *all)
        if (u.login.toCaseFolded() == wanted)
            return u;
    return std::nullopt;
}

// Ignores the incoming id and fills in the one SQLite assigned. AUTOINCREMENT does not give a
// deleted user's id to a new one. A login differing from an existing one only in ASCII case breaks
// the UNIQUE rule and fails.
bool LoginStore::insertUser(StoredUser& user) {
    error_.clear();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral(
        "INSERT INTO Usuarios (Login, Nombre, Nivel, Clave, TodasLasAreas) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(user.login);
    q.addBindValue(user.name);
    q.addBindValue(user.level);
    q.addBindValue(user.hash);
    q.addBindValue(user.allAreas ? 1 : 0);
    if (!q.exec())
        return fail(QStringLiteral("No se pudo guardar el usuario en %1.").arg(path_), q.lastError().text());
    user.id = q.lastInsertId().toLongLong();
    return true;
}

// Writes every column, so the caller must pass a complete user, such as one just read: an empty
// hash would replace the stored one. True means the statement ran, even if no row has that id.
bool LoginStore::updateUser(const StoredUser& user) {
    error_.clear();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(
        QStringLiteral("UPDATE Usuarios SET Login = ?, Nombre = ?, Nivel = ?, Clave = ?, TodasLasAreas = ? "
                       "WHERE Id = ?"));
    q.addBindValue(user.login);
    q.addBindValue(user.name);
    q.addBindValue(user.level);
    q.addBindValue(user.hash);
    q.addBindValue(user.allAreas ? 1 : 0);
    q.addBindValue(user.id);
    if (!q.exec())
        return fail(QStringLiteral("No se pudo guardar el usuario en %1.").arg(path_), q.lastError().text());
    return true;
}

// Touches the hash alone, so a name or level changed meanwhile by another terminal is kept.
bool LoginStore::updateHash(qint64 id, const QString& hash) {
    error_.clear();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("UPDATE Usuarios SET Clave = ? WHERE Id = ?"));
    q.addBindValue(hash);
    q.addBindValue(id);
    if (!q.exec())
        return fail(QStringLiteral("No se pudo guardar la clave en %1.").arg(path_), q.lastError().text());
    return true;
}

// The user's rows in Derechos go too, through ON DELETE CASCADE; this depends on the foreign_keys
// setting made in open(), which SQLite does not store in the file.
bool LoginStore::deleteUser(qint64 id) {
    error_.clear();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("DELETE FROM Usuarios WHERE Id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        return fail(QStringLiteral("No se pudo borrar el usuario en %1.").arg(path_), q.lastError().text());
    return true;
}

// A stored 0 means the area was set with no rights, while nullopt with an empty error_ means it
// was never set for this user. Callers must keep the two apart. The area matches without regard to
// ASCII case.
std::optional<qint64> LoginStore::rightsRow(qint64 userId, const QString& area) {
    error_.clear();
    if (!open_)
        return notOpen();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("SELECT Bits FROM Derechos WHERE Usuario = ? AND Area = ?"));
    q.addBindValue(userId);
    q.addBindValue(area);
    if (!q.exec()) {
        fail(QStringLiteral("No se pueden leer los derechos en %1.").arg(path_), q.lastError().text());
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

// Replaces the bits and does not merge them: saving 4 over a stored 3 leaves 4, not 7. "Main" and
// "main" meet in one row because the key column is NOCASE. The user must exist, or the foreign key
// refuses the row.
bool LoginStore::setRightsRow(qint64 userId, const QString& area, qint64 bits) {
    error_.clear();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("INSERT INTO Derechos (Usuario, Area, Bits) VALUES (?, ?, ?) "
                             "ON CONFLICT (Usuario, Area) DO UPDATE SET Bits = excluded.Bits"));
    q.addBindValue(userId);
    q.addBindValue(area);
    q.addBindValue(bits);
    if (!q.exec())
        return fail(QStringLiteral("No se pudieron guardar los derechos en %1.").arg(path_),
                    q.lastError().text());
    return true;
}

} // namespace vexa::login
