/*
 * Takes a receipt from layout to its destination: the printer driver, the receipt file or the
 * serial spool. The terminal's settings are gathered into one value first; RS232 then picks driver
 * or serial unless a channel rule forces one. The driver path starts the driver, writes the pieces
 * in order and finalises; the serial path either joins the texts into one file or submits them to
 * the spool. Failures on these paths are shown to the clerk and returned as an Outcome.
 */
#include "receipts/ReceiptPrinter.h"

#include "core/ProcessState.h"
#include "platform/print/PrinterDriver.h"
#include "platform/print/ReceiptFile.h"
#include "platform/print/SerialSpool.h"
#include "platform/storage/Rows.h"
#include "platform/Clerk.h"
#include "receipts/ReceiptFormat.h"

namespace vexa::receipts {

ReceiptSettings ReceiptSettings::from(const storage::Configuracion& con, const ProcessState& glo) {
    ReceiptSettings s;
    s.TipoImpresora = con.TipoImpresora;
    s.RS232 = con.RS232;
    s.NOMBREIMPRESORA = clip(con.NOMBREIMPRESORA);
    s.serial = SerialSettings{con.PuertoSerial, con.Paridad, con.DataBits, con.StopBit};
    s.IMPRIMIRARCHIVO = glo.IMPRIMIRARCHIVO;
    s.NOMBREARCIVO = clip(glo.NOMBREARCIVO);
    s.switches.drawerKick = con.GATEWAYSWITCH == 1;
    s.switches.tm950 = con.USEFTP == 1;
    s.switches.cut = glo.CORTEPAPELTM == 1;
    // Both cut switches come from the same value: a CORTEPAPELTM of 2 leaves cut false but makes
    // cutNotZero true.
    s.switches.cutNotZero = glo.CORTEPAPELTM != 0;
    // Limited to 0..99 while still 64 bits wide, so the narrowing to int cannot wrap: -3 gives 0
    // and 250 gives 99.
    s.switches.lineFeeds = int(qBound(qint64(0), glo.LFTM, qint64(99)));
    return s;
}

ReceiptPrinter::ReceiptPrinter(PrinterDriver& driver, const DeploymentSettings& deployment,
                               clerk::MessageSink& messages)
    : driver_(driver), deployment_(deployment), messages_(messages) {}

ReceiptPrinter::Outcome ReceiptPrinter::print(const ReceiptLayout& layout, const ReceiptSettings& settings) {
    const RenderedReceipt r = render(layout, settings.switches);
    bool serial = settings.RS232 != 0;
    if (layout.channelRule() == ChannelRule::SerialOnly)
        serial = true;
    else if (layout.channelRule() == ChannelRule::DriverOnly)
        serial = false;
    return serial ? printSerial(r, settings, layout) : printDriver(r, settings);
}

ReceiptPrinter::Outcome ReceiptPrinter::print(ChannelRule rule, const LayoutBuilder& build,
                                              const ReceiptSettings& settings) {
    // Only the rule argument and RS232 decide here; the channelRule() of the layout that build
    // returns is not consulted, so a caller must pass the rule it wants.
    bool serial = settings.RS232 != 0;
    if (rule == ChannelRule::SerialOnly)
        serial = true;
    else if (rule == ChannelRule::DriverOnly)
        serial = false;
    if (serial) {
        const ReceiptLayout layout = build(false);
        return printSerial(render(layout, settings.switches), settings, layout);
    }
    if (!startDriver(settings))
        return Outcome::DriverNotReady;
    return writeDriver(render(build(true), settings.switches));
}

bool ReceiptPrinter::startDriver(const ReceiptSettings& s) {
    if (driver_.initialise(clip(s.NOMBREIMPRESORA)))
        return true;
    messages_.show(QString::fromLatin1(DriverNotReadyText), QStringLiteral("Mensaje"), clerk::Icon::Exclamation);
    return false;
}

ReceiptPrinter::Outcome ReceiptPrinter::printDriver(const RenderedReceipt& r, const ReceiptSettings& s) {
    if (!startDriver(s))
        return Outcome::DriverNotReady;
    return writeDriver(r);
}

ReceiptPrinter::Outcome ReceiptPrinter::writeDriver(const RenderedReceipt& r) {
    // The pieces go out in layout order, and the outcome rests on finalise().
    for (const DriverPiece& p : r.pieces)
        driver_.writeText(p.text, p.flag);
    if (!driver_.finalise()) {
        report(driver_.errorString());
        return Outcome::Failed;
    }
    return Outcome::Printed;
}

ReceiptPrinter::Outcome ReceiptPrinter::printSerial(const RenderedReceipt& r, const ReceiptSettings& s,
                                                    const ReceiptLayout& layout) {
    // Both conditions are needed: a layout that does not honour print-to-file goes to the port
    // even with the switch at 1.
    if (s.IMPRIMIRARCHIVO == 1 && layout.honoursPrintToFile()) {
        // The parts of a receipt written in several port writes follow one another in the one file.
        QByteArray all;
        for (const QByteArray& part : r.serialTexts)
            all += part;
        QString error;
        if (!writeReceiptFile(s.NOMBREARCIVO, all, &error)) {
            report(error);
            return Outcome::Failed;
        }
        return Outcome::Printed;
    }
    SerialSettings settings = s.serial;
    // A layout speed of 0 keeps the speed already in the serial settings.
    if (layout.serialSpeed() > 0)
        settings.speed = layout.serialSpeed();
    // The spool may call back after this printer is destroyed, so the lambda captures no this. The
    // raw sink pointer is used only while alive_ still exists, which means the sink must live at
    // least as long as the printer.
    const std::weak_ptr<bool> alive = alive_;
    clerk::MessageSink* sink = &messages_;
    auto later = [alive, sink](const QString& error) {
        clerk::MessageSink& to = alive.lock() ? *sink : clerk::defaultSink();
        to.show(error + QStringLiteral("|El recibo no se imprimio."), QStringLiteral("Mensaje"),
                clerk::Icon::Exclamation);
    };
    QString error;
    // A submission refused at once is reported here; one that fails after being accepted reaches
    // the clerk through the later callback.
    if (!SerialSpool::process().submit(deployment_, settings, r.serialTexts, later, &error)) {
        report(error);
        return Outcome::Failed;
    }
    return Outcome::Printed; // on its way to the port
}

void ReceiptPrinter::report(const QString& error) {
    messages_.show(error + QStringLiteral("|El recibo no se imprimio."), QStringLiteral("Mensaje"),
                   clerk::Icon::Exclamation);
}

} // namespace vexa::receipts
