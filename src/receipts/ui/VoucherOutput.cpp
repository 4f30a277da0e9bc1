/*
 * Sends a finished voucher or list report to a printer, to a preview window or to a PDF file, and
 * tells the caller whether it was printed, closed or failed. printReport is the common entry: it
 * checks the printer, asks the progress callback, then calls one of the three output methods. The
 * printer output sets up a QPrinter from the layout and either paints at once or runs the preview
 * dialog; the PDF output writes a file and takes its answer from flags. Both draw through
 * paintVoucherDocument, except that a plain voucher goes to PDF through writeVoucherPdf.
 */
#include "receipts/ui/VoucherOutput.h"

#include "platform/IniFile.h"
#include "platform/WorkFolder.h"
#include "platform/ui/WindowPlacement.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QStyle>

#include <memory>

namespace vexa::receipts {

namespace {

// The text sends the clerk to the reprint screen, so it suits a failed job and not a missing
// printer, for which printReport builds its own reason with notPrinted.
QString printFailure(const QString& printerName) {
    return QStringLiteral(
               "No se pudo imprimir el comprobante en la impresora \"%1\". Revise que esté encendida "
               "y con papel; puede re-imprimirlo desde Re-Imprimir Recibos.")
        .arg(printerName);
}

// Draws the voucher on the printer; false when the printer refuses the job.
bool paintOn(QPrinter& printer, const VoucherDocument& document) {
    // The painter is ended before the printer's state is read, because ending it is what finishes
    // the job; an error raised at that moment still counts as a failure.
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    paintVoucherDocument(painter, printer, document);
    return painter.end() && printer.printerState() != QPrinter::Error;
}

// Opens a preview at the top of its first page with the page's whole width in view: at 100 % when the
// page fits the view's width, else at the zoom that fits it. The window's own changes of size while it
// opens (maximised once shown) keep that opening, until the clerk scrolls or zooms.
class OpeningPosition : public QObject {
  public:
    // The preview widget is the parent, so it deletes this object and nobody else has to keep the
    // pointer. If the widget has no graphics view inside, nothing is connected and the preview
    // opens in Qt's own way.
    OpeningPosition(QPrintPreviewWidget* preview, const QPrinter& printer)
        : QObject(preview), preview_(preview), view_(preview->findChild<QGraphicsView*>()),
          printerDpi_(printer.logicalDpiY()) {
        if (!view_)
            return;
        // apply itself emits previewChanged, so without the applying_ test this handler would call
        // it again without end.
        QObject::connect(preview_, &QPrintPreviewWidget::previewChanged, this, [this] {
            if (!applying_ && !clerkMoved())
                apply();
        });
        // The filter sits on the view, its viewport and both scroll bars because mouse, wheel and
        // key events may arrive at any of them. The casts give the list a single element type,
        // which the loop needs.
        for (QObject* o : {static_cast<QObject*>(view_), static_cast<QObject*>(view_->viewport()),
                           static_cast<QObject*>(view_->verticalScrollBar()),
                           static_cast<QObject*>(view_->horizontalScrollBar())})
            o->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            // touched_ is not cleared again: after one press, key or turn of the wheel the opening
            // is never reapplied in this window.
            touched_ = true; // the clerk moves the page himself
            break;
        case QEvent::Resize:
        case QEvent::Show:
            // The view lays itself out after the event: the opening follows once it has.
            if (watched == view_ && !pending_) {
                // Several resize or show events may come in a row; pending_ folds them into one
                // queued call. clerkMoved is asked when that call runs, since the clerk may have
                // acted in between.
                pending_ = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        pending_ = false;
                        if (!clerkMoved())
                            apply();
                    },
                    Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
        // The base class returns false, so the events are only observed and still reach their
        // widget.
        return QObject::eventFilter(watched, event);
    }

  private:
    // The clerk scrolled, or zoomed from the toolbar, since the opening.
    bool clerkMoved() const {
        // zoom_ stays 0 until the first apply, so the zoom cannot count as the clerk's before
        // then. Afterwards a fit mode chosen from the toolbar shows as a mode other than
        // CustomZoom, and a zoom step as a changed factor.
        return touched_ || (zoom_ > 0 && (preview_->zoomMode() != QPrintPreviewWidget::CustomZoom ||
                                          !qFuzzyCompare(preview_->zoomFactor(), zoom_)));
    }

