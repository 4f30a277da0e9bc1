#pragma once

#include "receipts/ui/ListReport.h"
#include "receipts/ui/VoucherLayout.h"
#include "receipts/ui/VoucherRenderer.h"

#include <QStringList>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace vexa {
class IniFile;
}

namespace vexa::receipts {

// One voucher ready to draw; or, when `list` is set, a list report of several pages (the layout then only
// names the job).
struct VoucherDocument {
    VoucherLayout layout;
    VoucherValues values;
    std::shared_ptr<const ListReportDocument> list = nullptr;

    QPageLayout pageLayout() const;
};

// Draws the document on a device whose painter is begun (the band, or every page of the list).
VoucherTrace paintVoucherDocument(QPainter& painter, QPagedPaintDevice& device, const VoucherDocument& document);
// Writes the document as a PDF file (mode 0600).
bool writeVoucherDocumentPdf(const QString& path, const VoucherDocument& document, VoucherTrace* trace = nullptr,
                             QString* error = nullptr);

struct VoucherResult {
    enum class Status {
        Printed, // sent to the printer
        Closed,  // the clerk closed the preview without printing
        Failed,  // not printed; error says why
    };
    Status status = Status::Failed;
    QString error;
    bool printed() const { return status == Status::Printed; }
};

// Where a voucher goes: straight to a named printer, or to a preview the clerk prints from.
class VoucherOutput {
  public:
    virtual ~VoucherOutput() = default;
    virtual bool printerExists(const QString& printerName) const = 0;
    virtual VoucherResult print(const QString& printerName, const VoucherDocument& document) = 0;
    virtual VoucherResult preview(const QString& printerName, const VoucherDocument& document) = 0;
    // The preview of a report the terminal has no printer for: the clerk sees the pages; printing from it
    // prints nothing and ends the preview as a failure with `whyNot` (closing it is no failure).
    virtual VoucherResult previewWithoutPrinter(const QString& whyNot, const VoucherDocument& document) = 0;
};

// The terminal's printers (CUPS through Qt PrintSupport). A printer name that the system does not know is an
// error: QPrinter would silently print to a PDF file instead.
class PrinterVoucherOutput final : public VoucherOutput {
  public:
    explicit PrinterVoucherOutput(QWidget* previewParent = nullptr) : parent_(previewParent) {}
    // Keep the preview window's position and size in vexa.INI of the working folder.
    void setKeepPlacement(bool keep) { keepPlacement_ = keep; }
    bool printerExists(const QString& printerName) const override;
    VoucherResult print(const QString& printerName, const VoucherDocument& document) override;
    VoucherResult preview(const QString& printerName, const VoucherDocument& document) override;
    VoucherResult previewWithoutPrinter(const QString& whyNot, const VoucherDocument& document) override;

    // The page, the margins and the printer of a voucher.
    static void setUp(QPrinter& printer, const QString& printerName, const VoucherLayout& layout);
    // The preview over a printer already set up: maximised, modal until printed or closed; it opens at the
    // top of the first page with the page's whole width in view (at 100 % when the page fits, else at the
    // zoom that fits its width). With a placement file, the window's last position and size (section: the
    // voucher's name) are put back on the visible desktop, and saved again (the file written) when it
    // closes. With `whyNot` set there is no printer: its "Print" ends the preview as a failure with that
    // text, and nothing is printed.
    static VoucherResult runPreview(QPrinter& printer, const VoucherDocument& document,
                                    QWidget* parent = nullptr, IniFile* placement = nullptr,
                                    const QString& whyNot = {});

  private:
    QWidget* parent_;
    bool keepPlacement_ = false;
};

// A report on a printer the caller names (no drawer). `preview` shows the preview first, else it prints at
// once. `progress` is the report's "Progress..." window, shown after the printer check and before the
// preview or the printer; when it answers false (the clerk pressed "Cancel") nothing is printed. A blank or
// unknown printer is never a PDF: printing at once fails with its message; a preview still shows the pages,
// and printing from it fails with that message.
VoucherResult printReport(VoucherOutput& output, const VoucherDocument& document, const QString& printerName,
                          bool preview, const std::function<bool()>& progress = {});

// Writes each voucher to one PDF file and remembers how it was asked for (tests, demo, print-to-file).
class PdfVoucherOutput final : public VoucherOutput {
  public:
    enum class Mode { Print, Preview };
    struct Call {
        Mode mode;
        QString printer;
        QString member;
    };

    explicit PdfVoucherOutput(const QString& pdfPath, const QStringList& printers = {});

    bool printerExists(const QString& printerName) const override;
    VoucherResult print(const QString& printerName, const VoucherDocument& document) override;
    VoucherResult preview(const QString& printerName, const VoucherDocument& document) override;
    // Written like a preview (printer name empty); unless the clerk closes it, it ends as the failure.
    VoucherResult previewWithoutPrinter(const QString& whyNot, const VoucherDocument& document) override;

    QVector<Call> calls;
    VoucherTrace lastTrace;
    bool failPrinting = false;          // answer every job with a printer failure
    bool closePreview = false;          // the clerk closes the preview without printing
    std::function<void(Mode)> onOutput; // called when a job arrives, before it is written

  private:
    VoucherResult write(Mode mode, const QString& printerName, const VoucherDocument& document);
    QString path_;
    QStringList printers_;
};

} // namespace vexa::receipts
