// vexa.db as a file: layout upgrades, files the program must not touch, a sale surviving a killed
// process, secrets never on disk in the clear, and tables with secrets refused without the installation key.
//
// The executable also runs as its own child process (VEXA_STORAGE_CHILD) for the kill and no-key cases.

#include "platform/SecretBox.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"

#include <QDirIterator>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstdio>

using namespace vexa;
using namespace vexa::storage;

namespace {

// Name of the variable that turns a run of this executable into a child process. main() reads it
// before any test object exists: "crash" runs childCrash(), "nokey" runs childNoKey(), and any
// other value or none runs the test suite.
const char* kChildVar = "VEXA_STORAGE_CHILD";

// Gives an empty array both for an empty file and for one that cannot be opened, so a caller that
// compares two reads must first check that one of them holds something.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Sorted by name so that two listings of the same folder compare equal. Listing the folder also
// exposes side files such as a write-ahead log left next to vexa.db.
QStringList filesIn(const QString& dir) {
    QStringList out = QDir(dir).entryList(QDir::Files, QDir::Name);
    return out;
}

// Runs SQL on a connection of its own to build a fixture file the way an older program left it.
class Fixture {
  public:
    // The serial gives each fixture its own connection name, because addDatabase() with a name
    // already in use replaces the earlier connection. SQLite creates the file if it does not exist
    // yet.
    explicit Fixture(const QString& path) : name_(QStringLiteral("fixture-%1").arg(++serial_)) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name_);
        db.setDatabaseName(path);
        ok_ = db.open();
    }
    ~Fixture() {
        {
            // The handle lives in an inner block because removeDatabase() needs every QSqlDatabase
            // copy gone first, or Qt warns that the connection is still in use. The false argument
            // keeps the lookup from reopening it.
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    bool ok() const { return ok_; }
    // Binds fill the ? marks in list order. A failure is logged with its statement and returned as
    // false, so a test can wrap the call in QVERIFY.
    bool exec(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec()) {
            qWarning() << sql << q.lastError().text();
            return false;
        }
        return true;
    }

  private:
    QString name_;
    bool ok_ = false;
    static inline int serial_ = 0;
};

// The Ventas layout before RacHoras was added (version 12).
const char* kVentas12 =
    "CREATE TABLE Ventas (NumeroTransaccion INTEGER NOT NULL DEFAULT 0, PinSecreto BLOB NOT NULL "
    "DEFAULT X'', NumeroSerieTarjeta TEXT NOT NULL DEFAULT '', ValorTarjeta INTEGER NOT NULL "
    "DEFAULT 0, DiasDuracion INTEGER NOT NULL DEFAULT 0, FechaTransaccion INTEGER NOT NULL "
    "DEFAULT 0, HoraTransaccion INTEGER NOT NULL DEFAULT 0, FechaVencimiento INTEGER NOT NULL "
    "DEFAULT 0, CodigoVendedor TEXT NOT NULL DEFAULT '', CodigoCompania TEXT NOT NULL DEFAULT "
    "'', Tasa INTEGER NOT NULL DEFAULT 0, ValorDolar INTEGER NOT NULL DEFAULT 0, RacZip BLOB NOT "
    "NULL DEFAULT X'')";

// Seals the pin with the installation's SecretBox, so initTestCase() must have set up the key
// first. Columns not named here take their defaults. The serial number is derived from the
// transaction number: 12 gives "S12".
bool addOldSale(Fixture& f, qint64 number, const QString& pin, qint64 value) {
    return f.exec("INSERT INTO Ventas (NumeroTransaccion, PinSecreto, NumeroSerieTarjeta, ValorTarjeta, "
                  "FechaTransaccion, CodigoCompania) VALUES (?, ?, ?, ?, ?, ?)",
                  {number, SecretBox::installation().seal(pin.toUtf8()), QStringLiteral("S%1").arg(number),
                   value, 81512, "MOV"});
}

QStringList columnsOf(const QString& table) {
    QStringList out;
    QSqlQuery q(Database::connection());
    q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (q.next())
        out << q.value(1).toString();
    return out;
}

