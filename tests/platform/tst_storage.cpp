// The table layer on one vexa.db: writing and reading rows, texts cut to their widths, unique keys, automatic
// numbers, the second view of Ventas, key order and lookups, the tables created, and field validation.
// Relations, transactions and connections have their own file (tst_storage_transactions.cpp).

#include "tst_storage_fixture.h"

#include <QSqlQuery>

using namespace vexa;
using namespace vexa::storage;
using namespace vexa::storage::testing;

namespace {

// Asks SQLite itself for its tables, past the table layer. The names come in SQLite's default
// binary order, upper case before lower case, so "Ventas" sorts before "vexa_layout"; a list
// compared with this result must be written in that order.
QStringList sqlTables() {
    QStringList out;
    QSqlQuery q(Database::connection());
    q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Two rows of Sector2 under sector "1", "01" and "02" (its two-field key is unique), added.
bool addTwoSectors(TypedTable<Sector2>& t, Sector2* a, Sector2* b) {
    a->CodigoSector = "1";
    a->CodigoSector2 = "01";
    b->CodigoSector = "1";
    b->CodigoSector2 = "02";
    // The second add is tried only if the first succeeds. add() fills in rowId on the caller's own
    // structs, which is why they come in as pointers: the callers go on to put and compare these
    // same rows.
    return t.add(*a) && t.add(*b);
}

} // namespace

// Qt Test repeats a slot for each row of its _data partner. textsCutToWidth adds to Ventas in
// several data rows and expects a single row each time, and the automatic numbers are expected to
// begin at 1, so the tables have to be empty again before each run.
class TestStorage : public StorageFixture {
    Q_OBJECT

