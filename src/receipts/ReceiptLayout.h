#pragma once

// The receipts folder holds what a confirmed sale leaves behind: its recording (SaleRecording.h), the text
// receipt engine (this file) with its printer and forms, and in its subfolders the receipts of each product
// (recibos), the reprints (reimpresion), the daily report (reporte), the sales logs and graphs (bitacora) and
// the vouchers and report windows (ui). It is the layer above sales: it uses sales, core and platform, never
// services or app.

#include "platform/print/EscPos.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <initializer_list>

// The text receipt engine. A receipt is described once, as a layout: a sequence of elements (printer
// commands, text lines, line feeds, footer lines, breaks between port writes), each with the channels it goes
// to, the printer-driver flag it carries and the switch it depends on. From one layout the engine produces
// both forms: the pieces for the printer driver, each with its flag, and the serial / file text, so that
// every text receipt of the program is a layout and not code of its own.
//
// Texts are Windows-1252; every text a layout carries is stripped of control bytes, so only the layout's own
// commands reach the printer.
namespace vexa::receipts {

using escpos::Term;

enum class Channel : quint8 { Both, DriverOnly, SerialOnly };

// A switch of the terminal an element depends on, looked up when the receipt is printed.
enum class When : quint8 {
    Always,
    DrawerKick, // CON:GATEWAYSWITCH = 1
    Tm950,      // CON:USEFTP = 1
    CutSwitch,  // GLO:CORTEPAPELTM = 1
    CutSwitchNotZero, // GLO:CORTEPAPELTM other than 0
};

// How the two footer lines (GLO:MSG1, GLO:MSG2) are written. Through the printer driver always each clipped,
// as one piece with flag 1, also when blank. In the serial text:
enum class FooterMode : quint8 {
    Standard,   // each clipped and followed by LF, only when not blank
    RunOn,      // both clipped, no LF after either, also when blank: they run on into what follows
    DriverOnly, // nothing
};

// The switches of the terminal that shape a receipt.
struct ReceiptSwitches {
    bool drawerKick = false; // CON:GATEWAYSWITCH = 1
    bool tm950 = false;      // CON:USEFTP = 1
    bool cut = true;         // GLO:CORTEPAPELTM = 1
    int lineFeeds = 5;       // GLO:LFTM
    bool cutNotZero = true;  // GLO:CORTEPAPELTM other than 0
};

struct Element {
    enum class Kind : quint8 { Command, Text, LineFeeds, Footer, EndOfWrite, Raw, LineFeedsPiece };
    Kind kind = Kind::Text;
    Term term = Term::Init; // Command
    QByteArray raw;         // Raw: printer bytes sent as they stand
    QString driverText;     // Text (and the first footer line)
    QString serialText;     // Text (and the second footer line)
    bool lineEnd = true;    // Text: followed by LF
    Channel channel = Channel::Both;
    When when = When::Always;
    bool flag = false; // printer-driver flag 1; in the serial text an LF of its own follows
                       // (except after the drawer kicks and the cut)
    FooterMode footer = FooterMode::Standard;
    quint8 extraLineFeeds = 0; // Text: further LF after the line's own, in the same piece
    bool onePiece = false;     // LineFeeds: all of them one printer-driver piece
};

// Where a layout may be printed.
enum class ChannelRule : quint8 {
    Configured, // CON:RS232 chooses: 0 the printer driver, otherwise the serial port (or the file)
    SerialOnly, // always the serial port (or the file)
    DriverOnly, // always the printer driver
};

// How an element is sent.
struct Options {
    bool flag = false;               // printer-driver flag 1
    Channel channel = Channel::Both; // where it goes
    bool lineEnd = true;             // a text is followed by LF
    When when = When::Always;        // the switch it depends on
    quint8 extraLineFeeds = 0;       // a text: further LF after its own, in the same piece
};

// The opening group: init, then (with the drawer switch on) kick 1, init, kick 2.
struct Opening {
    bool drawer = true;                    // the drawer-kick group is part of this receipt
    Channel drawerChannel = Channel::Both; // where the drawer-kick group goes
    bool serialCrLfAfterKick1 = false;     // the serial text carries CR LF after kick 1
};

// The closing group: centre, GLO:LFTM line feeds, the cut, tm950 off, init.
enum class CutRule : quint8 { IfSwitch, Always, Never };
struct Closing {
    bool lineFeeds = true;
    CutRule cut = CutRule::IfSwitch;
    bool tm950Off = true;
    bool finalInit = true;
};

class ReceiptLayout {
  public:
    using Options = receipts::Options;

