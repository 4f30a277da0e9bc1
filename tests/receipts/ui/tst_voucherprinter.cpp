// The voucher printer's flow: which printer, the cash drawer before the preview, preview or straight print,
// and every failure reported to the clerk.
#include "tst_voucherfixture.h"

#include "platform/DeploymentSettings.h"
#include "platform/SecretBox.h"

#include "platform/IniFile.h"
#include "receipts/ui/VoucherProgress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

using namespace voucherfixture;

// Runs the voucher printer against a recording output and a recording launcher, then exercises the
// real preview dialog, progress window and process launcher. A typical test builds a Rig, changes
// one setting, prints one voucher and compares the returned status with the recorded output calls,
// drawer starts and clerk reports. Tests that open a modal window queue a zero-delay timer first,
// because the call that shows the window blocks until it is closed, and the timer's code runs
// inside that wait. The tests share one temporary directory and keep apart by using different file
// names in it.
Q_DECLARE_METATYPE(vexa::receipts::VoucherMember)
Q_DECLARE_METATYPE(vexa::receipts::VoucherLayout)

namespace {
// The sample sale's printer setting comes down to this name once its trailing blanks are dropped,
// so the two must be changed together. The blanks inside the name also show that it travels as one
// argument.
const QString Printer = QStringLiteral("Termica del mostrador");
// Must be an absolute path: the "relative path" row of drawerProblems shows that a bare file name
// never reaches the launcher.
const QString DrawerProgram = QStringLiteral("/opt/vexa/bin/abrir-gaveta");
} // namespace