    void apply() {
        if (!view_->scene() || printerDpi_ <= 0)
            return;
        const QRectF pages = view_->scene()->itemsBoundingRect(); // the pages with their shadow border
        if (pages.isEmpty())
            return;
        applying_ = true;
        int room = view_->viewport()->width();
        if (!view_->verticalScrollBar()->isVisible()) // leave room for the bar a tall page brings
            room -=
                view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_->verticalScrollBar());
        // The scene is measured in printer dots, so its width is converted to screen pixels. A
        // scene 5100 wide at 600 dpi on a 96 dpi screen needs 816 pixels: with room for 612 the
        // zoom is 0.75, and with room for 1000 it is held at 1.0.
        const qreal fullWidth = pages.width() * preview_->logicalDpiY() / qreal(printerDpi_);
        const qreal zoom = room > 0 ? qMin<qreal>(1.0, room / fullWidth) : 1.0;
        preview_->setZoomFactor(zoom);
        view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->minimum());
        view_->horizontalScrollBar()->setValue(view_->horizontalScrollBar()->minimum());
        // Read back from the widget, so that clerkMoved compares with the value the widget really
        // holds.
        zoom_ = preview_->zoomFactor();
        emit preview_->previewChanged(); // the dialog's zoom box shows the new zoom
        applying_ = false;
    }

    QPrintPreviewWidget* preview_;
    QGraphicsView* view_;
    int printerDpi_;
    qreal zoom_ = 0;
    bool applying_ = false;
    bool pending_ = false;
    bool touched_ = false;
};

// The preview dialog's own "Print" action.
QAction* printAction(QPrintPreviewDialog& dialog) {
    // The action is found by its caption in the dialog's current translation. When nothing matches
    // the result is null, and runPreview then refuses to open a preview without a printer.
    const QString caption = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction* a : dialog.findChildren<QAction*>())
        if (a->text() == caption)
            return a;
    return nullptr;
}

QString notPrinted(const QString& name, const QString& why) {
    return QStringLiteral("No se imprimió %1: %2").arg(name, why);
}

} // namespace

bool PrinterVoucherOutput::printerExists(const QString& printerName) const {
    return !printerName.isEmpty() && !QPrinterInfo::printerInfo(printerName).isNull();
}

void PrinterVoucherOutput::setUp(QPrinter& printer, const QString& printerName, const VoucherLayout& layout) {
    // An empty name leaves the printer as it was built. previewWithoutPrinter relies on this,
    // because choosing a valid printer would switch the output from PDF back to native.
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    // The band starts where the printer can print: its own margins are kept.
    printer.setFullPage(false);
    const QPageLayout page = voucherPageLayout(layout);
    printer.setPageSize(page.pageSize());
    printer.setPageOrientation(page.orientation());
    printer.setDocName(layout.name);
}

VoucherResult PrinterVoucherOutput::print(const QString& printerName, const VoucherDocument& document) {
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, printerName, document.layout);
    // QPrinter falls back to PDF output when it has no usable printer. The job would then go to a
    // file and still look printed, so it is refused first.
    if (printer.outputFormat() != QPrinter::NativeFormat)
        return {VoucherResult::Status::Failed, printFailure(printerName)};
    if (!paintOn(printer, document))
        return {VoucherResult::Status::Failed, printFailure(printerName)};
    return {VoucherResult::Status::Printed, {}};
}

VoucherResult PrinterVoucherOutput::preview(const QString& printerName, const VoucherDocument& document) {
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, printerName, document.layout);
    if (printer.outputFormat() != QPrinter::NativeFormat)
        return {VoucherResult::Status::Failed, printFailure(printerName)};
    // Lives on this stack frame while runPreview uses it through a pointer; that works because the
    // dialog is modal and has closed before the call returns.
    IniFile placement(placement::vexaIniPath());
    const bool readable = keepPlacement_ && placement.load(); // never write over a file that cannot be read
    return runPreview(printer, document, parent_, readable ? &placement : nullptr);
}

