// The display pictures of windows and reports.
#include "platform/storage/Clock.h"
#include "receipts/Pictures.h"

#include <QtTest>

using namespace vexa::receipts;

// Runs formatPicture over a table of stored values and display patterns; the clock picture has its
// own test because its result depends on the machine's locale.
class TestPictures : public QObject {
    Q_OBJECT
  private slots:
    // Amounts are whole numbers, and a picture ending in .2 sets the point before the last two
    // digits: 123456789 shows as 1,234,567.89 and 5 as 0.05.
    void pictures_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("shown");
        QTest::newRow("n-14.2 cents") << QVariant(qint64(123456789)) << "n-14.2" << "1,234,567.89";
        QTest::newRow("n-14.2 zero") << QVariant(qint64(0)) << "n-14.2" << "0.00";
        QTest::newRow("n-14.2 negative") << QVariant(qint64(-150)) << "n-14.2" << "-1.50";
        QTest::newRow("n-14.2 few cents") << QVariant(qint64(5)) << "n-14.2" << "0.05";
        QTest::newRow("n-13.2") << QVariant(qint64(12550)) << "n-13.2" << "125.50";
        QTest::newRow("n-10.2 arrears") << QVariant(qint64(150000)) << "n-10.2" << "1,500.00";
        QTest::newRow("n-7") << QVariant(qint64(12345)) << "n-7" << "12,345";
        QTest::newRow("n-7 negative") << QVariant(qint64(-5)) << "n-7" << "-5";
        QTest::newRow("n13 grouped") << QVariant(qint64(1234567890)) << "n13" << "1,234,567,890";
        // The underscore turns grouping off: the number of the row above comes out without commas.
        QTest::newRow("n_13 plain") << QVariant(qint64(1234567890)) << "n_13" << "1234567890";
        QTest::newRow("n_14 plain") << QVariant(qint64(98765432101)) << "n_14" << "98765432101";
        QTest::newRow("n_2") << QVariant(qint64(7)) << "n_2" << "7";
        QTest::newRow("n06 zero-filled") << QVariant(qint64(42)) << "n06" << "000042";
        QTest::newRow("d6") << QVariant(vexa::storage::clock::dayNumber(QDate(2015, 5, 20))) << "d6" << "20/05/2015";
        // Day number 0 means no date and shows as empty text.
        QTest::newRow("d6 no date") << QVariant(qint64(0)) << "d6" << "";
        // The first ten characters are ABC and seven blanks; the cut drops XYZ, then the blanks go
        // too.
        QTest::newRow("s10 cut and clipped") << QVariant(QString("ABC       XYZ")) << "s10" << "ABC";
        QTest::newRow("s40 whole") << QVariant(QString(40, 'N')) << "s40" << QString(40, 'N');
        // Digits fill the # places from the right and zeros take the rest, so 123 gets nine zeros;
        // the P marks are not shown.
        QTest::newRow("pattern of twelve") << QVariant(qint64(123)) << "P############P" << "000000000123";
        QTest::newRow("pattern full") << QVariant(qint64(987654321012)) << "P############P" << "987654321012";
    }
    void pictures() {
        QFETCH(QVariant, value);
        QFETCH(QString, picture);
        QFETCH(QString, shown);
        QCOMPARE(formatPicture(value, picture), shown);
    }

    // The expected text comes from the same system locale, since a fixed wording would fail on
    // machines set differently. Time number 0 shows as empty text.
    void shortTimeOfTheSystem() {
        const qint64 t = vexa::storage::clock::timeNumber(QTime(14, 7));
        QCOMPARE(formatPicture(t, "t7"), QLocale::system().toString(QTime(14, 7), QLocale::ShortFormat));
        QCOMPARE(formatPicture(qint64(0), "t7"), QString());
    }
};

QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
