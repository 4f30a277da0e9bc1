#pragma once

// Shared set-up of the receipt tests: a fresh vexa.db in a temporary working folder, the terminal's settings
// as values, the recording printer driver, recording clerk prompts and vouchers, and the hand-written
// goldens.

#include "core/ProcessState.h"
#include "fakes/SerialPrinter.h"
#include "fakes/TestTerminal.h"
#include "platform/DeploymentSettings.h"
#include "platform/Scrambler.h"
#include "platform/SecretBox.h"
#include "platform/WorkFolder.h"
#include "platform/print/EscPos.h"
#include "platform/print/PseudoTerminal.h"
#include "platform/print/PrinterDriver.h"
#include "platform/storage/Clock.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "platform/Clerk.h"
#include "receipts/ReceiptPrinter.h"
#include "receipts/SaleRecording.h"

#include <QFile>
#include <QTest>
#include <memory>

namespace vexa::receipts::testing {

inline QByteArray readable(const QString& text) {
    QByteArray out;
    QString error;
    if (!escpos::fromReadable(text, &out, &error))
        qFatal("bad readable text: %s", qPrintable(error));
    return out;
}

// A hand-written golden of tests/data/<folder>; the receipt goldens are in tests/data/receipts.
inline QString goldenPath(const QString& folder, const QString& name) {
    return QStringLiteral(VEXA_TEST_DATA "/") + folder + QLatin1Char('/') + name;
}
inline QString goldenPath(const QString& name) {
    return goldenPath(QStringLiteral("receipts"), name);
}

inline QString goldenText(const QString& folder, const QString& name) {
    QFile f(goldenPath(folder, name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing golden %s", qPrintable(name));
    return QString::fromUtf8(f.readAll());
}
inline QString goldenText(const QString& name) {
    return goldenText(QStringLiteral("receipts"), name);
}

// A serial / file golden: the readable form of the exact bytes.
inline QByteArray goldenSerial(const QString& name) {
    return readable(goldenText(name));
}

// A printer-driver golden: one piece per line, "flag readable-piece".
inline QVector<RecordingPrinterDriver::Piece> goldenPieces(const QString& folder, const QString& name) {
    QVector<RecordingPrinterDriver::Piece> out;
    for (const QString& line : goldenText(folder, name).split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            continue;
        out.push_back({readable(line.mid(2)), line.left(1).toInt()});
    }
    return out;
}
inline QVector<RecordingPrinterDriver::Piece> goldenPieces(const QString& name) {
    return goldenPieces(QStringLiteral("receipts"), name);
}

// Compares piece by piece so a failure names the first piece that differs.
inline bool samePieces(const QVector<RecordingPrinterDriver::Piece>& actual,
                       const QVector<RecordingPrinterDriver::Piece>& expected, QString* why) {
    for (int i = 0; i < qMax(actual.size(), expected.size()); ++i) {
        const auto a = actual.value(i, {QByteArray("<missing>"), -1});
        const auto e = expected.value(i, {QByteArray("<missing>"), -1});
        if (!(a == e)) {
            *why = QStringLiteral("piece %1: got %2 %3, expected %4 %5")
                       .arg(i)
                       .arg(a.flag)
                       .arg(escpos::toReadable(a.text))
                       .arg(e.flag)
                       .arg(escpos::toReadable(e.text));
            return false;
        }
    }
    return true;
}

// Compares line by line (split at LF) so a failure names the first line that differs.
inline bool sameText(const QByteArray& actual, const QByteArray& expected, QString* why) {
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    for (int i = 0; i < qMax(a.size(), e.size()); ++i)
        if (a.value(i, "<missing>") != e.value(i, "<missing>")) {
            *why = QStringLiteral("line %1: got %2, expected %3")
                       .arg(i + 1)
                       .arg(escpos::toReadable(a.value(i, "<missing>")),
                            escpos::toReadable(e.value(i, "<missing>")));
            return false;
        }
    return true;
}

class RecordingVouchers : public VoucherSink {
  public:
    void print(const QString& report, const storage::Ventas& row, const ResultadoVenta&) override {
        reports << report;
        rows << row;
    }
    QStringList reports;
    QVector<storage::Ventas> rows;
};

class FakeTopUpWindow : public TopUpWindow {
  public:
    void clearForAnother() override { actions << QStringLiteral("limpiar"); }
    void resetWaiting() override { actions << QStringLiteral("espera 0"); }
    void close() override { actions << QStringLiteral("cerrar"); }
    QStringList actions;
};

inline qint64 day(int y, int m, int d) {
    return storage::clock::dayNumber(QDate(y, m, d));
}
inline qint64 time(int h, int m) {
    return storage::clock::timeNumber(QTime(h, m));
}

// One terminal with a fresh table file per fixture.
struct Terminal {
    fakes::TestTerminal folder;
    storage::Configuracion config;
    ProcessState glo;
    DeploymentSettings deployment;
    Scrambler scrambler{QByteArrayLiteral("clave de prueba de vexa")};
    TableVentasStore ventas;
    RecordingPrinterDriver driver;
    clerk::RecordingMessages messages;
    clerk::ScriptedQuestion question{true};
    RecordingVouchers vouchers;
    ReceiptPrinter printer{driver, deployment, messages};
    std::unique_ptr<SaleContext> ctx;

    Terminal() : deployment(QString()) {
        deployment = DeploymentSettings(folder.filePath(QStringLiteral("vexa-deployment.ini")));
        QString error;
        if (!folder.openTables(&error))
            qFatal("tables: %s", qPrintable(error));
        config.CODIGO = 1;
        config.NOMBREDETALLISTA = QStringLiteral("PULPERIA LA ESQUINA");
        config.NOMBREIMPRESORA = QStringLiteral("TM220");
        config.PuertoSerial = QStringLiteral("com1");
        config.Paridad = QStringLiteral("N");
        config.DataBits = QStringLiteral("8");
        config.StopBit = QStringLiteral("1");
        glo.TextoRecargaPor = QStringLiteral("Recarga por RED ZUN");
        glo.TEXTWWW = QStringLiteral("www.vexa.example");
        ctx.reset(new SaleContext{config, glo, deployment, QStringLiteral("mrojas"),
                                  QStringLiteral("Maria Rojas"), scrambler, ventas, printer, messages,
                                  question, vouchers});
    }

    QVector<storage::Ventas> rows() { return storage::TypedTable<storage::Ventas>().all(); }
};

// The drawer kick, TM-950, `lineFeeds` line feeds, the cut and one footer line.
inline void withFooterSwitches(Terminal& t, const QString& footer = QStringLiteral("Gracias por su compra"),
                               qint64 lineFeeds = 3) {
    t.config.GATEWAYSWITCH = 1;
    t.config.USEFTP = 1;
    t.glo.LFTM = lineFeeds;
    t.glo.CORTEPAPELTM = 1;
    t.glo.MSG1 = footer;
    t.glo.MSG2.clear();
}

// Every switch off and no footer line.
inline void withoutSwitches(Terminal& t) {
    t.config.GATEWAYSWITCH = 0;
    t.config.USEFTP = 0;
    t.glo.LFTM = 0;
    t.glo.CORTEPAPELTM = 0;
    t.glo.MSG1.clear();
    t.glo.MSG2.clear();
}

// A sale's own table (`Store`, adding `Row`s) held in memory; with `fail` every add fails as on a full disk.
template <class Store, class Row> class RecordingStore : public Store {
  public:
    bool add(Row& row, storage::Error* error) override {
        if (fail) {
            error->code = 90;
            error->message = QStringLiteral("Disco lleno");
            return false;
        }
        rows << row;
        return true;
    }
    bool fail = false;
    QVector<Row> rows;
};

// Where a test sends a text receipt: the printer driver, the serial port (a pseudo-terminal), the print file.
enum class PrintedTo { Driver, Serial, File };

// Sends `t`'s text receipts to `out`: through the driver (RS232 off); on the serial port `pty`; or to the print
// file `prn` of the working folder, with the serial port pointing nowhere.
inline void sendTo(Terminal& t, PrintedTo out, const PseudoTerminal& pty, const QString& prn) {
    t.config.RS232 = out == PrintedTo::Driver ? 0 : 1;
    if (out == PrintedTo::File) {
        t.glo.IMPRIMIRARCHIVO = 1;
        t.glo.NOMBREARCIVO = QStringLiteral(".\\") + prn;
        t.deployment.setValue(QStringLiteral("com1"), t.folder.filePath(QStringLiteral("no-such-port")));
    } else {
        t.deployment.setValue(QStringLiteral("com1"), pty.slavePath());
    }
}

// Compares what `t` printed to `out` (after sendTo) with the golden: the driver's one job piece by piece, the
// bytes that came out of the serial port or the print file line by line.
inline void verifyPrinted(Terminal& t, PrintedTo out, PseudoTerminal& pty, const QString& prn,
                          const QString& golden) {
    QString why;
    switch (out) {
    case PrintedTo::Driver:
        QCOMPARE(t.driver.jobs.size(), 1);
        QVERIFY2(samePieces(t.driver.lastJob()->pieces, goldenPieces(golden), &why), qPrintable(why));
        break;
    case PrintedTo::Serial: {
        const QByteArray expected = goldenSerial(golden);
        QVERIFY2(sameText(fakes::readPrinted(pty, expected.size()), expected, &why), qPrintable(why));
        break;
    }
    case PrintedTo::File: {
        QFile f(t.folder.filePath(prn));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(sameText(f.readAll(), goldenSerial(golden), &why), qPrintable(why));
        break;
    }
    }
}

} // namespace vexa::receipts::testing
