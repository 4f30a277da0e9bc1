/*
 * Sends receipts to a CUPS queue, or records them in memory, behind one interface. In both drivers
 * initialise opens a job, writeText adds pieces to it and finalise closes it; an open flag ties
 * the three together, so a piece written outside a job does not reach one. The CUPS driver applies
 * the flag rule as pieces arrive and contacts the server only in initialise and finalise. The
 * recording driver keeps the raw pieces with their flags and applies the same rule when asked for
 * the printed bytes.
 */
#include "platform/print/PrinterDriver.h"

#include <QStringList>

#include <cups/cups.h>

namespace vexa {

// "Total" with flag 1 becomes "Total\n", and an empty piece becomes a lone line feed. Only the
// first byte is checked, so text that follows a leading ESC in the same piece gets no line feed
// either.
QByteArray PrinterDriver::printedBytes(const QByteArray& piece, int flag) {
    if (flag == 1 && !piece.startsWith('\x1B'))
        return piece + '\n';
    return piece;
}

// --- CUPS
// --------------------------------------------------------------------------------------------------------

namespace {
// Owns what CUPS allocated, so every early return in the callers releases it.
struct Dest {
    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;
    ~Dest() {
        if (info)
            cupsFreeDestInfo(info);
        if (dest)
            cupsFreeDests(1, dest);
    }
};

QString cupsError() {
    return QString::fromUtf8(cupsLastErrorString());
}
} // namespace

bool CupsPrinterDriver::initialise(const QString& printerName) {
    open_ = false;
    // A job that was begun but not finalised is discarded here.
    job_.clear();
    error_.clear();
    printer_ = printerName.trimmed();
    if (printer_.isEmpty()) {
        error_ = QStringLiteral("No hay una impresora configurada.");
        return false;
    }
    Dest d;
    d.dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer_.toUtf8().constData(), nullptr);
    if (!d.dest) {
        error_ = QStringLiteral("La impresora %1 no existe o no responde.").arg(printer_);
        return false;
    }
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", d.dest->num_options, d.dest->options);
    // A queue that does not report this option is taken as accepting.
    if (accepting && qstrcmp(accepting, "false") == 0) {
        error_ = QStringLiteral("La impresora %1 no acepta trabajos.").arg(printer_);
        return false;
    }
    open_ = true;
    return true;
}

void CupsPrinterDriver::writeText(const QByteArray& piece, int flag) {
    if (open_)
        job_ += printedBytes(piece, flag);
}

bool CupsPrinterDriver::finalise() {
    if (!open_)
        return false;
    // Closed before anything can fail, and the bytes are moved out of job_. A failed receipt
    // therefore cannot be retried by calling finalise again: it takes a new initialise and all the
    // pieces once more.
    open_ = false;
    const QByteArray data = std::exchange(job_, {});
    Dest d;
    // The destination is looked up again because initialise kept only the name; the queue may have
    // gone in between.
    d.dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer_.toUtf8().constData(), nullptr);
    if (!d.dest) {
        error_ = QStringLiteral("La impresora %1 no existe o no responde.").arg(printer_);
        return false;
    }
    d.info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, d.dest);
    int jobId = 0;
    // Status values below the redirection ones mean success, some with warnings; a job number of 0
    // means no job was created.
    if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, d.dest, d.info, &jobId, "vexa recibo", 0, nullptr) >=
            IPP_STATUS_REDIRECTION_OTHER_SITE ||
        jobId == 0) {
        error_ = QStringLiteral("La impresora %1 no acepto el recibo: %2").arg(printer_, cupsError());
        return false;
    }
    if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, d.dest, d.info, jobId, "recibo", CUPS_FORMAT_RAW, 0, nullptr,
                              1) != HTTP_STATUS_CONTINUE) {
        // The message is built before cancelling, since the cancel request replaces CUPS's last
        // error.
        error_ = QStringLiteral("La impresora %1 no acepto el recibo: %2").arg(printer_, cupsError());
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, d.dest, jobId);
        return false;
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size())) !=
        HTTP_STATUS_CONTINUE) {
        error_ =
            QStringLiteral("No se pudo enviar el recibo a la impresora %1: %2").arg(printer_, cupsError());
        // The document request is still open on the connection, so it is ended before the cancel
        // request is sent.
        cupsFinishDestDocument(CUPS_HTTP_DEFAULT, d.dest, d.info);
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, d.dest, jobId);
        return false;
    }
    if (cupsFinishDestDocument(CUPS_HTTP_DEFAULT, d.dest, d.info) >= IPP_STATUS_REDIRECTION_OTHER_SITE) {
        error_ = QStringLiteral("La impresora %1 no termino el recibo: %2").arg(printer_, cupsError());
        return false;
    }
    return true;
}

// --- Recording
// ---------------------------------------------------------------------------------------------------

bool RecordingPrinterDriver::initialise(const QString& printerName) {
    // Refused calls are recorded too, but they add no job.
    initialiseCalls << printerName;
    open_ = false;
    if (!initialiseResult) {
        error_ = QStringLiteral("La impresora %1 no responde.").arg(printerName);
        return false;
    }
    jobs.push_back(Job{printerName, {}, false});
    open_ = true;
    return true;
}

void RecordingPrinterDriver::writeText(const QByteArray& piece, int flag) {
    if (!open_) {
        ++writesWithoutJob;
        return;
    }
    // open_ is set only after a job has been pushed, which is what last() relies on.
    jobs.last().pieces.push_back(Piece{piece, flag});
}

bool RecordingPrinterDriver::finalise() {
    ++finaliseCalls;
    if (!open_)
        return false;
    open_ = false;
    // Set even when finaliseResult makes the call fail: it records that the job was ended, not
    // that it succeeded.
    jobs.last().finalised = true;
    if (!finaliseResult) {
        error_ = QStringLiteral("La impresora %1 no termino el recibo.").arg(jobs.last().printerName);
        return false;
    }
    return true;
}

// Also covers a job still being written; empty when there is no job.
QByteArray RecordingPrinterDriver::printed() const {
    QByteArray out;
    if (const Job* job = lastJob())
        for (const Piece& p : job->pieces)
            out += printedBytes(p.text, p.flag);
    return out;
}

} // namespace vexa