// Commits one sale and then kills itself. QtTest is not running in this process, so a failed step
// is reported as text on stdout and exit code 3; code 4 would mean the signal did not end the
// process.
int childCrash() {
    QString err;
    // Uses the parent's key file, since the parent must later unseal the PinSecreto written here.
    if (!SecretBox::setUpInstallation(qEnvironmentVariable("VEXA_STORAGE_KEY"), &err)) {
        fprintf(stdout, "key: %s\n", qPrintable(err));
        return 3;
    }
    Error e;
    if (!AbrirTablas(qEnvironmentVariable("VEXA_STORAGE_DIR"), &e)) {
        fprintf(stdout, "open: %s\n", qPrintable(e.message));
        return 3;
    }
    TypedTable<Ventas> ventas;
    Ventas v;
    v.NumeroTransaccion = 4242;
    v.PinSecreto = "9988776655443322";
    v.ValorTarjeta = 250000;
    v.CodigoCompania = "MOV";
    if (!ventas.add(v)) {
        fprintf(stdout, "add: %s\n", qPrintable(ventas.error().message));
        return 3;
    }
    fprintf(stdout, "committed\n");
    // stdout is a pipe here and therefore buffered; SIGKILL discards what is still in the buffer,
    // and the parent would never see "committed".
    fflush(stdout);
    raise(SIGKILL); // no close, no checkpoint, no destructors
    return 4;
}

// Opens the storage without ever setting up the installation key and prints five lines:
// label|opened|code|message for four tables, then add|added|code. The parent reads them by
// position, so the order and the separators are part of the agreement between the two.
int childNoKey() {
    Error e;
    if (!AbrirTablas(qEnvironmentVariable("VEXA_STORAGE_DIR"), &e)) {
        fprintf(stdout, "open: %s\n", qPrintable(e.message));
        return 3;
    }
    // The three tables expected to be refused come first and TipoPin, expected to open, comes
    // last; the parent checks indexes 0 to 2 in a loop and index 3 on its own.
    for (const char* label : {"Ventas", "aVentas", "Configuracion", "TipoPin"}) {
        Table t(QString::fromLatin1(label));
        const bool ok = t.open();
        fprintf(stdout, "%s|%d|%d|%s\n", label, ok ? 1 : 0, t.error().code,
                t.error().message.toUtf8().constData());
    }
    // A new Table that is not opened explicitly, to show that add() by itself meets the same
    // refusal.
    Table ventas("Ventas");
    Record r;
    r.set("NumeroTransaccion", 1);
    r.set("PinSecreto", "1111222233334444");
    const bool added = ventas.add(r);
    fprintf(stdout, "add|%d|%d\n", added ? 1 : 0, ventas.error().code);
    fflush(stdout);
    CerrarTablas();
    return 0;
}

} // namespace

// QtTest runs the private slots in declaration order, with initTestCase() once at the start and
// cleanup() after each test or data row. A slot ending in _data supplies the rows for the slot of
// the same name.
class TestStorageFiles : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanup();

    void olderLayoutIsUpgradedOnFirstOpen();
    void failedUpgradeLeavesTheTableAsItWas();
    void newerLayoutIsRefusedAndFileUntouched();
    void unusableFileIsReportedAndUntouched_data();
    void unusableFileIsReportedAndUntouched();
    void missingFolderIsReported();
    void committedSaleSurvivesKilledProcess();
    void secretsNeverInTheClear();
    void tablesWithSecretsNeedTheInstallationKey();

  private:
    // A member rather than a local, so the key file lasts for the whole run and child processes
    // can load it too.
    QTemporaryDir keyDir_;
    QString keyPath_;
};

void TestStorageFiles::initTestCase() {
    QVERIFY(keyDir_.isValid());
    keyPath_ = keyDir_.filePath("vexa.key");
    QString err;
    QVERIFY2(SecretBox::setUpInstallation(keyPath_, &err), qPrintable(err));
}