  private slots:
    void rowRoundTrip();
    void textsCutToWidth_data();
    void textsCutToWidth();
    void duplicateTransactionRefused();
    void otherUniqueKeysRefuseOnPut();
    void autoNumbers_data();
    void autoNumbers();
    void aVentasSeesVentas();
    void keyOrderAndPrefix();
    void getAndMissingRows();
    void unknownTableAndKey();
    void onlyOpenedTablesAreCreated();
    void configurationValidation_data();
    void configurationValidation();
    void validationOnlyWhenAsked();
    void putFieldsWritesOnlyThoseFields();
    void putFieldsKeepsTheRowChecks();
    void getFieldsReadsOnlyThoseFields();
    void getFieldsRefusesWhatGetRefuses_data();
    void getFieldsRefusesWhatGetRefuses();
};

// Follows one sale from struct to table and back, then looks at the raw SQL cells, so that a
// mistake that cancels itself out between writing and reading still shows in the typeof query.
void TestStorage::rowRoundTrip() {
    TypedTable<Ventas> ventas;
    QVERIFY2(ventas.open(), qPrintable(ventas.error().message));
    Ventas v = sale(1001);
    v.RacZip = QStringLiteral("zip-77");
    v.RacHoras = 48;
    // 81542 is thirty days after the sale's own day, 81512, in line with DiasDuracion 30. Day and
    // time numbers are those of Clock: 81512 is 29 Feb 2024 and 5250726 is 14:35:07.25.
    v.FechaVencimiento = 81542;
    QVERIFY2(ventas.add(v), qPrintable(ventas.error().message));
    QVERIFY(v.rowId > 0);

    // The values are given in the key's field order. A failed get() returns an empty result and
    // leaves the reason in error(), so the result is tested before it is used.
    const auto back = ventas.get("VENT:XVENTNUMEROTRANSACCION", {1001});
    QVERIFY2(back, qPrintable(ventas.error().message));
    QCOMPARE(back->rowId, v.rowId);
    QCOMPARE(back->PinSecreto, QString("1234567890123456"));
    QCOMPARE(back->NumeroSerieTarjeta, QString("SER1001"));
    QCOMPARE(back->ValorTarjeta, qint64(150000));
    QCOMPARE(back->DiasDuracion, qint64(30));
    QCOMPARE(back->FechaTransaccion, qint64(81512));
    QCOMPARE(back->HoraTransaccion, qint64(5250726));
    QCOMPARE(back->FechaVencimiento, qint64(81542));
    QCOMPARE(back->Tasa, qint64(5401234));
    QCOMPARE(back->ValorDolar, qint64(278));
    QCOMPARE(back->RacZip, QString("zip-77"));
    QCOMPARE(back->RacHoras, qint64(48));

    // Money, rates and days are exact integers in the file.
    QSqlQuery q(Database::connection());
    // typeof gives the storage class SQLite used for the cell. A "real" here would mean that an
    // amount had gone through floating point and could lose its last digits.
    QVERIFY(q.exec("SELECT typeof(ValorTarjeta), ValorTarjeta, typeof(Tasa), Tasa, typeof(FechaTransaccion), "
                   "typeof(PinSecreto) FROM Ventas"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("integer"));
    QCOMPARE(q.value(1).toLongLong(), qint64(150000));
    QCOMPARE(q.value(2).toString(), QString("integer"));
    QCOMPARE(q.value(3).toLongLong(), qint64(5401234));
    QCOMPARE(q.value(4).toString(), QString("integer"));
    // PinSecreto is marked secret in the dictionary, so its column holds sealed bytes and not
    // text; the value compared above was readable because get() opens it.
    QCOMPARE(q.value(5).toString(), QString("blob"));

    // A DIM field keeps its twelve values.
    TypedTable<Sector> sectors;
    Sector s;
    s.CodigoSector = "1";
    s.NOMBRE = "San Jose";
    // Twelve different values, 100001 up to 1200012, so a lost, repeated or swapped element shows
    // in the comparison.
    for (int i = 0; i < 12; ++i)
        s.VENTASMENSUALES[i] = (i + 1) * 100001;
    QVERIFY2(sectors.add(s), qPrintable(sectors.error().message));
    const auto sb = sectors.get("SEC:XSECCODIGO", {"1"});
    QVERIFY(sb);
    QCOMPARE(sb->VENTASMENSUALES, s.VENTASMENSUALES);

    // put writes the changes back.
    Ventas changed = *back;
    changed.CodigoCompania = "via";
    QVERIFY2(ventas.put(changed), qPrintable(ventas.error().message));
    QCOMPARE(ventas.get("VENT:XVENTNUMEROTRANSACCION", {1001})->CodigoCompania, QString("via"));
    // Still one row: put() changed the row that rowId points to and added none.
    QCOMPARE(ventas.all().size(), 1);
}

// A STRING(n) keeps n characters and loses its trailing blanks; a CSTRING(n) keeps n - 1 and holds
// on to them. The widths come from the dictionary, so a width changed there needs a new expected
// text here.
void TestStorage::textsCutToWidth_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");
    const QString x25 = QString(25, QLatin1Char('x'));
    QTest::newRow("STRING(12) cut to 12") << "Ventas"
                                          << "CodigoVendedor"
                                          << "ABCDEFGHIJKLMNOP"
                                          << "ABCDEFGHIJKL";
    QTest::newRow("STRING trailing blanks dropped") << "Ventas"
                                                    << "CodigoVendedor"
                                                    << "AB   "
                                                    << "AB";
    QTest::newRow("STRING leading blanks kept") << "Ventas"
                                                << "CodigoVendedor"
                                                << "  AB"
                                                << "  AB";
    // The limit of 20 counts the readable text, not the sealed bytes in the column, so a secret
    // field follows the same rule as a plain one.
    QTest::newRow("secret STRING(20) cut to 20") << "Ventas"
                                                 << "PinSecreto" << x25 << QString(20, 'x');
    QTest::newRow("CSTRING(1000) keeps 999") << "JpsVentas"
                                             << "LINEA" << QString(1200, 'L') << QString(999, 'L');
    QTest::newRow("CSTRING keeps trailing blanks") << "JpsVentas"
                                                   << "LINEA"
                                                   << "linea  "
                                                   << "linea  ";
    QTest::newRow("STRING(1)") << "Configuracion"
                               << "CODIGOBANCO"
                               << "XYZ"
                               << "X";
    // CodigoCompania is ten characters wide. The first ten characters take 14 bytes in UTF-8,
    // because four of them are accented; a cut after ten bytes would leave just "ÑañoÉxi".
    QTest::newRow("accented text counts characters")
        << "Ventas"
        << "CodigoCompania" << QString::fromUtf8("ÑañoÉxitoÓmega") << QString::fromUtf8("ÑañoÉxitoÓ");
}

void TestStorage::textsCutToWidth() {
    QFETCH(QString, label);
    QFETCH(QString, field);
    QFETCH(QString, written);
    QFETCH(QString, read);
    // The untyped Table takes its label and field names at run time, which lets one body serve
    // several tables. There is no open() call: the first operation opens the table.
    Table t(label);
    Record r;
    // One field is enough, since add() accepts a record that does not carry the table's other
    // fields.
    r.set(field, written);
    QVERIFY2(t.add(r), qPrintable(t.error().message));
    QCOMPARE(r.text(field), read); // written back as stored
    // Reading the row again shows that the cut text is in the file too, and not just in the
    // caller's record.
    const QVector<Record> rows = t.all();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().text(field), read);
}

