// The table layer on one vexa.db: the relations' restrict and cascade rules, transactions that leave nothing
// half written, and the connections: WAL with full synchronisation, one per thread, no snapshot left behind.

#include "tst_storage_fixture.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>

using namespace vexa;
using namespace vexa::storage;
using namespace vexa::storage::testing;

namespace {

QString pragma(const QString& name) {
    QSqlQuery q(Database::connection());
    if (!q.exec(QStringLiteral("PRAGMA ") + name) || !q.next())
        return QStringLiteral("<failed>");
    return q.value(0).toString();
}

} // namespace

class TestStorageTransactions : public StorageFixture {
    Q_OBJECT

  private slots:
    void restrictDeleteAndCascadeUpdate();
    void shortChildFieldComparedAsStored();
    void restrictUpdate();
    void failedCascadeLeavesNothingHalfWritten();
    void outerTransactionRollsBackTableWrites();
    void everyConnectionIsWalAndFull();
    void anUnsyncedNoteLeavesTheConnectionFull();
    void workerThreadHasItsOwnConnection();
    void threadWithoutOpeningUsesTheProcessFile();
    void readsAndWritesLeaveNoSnapshotBehind();
};

void TestStorageTransactions::restrictDeleteAndCascadeUpdate() {
    TypedTable<Companias> companias;
    Companias c;
    c.CODIGOCOMPANIA = "KOL";
    c.NOMBRE = "Kolbi";
    QVERIFY(companias.add(c));
    Companias other;
    other.CODIGOCOMPANIA = "TIG";
    QVERIFY(companias.add(other));
    TypedTable<Pins> pins;
    for (const char* serie : {"S1", "S2"}) {
        Pins p;
        p.NUMERODESERIE = serie;
        p.CODIGOCOMPANIA = "KOL";
        QVERIFY(pins.add(p));
    }
    Pins p3;
    p3.NUMERODESERIE = "S3";
    p3.CODIGOCOMPANIA = "TIG";
    QVERIFY(pins.add(p3));
    TypedTable<Lote> lotes;
    Lote l;
    l.NUMERODELOTE = "L1";
    l.CODIGOCOMPANIA = "KOL";
    QVERIFY(lotes.add(l));

    QVERIFY(!companias.remove(c));
    QCOMPARE(companias.error().code, code::RestrictDelete);
    QVERIFY2(companias.error().message.contains("Companias"), qPrintable(companias.error().message));
    QVERIFY(companias.error().message.contains("borrar"));
    QCOMPARE(companias.all().size(), 2);

    c.CODIGOCOMPANIA = "KBI";
    QVERIFY2(companias.put(c), qPrintable(companias.error().message));
    QCOMPARE(pins.list("PIN:XPINCODIGOCOMPANIA", {"KBI"}).size(), 2);
    QCOMPARE(pins.list("PIN:XPINCODIGOCOMPANIA", {"KOL"}).size(), 0);
    QCOMPARE(pins.list("PIN:XPINCODIGOCOMPANIA", {"TIG"}).size(), 1); // other company's untouched
    QCOMPARE(lotes.all().first().CODIGOCOMPANIA, QString("KBI"));

    // changing a field that is not a link leaves the children alone
    c.NOMBRE = "Kolbi ICE";
    QVERIFY(companias.put(c));
    QCOMPARE(pins.list("PIN:XPINCODIGOCOMPANIA", {"KBI"}).size(), 2);

    // with its children gone the company can be deleted
    for (const Pins& p : pins.list("PIN:XPINCODIGOCOMPANIA", {"KBI"}))
        QVERIFY(pins.remove(p));
    QVERIFY(lotes.remove(lotes.all().first()));
    QVERIFY2(companias.remove(c), qPrintable(companias.error().message));
    QCOMPARE(companias.all().size(), 1);
}