// Also runs after a failed check has left a test early, so an open database does not carry over
// into the next test's folder.
void TestStorageFiles::cleanup() {
    CerrarTablas();
}

void TestStorageFiles::olderLayoutIsUpgradedOnFirstOpen() {
    QTemporaryDir dir;
    const QString db = dir.filePath("vexa.db");
    {
        // The block ends the fixture, and with it its connection, before AbrirTablas() opens the
        // same file.
        Fixture f(db);
        QVERIFY(f.ok());
        QVERIFY(f.exec(kVentas12));
        QVERIFY(f.exec("CREATE TABLE vexa_layout (label TEXT PRIMARY KEY, version INTEGER NOT NULL)"));
        // This row is what marks the table as old: the upgrade must raise 12 to 13.
        QVERIFY(f.exec("INSERT INTO vexa_layout VALUES ('Ventas', 12)"));
        QVERIFY(addOldSale(f, 11, "1111000011110000", 100000));
        QVERIFY(addOldSale(f, 12, "2222000022220000", 250000));
    }
    Error e;
    QVERIFY2(AbrirTablas(dir.path(), &e), qPrintable(e.message));
    QVERIFY(!columnsOf("Ventas").contains("RacHoras")); // not before the table is opened

    TypedTable<Ventas> ventas;
    QVERIFY2(ventas.open(), qPrintable(ventas.error().message));
    QCOMPARE(columnsOf("Ventas").last(), QString("RacHoras"));
    const QVector<Ventas> rows = ventas.all();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).NumeroTransaccion, qint64(11));
    QCOMPARE(rows.at(0).PinSecreto, QString("1111000011110000"));
    QCOMPARE(rows.at(0).ValorTarjeta, qint64(100000));
    QCOMPARE(rows.at(0).RacHoras, qint64(0));
    QCOMPARE(rows.at(1).NumeroTransaccion, qint64(12));
    QCOMPARE(rows.at(1).PinSecreto, QString("2222000022220000"));
    QCOMPARE(rows.at(1).NumeroSerieTarjeta, QString("S12"));
    QSqlQuery q(Database::connection());
    QVERIFY(q.exec("SELECT version FROM vexa_layout WHERE label = 'Ventas'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 13);
    // the keys are there now: the transaction number is unique
    Ventas again;
    again.NumeroTransaccion = 12;
    // Number 12 belongs to a row written before the upgrade, so the refusal shows that the unique
    // key covers the old rows as well.
    QVERIFY(!ventas.add(again));
    QCOMPARE(ventas.error().code, 40);
    Ventas fresh;
    fresh.NumeroTransaccion = 13;
    fresh.RacHoras = 24;
    QVERIFY(ventas.add(fresh));
    QCOMPARE(ventas.get("VENT:XVENTNUMEROTRANSACCION", {13})->RacHoras, qint64(24));

    // a second thread's first open finds the table current
    QString err;
    // The table object is created inside the thread because a Qt SQL connection may only be used
    // by the thread that made it. Three rows are expected through aVentas: 11 and 12 from the
    // fixture and 13 just added. The result travels in err, which is checked after wait() has
    // joined the thread.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        TypedTable<aVentas> own;
        if (own.all().size() != 3)
            err = QStringLiteral("rows: %1 %2").arg(own.all().size()).arg(own.error().message);
    }));
    worker->start();
    QVERIFY(worker->wait(10000));
    QVERIFY2(err.isEmpty(), qPrintable(err));
}

