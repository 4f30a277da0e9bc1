/*
 * Gives each thread its own SQLite connection, held in thread-local state together with its
 * transaction depth and kept statements. Database::open() prepares the file and records its path
 * for the process; ensureConnection() uses that path to connect a thread that has not opened
 * anything itself. begin(), commit() and rollback() nest by depth, with a real transaction
 * outermost and savepoints inside it. The open counts and the process path are shared between
 * threads and are touched only under gMutex.
 */
#include "platform/storage/TableLayer.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <atomic>

// The calling thread's connection to vexa.db, its transactions and its kept statements.

namespace vexa::storage {

namespace detail {

thread_local ThreadDb tdb;

namespace {

// How long a statement that meets another connection's lock keeps trying before it fails: 10
// seconds.
constexpr int kBusyTimeoutMs = 10000;

// Process-wide: how many connections each file has (the first one checks the file), and the file the
// process opened last (threads that use a table without opening it take that one).
QMutex gMutex;
// An entry is removed when its count falls to 0, so the next open of that file runs checkFile()
// again.
QHash<QString, int> gOpenCount;
QString gProcessPath; // the file most recently opened by any thread
std::atomic<quint64> gConnectionSerial{0};

} // namespace

// Quotes an SQL identifier, doubling the quotes inside it: a"b becomes "a""b".
QString q(const QString& identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

Error makeError(int c, const QString& message, const QString& title) {
    Error e;
    e.code = c;
    e.message = message;
    e.title = title;
    return e;
}

void setError(Error* out, const Error& e) {
    if (out)
        *out = e;
}

// Takes the path from tdb, so it must be called before the connection's state is cleared.
Error sqlError(const QString& what, const QSqlError& err) {
    return makeError(code::FileSystemError, QStringLiteral("Error de la base de datos %1 al %2: %3")
                                                .arg(native(tdb.path), what, err.text().trimmed()));
}

QSqlDatabase threadConnection() {
    if (tdb.name.isEmpty())
        return {};
    // false: look the connection up without opening it if it is closed.
    return QSqlDatabase::database(tdb.name, false);
}

bool exec(QSqlQuery& query, const QString& what, Error* error) {
    if (query.exec())
        return true;
    setError(error, sqlError(what, query.lastError()));
    return false;
}

bool execText(const QString& sql, const QString& what, Error* error) {
    QSqlQuery query(threadConnection());
    if (query.exec(sql))
        return true;
    setError(error, sqlError(what, query.lastError()));
    return false;
}

bool execKept(const QString& sql, const QString& what, Error* error) {
    Statement st(sql);
    return exec(st.query(), what, error);
}

namespace {

void closeConnection() {
    if (tdb.name.isEmpty())
        return;
    const QString name = tdb.name;
    {
        tdb.statements.clear(); // before the connection closes: they belong to it
        // Confined to this block because Qt wants no QSqlDatabase copy alive when removeDatabase()
        // runs.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen() && tdb.depth > 0) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    {
        QMutexLocker lock(&gMutex);
        // Needs tdb.path, hence before the clearing below.
        if (--gOpenCount[tdb.path] <= 0)
            gOpenCount.remove(tdb.path);
    }
    tdb.name.clear();
    tdb.path.clear();
    tdb.depth = 0;
    tdb.ready.clear();
}

} // namespace

// Runs at the end of the thread, so a thread that never calls close() still gives up its
// connection and its count.
ThreadDb::~ThreadDb() {
    closeConnection();
}

bool ensureConnection(Error* error) {
    if (!tdb.name.isEmpty())
        return true;
    QString path;
    {
        QMutexLocker lock(&gMutex);
        path = gProcessPath;
    }
    if (path.isEmpty()) {
        setError(error,
                 makeError(code::FileNotOpen, QStringLiteral("Las tablas no estan abiertas: falta abrir "
                                                             "el archivo de tablas (AbrirTablas).")));
        return false;
    }
    return Database::open(QFileInfo(path).absolutePath(), error);
}

} // namespace detail

using namespace detail;

// ---- Database -----------------------------------------------------------------------------------------

bool Database::open(const QString& folder, Error* error) {
    const QString dir = QDir(folder).absolutePath();
    const QString path = QDir(dir).absoluteFilePath(kFileName);
    if (!tdb.name.isEmpty()) {
        if (tdb.path == path)
            return true;
        // Rolls back any open transaction on the old file. It locks gMutex, which is not
        // recursive, so it has to come before the lock below.
        closeConnection();
    }
    if (!QFileInfo(dir).isDir()) {
        setError(error, makeError(code::PathNotFound,
                                  QStringLiteral("No existe la carpeta de trabajo %1.").arg(native(dir))));
        return false;
    }
    QMutexLocker lock(&gMutex); // one thread at a time checks and prepares a file
    // Qt's connection names are process-wide; the serial keeps two threads from sharing one.
    const QString name = QStringLiteral("vexa-%1").arg(++gConnectionSerial);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!db.open()) {
            setError(error,
                     makeError(code::AccessDenied, QStringLiteral("No se puede abrir el archivo de tablas "
                                                                  "%1: %2.")
                                                       .arg(native(path), db.lastError().text().trimmed())));
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return false;
        }
    }
    // Set before the checks, since threadConnection() finds the connection by this name.
    tdb.name = name;
    tdb.path = path;
    tdb.depth = 0;
    tdb.ready.clear();
    // Cleans up by itself instead of calling closeConnection(), which would lock gMutex a second
    // time and lower a count not yet raised.
    auto fail = [&](const Error& e) {
        setError(error, e);
        tdb.statements.clear();
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        tdb.name.clear();
        tdb.path.clear();
        return false;
    };
    Error e;
    if (gOpenCount.value(path) == 0 && !checkFile(path, &e))
        return fail(e);
    QSqlQuery pragma(threadConnection());
    // SQLite answers with the mode now in force and may keep the old one without an error, so the
    // answer is compared too.
    if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !pragma.next() ||
        pragma.value(0).toString().toLower() != QLatin1String("wal"))
        return fail(sqlError(QStringLiteral("preparar el diario de escritura"), pragma.lastError()));
    pragma.finish();
    if (!pragma.exec(QStringLiteral("PRAGMA synchronous=FULL")))
        return fail(sqlError(QStringLiteral("preparar la escritura segura"), pragma.lastError()));
    bool hasLayout = false;
    if (!tableExists(kLayoutTable, &hasLayout, &e))
        return fail(e);
    const QString createLayout =
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (label TEXT PRIMARY KEY, version INTEGER NOT NULL)")
            .arg(q(kLayoutTable));
    if (!hasLayout && !execText(createLayout, QStringLiteral("crear la tabla de versiones"), &e))
        return fail(e);
    ++gOpenCount[path];
    gProcessPath = path;
    return true;
}