// Shows the pages although no printer can be used. whyNot must not be empty, since runPreview
// takes an empty reason to mean that printing is allowed.
VoucherResult PrinterVoucherOutput::previewWithoutPrinter(const QString& whyNot,
                                                          const VoucherDocument& document) {
    // The pages are laid out on a file printer that is never printed to.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    setUp(printer, QString(), document.layout);
    IniFile placement(placement::vexaIniPath());
    const bool readable = keepPlacement_ && placement.load();
    return runPreview(printer, document, parent_, readable ? &placement : nullptr, whyNot);
}

VoucherResult PrinterVoucherOutput::runPreview(QPrinter& printer, const VoucherDocument& document,
                                               QWidget* parent, IniFile* placement, const QString& whyNot) {
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Vista preliminar - %1").arg(document.layout.name));
    bool noPrinter = false;
    if (!whyNot.isEmpty()) {
        QAction* print = printAction(dialog);
        if (!print)
            return {VoucherResult::Status::Failed, whyNot}; // never a preview that could print to a file
        // The dialog's own handling of Print is removed first, otherwise it would print to the
        // file printer. The replacement only notes the press and closes the window.
        QObject::disconnect(print, &QAction::triggered, &dialog, nullptr);
        QObject::connect(print, &QAction::triggered, &dialog, [&dialog, &noPrinter] {
            noPrinter = true;
            dialog.reject();
        });
    }
    bool refused = false;
    // Runs for each request to draw, whichever device the dialog passes. refused is never reset,
    // so one failed drawing is enough for the result to be Failed once the dialog is accepted.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        QPainter painter;
        if (!painter.begin(target)) {
            refused = true;
            return;
        }
        paintVoucherDocument(painter, *target, document);
        if (!painter.end())
            refused = true;
    });
    if (auto* view = dialog.findChild<QPrintPreviewWidget*>())
        new OpeningPosition(view, printer);
    // The layout's name is part of the section, so each kind of voucher remembers its own window
    // position.
    const QString section = QStringLiteral("VistaPreliminar ") + document.layout.name;
    if (placement)
        placement::restore(dialog, *placement, section);
    // Set after restore, so the window opens maximised whatever placement was read.
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    // finished is emitted for accept and reject alike, so the position is kept in both cases. A
    // failed save is only logged and does not change the result of the print.
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&dialog, placement, section] {
        if (!placement)
            return;
        placement::save(dialog, *placement, section);
        if (!placement->save())
            qWarning("No se pudo guardar la posicion de la vista preliminar: %s",
                     qPrintable(placement->errorString()));
    });
    const int answer = dialog.exec();
    // Asked before the dialog's answer, because pressing Print without a printer ends in reject
    // and would otherwise be reported as Closed.
    if (noPrinter)
        return {VoucherResult::Status::Failed, whyNot};
    if (answer != QDialog::Accepted || !whyNot.isEmpty())
        return {VoucherResult::Status::Closed, {}};
    if (refused || printer.printerState() == QPrinter::Error)
        return {VoucherResult::Status::Failed, printFailure(printer.printerName())};
    return {VoucherResult::Status::Printed, {}};
}

QPageLayout VoucherDocument::pageLayout() const {
    return list ? list->layout.pageLayout() : voucherPageLayout(layout);
}

// A document with a list is drawn as a report, which needs the device as well as the painter;
// otherwise the single voucher is drawn from its layout and values. The painter must already be
// active on the device.
VoucherTrace paintVoucherDocument(QPainter& painter, QPagedPaintDevice& device, const VoucherDocument& document) {
    if (!document.list)
        return renderVoucher(painter, document.layout, document.values);
    VoucherTrace trace;
    trace.pages = renderListReport(painter, device, *document.list, &trace);
    return trace;
}

