// Day and time numbers and missing elements of server replies.
#include "sales/link/Replies.h"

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
