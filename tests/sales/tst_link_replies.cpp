// Day and time numbers and missing elements of server replies.
#include "sales/link/Replies.h"

#include "platform/storage/Clock.h"

#include <QTest>

using namespace vexa;
using namespace vexa::link;

class TestLinkReplies : public QObject {
    Q_OBJECT

private slots:
    void dayAndTimeNumbers_data() {
        QTest::addColumn<QByteArray>("fecha");
        QTest::addColumn<QByteArray>("hora");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::newRow("first day, first hundredth")
            << QByteArray("4") << QByteArray("1") << QDate(1801, 1, 1) << QTime(0, 0, 0, 0);
        // 1 Jan 1801 is day 4; 2 Jan 1801 is day 5; 12:30:00.00 is 12.5 * 360000 + 1.
        QTest::newRow("next day, half past noon")
            << QByteArray("5") << QByteArray("4500001") << QDate(1801, 1, 2) << QTime(12, 30, 0, 0);
        // 1 March 1900 follows 28 February (1900 is no leap year): 365 * 99 + 24 leap days + 59 + 4 = 36 222.
        QTest::newRow("1 March 1900")
            << QByteArray("36222") << QByteArray("8640000") << QDate(1900, 3, 1) << QTime(23, 59, 59, 990);
    }
    void dayAndTimeNumbers() {
        QFETCH(QByteArray, fecha);
        QFETCH(QByteArray, hora);
        xml::ReplyDocument reply;
        QVERIFY(reply.load("<raiz><operacion>saldo</operacion><fecha>" + fecha + "</fecha><hora>" + hora +
                           "</hora></raiz>"));
        QCOMPARE(replyDay(reply), fecha.toLongLong());
        QCOMPARE(replyTime(reply), hora.toLongLong());
        QTEST(replyDate(reply), "date");
        QTEST(replyClock(reply), "time");
        QCOMPARE(operacion(reply), QString("saldo"));
    }

    // The day and time a row keeps, against a reply's numbers: a day from 0 (no date) through 31 December 9999,
    // a time from 0 (no time) through 23:59:59.99; anything else (negative, past them, past 64 bits) is a
    // number the row cannot hold, never a wrapped or far-off date. A text that is no number reads 0.
    void checkedDayAndTime_data() {
        QTest::addColumn<QByteArray>("fecha");
        QTest::addColumn<QByteArray>("hora");
        QTest::addColumn<qint64>("dia");  // -1: out of range
        QTest::addColumn<qint64>("tiempo"); // -1: out of range
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("campo");
        // 31 December 9999: the 8198 years from 1801 (1988 leap days among them), 364 days into 9999, from day 4.
        const qint64 ultimo = 365 * 8198 + 1988 + 364 + 4;
        QTest::newRow("last day, last hundredth") << QByteArray::number(ultimo) << QByteArray("8640000") << ultimo
                                                  << qint64(8640000) << QDate(9999, 12, 31) << "";
        QTest::newRow("no date, no time") << QByteArray("0") << QByteArray("0") << qint64(0) << qint64(0) << QDate()
                                          << "";
        QTest::newRow("not a number reads no date") << QByteArray("ayer") << QByteArray("") << qint64(0) << qint64(0)
                                                    << QDate() << "";
        QTest::newRow("day after the last") << QByteArray::number(ultimo + 1) << QByteArray("1") << qint64(-1)
                                            << qint64(1) << QDate() << "fecha";
        QTest::newRow("day near 2^63") << QByteArray("9223372036854775807") << QByteArray("1") << qint64(-1)
                                       << qint64(1) << QDate() << "fecha";
        QTest::newRow("day past 64 bits") << QByteArray("9223372036854775808") << QByteArray("1") << qint64(-1)
                                          << qint64(1) << QDate() << "fecha";
        QTest::newRow("negative day") << QByteArray("-5") << QByteArray("1") << qint64(-1) << qint64(1) << QDate()
                                      << "fecha";
        QTest::newRow("hundredth after midnight") << QByteArray("5") << QByteArray("8640001") << qint64(5)
                                                  << qint64(-1) << QDate(1801, 1, 2) << "hora";
        QTest::newRow("time near 2^63") << QByteArray("5") << QByteArray("9223372036854775807") << qint64(5)
                                        << qint64(-1) << QDate(1801, 1, 2) << "hora";
        QTest::newRow("negative time") << QByteArray("5") << QByteArray("-1") << qint64(5) << qint64(-1)
                                       << QDate(1801, 1, 2) << "hora";
    }
    void checkedDayAndTime() {
        QFETCH(QByteArray, fecha);
        QFETCH(QByteArray, hora);
        QFETCH(qint64, dia);
        QFETCH(qint64, tiempo);
        xml::ReplyDocument reply;
        QVERIFY(reply.load("<raiz><operacion>respuesta</operacion><fecha>" + fecha + "</fecha><hora>" + hora +
                           "</hora></raiz>"));
        QCOMPARE(checkedReplyDay(reply), dia < 0 ? std::nullopt : std::optional<qint64>(dia));
        QCOMPARE(checkedReplyTime(reply), tiempo < 0 ? std::nullopt : std::optional<qint64>(tiempo));
        // The unchecked readers give what a row holds: the number, or 0 for one it cannot hold.
        QCOMPARE(replyDay(reply), qMax<qint64>(dia, 0));
        QCOMPARE(replyTime(reply), qMax<qint64>(tiempo, 0));
        QTEST(replyDate(reply), "date");
        QTEST(fechaHoraFueraDeRango(reply), "campo");
    }

