#include "receipts/ui/VoucherOutput.h"

#include "platform/IniFile.h"
#include "platform/WorkFolder.h"
#include "platform/ui/WindowPlacement.h"

#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

namespace vexa::receipts {

namespace {

QString printFailure(const QString& printerName) {
    return QStringLiteral(
               "No se pudo imprimir el comprobante en la impresora \"%1\". Revise que esté encendida "
               "y con papel; puede re-imprimirlo desde Re-Imprimir Recibos.")
        .arg(printerName);
}

// Draws the voucher on the printer; false when the printer refuses the job.
bool paintOn(QPrinter& printer, const VoucherDocument& document) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    paintVoucherDocument(painter, printer, document);
    return painter.end() && printer.printerState() != QPrinter::Error;
}

} // namespace

bool PrinterVoucherOutput::printerExists(const QString& printerName) const {
    return !printerName.isEmpty() && !QPrinterInfo::printerInfo(printerName).isNull();
}

void PrinterVoucherOutput::setUp(QPrinter& printer, const QString& printerName, const VoucherLayout& layout) {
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
    IniFile placement(placement::vexaIniPath());
    const bool readable = keepPlacement_ && placement.load(); // never write over a file that cannot be read
    return runPreview(printer, document, parent_, readable ? &placement : nullptr);
}

VoucherResult PrinterVoucherOutput::runPreview(QPrinter& printer, const VoucherDocument& document,
                                               QWidget* parent, IniFile* placement) {
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Vista preliminar - %1").arg(document.layout.name));
    bool refused = false;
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
    if (auto* view = dialog.findChild<QPrintPreviewWidget*>()) {
        // 100 % once the page is laid out; the clerk may change it afterwards
        auto applied = std::make_shared<bool>(false);
        QObject::connect(view, &QPrintPreviewWidget::previewChanged, view, [view, applied] {
            if (*applied)
                return;
            *applied = true;
            view->setZoomMode(QPrintPreviewWidget::CustomZoom);
            view->setZoomFactor(1.0);
        });
    }
    const QString section = QStringLiteral("VistaPreliminar ") + document.layout.name;
    if (placement)
        placement::restore(dialog, *placement, section);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&dialog, placement, section] {
        if (!placement)
            return;
        placement::save(dialog, *placement, section);
        if (!placement->save())
            qWarning("No se pudo guardar la posicion de la vista preliminar: %s",
                     qPrintable(placement->errorString()));
    });
    const int answer = dialog.exec();
    if (answer != QDialog::Accepted)
        return {VoucherResult::Status::Closed, {}};
    if (refused || printer.printerState() == QPrinter::Error)
        return {VoucherResult::Status::Failed, printFailure(printer.printerName())};
    return {VoucherResult::Status::Printed, {}};
}

QPageLayout VoucherDocument::pageLayout() const {
    return list ? list->layout.pageLayout() : voucherPageLayout(layout);
}

VoucherTrace paintVoucherDocument(QPainter& painter, QPagedPaintDevice& device, const VoucherDocument& document) {
    if (!document.list)
        return renderVoucher(painter, document.layout, document.values);
    VoucherTrace trace;
    trace.pages = renderListReport(painter, device, *document.list, &trace);
    return trace;
}

bool writeVoucherDocumentPdf(const QString& path, const VoucherDocument& document, VoucherTrace* trace,
                             QString* error) {
    if (!document.list)
        return writeVoucherPdf(path, document.layout, document.values, trace, error);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = QStringLiteral("No se pudo crear el archivo %1: %2").arg(path, file.errorString());
        return false;
    }
    {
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
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("No se pudo escribir el archivo %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

VoucherResult printReport(VoucherOutput& output, const VoucherDocument& document, const QString& printerName,
                          bool preview) {
    const QString printer = printerName.trimmed();
    if (printer.isEmpty())
        return {VoucherResult::Status::Failed,
                QStringLiteral("No se imprimió %1: la terminal no tiene una impresora escogida.")
                    .arg(document.layout.name)};
    if (!output.printerExists(printer))
        return {VoucherResult::Status::Failed,
                QStringLiteral("No se imprimió %1: no se encontró la impresora \"%2\".")
                    .arg(document.layout.name, printer)};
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

VoucherResult PdfVoucherOutput::write(Mode mode, const QString& printerName,
                                      const VoucherDocument& document) {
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