// A refused add must leave three things as they were: the row already stored, the number of rows,
// and the rowId of the struct that was refused.
void TestStorage::duplicateTransactionRefused() {
    TypedTable<Ventas> ventas;
    Ventas first = sale(5000, "MOV");
    QVERIFY(ventas.add(first));
    Ventas second = sale(5000, "col");
    QVERIFY(!ventas.add(second));
    QCOMPARE(ventas.error().code, code::DuplicateKey);
    // Ties the constant to its number, so renumbering the codes shows up here.
    QCOMPARE(ventas.error().code, 40);
    // The message names the key by its dictionary description, so rewording that description
    // breaks this check.
    QVERIFY2(ventas.error().message.contains("Numero de Transaccion"), qPrintable(ventas.error().message));
    QVERIFY(ventas.error().message.contains("Ventas"));
    QCOMPARE(second.rowId, qint64(0));
    const QVector<Ventas> rows = ventas.all();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().CodigoCompania, QString("MOV"));
    // the same number is refused through the second view too
    TypedTable<aVentas> aventas;
    aVentas a;
    a.NumeroTransaccion = 5000;
    // aVentas has no storage of its own. The add meets the same unique index, and the AVE key has
    // the same description as the VENT one.
    QVERIFY(!aventas.add(a));
    QCOMPARE(aventas.error().code, 40);
    QVERIFY(aventas.error().message.contains("Numero de Transaccion"));
}

void TestStorage::otherUniqueKeysRefuseOnPut() {
    // Two-field unique key; a put onto another row's values is refused, a put keeping its own is fine.
    TypedTable<Sector2> t;
    Sector2 a, b;
    QVERIFY(addTwoSectors(t, &a, &b));
    a.NOMBRE = "Central";
    // Row a keeps its key ("1", "01"). The uniqueness check has to leave out the row being
    // written, or a row could not be saved without changing its key.
    QVERIFY2(t.put(a), qPrintable(t.error().message));
    // Now b asks for ("1", "01"), which is a's key. Sharing just the first field, as before, was
    // allowed.
    b.CodigoSector2 = "01";
    QVERIFY(!t.put(b));
    QCOMPARE(t.error().code, 40);
    // This is the key's description, in mixed case, not its name SEC2:XSEC2CODIGO.
    QVERIFY(t.error().message.contains("SEC2:xSec2Codigo"));
    // Finds b under its old key: the refused put left the stored row alone, although the struct in
    // memory still says "01".
    QCOMPARE(t.get("SEC2:XSEC2CODIGO", {"1", "02"})->rowId, b.rowId);
    // Duplicate keys allow the same value
    TypedTable<SanaaAuditoria> san;
    SanaaAuditoria s;
    s.NUMERODEAVISO = 77;
    QVERIFY(san.add(s));
    // The first add set rowId on s. Back at 0 it counts as a row not yet added, so the same struct
    // can go in a second time.
    s.rowId = 0;
    QVERIFY(san.add(s));
    QCOMPARE(san.list("SAN:XSANNUMEROAVISO", {77}).size(), 2);
}