    ReceiptLayout& opening(const Opening& o);
    ReceiptLayout& opening() { return opening(Opening{}); }
    // A printer command. tm950 on/off depend on the TM-950 switch; the kicks and the cut carry flag 1.
    ReceiptLayout& command(Term term, Channel channel = Channel::Both);
    ReceiptLayout& command(Term term, const Options& o);
    ReceiptLayout& commands(std::initializer_list<Term> terms, Channel channel = Channel::Both);
    // A text line, the same on both channels, or with a wording of its own in the serial text.
    ReceiptLayout& line(const QString& text, const Options& o = {});
    ReceiptLayout& line(const QString& driverText, const QString& serialText, const Options& o = {});
    ReceiptLayout& rule(const Options& o = {});
    // GLO:LFTM line feeds.
    ReceiptLayout& lineFeeds();
    // GLO:LFTM line feeds as one printer-driver piece, written also when there are none (an empty piece).
    ReceiptLayout& lineFeedsPiece();
    // Printer bytes of a command the terms do not name (ESC d n). Its flag goes to the printer driver only:
    // it adds nothing to the serial text.
    ReceiptLayout& raw(const QByteArray& bytes, const Options& o = {});
    // GLO:LFTM line feeds on a channel; with onePiece the printer driver gets them as one piece.
    ReceiptLayout& lineFeeds(Channel channel, bool onePiece);
    // The footer lines GLO:MSG1 and GLO:MSG2 (a missing-element marker is printed as blank).
    // With `channel` SerialOnly the printer driver gets no footer pieces.
    ReceiptLayout& footer(const QString& msg1, const QString& msg2, FooterMode mode = FooterMode::Standard,
                          Channel channel = Channel::Both);
    ReceiptLayout& closing(const Closing& c);
    ReceiptLayout& closing() { return closing(Closing{}); }
    // The serial text so far goes out in a write of its own; the next part starts empty.
    ReceiptLayout& endOfWrite();

    ReceiptLayout& setChannelRule(ChannelRule rule) {
        channelRule_ = rule;
        return *this;
    }
    ReceiptLayout& setHonoursPrintToFile(bool honours) {
        printToFile_ = honours;
        return *this;
    }
    ReceiptLayout& setSerialSpeed(int speed) {
        serialSpeed_ = speed;
        return *this;
    }
    // The size of the serial text's buffer, when it is not the usual one: text beyond it is cut;
    // 0: no limit, nothing is cut.
    ReceiptLayout& setSerialCapacity(int bytes) {
        serialCapacity_ = bytes;
        return *this;
    }

    const QVector<Element>& elements() const { return elements_; }
    ChannelRule channelRule() const { return channelRule_; }
    bool honoursPrintToFile() const { return printToFile_; }
    int serialSpeed() const { return serialSpeed_; }
    int serialCapacity() const { return serialCapacity_; }

  private:
    QVector<Element> elements_;
    ChannelRule channelRule_ = ChannelRule::Configured;
    bool printToFile_ = true;
    int serialSpeed_ = 0;
    int serialCapacity_ = 5000;
};

// The serial receipt text (TextoRecibo): built piece by piece, each piece added after the text so far with
// that text's trailing blanks removed (blanks before a line feed inside a piece stay); text beyond its capacity
// (5000 bytes unless the layout says otherwise) is cut; a capacity of 0 cuts nothing.
class TextoRecibo {
  public:
    static constexpr int Capacity = 5000;
    explicit TextoRecibo(int capacity = Capacity) : capacity_(capacity) {}
    void add(const QByteArray& piece);
    void clear() { text_.clear(); }
    const QByteArray& text() const { return text_; }
    QByteArray clipped() const; // trailing blanks removed: what is written

  private:
    QByteArray text_;
    int capacity_ = Capacity;
};

struct DriverPiece {
    QByteArray text;
    int flag = 0;
    bool operator==(const DriverPiece&) const = default;
};

// Both forms of one receipt.
struct RenderedReceipt {
    QVector<DriverPiece> pieces;     // for the printer driver, in order
    QVector<QByteArray> serialTexts; // for the serial port or the file: one per write, each clipped
};

RenderedReceipt render(const ReceiptLayout& layout, const ReceiptSwitches& switches);

} // namespace vexa::receipts