    // Day and time numbers of any size, as the tables may hold them, are no date or time past the last ones,
    // and never overflow on their way to a QDate or QTime.
    void clockNeverOverflows_data() {
        QTest::addColumn<qint64>("numero");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << QDate() << QTime();
        QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << QDate() << QTime();
        // The same numbers read as times: hundredths since midnight, plus one.
        QTest::newRow("day after the last") << qint64(2994627) << QDate() << QTime(8, 19, 6, 260);
        QTest::newRow("last day") << qint64(2994626) << QDate(9999, 12, 31) << QTime(8, 19, 6, 250);
        QTest::newRow("first day") << qint64(4) << QDate(1801, 1, 1) << QTime(0, 0, 0, 30);
        QTest::newRow("last time") << qint64(8640000) << QDate() << QTime(23, 59, 59, 990);
        QTest::newRow("time after the last") << qint64(8640001) << QDate() << QTime();
    }
    void clockNeverOverflows() {
        QFETCH(qint64, numero);
        QTEST(storage::clock::dateOf(numero), "date");
        QTEST(storage::clock::timeOf(numero), "time");
        QCOMPARE(storage::clock::dayNumber(QDate(10000, 1, 1)), qint64(0)); // past the last day: no day
        QCOMPARE(storage::clock::dayNumber(QDate(9999, 12, 31)), qint64(2994626));
    }

    void missingElementsAreNoData() {
        xml::ReplyDocument reply;
        QVERIFY(reply.load("<raiz><operacion>saldo</operacion><saldo></saldo></raiz>"));
        QCOMPARE(replyDay(reply), qint64(0));
        QVERIFY(replyDate(reply).isNull());
        QVERIFY(replyClock(reply).isNull());
        QCOMPARE(reply.text("pin"), QString("GetPropertyFailed"));
        QCOMPARE(storedText(reply, "pin"), QString());
        QCOMPARE(storedText(reply, "saldo"), QString());
        QCOMPARE(storedText(reply, "operacion"), QString("saldo"));
    }

    // A reply's code read into confirmed, refused or unknown: the whole code, blanks around it aside.
    void resultCodeReadWhole_data() {
        QTest::addColumn<QByteArray>("cuerpo"); // what follows <operacion> in the reply
        QTest::addColumn<int>("esperado");
        const int si = int(Resultado::Confirmada), no = int(Resultado::Rechazada), nose = int(Resultado::Desconocida);
        QTest::newRow("00") << QByteArray("<errorcode>00</errorcode>") << si;
        QTest::newRow("00 between blanks") << QByteArray("<errorcode> 00  </errorcode>") << si;
        QTest::newRow("another code") << QByteArray("<errorcode>14</errorcode>") << no;
        QTest::newRow("001 is no 00") << QByteArray("<errorcode>001</errorcode>") << no;
        QTest::newRow("0") << QByteArray("<errorcode>0</errorcode>") << no;
        QTest::newRow("missing") << QByteArray("<errordes>Recarga exitosa</errordes>") << nose;
        QTest::newRow("empty") << QByteArray("<errorcode></errorcode>") << nose;
        QTest::newRow("blanks only") << QByteArray("<errorcode>   </errorcode>") << nose;
        QTest::newRow("00 in another element") << QByteArray("<codigo>00</codigo>") << nose;
    }
    void resultCodeReadWhole() {
        QFETCH(QByteArray, cuerpo);
        QFETCH(int, esperado);
        xml::ReplyDocument reply;
        QVERIFY(reply.load("<raiz><operacion>ta_ice_rec</operacion>" + cuerpo + "</raiz>"));
        QCOMPARE(int(resultado(reply)), esperado);
        QCOMPARE(int(resultado(codigo(reply, "errorcode"))), esperado);
    }
};

QTEST_GUILESS_MAIN(TestLinkReplies)
#include "tst_link_replies.moc"