// These are the three tables whose primary key is marked autoNumber in the dictionary. A table
// that gains such a key belongs here as well.
void TestStorage::autoNumbers_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("field");
    QTest::newRow("JpsVentas") << "JpsVentas"
                               << "IDENTITY";
    QTest::newRow("TicoBingoLocal") << "TicoBingoLocal"
                                    << "CODIGO";
    QTest::newRow("Auditoria") << "Auditoria"
                               << "CODIGOAUDITORIA";
}

// The next number is the highest one present plus one, not a counter that remembers. The adds give
// 1, 2, 3; with 3 removed the next add gets 3 again; with 1 removed the highest is still 3, so the
// next gets 4.
void TestStorage::autoNumbers() {
    QFETCH(QString, label);
    QFETCH(QString, field);
    Table t(label);
    QVector<Record> added;
    for (int i = 0; i < 3; ++i) {
        Record r;
        r.set(field, 77); // whatever the caller put there, the table numbers the row
        QVERIFY2(t.add(r), qPrintable(t.error().message));
        QCOMPARE(r.number(field), qint64(i + 1));
        // Copied after add(), so that each copy has the rowId by which remove() finds its row.
        added << r;
    }
    QVERIFY(t.remove(added.at(2))); // highest gone: its number comes again
    Record again;
    QVERIFY(t.add(again));
    QCOMPARE(again.number(field), qint64(3));
    QVERIFY(t.remove(added.at(0))); // a gap below stays a gap
    Record next;
    QVERIFY(t.add(next));
    QCOMPARE(next.number(field), qint64(4));
    // the number reaches the typed row too
    if (label == "JpsVentas") {
        // The table now holds 2, 3 and 4, which is why the typed add gets 5.
        TypedTable<JpsVentas> jps;
        JpsVentas j;
        j.NUMERORECIBO = 9;
        j.LINEA = "1 x 5000";
        QVERIFY(jps.add(j));
        QCOMPARE(j.IDENTITY, qint64(5));
        QCOMPARE(jps.list("JPS:XJPSRECIBO", {9}).first().IDENTITY, qint64(5));
    }
}

void TestStorage::aVentasSeesVentas() {
    TypedTable<Ventas> ventas;
    Ventas v = sale(7001, "via");
    QVERIFY(ventas.add(v));
    TypedTable<aVentas> aventas; // opened afterwards
    // The lookup uses the AVE name of the key; the row it finds was written under the VENT names.
    const QVector<aVentas> rows = aventas.list("AVE:XVENTCODIGOVENDEDOR", {"CAJERO1"});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().NumeroTransaccion, qint64(7001));
    QCOMPARE(rows.first().PinSecreto, QString("1234567890123456"));
    QCOMPARE(rows.first().rowId, v.rowId);
    // a change through aVentas is the Ventas row's
    aVentas a = rows.first();
    a.CodigoCompania = "col";
    QVERIFY(aventas.put(a));
    QCOMPARE(ventas.get("VENT:XVENTNUMEROTRANSACCION", {7001})->CodigoCompania, QString("col"));
    // one SQL table only
    QVERIFY(!sqlTables().contains("aVentas"));
    // Counting through the alias counts the rows of Ventas.
    QCOMPARE(Table("aVentas").count(), 1);
}