void TestStorageTransactions::shortChildFieldComparedAsStored() {
    // SEC:CodigoSector holds 3 characters, MOV:CODIGOSECTOR only 2.
    TypedTable<Sector> sectors;
    TypedTable<Movimiento> movs;
    Sector s12, s123;
    s12.CodigoSector = "12";
    s123.CodigoSector = "123";
    QVERIFY(sectors.add(s12));
    QVERIFY(sectors.add(s123));
    Movimiento m;
    m.NUMERODESERIE = "M1";
    m.CODIGOSECTOR = "123"; // kept as "12"
    QVERIFY(movs.add(m));
    QCOMPARE(m.CODIGOSECTOR, QString("12"));

    QVERIFY2(sectors.remove(s123), qPrintable(sectors.error().message)); // "123" has no child as stored
    QVERIFY(!sectors.remove(s12));
    QCOMPARE(sectors.error().code, code::RestrictDelete);
    QVERIFY(sectors.error().message.contains("Movimiento"));

    s12.CodigoSector = "345"; // the child keeps what fits
    QVERIFY2(sectors.put(s12), qPrintable(sectors.error().message));
    QCOMPARE(movs.all().first().CODIGOSECTOR, QString("34"));
}

void TestStorageTransactions::restrictUpdate() {
    TypedTable<Auditoria> auditoria;
    Auditoria a;
    a.NUMEROVENDEDOR = "V1";
    a.CORRELATIVO = 10;
    QVERIFY(auditoria.add(a));
    TypedTable<Movimiento> movs;
    Movimiento m;
    m.NUMERODESERIE = "M1";
    m.NUMEROVENDEDOR = "V1";
    m.CORRELATIVO = 10;
    QVERIFY(movs.add(m));

    a.CORRELATIVO = 11;
    QVERIFY(!auditoria.put(a));
    QCOMPARE(auditoria.error().code, code::RestrictUpdate);
    QVERIFY(auditoria.error().message.contains("Movimiento"));
    QCOMPARE(auditoria.all().first().CORRELATIVO, qint64(10));
    QCOMPARE(movs.all().first().CORRELATIVO, qint64(10));

    a.CORRELATIVO = 10;
    a.EVENTO = "revisado";
    QVERIFY(auditoria.put(a)); // links unchanged: allowed
}

void TestStorageTransactions::failedCascadeLeavesNothingHalfWritten() {
    TypedTable<Vendedores> vendedores;
    Vendedores v1, v2;
    v1.NUMEROVENDEDOR = "V1";
    v2.NUMEROVENDEDOR = "V2";
    QVERIFY(vendedores.add(v1));
    QVERIFY(vendedores.add(v2));
    TypedTable<Copias> copias;
    Copias c;
    c.NUMEROVENDEDOR = "V1";
    c.CORRELATIVO = 1;
    QVERIFY(copias.add(c));
    TypedTable<Sucursales> sucursales;
    Sucursales s1, s2;
    s1.NUMEROVENDEDOR = "V1";
    s1.NUMEROSUCURSAL = "S1";
    s2.NUMEROVENDEDOR = "V9";
    s2.NUMEROSUCURSAL = "S1";
    QVERIFY(sucursales.add(s1));
    QVERIFY(sucursales.add(s2));

    // V1 -> V9 carries to Copias first, then Sucursales (V9,S1) already exists: all of it is refused.
    v1.NUMEROVENDEDOR = "V9";
    QVERIFY(!vendedores.put(v1));
    QCOMPARE(vendedores.error().code, code::DuplicateKey);
    QVERIFY2(vendedores.error().message.contains("Codigo de sucursal"),
             qPrintable(vendedores.error().message));
    QCOMPARE(copias.all().first().NUMEROVENDEDOR, QString("V1"));
    QCOMPARE(vendedores.get("VEN:XVENNUMERO", {"V1"})->rowId, v1.rowId);
    QCOMPARE(sucursales.list("SUC:XSUCCODIGOSUCURSAL", {"V1"}).size(), 1);

    // a change that fits goes to every child
    v1.NUMEROVENDEDOR = "V3";
    QVERIFY2(vendedores.put(v1), qPrintable(vendedores.error().message));
    QCOMPARE(copias.all().first().NUMEROVENDEDOR, QString("V3"));
    QCOMPARE(sucursales.list("SUC:XSUCCODIGOSUCURSAL", {"V3"}).size(), 1);
}