// QTest runs each private slot as a test; a slot with the same name plus _data fills the rows, and
// its test then runs once per row.
class TstVoucherPrinter : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // Member order matters: glo, output and launcher are handed to printer's constructor, so they
    // must be declared, and therefore built, before it. Tests change them after construction and
    // expect printer to see the new values at print time.
    struct Rig {
        ProcessState glo = globals();
        PdfVoucherOutput output;
        RecordingLauncher launcher;
        VoucherPrinter printer;
        // The messages meant for the clerk, in the order they were reported; an empty list means
        // that nothing was said.
        QStringList reports;
        // The output knows a second printer, "Otra", so a voucher has to reach the right one by
        // its name and not because it is the only choice.
        explicit Rig(const QString& pdf, const QString& program = DrawerProgram)
            : output(pdf, {Printer, QStringLiteral("Otra")}),
              printer(glo, Scrambler(ScrambleKey), webAddresses(), output, CashDrawer(program, launcher)) {
            // The callback holds this Rig's address, so a Rig must stay where it was built; the
            // tests keep it as a local variable.
            printer.report = [this](const QString& m) { reports.append(m); };
        }
    };

  private slots:
    // QTest runs this before the other slots and skips them all if it fails, so no test writes
    // into a directory that could not be made.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Splits the members into two lists, 20 that open the drawer and 9 that do not. Together they
    // make the 29 that the test checks, so a new member has to be placed in one of them.
    void drawerBeforePreview_data() {
        QTest::addColumn<VoucherMember>("member");
        QTest::addColumn<bool>("opensDrawer");
        using M = VoucherMember;
        // The members that open the drawer and those that never do.
        for (M m :
             {M::PrintColWindows, M::PrintColWindowsLS, M::PrintTCWindows, M::PrintTCWindowsLS2,
              M::PrintMacrotelWindow, M::PrintMacrotelWindowLS, M::PrintViaWindows, M::PrintViaWindowsLS,
              M::PrintViaWindows_E, M::PrintViaWindowsLS_E, M::printICEMovilWindows, M::PrintICEMovilLS,
              M::printRecaTuyoWindows, M::printRecaFullMovilRep, M::printRecaICEMovilWindows,
              M::repConsultaLegal, M::repMudis, M::repZunMusic, M::printRUWindows, M::PrintYuplonVoucher})
            QTest::newRow(voucherMemberName(m).toLatin1()) << m << true;
        // These run with the same drawer switch as the rows above, so the lack of a start comes
        // from the member and not from the settings.
        for (M m : {M::PrintTigoWindows, M::PrintTigoWindowsLS, M::PrintMFWindow, M::PrintMFWindowLS,
                    M::PrintTelemas, M::PrintGamexWindows, M::PrintGamexWindowsLS, M::printRecaCOCOWindows,
                    M::ImprimirActivacionTP})
            QTest::newRow(voucherMemberName(m).toLatin1()) << m << false;
    }

    // CON:GATEWAYSWITCH = 1: the drawer program starts with the printer's name, before the preview opens.
    void drawerBeforePreview() {
        QFETCH(VoucherMember, member);
        QFETCH(bool, opensDrawer);
        // Ties the row lists to the enum: a member added without a row changes this count and
        // fails the test, instead of going unnoticed.
        QCOMPARE(allVoucherMembers().size(), 29);
        Rig rig(dir_.filePath("drawer.pdf"));
        // Starts at -1 so that "the output was never called" cannot be mistaken for "called with
        // no drawer start yet".
        int startsWhenShown = -1;
        // Takes the number of starts at the moment the output is called. The final count alone
        // could not prove the order, since a drawer opened after the preview would also end at 1.
        rig.output.onOutput = [&](PdfVoucherOutput::Mode) { startsWhenShown = rig.launcher.starts.size(); };

        // Goes through the enum entry point so that one body covers all the members; other tests
        // call the named methods directly.
        const VoucherResult r = rig.printer.print(member, sale(member));
        QVERIFY2(r.printed(), qPrintable(r.error));
        QVERIFY(rig.reports.isEmpty());
        QCOMPARE(rig.output.calls.size(), 1);
        QCOMPARE(rig.output.calls[0].mode, PdfVoucherOutput::Mode::Preview);
        QCOMPARE(rig.output.calls[0].printer, Printer); // trailing blanks of the setting dropped
        QCOMPARE(rig.output.calls[0].member, voucherMemberName(member));
        if (opensDrawer) {
            QCOMPARE(rig.launcher.starts.size(), 1);
            QCOMPARE(startsWhenShown, 1);
            QCOMPARE(rig.launcher.starts[0].program, DrawerProgram);
            // The whole argument list is compared: "Termica del mostrador" must arrive as one
            // entry, not three, with nothing before or after it.
            QCOMPARE(rig.launcher.starts[0].arguments, QStringList{Printer});
        } else {
            QCOMPARE(rig.launcher.starts.size(), 0);
        }
    }

    void drawerSwitchOff() {
        Rig rig(dir_.filePath("off.pdf"));
        // PrintColWindows is one of the members that open the drawer, so zero starts here can only
        // come from the switch.
        VoucherSale s = sale(VoucherMember::PrintColWindows);
        s.config.GATEWAYSWITCH = 0;
        QVERIFY(rig.printer.PrintColWindows(s).printed());
        QCOMPARE(rig.launcher.starts.size(), 0);
    }

    void previewSwitch_data() {
        QTest::addColumn<qint64>("vistaPreliminarPin");
        QTest::addColumn<PdfVoucherOutput::Mode>("mode");
        // The casts are needed: QTest checks that a value's type is exactly the column's, and a
        // plain 0 would be an int in a qint64 column.
        QTest::newRow("preview") << qint64(0) << PdfVoucherOutput::Mode::Preview;
        QTest::newRow("straight to the printer") << qint64(1) << PdfVoucherOutput::Mode::Print;
    }

    void previewSwitch() {
        QFETCH(qint64, vistaPreliminarPin);
        QFETCH(PdfVoucherOutput::Mode, mode);
        Rig rig(dir_.filePath("switch.pdf"));
        // Set after the Rig is built, so this also proves that the printer reads the switch when
        // it prints and not when it is constructed.
        rig.glo.VistaPreliminarPin = vistaPreliminarPin;
        QVERIFY(rig.printer.printRecaTuyoWindows(sale(VoucherMember::printRecaTuyoWindows)).printed());
        QCOMPARE(rig.output.calls.size(), 1);
        QCOMPARE(rig.output.calls[0].mode, mode);
        // The drawer opens either way.
        QCOMPARE(rig.launcher.starts.size(), 1);
        // The recording output writes a real PDF in both modes, so the printed text can be read
        // back from the file whichever row is running.
        QVERIFY(joined(pdfText(dir_.filePath("switch.pdf"))).contains(QStringLiteral("(506) 8888-7777")));
        // The page may hold a PIN: the file is the owner's only.
        QCOMPARE(QFile::permissions(dir_.filePath("switch.pdf")) &
                     ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void printerProblems_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("message");
        // QTest turns plain character literals into QString, so they fit these columns without a
        // cast.
        QTest::newRow("unknown") << "Impresora Fantasma"
                                 << "no se encontró la impresora \"Impresora Fantasma\"";
        // Three blanks count as no printer at all and get their own message, not a "not found"
        // with an empty name in it.
        QTest::newRow("blank") << "   "
                               << "no hay una impresora de comprobantes";
    }

    // A printer the system does not know is an error: nothing printed, no drawer, the clerk is told.
    void printerProblems() {
        QFETCH(QString, setting);
        QFETCH(QString, message);
        Rig rig(dir_.filePath("missing.pdf"));
        // PrintViaWindows normally opens the drawer, which makes the zero starts below meaningful:
        // the printer has to be resolved before the drawer is touched.
        VoucherSale s = sale(VoucherMember::PrintViaWindows);
        s.config.NOMBREIMPRESORA = setting;
        const VoucherResult r = rig.printer.PrintViaWindows(s);
        QCOMPARE(r.status, VoucherResult::Status::Failed);
        QCOMPARE(rig.output.calls.size(), 0);
        QCOMPARE(rig.launcher.starts.size(), 0);
        // Exactly one message: the failure is returned in the result and told to the clerk once,
        // not once per layer.
        QCOMPARE(rig.reports.size(), 1);
        QVERIFY2(rig.reports[0].contains(message), qPrintable(rig.reports[0]));
        QVERIFY(!QFile::exists(dir_.filePath("missing.pdf")));
    }

    void failedPrintIsReported() {
        Rig rig(dir_.filePath("fail.pdf"));
        rig.output.failPrinting = true;
        // Printing straight away leads to the output's print path, the one that failPrinting is
        // meant to break.
        rig.glo.VistaPreliminarPin = 1;
        // PrintTelemas does not open the drawer, so the single report below can only be about the
        // print.
        const VoucherResult r = rig.printer.PrintTelemas(sale(VoucherMember::PrintTelemas));
        QCOMPARE(r.status, VoucherResult::Status::Failed);
        QCOMPARE(rig.reports.size(), 1);
        QVERIFY(rig.reports[0].contains(QStringLiteral("No se pudo imprimir el comprobante")));
        QVERIFY(rig.reports[0].contains(Printer));
    }

    void closedPreviewIsNotAFailure() {
        Rig rig(dir_.filePath("closed.pdf"));
        // Makes the recording output answer as if the clerk had closed the preview, which gives
        // the status Closed, distinct from both Printed and Failed.
        rig.output.closePreview = true;
        const VoucherResult r = rig.printer.printICEMovilWindows(sale(VoucherMember::printICEMovilWindows));
        QCOMPARE(r.status, VoucherResult::Status::Closed);
        QVERIFY(rig.reports.isEmpty());
        QCOMPARE(rig.launcher.starts.size(), 1); // the drawer had already been opened
    }

    void drawerProblems_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("launcherFails");
        QTest::addColumn<int>("starts");
        // The first two rows are turned down before the launcher is asked, hence 0 starts. The
        // third has a valid path, so the launcher is asked once and refuses, hence 1.
        QTest::newRow("not configured") << "" << false << 0;
        QTest::newRow("relative path") << "OpenCashDrawer.exe" << false << 0;
        QTest::newRow("does not start") << DrawerProgram << true << 1;
    }

    // The drawer is reported, the voucher still prints.
    void drawerProblems() {
        QFETCH(QString, program);
        QFETCH(bool, launcherFails);
        QFETCH(int, starts);
        Rig rig(dir_.filePath("drawerproblem.pdf"), program);
        rig.launcher.fail = launcherFails;
        QVERIFY(rig.printer.PrintColWindows(sale(VoucherMember::PrintColWindows)).printed());
        QCOMPARE(rig.launcher.starts.size(), starts);
        // One report only, and it is about the drawer: the print that follows adds none, and its
        // result is still printed().
        QCOMPARE(rig.reports.size(), 1);
        QVERIFY2(rig.reports[0].startsWith(QStringLiteral("No se abrió la gaveta")),
                 qPrintable(rig.reports[0]));
        QCOMPARE(rig.output.calls.size(), 1);
    }

    // A reprint by another user prints that user's name.
    void sellerIsTheUserSignedInNow() {
        Rig rig(dir_.filePath("seller.pdf"));
        VoucherSale s = sale(VoucherMember::PrintViaWindows);
        // Only the seller is replaced in an otherwise finished sale, so the name on the page must
        // come from this field at print time.
        s.nombreVendedor = QStringLiteral("Carla Solis");
        QVERIFY(rig.printer.PrintViaWindows(s).printed());
        QVERIFY(joined(pdfText(dir_.filePath("seller.pdf"))).contains(QStringLiteral("Por: Carla Solis")));
    }

    void unknownPrinterOfTheSystem() {
        // The real output asks the system for its printers. Both checks expect false, so the test
        // also works on a machine with no printer installed.
        PrinterVoucherOutput system;
        QVERIFY(!system.printerExists(QStringLiteral("vexa-no-existe-esta-impresora")));
        QVERIFY(!system.printerExists(QString()));
    }

    // The real preview: maximised, at a zoom of its own; closing it prints nothing.
    void previewDialogMaximisedAtItsOpeningZoom() {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // Sending the output to a PDF needs no real printer, and the file doubles as evidence: if
        // anything were printed, it would exist at the end.
        printer.setOutputFileName(dir_.filePath("preview.pdf"));
        const VoucherMember m = VoucherMember::PrintColWindows;
        PrinterVoucherOutput::setUp(printer, QString(), voucherLayout(m));
        const VoucherDocument doc{voucherLayout(m), values(m, sale(m))};
        bool maximised = false;
        qreal zoom = 0;
        // Starts at a mode other than the expected CustomZoom, so the comparison fails if the
        // timer's code never gets to read the widget.
        QPrintPreviewWidget::ZoomMode zoomMode = QPrintPreviewWidget::FitToWidth;
        // Must be queued before runPreview, which does not return while the dialog is open. The
        // dialog's own event loop fires the timer, and by then the dialog is the active modal
        // widget.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            maximised = dialog->windowState().testFlag(Qt::WindowMaximized);
            auto* view = dialog->findChild<QPrintPreviewWidget*>();
            QVERIFY(view);
            zoom = view->zoomFactor();
            zoomMode = view->zoomMode();
            // Closes the dialog without printing; this is what lets runPreview return, with
            // Closed.
            dialog->reject();
        });
        const VoucherResult r = PrinterVoucherOutput::runPreview(printer, doc);
        QCOMPARE(r.status, VoucherResult::Status::Closed);
        QVERIFY(maximised);
        QCOMPARE(zoomMode, QPrintPreviewWidget::CustomZoom);
        QVERIFY(zoom > 0 && zoom <= 1.0); // 100 %, or less where that fits the page's width
        QVERIFY(!QFile::exists(dir_.filePath("preview.pdf")));
    }

    void previewOpensAtTheTopOfTheFirstPage_data() {
        QTest::addColumn<VoucherLayout>("layout");
        QTest::addColumn<bool>("fullSize"); // narrow enough for 100 % on any screen
        VoucherLayout narrow = voucherLayout(VoucherMember::PrintColWindows);
        // Only the paper changes, to 3.5 wide by 11 tall, so the page fits at full size even in a
        // small window.
        narrow.paper = QSizeF(3.5, 11.0);
        QTest::newRow("narrow tall page") << narrow << true;
        // Not marked fullSize: whether this page fits at 100 % depends on the width of the screen
        // that runs the test.
        QTest::newRow("Letter page") << voucherLayout(VoucherMember::PrintColWindows) << false;
        QTest::newRow("wide short page") << voucherLayout(VoucherMember::PrintTigoWindowsLS) << false;
    }

    // The real preview, read from its widgets once the maximised window has laid itself out: the top of the
    // first page at the top of the view, the page's whole width in view, at 100 % unless that is too wide.
    void previewOpensAtTheTopOfTheFirstPage() {
        QFETCH(VoucherLayout, layout);
        QFETCH(bool, fullSize);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir_.filePath("top.pdf"));
        PrinterVoucherOutput::setUp(printer, QString(), layout);
        const VoucherMember m = VoucherMember::PrintColWindows;
        const VoucherDocument doc{layout, values(m, sale(m))};
        // Holds the last measurement for the failure message. It also proves at the end that the
        // timer's code got as far as measuring.
        QString seen;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // A failed check returns from the lambda only. Without this guard the dialog would
            // stay open and runPreview would never return.
            const auto close = qScopeGuard([dialog] { dialog->reject(); }); // also when a check fails
            auto* preview = dialog->findChild<QPrintPreviewWidget*>();
            auto* graphics = preview->findChild<QGraphicsView*>();
            QVERIFY(graphics);
            // The window is maximised once shown.
            const QRect screen = dialog->screen()->availableGeometry();
            // Waits with the event loop running, since maximising is finished by the window system
            // later. Nine tenths leaves room for window frames: on a 1000 pixel screen, 900 is
            // enough.
            QTRY_VERIFY(dialog->isVisible() && dialog->width() >= screen.width() * 9 / 10);
            // What the clerk sees; empty when it is the opening asked for.
            const auto wrong = [&]() -> QString {
                // The page's rectangle in viewport pixels, where 0,0 is the view's top left
                // corner. A negative left or top means that part of the page is scrolled out of
                // sight.
                const QRect page =
                    graphics->mapFromScene(graphics->scene()->itemsBoundingRect()).boundingRect();
                const QRect view = graphics->viewport()->rect();
                const qreal zoom = preview->zoomFactor();
                QScrollBar* bar = graphics->verticalScrollBar();
                seen = QString("page %1,%2 %3x%4 in a view %5x%6 at zoom %7, scrolled %8 of %9..%10")
                           .arg(page.left())
                           .arg(page.top())
                           .arg(page.width())
                           .arg(page.height())
                           .arg(view.width())
                           .arg(view.height())
                           .arg(zoom)
                           .arg(bar->value())
                           .arg(bar->minimum())
                           .arg(bar->maximum());
                // Here and below, one pixel of slack absorbs the rounding from scene to view
                // coordinates.
                if (bar->value() != bar->minimum() || page.top() < -1)
                    return "not at the top of the first page";
                // Asked only of a page taller than the view; a shorter one is wholly visible and
                // may sit lower, with space above it.
                if (page.height() > view.height() && page.top() > 1)
                    return "the page's top is not at the view's top";
                if (page.left() < -1 || page.right() > view.right() + 1)
                    return "the page's width is not all in view";
                // A zoom of 1.0 is 100 %. More is wrong for any page, while less is accepted only
                // in rows that are not marked fullSize.
                if (zoom <= 0 || zoom > 1.0 || (fullSize && !qFuzzyCompare(zoom, 1.0)))
                    return "not at 100 %";
                // A reduced page must really use the width: in a view 1000 pixels wide, a page
                // shown at 0.8 has to cover at least 900 of them.
                if (zoom < 1.0 &&
                    page.width() < view.width() * 9 / 10) // less than 100 % only to fit the width
                    return "smaller than the view's width asks";
                return {};
            };
            // Measures again and again until nothing is wrong or the time runs out, because the
            // opening zoom and scroll settle only after the window has its final size.
            QTRY_VERIFY2(wrong().isEmpty(), qPrintable(wrong() + ": " + seen));
            // The clerk's own zoom stays when the window then changes its size.
            preview->zoomIn();
            // Read back after zooming in, so the test does not depend on the size of Qt's zoom
            // step.
            const qreal chosen = preview->zoomFactor();
            const int before = graphics->viewport()->width();
            // The window has to leave the maximised state first, so that the new size can take
            // effect.
            dialog->showNormal();
            dialog->resize(before / 2, 400);
            QTRY_VERIFY(graphics->viewport()->width() < before);
            // Delivers what the resize has queued, so a late change of zoom would happen before
            // the comparison and not after it.
            QCoreApplication::sendPostedEvents();
            QCOMPARE(preview->zoomFactor(), chosen);
        });
        QCOMPARE(PrinterVoucherOutput::runPreview(printer, doc).status, VoucherResult::Status::Closed);
        QVERIFY(!seen.isEmpty());
    }

    void reportOnTheCurrentPrinter_data() {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("preview");
        // Kept apart from error because the two differ: an unknown printer with a preview shows
        // the pages and still ends in failure.
        QTest::addColumn<bool>("shown");    // the pages reach the clerk (preview or printer)
        QTest::addColumn<QString>("error"); // empty: printed
        QTest::newRow("printer, preview") << Printer << true << true << "";
        QTest::newRow("printer, straight") << Printer << false << true << "";
        QTest::newRow("unknown printer, preview")
            << "Borrada" << true << true
            << "No se imprimió rptPrueba: no se encontró la impresora \"Borrada\".";
        QTest::newRow("no printer, preview")
            << "  " << true << true
            << "No se imprimió rptPrueba: la terminal no tiene una impresora escogida.";
        QTest::newRow("unknown printer, straight")
            << "Borrada" << false << false
            << "No se imprimió rptPrueba: no se encontró la impresora \"Borrada\".";
        QTest::newRow("no printer, straight")
            << "" << false << false
            << "No se imprimió rptPrueba: la terminal no tiene una impresora escogida.";
    }

    // A report on the program's current printer: its progress window first, then the preview or the printer.
    // Without a printer the preview still shows the pages and "Print" in it fails with the reason; printing
    // straight away fails at once, before the progress window.
    void reportOnTheCurrentPrinter() {
        QFETCH(QString, printer);
        QFETCH(bool, preview);
        QFETCH(bool, shown);
        QFETCH(QString, error);
        // Knows only Printer, so "Borrada" is a name the output cannot find.
        PdfVoucherOutput output(dir_.filePath("report.pdf"), {Printer});
        const VoucherMember m = VoucherMember::PrintColWindows;
        VoucherDocument doc{voucherLayout(m), values(m, sale(m))};
        // The layout's name is what the messages quote, as in "No se imprimió rptPrueba: ...", and
        // what the output records as the member.
        doc.layout.name = "rptPrueba";
        int progressShown = 0;
        int outputsWhenProgress = -1;
        // The callback stands in for the progress window: true means go on, false means the clerk
        // cancelled. It also notes how many outputs had happened, to prove that it runs first.
        const VoucherResult r = printReport(output, doc, printer, preview, [&] {
            ++progressShown;
            outputsWhenProgress = int(output.calls.size());
            return true;
        });
        QCOMPARE(r.status, error.isEmpty() ? VoucherResult::Status::Printed : VoucherResult::Status::Failed);
        QCOMPARE(r.error, error);
        QCOMPARE(progressShown, shown ? 1 : 0);
        QCOMPARE(output.calls.size(), shown ? 1 : 0);
        // The checks below read calls[0], which does not exist when nothing was shown.
        if (!shown)
            return;
        QCOMPARE(outputsWhenProgress, 0);
        QCOMPARE(output.calls[0].mode,
                 preview ? PdfVoucherOutput::Mode::Preview : PdfVoucherOutput::Mode::Print);
        // When the wanted printer is missing, the output gets an empty name instead of the bad
        // one, so "Borrada" is never passed on as a target.
        QCOMPARE(output.calls[0].printer, error.isEmpty() ? Printer : QString());
        QCOMPARE(output.calls[0].member, QString("rptPrueba"));
    }

    // "Cancel" on the report's progress window: nothing printed, no failure; closing a preview without a
    // printer is no failure either.
    void reportCancelledOrClosed() {
        PdfVoucherOutput output(dir_.filePath("cancelled-report.pdf"), {Printer});
        const VoucherMember m = VoucherMember::PrintColWindows;
        const VoucherDocument doc{voucherLayout(m), values(m, sale(m))};
        QCOMPARE(printReport(output, doc, Printer, true, [] { return false; }).status,
                 VoucherResult::Status::Closed);
        // Cancelling wins over the missing printer: the reason is not reported, because the clerk
        // stopped before anything was shown.
        QCOMPARE(printReport(output, doc, QString(), true, [] { return false; }).status,
                 VoucherResult::Status::Closed);
        QVERIFY(output.calls.isEmpty());
        output.closePreview = true;
        // No progress callback is given here, so the report goes directly to the preview.
        QCOMPARE(printReport(output, doc, QString(), true).status, VoucherResult::Status::Closed);
        // Counts over the whole test: only the last of the three reports reached the output.
        QCOMPARE(output.calls.size(), 1);
    }

    // No printer: the preview still shows the page; its "Print" prints nothing and ends it with the reason.
    void previewWithoutPrinterReportsItWhenPrinted() {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir_.filePath("noprinter.pdf"));
        const VoucherMember m = VoucherMember::PrintColWindows;
        PrinterVoucherOutput::setUp(printer, QString(), voucherLayout(m));
        const VoucherDocument doc{voucherLayout(m), values(m, sale(m))};
        int pages = 0;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            pages = dialog->findChild<QPrintPreviewWidget*>()->pageCount();
            QAction* print = nullptr;
            // Finds the toolbar's action by its text, translated in Qt's own context, so the
            // search works in whatever language the dialog is shown.
            for (QAction* a : dialog->findChildren<QAction*>())
                if (a->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print"))
                    print = a;
            QVERIFY(print);
            // The action stays enabled although there is no printer, since pressing it is how the
            // clerk learns the reason.
            QVERIFY(print->isEnabled());
            // No reject is needed after this: printing ends the dialog by itself, and runPreview
            // returns with the failure.
            print->trigger();
        });
        const QString why = QStringLiteral("No se imprimió PrintColWindows: no hay impresora.");
        // The last argument is the reason why printing is impossible. It comes back unchanged as
        // the error, but only if "Print" is pressed.
        const VoucherResult r = PrinterVoucherOutput::runPreview(printer, doc, nullptr, nullptr, why);
        QCOMPARE(r.status, VoucherResult::Status::Failed);
        QCOMPARE(r.error, why);
        QCOMPARE(pages, 1);
        QVERIFY(!QFile::exists(dir_.filePath("noprinter.pdf")));
        // Closed without printing: no failure.
        QTimer::singleShot(0, this, [] { QApplication::activeModalWidget()->close(); });
        // The same reason is passed as before, yet closing the preview drops it and gives Closed.
        QCOMPARE(PrinterVoucherOutput::runPreview(printer, doc, nullptr, nullptr, why).status,
                 VoucherResult::Status::Closed);
    }

    // The report's "Progress..." window: Cancel ends the report with nothing printed, after the drawer opened.
    void progressWindowCancelPrintsNothing() {
        Rig rig(dir_.filePath("cancelled.pdf"));
        // The long time keeps the window from going on by itself before the timer below can press
        // Cancel.
        rig.printer.progress = [] { return VoucherProgress::run(nullptr, 60000); }; // waits for the clerk
        QString title, pct;
        int thermometer = -1;
        QTimer::singleShot(0, this, [&] {
            QWidget* window = QApplication::activeModalWidget();
            QVERIFY(window);
            QCOMPARE(window->objectName(), QString("Progress"));
            // The texts are copied out before the click, because the window is finished once
            // Cancel has been pressed.
            title = window->windowTitle();
            pct = window->findChild<QLabel*>("Progress:PctText")->text();
            thermometer = window->findChild<QProgressBar*>("Progress:Thermometer")->value();
            QVERIFY(window->findChild<QLabel*>("Progress:UserString")->text().isEmpty());
            auto* cancel = window->findChild<QAbstractButton*>("Progress:Cancel");
            QCOMPARE(cancel->text(), QString("Cancel"));
            cancel->click();
        });
        // printRecaTuyoWindows opens the drawer, which lets the test see that cancelling comes
        // after that step and does not undo it.
        const VoucherResult r = rig.printer.printRecaTuyoWindows(sale(VoucherMember::printRecaTuyoWindows));
        QCOMPARE(r.status, VoucherResult::Status::Closed);
        QCOMPARE(title, QString("Progress..."));
        QCOMPARE(pct, QString("0%"));
        QCOMPARE(thermometer, 0);
        QVERIFY(rig.output.calls.isEmpty());
        QVERIFY(!QFile::exists(dir_.filePath("cancelled.pdf")));
        QCOMPARE(rig.launcher.starts.size(), 1); // the drawer opened before the window
        QVERIFY(rig.reports.isEmpty());
    }

    // Left alone, the window runs the record step on its own timer and the voucher goes to the preview.
    void progressWindowGoesOnByItself() {
        // The Rig leaves printer.progress alone, so this runs the printer's own default window and
        // its timer.
        Rig rig(dir_.filePath("progress.pdf"));
        bool shown = false;
        int previewsWhenShown = -1;
        // Only looks and presses nothing: the window has to close without help, or print would not
        // return.
        QTimer::singleShot(0, this, [&] {
            QWidget* window = QApplication::activeModalWidget();
            shown = window && window->objectName() == "Progress";
            previewsWhenShown = int(rig.output.calls.size());
        });
        QVERIFY(rig.printer.printRecaTuyoWindows(sale(VoucherMember::printRecaTuyoWindows)).printed());
        QVERIFY(shown);
        QCOMPARE(previewsWhenShown, 0); // the preview comes after the progress window
        QCOMPARE(rig.output.calls.size(), 1);
    }

    // The preview keeps its place in vexa.INI: a place saved off the desktop (a screen that is gone) comes
    // back on the visible desktop, and the place is saved again when the preview closes.
    void previewPlacementKeptOnTheVisibleDesktop() {
        const QString iniPath = dir_.filePath("vexa.INI");
        // Starts from no file, so only the four values set below can influence the placement.
        QFile::remove(iniPath);
        IniFile ini(iniPath);
        const VoucherMember m = VoucherMember::PrintColWindows;
        // The place is kept per voucher: the section name ends in the member's name, so each kind
        // has its own entry.
        const QString section = "VistaPreliminar " + voucherMemberName(m);
        // 5000,4000 is meant to lie beyond the test's screen, so the saved place cannot be used as
        // it stands.
        ini.setIntValue(section, "XPos", 5000);
        ini.setIntValue(section, "YPos", 4000);
        ini.setIntValue(section, "Width", 300);
        ini.setIntValue(section, "Height", 200);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir_.filePath("placed.pdf"));
        PrinterVoucherOutput::setUp(printer, QString(), voucherLayout(m));
        const VoucherDocument doc{voucherLayout(m), values(m, sale(m))};
        const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
        QRect normal;
        bool maximised = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            maximised = dialog->isMaximized();
            // The geometry the window would have if it were not maximised; the restored place is
            // visible only here while the dialog fills the screen.
            normal = dialog->normalGeometry();
            dialog->reject();
        });
        QCOMPARE(PrinterVoucherOutput::runPreview(printer, doc, nullptr, &ini).status,
                 VoucherResult::Status::Closed);
        QVERIFY(maximised); // the preview still opens maximised
        // Only the position is corrected; the saved size of 300 by 200 is kept because it fits the
        // desktop.
        QCOMPARE(normal.size(), QSize(300, 200));
        QVERIFY2(desktop.contains(normal), qPrintable(QString("%1,%2").arg(normal.x()).arg(normal.y())));
        // A second IniFile reads the file again, so the values below come from disk and not from
        // the memory of the first object.
        IniFile written(iniPath);
        QVERIFY(written.load());
        QCOMPARE(written.intValue(section, "Width"), 300);
        QCOMPARE(written.intValue(section, "Height"), 200);
        QVERIFY(desktop.contains(QPoint(int(written.intValue(section, "XPos")), int(written.intValue(section, "YPos")))));
        // Closing records the maximised state as well, next to the normal size, so neither
        // overwrites the other.
        QCOMPARE(written.intValue(section, "Maximize"), 1);
    }

    // The drawer program really started: one argument, the printer's name as it is, no shell in between.
    void drawerProgramGetsThePrinterAsOneArgument() {
        const QString marker = dir_.filePath("shell-ran");
        const QString out = dir_.filePath("args.txt");
        const QString script = dir_.filePath("abrir-gaveta.sh");
        {
            // The inner block closes the file before the script runs: its text must be flushed,
            // and Linux refuses to execute a file that is still open for writing.
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The script writes the argument count and then each argument, every item followed by
            // a bar. It writes to a .tmp file and renames it, so the final file appears only when
            // complete and the waiting test cannot read half of it.
            f.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                        .arg(out)
                        .toUtf8());
        }
        QFile::setPermissions(script,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        DetachedProcessLauncher launcher;
        const CashDrawer drawer(script, launcher);
        // A printer name full of shell syntax. If a shell ever parsed it, the part after the
        // semicolon or inside $( ) would create the marker file.
        const QString name = QStringLiteral("EPSON TM; touch %1 $(touch %1)").arg(marker);
        QString error;
        QVERIFY2(drawer.open(name, &error), qPrintable(error));
        // The program runs detached, so open returns without waiting for it; the test has to poll
        // for its result.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 5000);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // One argument gives "1|", the name unchanged and a closing bar. A name split at its
        // blanks would give a larger count and more bars.
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("1|") + name + QLatin1Char('|'));
        QVERIFY(!QFile::exists(marker));
    }

    void drawerProgramMissing() {
        DetachedProcessLauncher launcher;
        QString error;
        // Uses the real launcher with a full path to a file that was never created, so the failure
        // is the missing program and not a badly formed path.
        QVERIFY(!CashDrawer(dir_.filePath("no-existe"), launcher).open(Printer, &error));
        QVERIFY2(error.contains(QStringLiteral("No se encontró el programa")), qPrintable(error));
        // A Windows-style setting: backslashes are folder separators.
        QCOMPARE(CashDrawer(QStringLiteral("\\opt\\vexa\\gaveta"), launcher).program(),
                 QStringLiteral("/opt/vexa/gaveta"));
    }

    // The terminal's own printer reads the drawer program and the scramble key from the deployment settings.
    void fromDeploymentSettings() {
        QVERIFY(SecretBox::setUpInstallation(dir_.filePath("vexa.key")));
        DeploymentSettings settings(dir_.filePath("vexa-deployment.ini"));
        settings.setValue(QStringLiteral("ProgramaGaveta"), DrawerProgram);
        settings.setValue(QStringLiteral("WebRedComercial"), QStringLiteral("www.red.example"));
        RecordingLauncher launcher;
        // Only the path taken from the settings is compared; no drawer is opened here, and the
        // recording launcher would start nothing if it were.
        QCOMPARE(CashDrawer::fromSettings(settings, launcher).program(), DrawerProgram);
        QCOMPARE(VoucherWebAddresses::fromSettings(settings).redComercial, QStringLiteral("www.red.example"));
    }
};

// Supplies main() with the application object that the dialogs need. The moc file has to be
// included after it because the Q_OBJECT class is defined in a .cpp and not in a header.
QTEST_MAIN(TstVoucherPrinter)
#include "tst_voucherprinter.moc"