void TestStorage::keyOrderAndPrefix() {
    TypedTable<Ventas> ventas;
    // (number, company, day, time)
    const QList<std::tuple<int, QString, int, int>> rows{{1, "via", 100, 500},
                                                         {2, "MOV", 100, 300},
                                                         {3, "col", 99, 900},
                                                         {4, "MOV", 100, 100},
                                                         {5, "MOV", 101, 1}};
    // The sample is chosen so that the orders disagree: by number 1 to 5, by date and time 3, 4,
    // 2, 1, 5, and day 100 by company 2, 4, 1. A list that ignored its key would come back in
    // number order and fail.
    for (const auto& [n, c, d, t] : rows) {
        Ventas v = sale(n, c, d, t);
        QVERIFY(ventas.add(v));
    }
    auto numbers = [](const QVector<Ventas>& vs) {
        QList<qint64> out;
        for (const Ventas& v : vs)
            out << v.NumeroTransaccion;
        return out;
    };
    // one day's sales grouped by company (upper case sorts before lower case), then in file order
    QCOMPARE(numbers(ventas.list("VENT:XVENFECHACIA", {100})), (QList<qint64>{2, 4, 1}));
    // by date and time
    QCOMPARE(numbers(ventas.list("VENT:XVENTFECHATRANSACCION")), (QList<qint64>{3, 4, 2, 1, 5}));
    // An empty value list means no filter. Descending with a limit of 2 reads 3, 4, 2, 1, 5 from
    // its end: 5, then 1.
    QCOMPARE(numbers(ventas.list("VENT:XVENTFECHATRANSACCION", {}, Order::Descending, 2)),
             (QList<qint64>{5, 1}));
    // Both key fields are given. Rows 2 and 4 tie on them and come in the order they were added,
    // although row 4 has the earlier time.
    QCOMPARE(numbers(ventas.list("VENT:XVENFECHACIA", {100, "MOV"})), (QList<qint64>{2, 4}));
    QCOMPARE(numbers(ventas.all()), (QList<qint64>{1, 2, 3, 4, 5}));
    // key names are found without their prefix and in any case
    QCOMPARE(numbers(ventas.list("xventfechatransaccion", {99})), (QList<qint64>{3}));
}

void TestStorage::getAndMissingRows() {
    TypedTable<TipoPin> tipos;
    QVERIFY(!tipos.get("TIP:XTIPOPINCODIGO", {3}));
    QCOMPARE(tipos.error().code, code::RecordNotFound);
    TipoPin t;
    t.CODIGOPIN = 3;
    t.NOMBRE = "Kolbi";
    QVERIFY(tipos.add(t));
    QVERIFY(tipos.get("TIP:XTIPOPINCODIGO", {3}));
    // A call that succeeds clears the error left by the failed get() above, so error() speaks for
    // the latest call.
    QCOMPARE(tipos.error().code, 0);
    QVERIFY(tipos.remove(t));
    // t still has the rowId of the removed row. put() refuses it and does not add the row back.
    QVERIFY(!tipos.put(t));
    QCOMPARE(tipos.error().code, 35);
    QVERIFY(!tipos.remove(t));
    QCOMPARE(tipos.error().code, 35);
    TipoPin never;
    QVERIFY(!tipos.put(never)); // rowId 0: never added
    QCOMPARE(tipos.error().code, 35);
}

void TestStorage::unknownTableAndKey() {
    // An unknown label does no harm on construction; open() is what fails.
    Table nope("Ventas2");
    QVERIFY(!nope.open());
    QCOMPARE(nope.error().code, code::FileNotFound);
    QVERIFY(nope.error().message.contains("Ventas2"));
    Table ventas("Ventas");
    // A key without matching rows also gives an empty list, so the error code is what tells the
    // two cases apart.
    QVERIFY(ventas.list("VENT:XNADA").isEmpty());
    QCOMPARE(ventas.error().code, code::InvalidKey);
    // XVENFECHACIA has two fields. Three values are one too many, and the call is refused instead
    // of dropping the extra one.
    QVERIFY(!ventas.get("VENT:XVENFECHACIA", {1, "a", "b"}));
    QCOMPARE(ventas.error().code, code::InvalidKey);
}