void TestStorageTransactions::outerTransactionRollsBackTableWrites() {
    TypedTable<Ventas> ventas;
    QVERIFY(ventas.open());
    Ventas a = sale(1), b = sale(2), dup = sale(1);
    // the second add fails: the outer work returns false and the first add is undone as well
    Error e;
    QVERIFY(!Database::inTransaction([&] { return ventas.add(a) && ventas.add(b) && ventas.add(dup); }, &e));
    QCOMPARE(ventas.error().code, 40);
    QCOMPARE(ventas.all().size(), 0);
    // a failed add inside a transaction that goes on does not undo the others
    Ventas c = sale(3), dup3 = sale(3), d = sale(4);
    QVERIFY(Database::inTransaction([&] {
        if (!ventas.add(c))
            return false;
        if (ventas.add(dup3))
            return false;
        return ventas.add(d);
    }));
    QCOMPARE(ventas.all().size(), 2);
    // a table first created inside a transaction that is rolled back can still be used afterwards
    QVERIFY(!Database::inTransaction([&] { return Table("TipoPin").open() && false; }));
    TypedTable<TipoPin> tipos;
    TipoPin t;
    t.CODIGOPIN = 1;
    QVERIFY2(tipos.add(t), qPrintable(tipos.error().message));
}

void TestStorageTransactions::everyConnectionIsWalAndFull() {
    QCOMPARE(pragma("journal_mode"), QString("wal"));
    QCOMPARE(pragma("synchronous"), QString("2"));
    QVERIFY(pragma("busy_timeout").toInt() >= 1000);
    QString mode, sync, busy, err;
    const QString folder = dir_->path();
    std::unique_ptr<QThread> worker(QThread::create([&] {
        Error e;
        if (!AbrirTablas(folder, &e)) {
            err = e.message;
            return;
        }
        mode = pragma("journal_mode");
        sync = pragma("synchronous");
        busy = pragma("busy_timeout");
        CerrarTablas();
    }));
    worker->start();
    QVERIFY(worker->wait(10000));
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QCOMPARE(mode, QString("wal"));
    QCOMPARE(sync, QString("2"));
    QVERIFY(busy.toInt() >= 1000);
}

void TestStorageTransactions::anUnsyncedNoteLeavesTheConnectionFull() {
    TypedTable<Ventas> ventas;
    QVERIFY(ventas.open());
    Ventas a = sale(1), b = sale(2), c = sale(3), dup = sale(3);
    QString inside;
    QVERIFY(Database::inUnsyncedTransaction([&] {
        inside = pragma("synchronous");
        return ventas.add(a);
    }));
    QCOMPARE(inside, QString("1")); // its own commit is not synced...
    QCOMPARE(pragma("synchronous"), QString("2")); // ...and every other commit is again
    QCOMPARE(ventas.all().size(), 1);
    // one that fails leaves nothing, and the connection full as well
    QVERIFY(!Database::inUnsyncedTransaction([&] { return ventas.add(c) && ventas.add(dup); }));
    QCOMPARE(pragma("synchronous"), QString("2"));
    QCOMPARE(ventas.all().size(), 1);
    // inside a transaction it is part of that one: the outer commit is synced, its rollback takes it away
    QVERIFY(!Database::inTransaction([&] {
        if (!Database::inUnsyncedTransaction([&] { return ventas.add(b); }))
            return false;
        inside = pragma("synchronous");
        return false;
    }));
    QCOMPARE(inside, QString("2"));
    QCOMPARE(ventas.all().size(), 1);
}

