// Every voucher drawn to a PDF and read back with poppler: one page, nothing outside the band, and the texts
// the clerk and the customer rely on.
#include "tst_voucherfixture.h"

#include <QTemporaryDir>

using namespace voucherfixture;

// Needed for the VoucherMember columns of the data tables, and placed outside the namespaces as Qt
// requires.
Q_DECLARE_METATYPE(vexa::receipts::VoucherMember)

class TstVoucherLayouts : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Numbers the PDFs, so that a test drawing the same member several times, as
    // multifonSerialWidths does, gets a new file for each.
    int count_ = 0;

    // Two views of one drawing: the PDF and its text show what a reader finds, while the trace
    // gives the rectangles of the drawn items, among them rules and pictures that pdftotext does
    // not report.
    struct Drawn {
        QString pdf;
        VoucherLayout layout;
        VoucherTrace trace;
        QString text;
    };

    // Lays out, draws and reads back one voucher. The text in the result is folded to single
    // blanks, so tests match phrases, not positions; those that need positions read the words from
    // the PDF.
    Drawn draw(VoucherMember member, const VoucherSale& s, const ProcessState& glo = globals()) {
        Drawn d;
        d.pdf = dir_.filePath(QStringLiteral("%1-%2.pdf").arg(voucherMemberName(member)).arg(++count_));
        d.layout = voucherLayout(member);
        QString error;
        // Only a warning, because QVERIFY leaves the function with a plain return and this one has
        // to return a Drawn.
        if (!writeVoucherPdf(d.pdf, d.layout, values(member, s, glo), &d.trace, &error))
            qWarning("%s", qPrintable(error));
        d.text = joined(pdfText(d.pdf));
        // Columns read one by one, so that phrases of one column are not interleaved with the next.
        if (d.layout.columns.size() > 1) {
            // Points per layout unit. At 25.4 units to the inch it is about 2.835, so a band 212
            // units wide spans about 601 points. The column texts are added after the text of the
            // whole page, so on these forms a phrase can occur twice in text; counting has to go
            // through pdfWords.
            const qreal k = 72.0 / d.layout.unitsPerInch();
            for (const VoucherColumn& c : d.layout.columns)
                d.text +=
                    QStringLiteral(" | ") +
                    joined(pdfTextIn(d.pdf, QRectF(c.x * k, 0, c.width * k, d.layout.band.height() * k)));
        }
        // Set the variable to an existing directory to keep the PDFs, which otherwise vanish with
        // the temporary directory. QFile::copy does not overwrite, so copies from an earlier run
        // stay until they are removed.
        if (!qEnvironmentVariableIsEmpty("VEXA_KEEP_VOUCHERS"))
            QFile::copy(d.pdf, qEnvironmentVariable("VEXA_KEEP_VOUCHERS") + QLatin1Char('/') +
                                   QFileInfo(d.pdf).fileName());
        return d;
    }

  private slots:
    // The resources have to be registered before the first draw, and a temporary directory that
    // could not be made stops the run here.
    void initTestCase() {
        Q_INIT_RESOURCE(vexa);
        QVERIFY(dir_.isValid());
    }

    // One row per member with a title and a phrase holding what the customer needs from the
    // voucher. Two members are not here, printRUWindows and ImprimirActivacionTP, as each has a
    // test file of its own. The phrases include the label where the form prints one next to the
    // value.
    void everyMember_data() {
        QTest::addColumn<VoucherMember>("member");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("pinOrPhone");
        using M = VoucherMember;
        const QString pin = ClearPin;
        QTest::newRow("PrintTigoWindows") << M::PrintTigoWindows << "TIGO/CELCARD"
                                          << "*777 " + pin;
        QTest::newRow("PrintTigoWindowsLS") << M::PrintTigoWindowsLS << "TIGO/CELCARD"
                                            << "*777 " + pin;
        QTest::newRow("PrintColWindows") << M::PrintColWindows << "ICE COLIBRI 197" << pin;
        QTest::newRow("PrintColWindowsLS") << M::PrintColWindowsLS << "ICE COLIBRI 197"
                                           << "Número de PIN: " + pin;
        QTest::newRow("PrintMFWindow") << M::PrintMFWindow << "MULTIFON"
                                       << "PIN: " + pin;
        QTest::newRow("PrintMFWindowLS") << M::PrintMFWindowLS << "MULTIFON"
                                         << "PIN: " + pin;
        // There is no PIN on the bingo forms; the card number from bingoCard() takes its place.
        QTest::newRow("PrintTCWindows") << M::PrintTCWindows << "CRUZ ROJA TICO BINGO"
                                        << "Numero Carton: C-5512";
        QTest::newRow("PrintTCWindowsLS2") << M::PrintTCWindowsLS2 << "CRUZ ROJA TICO BINGO"
                                           << "Numero Carton: C-5512";
        QTest::newRow("PrintMacrotelWindow") << M::PrintMacrotelWindow << "Internet Prepago RACSA" << pin;
        QTest::newRow("PrintMacrotelWindowLS") << M::PrintMacrotelWindowLS << "Internet Prepago RACSA"
                                               << "LOGIN: " + pin;
        // This member adds a # to the PIN; telemasNumeralSign holds the rule.
        QTest::newRow("PrintTelemas") << M::PrintTelemas << "TELE +" << pin + "#";
        QTest::newRow("PrintViaWindows") << M::PrintViaWindows << "ICE VIAJERA 1199" << pin;
        QTest::newRow("PrintViaWindowsLS") << M::PrintViaWindowsLS << "ICE VIAJERA 1199"
                                           << "Numero de PIN: " + pin;
        QTest::newRow("PrintViaWindows_E") << M::PrintViaWindows_E << "ICE VIAJERA 199" << pin;
        QTest::newRow("PrintViaWindowsLS_E")
            << M::PrintViaWindowsLS_E << "TELEPHONE ELECTRONIC PIN ICE VIAJERA 199"
            << "Pin Number: " + pin;
        QTest::newRow("printICEMovilWindows") << M::printICEMovilWindows << "ICE PREPAGO MOVIL 1150" << pin;
        QTest::newRow("PrintICEMovilLS") << M::PrintICEMovilLS << "ICE PREPAGO MOVIL 1150"
                                         << "PIN: " + pin;
        QTest::newRow("PrintGamexWindows") << M::PrintGamexWindows << "RACSA GAMEX" << pin;
        QTest::newRow("PrintGamexWindowsLS") << M::PrintGamexWindowsLS << "RACSA GAMEX" << pin;
        // The telephone is the part of the serial before the dash, 50688887777, edited into
        // groups.
        QTest::newRow("printRecaTuyoWindows") << M::printRecaTuyoWindows << "TUYO Movil"
                                              << "Numero Recargado: (506) 8888-7777";
        // The sale for this one has an eight-digit telephone and a pattern without the country
        // group, hence no brackets.
        QTest::newRow("printRecaFullMovilRep") << M::printRecaFullMovilRep << "Recarga FULL MOVIL"
                                               << "Numero Recargado: 8888-7777";
        QTest::newRow("printRecaICEMovilWindows") << M::printRecaICEMovilWindows << "ICE kölbi Prepago"
                                                  << "Numero Recargado: (506) 8888-7777";
        QTest::newRow("repConsultaLegal") << M::repConsultaLegal << "Tipo Consulta: Paquete Dorado"
                                          << "Numero de PIN: " + pin;
        QTest::newRow("repMudis") << M::repMudis << "MUDIS"
                                  << "Numero de PIN: " + pin;
        QTest::newRow("repZunMusic") << M::repZunMusic << "TITI ONLINE"
                                     << "Codigo de Activacion: " + pin;
        // The name comes from PinSecreto, which sale() fills in clear for this member.
        QTest::newRow("printRecaCOCOWindows") << M::printRecaCOCOWindows << "TelePlus"
                                              << "Nombre: Maria Rojas";
    }

    // One page; every word the PDF holds lies inside the band; the title and the PIN or telephone are there.
    void everyMember() {
        QFETCH(VoucherMember, member);
        QFETCH(QString, title);
        QFETCH(QString, pinOrPhone);
        const Drawn d = draw(member, sale(member));

        QCOMPARE(pdfPages(d.pdf), 1);
        QVERIFY2(d.text.contains(title), qPrintable(d.text));
        QVERIFY2(d.text.contains(pinOrPhone), qPrintable(d.text));

        // Inches to points, with the band's corner at the page's top left, the same origin as the
        // word boxes.
        const QSizeF band = d.layout.bandInches() * 72.0;
        const QRectF bandPoints(QPointF(0, 0), band);
        const QVector<Word> words = pdfWords(d.pdf);
        // Keeps the loops below from passing on an empty page, where they would have nothing to
        // check.
        QVERIFY(words.size() > 10);
        for (const Word& w : words) {
            // pdftotext's boxes use the font's full height; allow a hair of rounding
            QVERIFY2(bandPoints.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box),
                     qPrintable(QStringLiteral("\"%1\" at %2,%3-%4,%5 outside the band %6 x %7")
                                    .arg(w.text)
                                    .arg(w.box.left())
                                    .arg(w.box.top())
                                    .arg(w.box.right())
                                    .arg(w.box.bottom())
                                    .arg(band.width())
                                    .arg(band.height())));
        }
        // No word drawn over another.
        for (int i = 0; i < words.size(); ++i)
            for (int j = i + 1; j < words.size(); ++j) {
                // Boxes have the full font height, so close lines may overlap a little. The shared
                // area may reach a quarter of the smaller box: for boxes of 20 x 10 and 40 x 10
                // points that is 50, so an overlap of 20 x 2 passes and one of 20 x 3 fails. Boxes
                // that do not meet share an area of 0.
                const QRectF a = words[i].box, b = words[j].box;
                const QRectF both = a.intersected(b);
                const qreal smaller = std::min(a.width() * a.height(), b.width() * b.height());
                QVERIFY2(both.width() * both.height() <= 0.25 * smaller,
                         qPrintable(QStringLiteral("\"%1\" over \"%2\"").arg(words[i].text, words[j].text)));
            }
        // Rules, frames and pictures too.
        for (const VoucherTraceItem& item : d.trace.items)
            QVERIFY2(d.trace.band.adjusted(-0.5, -0.5, 0.5, 0.5).contains(item.rect),
                     qPrintable(item.key + item.text));
        // A picture that could not be found leaves a gap that no check on words would notice.
        for (const VoucherTraceItem& item : d.trace.items)
            if (item.kind == VoucherItem::Kind::Picture)
                QVERIFY2(item.pictureFound, qPrintable(item.key));
        // The seller, the retailer and the sale's number on every voucher that has a header.
        if (member != VoucherMember::PrintICEMovilLS) { // that one prints them without labels
            // "Luis Vargas" is the signed-in user that sale() sets; the second phrase also fixes
            // the order, retailer number before name.
            QVERIFY(d.text.contains(QStringLiteral("Luis Vargas")));
            QVERIFY(d.text.contains(QStringLiteral("1020304 Pulperia Esquina")));
        }
        // The two bingo forms and the wide form excepted above are let off this check.
        QVERIFY(d.text.contains(QStringLiteral("4711")) || member == VoucherMember::PrintTCWindows ||
                member == VoucherMember::PrintTCWindowsLS2 || member == VoucherMember::PrintICEMovilLS);
    }

    // Narrow vouchers read back line by line against hand-written goldens: every text, typos included, in
    // its order. Blanks inside a line are compared as one.
    void goldenLines_data() {
        // Each row needs a golden named after its member, for example PrintTelemas.txt; without it
        // goldenLines fails at opening the file.
        QTest::addColumn<VoucherMember>("member");
        for (VoucherMember m : {VoucherMember::printRecaTuyoWindows, VoucherMember::PrintColWindows,
                                VoucherMember::PrintTelemas, VoucherMember::repZunMusic,
                                VoucherMember::printRecaCOCOWindows, VoucherMember::PrintGamexWindows})
            QTest::newRow(voucherMemberName(m).toLatin1()) << m;
    }

    void goldenLines() {
        QFETCH(VoucherMember, member);
        QFile golden(QStringLiteral(VEXA_TEST_DATA "/vouchers/") + voucherMemberName(member) + ".txt");
        QVERIFY(golden.open(QIODevice::ReadOnly));
        // Applied to both sides: drops empty lines and folds blanks, so vertical gaps and column
        // spacing do not count, only the texts and their order.
        const auto lines = [](const QString& text) {
            QStringList out;
            for (const QString& l : text.split(QLatin1Char('\n')))
                if (!l.simplified().isEmpty())
                    out << l.simplified();
            return out;
        };
        const QStringList expected = lines(QString::fromUtf8(golden.readAll()));
        const QString pdf = draw(member, sale(member)).pdf;
        // With -layout pdftotext keeps texts printed side by side on one line, as the golden has
        // them.
        const QStringList actual =
            lines(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
        // Runs to the longer of the two lists, so a line lost or added at the end is compared with
        // "<missing>" and fails, where stopping at the shorter one would hide it.
        for (int i = 0; i < std::max(expected.size(), actual.size()); ++i)
            QCOMPARE(actual.value(i, "<missing>"), expected.value(i, "<missing>"));
    }

    void viajeraCurrency_data() {
        QTest::addColumn<VoucherMember>("member");
        QTest::addColumn<qint64>("dollars");
        QTest::addColumn<QString>("expected");
        for (VoucherMember m : {VoucherMember::PrintViaWindows, VoucherMember::PrintViaWindowsLS,
                                VoucherMember::PrintViaWindows_E, VoucherMember::PrintViaWindowsLS_E}) {
            const QByteArray name = voucherMemberName(m).toLatin1();
            // ValorDolar is in cents, so 1000 prints as 10. The blank at the end of the phrase
            // rejects "10.00" and "100".
            QTest::newRow(name + " dollars") << m << qint64(1000) << "VALOR: $ 10 ";
            // With no dollar value the voucher falls back to ValorTarjeta: 550000 cents, shown as
            // 5,500 with the colon sign.
            QTest::newRow(name + " colones") << m << qint64(0) << "VALOR: ¢ 5,500 ";
        }
    }

    void viajeraCurrency() {
        QFETCH(VoucherMember, member);
        QFETCH(qint64, dollars);
        QFETCH(QString, expected);
        VoucherSale s = sale(member);
        s.venta.ValorDolar = dollars; // ValorTarjeta stays 5,500 colones
        const Drawn d = draw(member, s);
        // A blank is added because the expected phrase ends in one and the amount could be the
        // last text on the page.
        QVERIFY2((d.text + QLatin1Char(' ')).contains(expected), qPrintable(d.text));
        // A dollar voucher must not show the colones amount as well, though the sale still carries
        // it.
        if (dollars)
            QVERIFY(!d.text.contains(QStringLiteral("5,500")));
    }

    void topUpTransactionRightAlignedInTen() {
        for (VoucherMember m :
             {VoucherMember::printRecaTuyoWindows, VoucherMember::printRecaICEMovilWindows}) {
            const VoucherSale s = sale(m);
            // The alignment is checked on the values, before drawing, since reading the PDF back
            // folds the blanks away: six digits in ten places leave four blanks in front.
            const VoucherValues v = values(m, s);
            QCOMPARE(v.value("LOC:NumeroTelefono").toString(), QStringLiteral("(506) 8888-7777"));
            QCOMPARE(v.value("LOC:IdTransIce").toString(), QStringLiteral("    123456"));
            const Drawn d = draw(m, s);
            QVERIFY2(d.text.contains(QStringLiteral("Numero Transaccion: 123456")), qPrintable(d.text));
        }
        // Full Movil prints the transaction as received.
        const VoucherValues fm =
            values(VoucherMember::printRecaFullMovilRep, sale(VoucherMember::printRecaFullMovilRep));
        // The part after the dash holds letters here and is neither padded nor turned into a
        // number.
        QCOMPARE(fm.value("LOC:IdTransIce").toString(), QStringLiteral("FM5521"));
    }

    // A # follows the PIN only while it is shorter than twenty characters. Ten and nineteen get
    // one, twenty does not, so the last two rows hold the limit from both sides.
    void telemasNumeralSign_data() {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("printed");
        QTest::newRow("ten digits") << "1234567890"
                                    << "1234567890#";
        QTest::newRow("twenty characters") << "12345678901234567890"
                                           << "12345678901234567890";
        QTest::newRow("nineteen") << "1234567890123456789"
                                  << "1234567890123456789#";
    }

    void telemasNumeralSign() {
        QFETCH(QString, pin);
        QFETCH(QString, printed);
        VoucherSale s = sale(VoucherMember::PrintTelemas);
        // Scrambled as the recording stores it, so the length that counts is that of the clear
        // PIN.
        s.venta.PinSecreto = Scrambler(ScrambleKey).apply(pin);
        QCOMPARE(values(VoucherMember::PrintTelemas, s).value("LOC:PinSecreto").toString(), printed);
        const Drawn d = draw(VoucherMember::PrintTelemas, s);
        // The blanks on both sides make it a whole word: a twenty-character PIN with a # wrongly
        // added would not match.
        QVERIFY2(d.text.contains(QLatin1Char(' ') + printed + QLatin1Char(' ')), qPrintable(d.text));
        // The other members print the PIN as it is.
        QCOMPARE(values(VoucherMember::PrintColWindows, s).value("LOC:PinSecreto").toString(), pin);
    }

    void multifonSerialWidths() {
        VoucherSale s = sale(VoucherMember::PrintMFWindow);
        // Twenty different letters, so the place where a form cuts the serial can be read off: the
        // narrow form prints them all, the wide one stops after twelve, at L.
        s.venta.NumeroSerieTarjeta = "ABCDEFGHIJKLMNOPQRST";
        QVERIFY(draw(VoucherMember::PrintMFWindow, s)
                    .text.contains(QStringLiteral("Tarjeta #: ABCDEFGHIJKLMNOPQRST")));
        const QString wide = draw(VoucherMember::PrintMFWindowLS, s).text;
        QVERIFY2(wide.contains(QStringLiteral("Tarjeta #: ABCDEFGHIJKL ")), qPrintable(wide));
        // The phrase above already ends in a blank after L; this also rules out the longer serial
        // elsewhere on the form.
        QVERIFY(!wide.contains(QStringLiteral("ABCDEFGHIJKLM")));
        // The dial code differs between the forms.
        QVERIFY(draw(VoucherMember::PrintMFWindow, s).text.contains(QStringLiteral("marca 181 2.")));
        QVERIFY(wide.contains(QStringLiteral("marca 141 2.")));
    }

    void iceMovilWideHasNoLabelsAndNoRetailerName() {
        // The exception to the header checks of everyMember: the values are printed bare, so date
        // and time stand next to each other, and the retailer appears by number only.
        const Drawn d = draw(VoucherMember::PrintICEMovilLS, sale(VoucherMember::PrintICEMovilLS));
        QVERIFY(d.text.contains(QStringLiteral("1020304")));
        QVERIFY(d.text.contains(QStringLiteral("05/03/2024 02:07 PM")));
        QVERIFY(d.text.contains(QStringLiteral("Luis Vargas")));
        QVERIFY(!d.text.contains(QStringLiteral("Pulperia")));
        QVERIFY(!d.text.contains(QStringLiteral("Fecha:")));
        QVERIFY(!d.text.contains(QStringLiteral("Por:")));
    }

    void telePlusPrintsTheNameAsStored() {
        // Name and contract come from PinSecreto and RacZip. The name is stored clear, so the
        // unscrambling done for PINs must not be applied to it, and the scrambled form must not
        // appear either.
        const VoucherSale s = sale(VoucherMember::printRecaCOCOWindows);
        const Drawn d = draw(VoucherMember::printRecaCOCOWindows, s);
        QVERIFY(d.text.contains(QStringLiteral("Nombre: Maria Rojas")));
        QVERIFY(d.text.contains(QStringLiteral("Contrato: CONTRATO-7781")));
        QVERIFY(!d.text.contains(Scrambler(ScrambleKey).apply(QStringLiteral("Maria"))));
        // No footer lines on this one.
        QVERIFY(!d.text.contains(QStringLiteral("Gracias por su compra")));
    }

    void sharedHeaderFormats() {
        const Drawn d = draw(VoucherMember::PrintColWindows, sale(VoucherMember::PrintColWindows));
        // One long phrase checks the order of the header as well as its formats: amount, retailer,
        // date, time, user and number have to follow one another with nothing in between.
        QVERIFY2(
            d.text.contains(QStringLiteral("VALOR: ¢ 5,500 1020304 Pulperia Esquina Fecha: 05/03/2024 Hora: "
                                           "02:07 PM Por: Luis Vargas Correlativo: 4711")),
            qPrintable(d.text));
        QVERIFY(d.text.contains(QStringLiteral("Gracias por su compra Vuelva pronto")));
        QVERIFY(d.text.contains(QStringLiteral("www.redzun.example")));
        const Drawn g = draw(VoucherMember::PrintGamexWindows, sale(VoucherMember::PrintGamexWindows));
        // The same 550000 cents as above, but this form shows a dollar sign and keeps two
        // decimals.
        QVERIFY2(g.text.contains(QStringLiteral("VALOR: $ 5,500.00")), qPrintable(g.text));
        // The spelling is that of the printed voucher; correcting it here alone would make the
        // test fail.
        QVERIFY(g.text.contains(QStringLiteral("3. Catalago con mas de 15 Juegos")));
        QVERIFY(g.text.contains(QStringLiteral("contraseña en \"Registrese Ahora\"")));
        QVERIFY(g.text.contains(QStringLiteral("1. Ingrese a www.gamex.example")));
        QVERIFY(g.text.contains(QStringLiteral("www.red-comercial.example")));
    }

    // A PIN-type voucher whose type row is missing, or belongs to another code, prints the name blank.
    void pinTypeRowMissingPrintsBlank() {
        // The sale asks for type 7. The row with code 7 prints its name, no row prints nothing,
        // and a row with code 8 is ignored although it is there.
        VoucherSale s = sale(VoucherMember::repMudis);
        QVERIFY(draw(VoucherMember::repMudis, s)
                    .text.contains(QStringLiteral("Valido Mudis para: Paquete Dorado")));
        s.tipoPin.reset();
        const Drawn missing = draw(VoucherMember::repMudis, s);
        QVERIFY(!missing.text.contains(QStringLiteral("Paquete Dorado")));
        // With the name blank, the label runs straight into the next text of the form once blanks
        // are folded.
        QVERIFY(missing.text.contains(QStringLiteral("Valido Mudis para: Para obtener")));
        s.tipoPin = storage::TipoPin{0, 8, QStringLiteral("Paquete Viejo")};
        QVERIFY(!draw(VoucherMember::repMudis, s).text.contains(QStringLiteral("Paquete Viejo")));
    }

    void bingoMissingCardPrintsBlank() {
        VoucherSale s = sale(VoucherMember::PrintTCWindows);
        // Without the card the form is still drawn with its fixed texts; only the card's own
        // values disappear.
        s.bingo.reset();
        const Drawn d = draw(VoucherMember::PrintTCWindows, s);
        QVERIFY(!d.text.contains(QStringLiteral("C-5512")));
        QVERIFY(!d.text.contains(bingoNumber(1, 1)));
        QVERIFY(d.text.contains(QStringLiteral("CRUZ ROJA TICO BINGO")));
    }

    // Each of the 40 numbers once; card 1 holds columns 1 to 4, card 2 columns 5 to 8; row r of a card holds
    // row r of its columns, left to right.
    void bingoCards_data() {
        QTest::addColumn<VoucherMember>("member");
        QTest::newRow("narrow") << VoucherMember::PrintTCWindows;
        QTest::newRow("wide") << VoucherMember::PrintTCWindowsLS2;
    }

    void bingoCards() {
        QFETCH(VoucherMember, member);
        const Drawn d = draw(member, sale(member));
        const QVector<Word> words = pdfWords(d.pdf);
        // Compares whole words and returns all matches, so a number printed twice is caught. It
        // uses the word boxes and not d.text, where column texts are repeated.
        auto find = [&](const QString& t) {
            QVector<Word> found;
            for (const Word& w : words)
                if (w.text == t)
                    found.append(w);
            return found;
        };
        // Exactly the two card headings: the "Carton:" of the card number carries a colon and so
        // is a different word. Index 0 is taken as card 1 and index 1 as card 2.
        const QVector<Word> card1 = find(QStringLiteral("Carton"));
        QCOMPARE(card1.size(), 2);
        for (int c = 1; c <= 8; ++c) {
            for (int r = 1; r <= 5; ++r) {
                // Fails both when a number is missing and when it is printed twice.
                const auto here = find(bingoNumber(c, r));
                QVERIFY2(here.size() == 1, qPrintable(bingoNumber(c, r)));
                const QRectF box = here.first().box;
                // Below its card's heading, and below card 1 entirely for card 2.
                QVERIFY(box.top() > card1[c <= 4 ? 0 : 1].box.bottom() - 0.5);
                // Columns 4 and 8 end their cards and have no neighbour on the right. For the
                // others the next column must be level within one point and start after this box
                // ends.
                if (c % 4 != 0) {
                    const QRectF next = find(bingoNumber(c + 1, r)).first().box;
                    QVERIFY(qAbs(next.center().y() - box.center().y()) < 1.0); // same row
                    QVERIFY(next.left() > box.right());                        // to its right
                }
                // Row 5 is the last. Half a point is allowed, since full-height boxes of
                // neighbouring rows may touch.
                if (r < 5)
                    QVERIFY(find(bingoNumber(c, r + 1)).first().box.top() > box.bottom() - 0.5);
            }
        }
        // 5a, the first number of card 2, lies below 1e, the last row of card 1, so the cards
        // stand one under the other on both forms.
        QVERIFY(find(bingoNumber(5, 1)).first().box.top() > find(bingoNumber(1, 5)).first().box.bottom());
        // The header takes its date from the card on the narrow form and from the sale on the wide one.
        if (member == VoucherMember::PrintTCWindows)
            QVERIFY2(d.text.contains(QStringLiteral("Fecha: 04/03/2024 Hora: 09:08:07 AM")),
                     qPrintable(d.text));
        else
            QVERIFY2(d.text.contains(QStringLiteral("Fecha: 05/03/2024 Hora: 02:07 PM")), qPrintable(d.text));
        // The draw date comes from the card's FECHASORTEO on both forms, whichever date the header
        // uses.
        QVERIFY(d.text.contains(QStringLiteral("10/03/2024")));
        QVERIFY(d.text.contains(QStringLiteral("Canal 7")));
        QVERIFY(d.text.contains(QStringLiteral("www.ticobingo.example")));
    }
};

QTEST_MAIN(TstVoucherLayouts)
#include "tst_voucherlayouts.moc"