void TestStorage::onlyOpenedTablesAreCreated() {
    // A temporary is enough: the SQL table it creates stays after the object is gone.
    QVERIFY(Table("TipoPin").open());
    QVERIFY(Table("aVentas").open());
    QCOMPARE(sqlTables(), (QStringList{"TipoPin", "Ventas", "vexa_layout"}));
    QSqlQuery q(Database::connection());
    QVERIFY(q.exec("SELECT label, version FROM vexa_layout ORDER BY label"));
    QStringList versions;
    while (q.next())
        versions << q.value(0).toString() + "=" + q.value(1).toString();
    // Ventas is recorded under its own label although it was opened as aVentas. The versions are
    // those of the dictionary, so raising one there needs the same change here.
    QCOMPARE(versions, (QStringList{"TipoPin=10", "Ventas=13"}));
    // keys became indexes with their uniqueness
    QVERIFY(q.exec("SELECT name, \"unique\" FROM pragma_index_list('Ventas') ORDER BY name"));
    QStringList indexes;
    while (q.next())
        indexes << q.value(0).toString() + "=" + q.value(1).toString();
    // The indexes bear the VENT names, not the AVE ones, and just the primary key's index is
    // unique.
    QCOMPARE(indexes,
             (QStringList{"VENT:XVENFECHACIA=0", "VENT:XVENTCODIGOVENDEDOR=0", "VENT:XVENTFECHATRANSACCION=0",
                          "VENT:XVENTNUMEROSERIETARJETA=0", "VENT:XVENTNUMEROTRANSACCION=1"}));
    // a table opened without an upgrade check records no version
    QVERIFY(Table("Pins").open());
    // The dictionary gives Pins the version -1, which is how a table without an upgrade check is
    // marked.
    QVERIFY(q.exec("SELECT COUNT(*) FROM vexa_layout WHERE label = 'Pins'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

// TipoImpresora is a number, checked as a position in its list of four, so 0 to 3 pass. The other
// fields are texts matched exactly, case included: "com7" passes, while "Com6" is refused even
// though the message shows it in that form.
void TestStorage::configurationValidation_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message"); // empty: accepted
    const QString printers = "El valor del campo CON:TipoImpresora debe estar en esta lista : "
                             "'TM220','TM950','Epson LX','Olivetti PR2E'.";
    const QString ports = "El valor del campo CON:PuertoSerial debe estar en esta lista : "
                          "'com1','com2','com3','com4','com5','Com6','Com7'.";
    const QString parity = "El valor del campo CON:Paridad debe estar en esta lista : 'N','Y'.";
    const QString bits = "El valor del campo CON:DataBits debe estar en esta lista : '8','7'.";
    const QString stop = "El valor del campo CON:StopBit debe estar en esta lista : '0','1'.";
    QTest::newRow("printer 0") << "TipoImpresora" << QVariant(0) << "";
    QTest::newRow("printer 3") << "TipoImpresora" << QVariant(3) << "";
    QTest::newRow("printer 4") << "TipoImpresora" << QVariant(4) << printers;
    QTest::newRow("printer -1") << "TipoImpresora" << QVariant(-1) << printers;
    QTest::newRow("com1") << "PuertoSerial" << QVariant("com1") << "";
    QTest::newRow("com7") << "PuertoSerial" << QVariant("com7") << "";
    QTest::newRow("com8") << "PuertoSerial" << QVariant("com8") << ports;
    QTest::newRow("Com6 as the list shows it") << "PuertoSerial" << QVariant("Com6") << ports;
    QTest::newRow("empty port") << "PuertoSerial" << QVariant("") << ports;
    QTest::newRow("parity N") << "Paridad" << QVariant("N") << "";
    QTest::newRow("parity Y") << "Paridad" << QVariant("Y") << "";
    QTest::newRow("parity E") << "Paridad" << QVariant("E") << parity;
    QTest::newRow("parity n") << "Paridad" << QVariant("n") << parity;
    QTest::newRow("bits 7") << "DataBits" << QVariant("7") << "";
    QTest::newRow("bits 6") << "DataBits" << QVariant("6") << bits;
    QTest::newRow("stop 0") << "StopBit" << QVariant("0") << "";
    QTest::newRow("stop 2") << "StopBit" << QVariant("2") << stop;
}

void TestStorage::configurationValidation() {
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    // The five checked fields all get accepted values first, because an empty one such as
    // PuertoSerial would be refused by itself. With one field replaced, the outcome depends on
    // that field alone.
    Configuracion good;
    good.CODIGO = 1;
    good.TipoImpresora = 0;
    good.PuertoSerial = "com1";
    good.Paridad = "N";
    good.DataBits = "8";
    good.StopBit = "1";
    Record r = good.toRecord();
    r.set(field, value);
    Table t("Configuracion");
    if (message.isEmpty()) {
        QVERIFY2(t.validate(r), qPrintable(t.error().message));
        QVERIFY2(t.addValidated(r), qPrintable(t.error().message));
        QCOMPARE(t.count(), 1);
        return;
    }
    QVERIFY(!t.validate(r));
    QCOMPARE(t.error().code, code::FieldNotInList);
    QCOMPARE(t.error().title, QString("Error en Valor"));
    QCOMPARE(t.error().message, message);
    // addValidated() runs the check itself, so a caller need not call validate() first, and a
    // refusal adds no row.
    QVERIFY(!t.addValidated(r));
    QCOMPARE(t.error().message, message);
    QCOMPARE(t.count(), 0);
    // a validated put of a good row changed to the bad value is refused and the row stays
    Record stored = good.toRecord();
    QVERIFY(t.add(stored));
    // The copy has the rowId of the row just added, so the put is aimed at that row and can be
    // refused only for its bad value.
    Record bad = stored;
    bad.set(field, value);
    QVERIFY(!t.putValidated(bad));
    QCOMPARE(t.error().title, QString("Error en Valor"));
    QCOMPARE(t.all().first().value(field), stored.value(field));
}

void TestStorage::validationOnlyWhenAsked() {
    // The program's own writers use plain add and put: the lists do not apply to them.
    TypedTable<Configuracion> t;
    Configuracion c;
    c.CODIGO = 1;
    c.PuertoSerial = "com9";
    // Outside the accepted 0 to 3, just as "com9" is not a listed port; plain add() takes both.
    c.TipoImpresora = 9;
    QVERIFY2(t.add(c), qPrintable(t.error().message));
    c.Paridad = "Q";
    QVERIFY(t.put(c));
    QCOMPARE(t.get("CON:XCONCODIGO", {1})->Paridad, QString("Q"));
    // and tables without rules always validate
    Record r;
    QVERIFY(Table("Ventas").validate(r));
}

void TestStorage::putFieldsWritesOnlyThoseFields() {
    // The counter is written back alone: a value changed in memory but not listed keeps its stored value,
    // and the listed one is cut to its width as put() cuts it.
    TypedTable<Configuracion> t;
    Configuracion c;
    c.CODIGO = 1;
    c.CORRELATIVOACTUAL = 7;
    c.IP = "10.0.0.1";
    c.NUMERODETALLISTA = "815";
    QVERIFY2(t.add(c), qPrintable(t.error().message));
    c.CORRELATIVOACTUAL = 8;
    c.IP = "10.9.9.9";
    c.NUMERODETALLISTA = "123456789012345678901234567890";
    // The second name is in lower case: field names are matched in any case. IP is changed in c
    // but left out of the list on purpose.
    QVERIFY2(t.putFields(c, {"CORRELATIVOACTUAL", "numerodetallista"}), qPrintable(t.error().message));
    const auto stored = t.get("CON:XCONCODIGO", {1});
    QVERIFY(stored);
    QCOMPARE(stored->CORRELATIVOACTUAL, 8);
    QCOMPARE(stored->IP, QString("10.0.0.1"));
    QCOMPARE(stored->NUMERODETALLISTA, QString("1234567")); // STRING(7)
    // raw() reaches the untyped Table behind the typed one. A count of 1 shows an update and not a
    // second insert.
    QCOMPARE(t.raw().count(), 1);
}

void TestStorage::putFieldsKeepsTheRowChecks() {
    // A row that is gone, a field the table does not have, and a unique key's field written onto another
    // row's values are refused as put() refuses them, and nothing is written.
    TypedTable<Configuracion> config;
    Configuracion c;
    c.CODIGO = 1;
    c.CORRELATIVOACTUAL = 7;
    QVERIFY(config.add(c));
    Configuracion gone = c;
    // The table holds one row, so the next rowId belongs to none.
    gone.rowId = c.rowId + 1;
    gone.CORRELATIVOACTUAL = 99;
    QVERIFY(!config.putFields(gone, {"CORRELATIVOACTUAL"}));
    QCOMPARE(config.error().code, code::RecordNotFound);
    QVERIFY(!config.putFields(c, {"NoSuchField"}));
    QCOMPARE(config.error().code, code::InvalidKey);
    QCOMPARE(config.get("CON:XCONCODIGO", {1})->CORRELATIVOACTUAL, 7);

    TypedTable<Sector2> t;
    Sector2 a, b;
    QVERIFY(addTwoSectors(t, &a, &b));
    b.CodigoSector2 = "01";
    // Just the second field is written, yet the check covers the whole key: with "1" already
    // stored it would become ("1", "01"), which is a's.
    QVERIFY(!t.putFields(b, {"CodigoSector2"}));
    QCOMPARE(t.error().code, code::DuplicateKey);
    QCOMPARE(t.get("SEC2:XSEC2CODIGO", {"1", "02"})->rowId, b.rowId);
}

void TestStorage::getFieldsReadsOnlyThoseFields() {
    // The row get() finds (the first in the key's order), with only the fields asked for, each as get() reads
    // it: a secret opened, a text without its trailing blanks.
    TypedTable<Ventas> ventas;
    Ventas first = sale(1001);
    Ventas second = sale(1002, "ICETA"); // the same day and time
    // A PIN and a company unlike the first row's make a mix-up between the two rows visible.
    second.PinSecreto = "otro";
    QVERIFY2(ventas.add(first) && ventas.add(second), qPrintable(ventas.error().message));
    const auto whole = ventas.get("VENT:XVENTFECHATRANSACCION", {81512, 5250726});
    QVERIFY(whole);
    // Both rows have the key values (81512, 5250726), and the tie goes to the row added first.
    // getFields() has to settle it the same way.
    QCOMPARE(whole->NumeroTransaccion, 1001);
    const auto some = ventas.raw().getFields("VENT:XVENTFECHATRANSACCION", {81512, 5250726},
                                             {"pinsecreto", "CodigoCompania", "ValorTarjeta"});
    QVERIFY2(some, qPrintable(ventas.raw().error().message));
    QCOMPARE(some->rowId, whole->rowId);
    // The names come back in the dictionary's spelling, not as the caller's "pinsecreto", and
    // nothing that was not asked for is in the record.
    QCOMPARE(some->values.keys(), QStringList({"CodigoCompania", "PinSecreto", "ValorTarjeta"}));
    QCOMPARE(some->text("PinSecreto"), whole->PinSecreto);
    QCOMPARE(some->text("CodigoCompania"), whole->CodigoCompania);
    QCOMPARE(some->number("ValorTarjeta"), whole->ValorTarjeta);
}

void TestStorage::getFieldsRefusesWhatGetRefuses_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("code");
    QTest::newRow("no row") << "CON:XCONCODIGO" << QVariantList{2} << QStringList{"CORRELATIVOACTUAL"}
                            << code::RecordNotFound;
    QTest::newRow("unknown key") << "CON:NOSUCHKEY" << QVariantList{1} << QStringList{"CORRELATIVOACTUAL"}
                                 << code::InvalidKey;
    // list() takes an empty value list as no filter, but a lookup of a single row is refused
    // without its key value.
    QTest::newRow("too few values") << "CON:XCONCODIGO" << QVariantList{} << QStringList{"CORRELATIVOACTUAL"}
                                    << code::InvalidKey;
    QTest::newRow("unknown field") << "CON:XCONCODIGO" << QVariantList{1} << QStringList{"NoSuchField"}
                                   << code::InvalidKey;
}

void TestStorage::getFieldsRefusesWhatGetRefuses() {
    QFETCH(QString, key);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, fields);
    QFETCH(int, code);
    TypedTable<Configuracion> t;
    Configuracion c;
    c.CODIGO = 1;
    QVERIFY(t.add(c));
    QVERIFY(!t.raw().getFields(key, values, fields));
    QCOMPARE(t.raw().error().code, code);
    // Copied now, because a later call sets or clears the error.
    const QString said = t.raw().error().message;
    if (!fields.contains("NoSuchField")) { // get() reads every field: the same refusal, in the same words
        QVERIFY(!t.get(key, values));
        QCOMPARE(t.error().message, said);
    }
    QVERIFY(t.raw().getFields("CON:XCONCODIGO", {1}, {"CORRELATIVOACTUAL"})); // and errors clear
    QCOMPARE(t.raw().error().code, 0);
}

// Gives the tests a QCoreApplication without a GUI; Qt SQL needs one to load its database driver.
QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
#include "moc_tst_storage_fixture.cpp"