void TestStorageTransactions::workerThreadHasItsOwnConnection() {
    TypedTable<Ventas> ventas;
    Ventas committed = sale(100);
    QVERIFY(ventas.add(committed));
    QVERIFY(Database::begin());
    Ventas pending = sale(200);
    QVERIFY(ventas.add(pending)); // not committed yet

    const QString folder = dir_->path();
    QList<qint64> seen;
    QString mainConnection = Database::connection().connectionName(), workerConnection, err;
    std::unique_ptr<QThread> reader(QThread::create([&] {
        Error e;
        if (!AbrirTablas(folder, &e)) {
            err = e.message;
            return;
        }
        workerConnection = Database::connection().connectionName();
        TypedTable<Ventas> own;
        for (const Ventas& v : own.all())
            seen << v.NumeroTransaccion;
        CerrarTablas();
    }));
    reader->start();
    QVERIFY(reader->wait(10000));
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QCOMPARE(seen, (QList<qint64>{100}));
    QVERIFY(workerConnection != mainConnection);
    Database::rollback();

    // the worker writes; the main thread sees the committed row
    std::unique_ptr<QThread> writer(QThread::create([&] {
        Error e;
        if (!AbrirTablas(folder, &e)) {
            err = e.message;
            return;
        }
        TypedTable<Ventas> own;
        Ventas w = sale(300);
        if (!own.add(w))
            err = own.error().message;
        CerrarTablas();
    }));
    writer->start();
    QVERIFY(writer->wait(10000));
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QList<qint64> mine;
    for (const Ventas& v : ventas.all())
        mine << v.NumeroTransaccion;
    QCOMPARE(mine, (QList<qint64>{100, 300}));
}

void TestStorageTransactions::threadWithoutOpeningUsesTheProcessFile() {
    TypedTable<TipoPin> tipos;
    TipoPin t;
    t.CODIGOPIN = 5;
    t.NOMBRE = "Claro";
    QVERIFY(tipos.add(t));
    QString name, err;
    bool hadConnection = true;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        hadConnection = Database::isOpen();
        TypedTable<TipoPin> own; // no AbrirTablas on this thread
        if (auto row = own.get("TIP:XTIPOPINCODIGO", {5}))
            name = row->NOMBRE;
        else
            err = own.error().message;
        // the connection closes when the thread ends
    }));
    worker->start();
    QVERIFY(worker->wait(10000));
    QVERIFY(!hadConnection);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QCOMPARE(name, QString("Claro"));
}

// Every operation ends its statements: a row another connection commits afterwards is seen at once, by
// the table layer and by a query of its own, and a checkpoint can empty the write-ahead log.
void TestStorageTransactions::readsAndWritesLeaveNoSnapshotBehind() {
    Table audit(QStringLiteral("Auditoria")); // numbered: its add reads the highest number first
    TypedTable<Ventas> ventas;
    TypedTable<TipoPin> tipos;
    Record r;
    QVERIFY2(audit.add(r), qPrintable(audit.error().message));
    Ventas v = sale(100);
    QVERIFY(ventas.add(v));
    QVERIFY(!ventas.add(v)); // refused by its unique key: the check found a row and stopped there
    TipoPin t;
    t.CODIGOPIN = 5;
    t.NOMBRE = QStringLiteral("Claro");
    QVERIFY(tipos.add(t));
    QVERIFY(tipos.get(QStringLiteral("TIP:XTIPOPINCODIGO"), {5})); // one row of a longer scan
    QCOMPARE(ventas.list(QStringLiteral("VENT:XVENTCODIGOVENDEDOR"), {}, Order::Ascending, 1).size(), 1);

    const QString folder = dir_->path();
    QString err;
    std::unique_ptr<QThread> writer(QThread::create([&] {
        Error e;
        if (!AbrirTablas(folder, &e)) {
            err = e.message;
            return;
        }
        Table own(QStringLiteral("Auditoria"));
        TypedTable<Ventas> sales;
        Record a;
        Ventas w = sale(200);
        if (!own.add(a) || !sales.add(w))
            err = own.error().message + sales.error().message;
        CerrarTablas();
    }));
    writer->start();
    QVERIFY(writer->wait(10000));
    QVERIFY2(err.isEmpty(), qPrintable(err));

    QCOMPARE(audit.count(), qint64(2));
    QCOMPARE(ventas.all().size(), 2);
    QSqlQuery q(Database::connection());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Ventas")) && q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    q.finish();
    QVERIFY(q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next());
    QCOMPARE(q.value(0).toInt(), 0); // not blocked by a reader
    q.finish();
    QCOMPARE(QFileInfo(folder + QStringLiteral("/vexa.db-wal")).size(), qint64(0));
    Record again;
    QVERIFY(audit.add(again));
    QCOMPARE(again.number(QStringLiteral("CODIGOAUDITORIA")), qint64(3));
}

QTEST_GUILESS_MAIN(TestStorageTransactions)
#include "tst_storage_transactions.moc"
#include "moc_tst_storage_fixture.cpp"