void TestStorageFiles::failedUpgradeLeavesTheTableAsItWas() {
    // The older file holds the same transaction twice: the unique key cannot be built, so the upgrade is
    // refused as a whole (no column added, version unchanged, rows kept).
    QTemporaryDir dir;
    const QString db = dir.filePath("vexa.db");
    {
        Fixture f(db);
        QVERIFY(f.exec(kVentas12));
        QVERIFY(f.exec("CREATE TABLE vexa_layout (label TEXT PRIMARY KEY, version INTEGER NOT NULL)"));
        QVERIFY(f.exec("INSERT INTO vexa_layout VALUES ('Ventas', 12)"));
        QVERIFY(addOldSale(f, 11, "1111000011110000", 100000));
        QVERIFY(addOldSale(f, 11, "3333000033330000", 300000));
    }
    Error e;
    // Opening the storage still succeeds, since a table is upgraded only when it is itself opened.
    QVERIFY2(AbrirTablas(dir.path(), &e), qPrintable(e.message));
    Table ventas("Ventas");
    QVERIFY(!ventas.open());
    QCOMPARE(ventas.error().code, code::FileSystemError);
    QVERIFY2(ventas.error().message.contains("Numero de Transaccion"), qPrintable(ventas.error().message));
    QVERIFY(!columnsOf("Ventas").contains("RacHoras"));
    QSqlQuery q(Database::connection());
    QVERIFY(q.exec("SELECT version FROM vexa_layout WHERE label = 'Ventas'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 12);
    QVERIFY(q.exec("SELECT COUNT(*) FROM Ventas"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    // The fixture's table starts with no index, so a count of 0 shows that no key built during the
    // failed upgrade was left behind.
    QVERIFY(q.exec("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Ventas'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestStorageFiles::newerLayoutIsRefusedAndFileUntouched() {
    QTemporaryDir dir;
    const QString db = dir.filePath("vexa.db");
    {
        Fixture f(db);
        QVERIFY(f.exec(kVentas12));
        QVERIFY(f.exec("ALTER TABLE Ventas ADD COLUMN RacHoras INTEGER NOT NULL DEFAULT 0"));
        QVERIFY(f.exec("ALTER TABLE Ventas ADD COLUMN Sucursal TEXT NOT NULL DEFAULT ''"));
        QVERIFY(f.exec("CREATE TABLE vexa_layout (label TEXT PRIMARY KEY, version INTEGER NOT NULL)"));
        // Version 14 is one above the 13 that the upgrade test expects for Ventas, and this one
        // newer table is enough to refuse the whole file.
        QVERIFY(f.exec("INSERT INTO vexa_layout VALUES ('TipoPin', 10), ('Ventas', 14)"));
        QVERIFY(addOldSale(f, 11, "1111000011110000", 100000));
    }
    const QByteArray before = readFile(db);
    const QStringList filesBefore = filesIn(dir.path());
    // Without this, a failed read would give two empty arrays that compare equal further down.
    QVERIFY(!before.isEmpty());

    Error e;
    QVERIFY(!AbrirTablas(dir.path(), &e));
    QCOMPARE(e.code, code::NewerLayout);
    // The number is checked besides the constant, so renumbering the constant fails here.
    QCOMPARE(e.code, 47);
    QVERIFY2(e.message.contains(db), qPrintable(e.message));
    QVERIFY(e.message.contains("Ventas"));
    QVERIFY(e.message.contains("14"));
    QVERIFY(!e.title.isEmpty());
    QVERIFY(!Database::isOpen());
    QCOMPARE(readFile(db), before);
    QCOMPARE(filesIn(dir.path()), filesBefore);
}

void TestStorageFiles::unusableFileIsReportedAndUntouched_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("code");

    QByteArray text = "Esto no es una base de datos, es una nota del cajero.\r\n";
    // 80 copies of a 55-byte line make 4400 bytes, well past the 100 bytes of an SQLite header, so
    // the file is not refused merely for being short.
    QTest::newRow("text") << text.repeated(80) << code::InvalidDataFile;
    QTest::newRow("zeros") << QByteArray(8192, '\0') << code::InvalidDataFile;

    // A real database with its second page overwritten, and one cut in half.
    QTemporaryDir scratch;
    const QString path = scratch.filePath("good.db");
    {
        Fixture f(path);
        // Must come before the first table, because the page size is fixed once the database has
        // content. With 1024-byte pages, the second page is bytes 1024 to 2047, the range
        // overwritten below.
        f.exec("PRAGMA page_size=1024");
        f.exec("CREATE TABLE t (a INTEGER, b TEXT)");
        f.exec("CREATE INDEX ti ON t (b)");
        // 200 texts of 40 characters are 8000 bytes in the table and as many again in the index,
        // which puts the file above the 8192 bytes checked next.
        for (int i = 0; i < 200; ++i)
            f.exec("INSERT INTO t VALUES (?, ?)", {i, QString(40, QChar('a' + i % 26))});
    }
    QByteArray good = readFile(path);
    QVERIFY(good.size() > 8 * 1024);
    QByteArray damaged = good;
    // The first page, with the header and the schema, stays intact, so the file still looks like a
    // database and the damage shows only further in.
    for (int i = 1024; i < 2048; ++i)
        damaged[i] = char(0xA5);
    QTest::newRow("damaged page") << damaged << code::InvalidDataFile;
    // Half of more than 8192 bytes still holds the whole first page, but the header there records
    // more pages than the file now has.
    QTest::newRow("cut in half") << good.left(good.size() / 2) << code::InvalidDataFile;
}

void TestStorageFiles::unusableFileIsReportedAndUntouched() {
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    QTemporaryDir dir;
    const QString db = dir.filePath("vexa.db");
    {
        // The QFile closes at the end of the block, which flushes the content before AbrirTablas()
        // reads it.
        QFile f(db);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    Error e;
    QVERIFY(!AbrirTablas(dir.path(), &e));
    QCOMPARE(e.code, code);
    QVERIFY2(e.message.contains(db), qPrintable(e.message));
    QVERIFY2(e.message.contains("no se ha modificado"), qPrintable(e.message));
    QVERIFY(!Database::isOpen());
    QCOMPARE(readFile(db), content);
    // No journal, log or backup may appear beside the refused file.
    QCOMPARE(filesIn(dir.path()), QStringList{"vexa.db"});
}

void TestStorageFiles::missingFolderIsReported() {
    QTemporaryDir dir;
    Error e;
    QVERIFY(!AbrirTablas(dir.filePath("no-such-folder"), &e));
    QCOMPARE(e.code, code::PathNotFound);
    QVERIFY(e.message.contains("no-such-folder"));
    // The missing folder must be reported, not created.
    QVERIFY(!QFileInfo::exists(dir.filePath("no-such-folder")));
}

void TestStorageFiles::committedSaleSurvivesKilledProcess() {
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVar, "crash");
    env.insert("VEXA_STORAGE_DIR", dir.path());
    env.insert("VEXA_STORAGE_KEY", keyPath_);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(20000));
    const QByteArray out = child.readAllStandardOutput();
    // Death by signal counts as CrashExit, while the child's own codes 3 and 4 would be a normal
    // exit, so a child that failed during setup cannot pass for a killed one.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY2(out.contains("committed"), out.constData());
    // the sale sits in the write-ahead log, never copied into vexa.db
    QVERIFY(QFileInfo(dir.filePath("vexa.db-wal")).size() > 0);

    Error e;
    QVERIFY2(AbrirTablas(dir.path(), &e), qPrintable(e.message));
    TypedTable<Ventas> ventas;
    const auto row = ventas.get("VENT:XVENTNUMEROTRANSACCION", {4242});
    QVERIFY2(row, qPrintable(ventas.error().message));
    QCOMPARE(row->PinSecreto, QString("9988776655443322"));
    QCOMPARE(row->ValorTarjeta, qint64(250000));
}

void TestStorageFiles::secretsNeverInTheClear() {
    QTemporaryDir dir;
    Error e;
    QVERIFY2(AbrirTablas(dir.path(), &e), qPrintable(e.message));
    // Plain text of every secret stored below. The last one replaces the first through put(), and
    // the scan still looks for the first, since old page contents can remain in the log.
    const QList<QByteArray> secrets{"1234567890123456", "ZipClave5555", "ftpClave4242", "OtroPin000077"};

    TypedTable<Ventas> ventas;
    Ventas v;
    v.NumeroTransaccion = 1;
    v.PinSecreto = secrets.at(0);
    v.RacZip = secrets.at(1);
    QVERIFY(ventas.add(v));
    TypedTable<Configuracion> config;
    Configuracion c;
    c.CODIGO = 1;
    c.FTPUSUARIO = "sanaa";
    c.FTPCLAVE = secrets.at(2);
    QVERIFY(config.add(c));
    v.PinSecreto = secrets.at(3); // a changed secret is sealed as well
    QVERIFY(ventas.put(v));

    // Searches every file in the folder, side files included. A failed QVERIFY here leaves only
    // the lambda, but the failure is still recorded against the test.
    auto scan = [&](const char* when) {
        QDirIterator it(dir.path(), QDir::Files);
        int files = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            const QByteArray bytes = readFile(path);
            ++files;
            for (const QByteArray& s : secrets) {
                QVERIFY2(!bytes.contains(s), qPrintable(QStringLiteral("%1 in %2 %3").arg(s, path, when)));
                const QString wide = QString::fromLatin1(s);
                // Looks for the UTF-16 form too, two bytes per character: the 16-digit pin becomes
                // a 32-byte pattern.
                const QByteArray utf16(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
                QVERIFY2(!bytes.contains(utf16), qPrintable(QStringLiteral("%1 in %2").arg(s, path)));
            }
        }
        // Keeps an empty folder from passing as one without secrets.
        QVERIFY(files >= 1);
    };
    // Proves that the first scan has a log with content to search; the checkpoint then copies
    // those pages into vexa.db for the second scan.
    QVERIFY(QFileInfo(dir.filePath("vexa.db-wal")).size() > 0);
    scan("before the checkpoint");
    QVERIFY(Database::checkpoint(&e));
    scan("after the checkpoint");

    // Sealing must be reversible: the typed tables return the plain values, including the pin
    // changed by put().
    QCOMPARE(ventas.all().first().PinSecreto, QString(secrets.at(3)));
    QCOMPARE(ventas.all().first().RacZip, QString(secrets.at(1)));
    QCOMPARE(config.get("CON:XCONCODIGO", {1})->FTPCLAVE, QString(secrets.at(2)));
    QCOMPARE(config.get("CON:XCONCODIGO", {1})->FTPUSUARIO, QString("sanaa"));
    CerrarTablas();
    scan("after closing");
}

// Runs childNoKey() in a separate process because initTestCase() has already set up the key in
// this one.
void TestStorageFiles::tablesWithSecretsNeedTheInstallationKey() {
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVar, "nokey");
    env.insert("VEXA_STORAGE_DIR", dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    for (int i = 0; i < 3; ++i) {
        const QStringList parts = lines.at(i).split('|');
        QCOMPARE(parts.at(1), QString("0"));
        QCOMPARE(parts.at(2).toInt(), code::SecretKey);
        QVERIFY2(parts.at(3).contains("llave de esta instalacion"), qPrintable(lines.at(i)));
        // The message must name the table that was refused, which is the label in the first field.
        QVERIFY(parts.at(3).contains(parts.at(0)));
    }
    QVERIFY(lines.at(3).startsWith("TipoPin|1|0|")); // a table without secrets opens
    QCOMPARE(lines.at(4), QString("add|0|%1").arg(code::SecretKey));

    // nothing was stored: the Ventas table was never created
    Error e;
    QVERIFY2(AbrirTablas(dir.path(), &e), qPrintable(e.message));
    QSqlQuery q(Database::connection());
    QVERIFY(q.exec("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    // TipoPin exists because the child opened it. Uppercase sorts before lowercase in SQLite's
    // default order, so it comes ahead of vexa_layout.
    QCOMPARE(tables, (QStringList{"TipoPin", "vexa_layout"}));
}

// Written out instead of QTEST_MAIN so that the child modes can branch off before any test runs.
// The application object comes first because Qt needs it to load the SQL driver plugin and to give
// applicationFilePath().
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray child = qgetenv(kChildVar);
    if (child == "crash")
        return childCrash();
    if (child == "nokey")
        return childNoKey();
    TestStorageFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storage_files.moc"