// gProcessPath stays set, so a later begin() or checkpoint() on this thread opens the file again.
void Database::close() {
    closeConnection();
}

bool Database::isOpen() {
    return !tdb.name.isEmpty();
}

QSqlDatabase Database::connection() {
    return threadConnection();
}

QString Database::path() {
    return tdb.path;
}

bool Database::checkpoint(Error* error) {
    if (!ensureConnection(error))
        return false;
    return execText(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), QStringLiteral("guardar el diario"),
                    error);
}

bool Database::begin(Error* error) {
    if (!ensureConnection(error))
        return false;
    // IMMEDIATE takes the write lock now, so a conflict shows here and not at the first write.
    // Nested calls at depth 1 and 2 make vexa_1 and vexa_2.
    const QString sql = tdb.depth == 0 ? QStringLiteral("BEGIN IMMEDIATE")
                                       : QStringLiteral("SAVEPOINT vexa_%1").arg(tdb.depth);
    if (!execKept(sql, QStringLiteral("iniciar una transaccion"), error))
        return false;
    ++tdb.depth;
    return true;
}

bool Database::commit(Error* error) {
    if (tdb.depth <= 0)
        return true;
    if (tdb.depth > 1) {
        // Lowered first to get back the number begin() used: at depth 2 this releases vexa_1.
        --tdb.depth;
        return execKept(QStringLiteral("RELEASE vexa_%1").arg(tdb.depth),
                        QStringLiteral("guardar los cambios"), error);
    }
    if (execKept(QStringLiteral("COMMIT"), QStringLiteral("guardar los cambios"), error)) {
        tdb.depth = 0;
        return true;
    }
    // A failed COMMIT can leave the transaction open. rollback() reports nothing, so the error of
    // the COMMIT is the one the caller sees.
    rollback();
    return false;
}

bool Database::inUnsyncedTransaction(const std::function<bool()>& work, Error* error) {
    if (!ensureConnection(error))
        return false;
    // SQLite does not change synchronous inside a transaction, so only an outermost call relaxes
    // it.
    const bool relax = tdb.depth == 0;
    if (relax && !execKept(QStringLiteral("PRAGMA synchronous=NORMAL"), QStringLiteral("preparar la escritura"),
                           error))
        return false;
    const bool ok = inTransaction(work, error);
    // Restored whether or not the work succeeded; nullptr keeps the error of the work from being
    // overwritten.
    if (relax)
        execKept(QStringLiteral("PRAGMA synchronous=FULL"), QStringLiteral("preparar la escritura segura"), nullptr);
    return ok;
}

void Database::rollback() {
    if (tdb.depth <= 0)
        return;
    // A table created or upgraded inside the transaction is gone again: check the tables anew.
    tdb.ready.clear();
    if (tdb.depth > 1) {
        --tdb.depth;
        execKept(QStringLiteral("ROLLBACK TO vexa_%1").arg(tdb.depth), QString(), nullptr);
        // ROLLBACK TO undoes the changes but leaves the savepoint in place; RELEASE removes it.
        execKept(QStringLiteral("RELEASE vexa_%1").arg(tdb.depth), QString(), nullptr);
        return;
    }
    execKept(QStringLiteral("ROLLBACK"), QString(), nullptr);
    tdb.depth = 0;
}

// ---- KeptStatement ------------------------------------------------------------------------------------

KeptStatement::KeptStatement(const QString& sql) : st_(std::make_unique<Statement>(sql)) {}
// Defined here because unique_ptr needs the complete Statement type to delete it.
KeptStatement::~KeptStatement() = default;
bool KeptStatement::prepared() const {
    return st_->prepared();
}
QSqlQuery& KeptStatement::query() {
    return st_->query();
}
void KeptStatement::bind(const QVector<QVariant>& values) {
    st_->bind(values);
}

bool AbrirTablas(const QString& folder, Error* error) {
    return Database::open(folder, error);
}

void CerrarTablas() {
    Database::close();
}

} // namespace vexa::storage