bool writeVoucherDocumentPdf(const QString& path, const VoucherDocument& document, VoucherTrace* trace,
                             QString* error) {
    // A plain voucher has its own PDF writer; the rest of this function serves list reports only.
    // trace and error may be null.
    if (!document.list)
        return writeVoucherPdf(path, document.layout, document.values, trace, error);
    QFile file(path);
    // If the file does not exist yet, it is created readable and writable by its owner only.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = QStringLiteral("No se pudo crear el archivo %1: %2").arg(path, file.errorString());
        return false;
    }
    {
        // The inner block destroys the painter and then the writer before the file is closed, so
        // the PDF is complete when the file's error is checked.
        QPdfWriter writer(&file);
        writer.setPageLayout(document.pageLayout());
        writer.setResolution(600);
        writer.setTitle(document.layout.name);
        writer.setCreator(QStringLiteral("vexa"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("No se pudo dibujar el reporte en %1.").arg(path);
            return false;
        }
        const VoucherTrace t = paintVoucherDocument(painter, writer, document);
        if (trace)
            *trace = t;
        painter.end();
    }
    file.close();
    // Checked after close, because buffered data may fail to reach the disk only then.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("No se pudo escribir el archivo %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// A missing printer fails a direct print before progress is called, but a preview goes on and
// carries the reason along. progress is called once, for previews too, and false gives Closed; an
// empty function skips it.
VoucherResult printReport(VoucherOutput& output, const VoucherDocument& document, const QString& printerName,
                          bool preview, const std::function<bool()>& progress) {
    const QString printer = printerName.trimmed();
    QString whyNot;
    if (printer.isEmpty())
        whyNot =
            notPrinted(document.layout.name, QStringLiteral("la terminal no tiene una impresora escogida."));
    else if (!output.printerExists(printer))
        whyNot = notPrinted(document.layout.name,
                            QStringLiteral("no se encontró la impresora \"%1\".").arg(printer));
    if (!whyNot.isEmpty() && !preview)
        return {VoucherResult::Status::Failed, whyNot};
    // Cancel on the progress window ends the report: nothing printed.
    if (progress && !progress())
        return {VoucherResult::Status::Closed, {}};
    if (!whyNot.isEmpty())
        return output.previewWithoutPrinter(whyNot, document);
    return preview ? output.preview(printer, document) : output.print(printer, document);
}

PdfVoucherOutput::PdfVoucherOutput(const QString& pdfPath, const QStringList& printers)
    : path_(pdfPath), printers_(printers) {}

bool PdfVoucherOutput::printerExists(const QString& printerName) const {
    return !printerName.isEmpty() && printers_.contains(printerName);
}

VoucherResult PdfVoucherOutput::print(const QString& printerName, const VoucherDocument& document) {
    return write(Mode::Print, printerName, document);
}

VoucherResult PdfVoucherOutput::preview(const QString& printerName, const VoucherDocument& document) {
    return write(Mode::Preview, printerName, document);
}

VoucherResult PdfVoucherOutput::previewWithoutPrinter(const QString& whyNot,
                                                      const VoucherDocument& document) {
    const VoucherResult shown = write(Mode::Preview, QString(), document);
    // Closed goes back unchanged, and so does a file that could not be written. Printed, or a
    // Failed while failPrinting is set, counts as a press of Print and becomes Failed with whyNot.
    if (shown.status == VoucherResult::Status::Closed ||
        (shown.status == VoucherResult::Status::Failed && !failPrinting)) // closed, or the page not written
        return shown;
    return {VoucherResult::Status::Failed, whyNot}; // the clerk pressed "Print"
}

VoucherResult PdfVoucherOutput::write(Mode mode, const QString& printerName,
                                      const VoucherDocument& document) {
    // The call is recorded and onOutput runs before anything is written, so failed attempts are
    // listed too, and a callback can still change closePreview or failPrinting for this same call.
    // The PDF is written before those flags are read, so it exists even when the answer is Closed
    // or a printing failure.
    calls.append({mode, printerName, document.layout.name});
    if (onOutput)
        onOutput(mode);
    QString error;
    if (!writeVoucherDocumentPdf(path_, document, &lastTrace, &error))
        return {VoucherResult::Status::Failed, error};
    if (mode == Mode::Preview && closePreview)
        return {VoucherResult::Status::Closed, {}};
    if (failPrinting)
        return {VoucherResult::Status::Failed, printFailure(printerName)};
    return {VoucherResult::Status::Printed, {}};
}

} // namespace vexa::receipts
