// The warning ticker of the top-up window: it fills from the left, scrolls through a window of 33 characters,
// runs out to the text's last character and starts again; it moves at most every 25 hundredths of a second,
// and a clock that goes back only restarts the count.
#include "sales/telemas/TickerTape.h"

#include <QTest>

using vexa::telemas::TickerTape;

namespace {
// Moves the ticker n times, 25 hundredths apart, from time *t on.
void mover(TickerTape& tape, int n, qint64* t) {
    for (int i = 0; i < n; ++i) {
        *t += 25;
        QVERIFY(tape.avanzar(*t));
    }
}
} // namespace

class TestTickerTape : public QObject {
    Q_OBJECT
  private slots:
    void textIsTheWarning() {
        QCOMPARE(TickerTape::texto().size(), 181);
        QVERIFY(TickerTape::texto().startsWith("NO SE DEJE ESTAFAR NUESTRA EMPRESA"));
        QVERIFY(TickerTape::texto().endsWith(QString::fromUtf8("NO SE DEJE ENGAÑAR")));
    }

    void movesAtMostEveryQuarterSecond() {
        TickerTape tape;
        QVERIFY(!tape.avanzar(1000)); // the first call starts the count
        QCOMPARE(tape.mostrado(), QString());
        QVERIFY(!tape.avanzar(1024));
        QVERIFY(tape.avanzar(1025));
        QCOMPARE(tape.mostrado(), QString("N"));
        QVERIFY(!tape.avanzar(1049));
        QVERIFY(tape.avanzar(1100)); // a late tick moves one character only
        QCOMPARE(tape.mostrado(), QString("NO"));
    }

    void clockGoingBackRestartsTheCount() {
        TickerTape tape;
        tape.avanzar(5000);
        QVERIFY(tape.avanzar(5025));
        QVERIFY(!tape.avanzar(100)); // the clock went back (midnight, a correction)
        QVERIFY(!tape.avanzar(120));
        QVERIFY(tape.avanzar(125));
        QCOMPARE(tape.mostrado(), QString("NO"));
    }

    void fillsScrollsRunsOutAndStartsAgain() {
        TickerTape tape;
        qint64 t = 0;
        tape.avanzar(t);
        mover(tape, 34, &t);
        QCOMPARE(tape.mostrado(), TickerTape::texto().left(34)); // filled from the left
        mover(tape, 1, &t);
        QCOMPARE(tape.mostrado(), TickerTape::texto().mid(1, 34)); // scrolling
        mover(tape, 214 - 35, &t);
        QCOMPARE(tape.fin(), 214); // the end is 33 past the text's last character
        QCOMPARE(tape.mostrado(), QString("R"));
        mover(tape, 1, &t);
        QCOMPARE(tape.inicio(), 1);
        QCOMPARE(tape.fin(), 1);
        QCOMPARE(tape.mostrado(), QString("N")); // and again
    }
};

QTEST_GUILESS_MAIN(TestTickerTape)
#include "tst_telemas_ticker.moc"
