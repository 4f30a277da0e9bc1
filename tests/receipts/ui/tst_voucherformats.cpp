// How the vouchers show numbers, money, days and times, and the top-up serial's parts.
#include "platform/storage/Clock.h"
#include "receipts/ui/Vouchers.h"

#include <QtTest>

using namespace vexa;
using namespace vexa::receipts;

// Lets the enum travel through QVariant in the data table. It has to stand outside any namespace
// and before the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(vexa::receipts::VoucherFormat)

class TstVoucherFormats : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs formats() once for each row here; the column names must match the QFETCH names
    // there.
    void formats_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<VoucherFormat>("format");
        QTest::addColumn<QString>("shown");
        using F = VoucherFormat;
        // Gives the day as the stored number, the form in which the vouchers receive it, not as a
        // QDate.
        const auto day = [](int y, int m, int d) {
            return QVariant(storage::clock::dayNumber(QDate(y, m, d)));
        };
        const auto time = [](int h, int m, int s) {
            return QVariant(storage::clock::timeNumber(QTime(h, m, s)));
        };
        // Amounts are cents shown as whole units, right-aligned in ten places: 550000 becomes
        // "5,500" with five blanks before it.
        QTest::newRow("amount with separators") << QVariant(qint64(550000)) << F::Amount10 << "     5,500";
        // 1,234,567.89 rounds up to 1,234,568, nine characters and so one blank.
        QTest::newRow("amount of millions") << QVariant(qint64(123456789)) << F::Amount10 << " 1,234,568";
        // 10.50 goes up to 11, while 10.49 in the next row stays at 10: the cents are rounded, not
        // cut off.
        QTest::newRow("amount rounds half up") << QVariant(qint64(1050)) << F::Amount10 << "        11";
        QTest::newRow("amount under half") << QVariant(qint64(1049)) << F::Amount10 << "        10";
        // A zero amount still prints a 0, unlike a zero date or time and unlike a missing value,
        // which come out empty.
        QTest::newRow("zero amount") << QVariant(qint64(0)) << F::Amount10 << "         0";
        // The same cents and width, but the cents stay visible: 123456 gives "1,234.56" after two
        // blanks.
        QTest::newRow("dollars with cents") << QVariant(qint64(123456)) << F::Amount10Dec2 << "  1,234.56";
        QTest::newRow("dollars whole") << QVariant(qint64(1000)) << F::Amount10Dec2 << "     10.00";
        // Taken as a plain number, not as cents: no division by 100 and no separators, only blanks
        // up to 14 places.
        QTest::newRow("transaction in 14") << QVariant(qint64(4711)) << F::Right14 << "          4711";
        QTest::newRow("no separators") << QVariant(qint64(1234567)) << F::Right14 << "       1234567";
        // Filled with a blank, not a zero: 7 gives " 7".
        QTest::newRow("two digits") << QVariant(qint64(7)) << F::Digits2 << " 7";
        QTest::newRow("three digits") << QVariant(qint64(15)) << F::Digits3 << " 15";
        QTest::newRow("number") << QVariant(qint64(30)) << F::Number << "30";
        // Day before month; the 5th of March tells the two orders apart.
        QTest::newRow("date") << day(2024, 3, 5) << F::Date << "05/03/2024";
        QTest::newRow("no date") << QVariant(qint64(0)) << F::Date << "";
        // Twelve-hour clock; the 33 seconds are dropped.
        QTest::newRow("afternoon") << time(14, 7, 33) << F::TimeHM << "02:07 PM";
        QTest::newRow("morning") << time(9, 8, 7) << F::TimeHMS << "09:08:07 AM";
        // The hour after midnight is 12 AM, not 00.
        QTest::newRow("midnight") << time(0, 5, 0) << F::TimeHM << "12:05 AM";
        QTest::newRow("no time") << QVariant(qint64(0)) << F::TimeHM << "";
        // Only trailing blanks go. The next row keeps its leading ones, which right-aligned texts
        // depend on.
        QTest::newRow("text clipped") << QVariant(QStringLiteral("Pulperia   ")) << F::Text << "Pulperia";
        QTest::newRow("leading blanks kept") << QVariant(QStringLiteral("  12")) << F::Text << "  12";
        QTest::newRow("first 12") << QVariant(QStringLiteral("ABCDEFGHIJKLMNOPQRST")) << F::First12
                                  << "ABCDEFGHIJKL";
        QTest::newRow("missing value") << QVariant() << F::Amount10 << "";
    }

    void formats() {
        QFETCH(QVariant, value);
        QFETCH(VoucherFormat, format);
        QFETCH(QString, shown);
        QCOMPARE(formatVoucherValue(value, format), shown);
    }

    void topUpSerial_data() {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("telefono");
        QTest::addColumn<QString>("transaccion");
        // The part before the dash is the telephone, the part after it the transaction.
        QTest::newRow("plain") << "50688887777-123456"
                               << "50688887777"
                               << "123456";
        // Later dashes belong to the transaction, so splitting at each dash or at the last one
        // would break this row.
        QTest::newRow("first dash only") << "88887777-AB-12"
                                         << "88887777"
                                         << "AB-12";
        QTest::newRow("blanks at the end") << "88887777-55  "
                                           << "88887777"
                                           << "55";
        // Without a dash the whole serial is the telephone and the transaction is empty.
        QTest::newRow("no dash") << "88887777"
                                 << "88887777"
                                 << "";
    }

    void topUpSerial() {
        QFETCH(QString, serial);
        QFETCH(QString, telefono);
        QFETCH(QString, transaccion);
        const TopUpSerial parts = splitTopUpSerial(serial);
        QCOMPARE(parts.telefono, telefono);
        QCOMPARE(parts.transaccion, transaccion);
    }

    void telephonePatterns_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("shown");
        // The pattern has 3 + 4 + 4 = 11 places, exactly the eleven digits given.
        QTest::newRow("country code") << "50688887777"
                                      << "(###) ####-####"
                                      << "(506) 8888-7777";
        // Digits fill the places from the right: eight digits take the last two groups and the
        // three places left over become zeros. By the same rule an empty number gives all zeros.
        QTest::newRow("short number gets zeros") << "88887777"
                                                 << "(###) ####-####"
                                                 << "(000) 8888-7777";
        QTest::newRow("eight digits") << "88887777"
                                      << "####-####"
                                      << "8888-7777";
        QTest::newRow("empty") << ""
                               << "####-####"
                               << "0000-0000";
    }

    void telephonePatterns() {
        QFETCH(QString, number);
        QFETCH(QString, pattern);
        QFETCH(QString, shown);
        QCOMPARE(editDigits(number, pattern), shown);
    }

    void memberNames() {
        // A new member changes this count and must also have a name and a layout that carries the
        // same name, as the loop checks both ways of the lookup.
        QCOMPARE(allVoucherMembers().size(), 28);
        for (VoucherMember m : allVoucherMembers()) {
            QCOMPARE(voucherMemberNamed(voucherMemberName(m)), std::optional<VoucherMember>(m));
            QCOMPARE(voucherLayout(m).name, voucherMemberName(m));
        }
        // An unknown name gives an empty optional, not some default member.
        QVERIFY(!voucherMemberNamed(QStringLiteral("PrintNothing")));
    }

    // The page forms of the members: band sizes and papers as printed.
    void pageForms_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QSizeF>("bandInches");
        QTest::addColumn<QSizeF>("paperInches");
        const QSizeF letter(8.5, 11);
        QTest::newRow("tigo narrow") << "PrintTigoWindows" << QSizeF(2.948, 5.729) << letter;
        // The one row here whose paper is not letter: the sheet is 3.666 in high, little more than
        // the band.
        QTest::newRow("tigo wide") << "PrintTigoWindowsLS" << QSizeF(8.385, 3.042) << QSizeF(8.5, 3.666);
        // Measured in millimetres, so 212 x 139 is about 8.346 x 5.472 in.
        QTest::newRow("colibri mm") << "PrintColWindowsLS" << QSizeF(212 / 25.4, 139 / 25.4) << letter;
        QTest::newRow("viajera mm") << "PrintViaWindowsLS" << QSizeF(212 / 25.4, 140 / 25.4) << letter;
        QTest::newRow("bingo wide") << "PrintTCWindowsLS2" << QSizeF(7.781, 3.542) << letter;
        QTest::newRow("gamex narrow") << "PrintGamexWindows" << QSizeF(2.948, 8.75) << letter;
        QTest::newRow("full movil") << "printRecaFullMovilRep" << QSizeF(3.26, 4.094) << letter;
        QTest::newRow("titi") << "repZunMusic" << QSizeF(3.26, 6.5) << letter;
    }

    void pageForms() {
        QFETCH(QString, member);
        QFETCH(QSizeF, bandInches);
        QFETCH(QSizeF, paperInches);
        const VoucherLayout l = voucherLayout(*voucherMemberNamed(member));
        // The band is compared almost exactly, leaving room only for floating-point error in the
        // millimetre division. The page below gets a hundredth of an inch, as QPageLayout may
        // round its sizes, 3.666 to 3.67 for instance.
        QVERIFY(qAbs(l.bandInches().width() - bandInches.width()) < 1e-6);
        QVERIFY(qAbs(l.bandInches().height() - bandInches.height()) < 1e-6);
        QCOMPARE(l.paperInches(), paperInches);
        const QPageLayout page = voucherPageLayout(l);
        QVERIFY(qAbs(page.fullRect(QPageLayout::Inch).width() - paperInches.width()) < 0.01);
        QVERIFY(qAbs(page.fullRect(QPageLayout::Inch).height() - paperInches.height()) < 0.01);
    }
};

// The moc include follows because the test class, with its Q_OBJECT, is defined in this .cpp.
QTEST_MAIN(TstVoucherFormats)
#include "tst_voucherformats.moc"
