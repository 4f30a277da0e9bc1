/*
 * Describes a receipt as an ordered list of elements and then renders it for two outputs: pieces
 * for the driver, each with a 0 or 1 flag, and whole texts for the serial port. The ReceiptLayout
 * methods only append elements and return the layout for chaining, so the order of calls is the
 * order of printing. Switches and the number of line feeds are applied in render(), which walks
 * the list once and leaves the layout unchanged. Serial output is gathered in a TextoRecibo and
 * cut into separate texts at each EndOfWrite element.
 */
#include "receipts/ReceiptLayout.h"

#include "platform/Text1252.h"
#include "receipts/ReceiptFormat.h"

namespace vexa::receipts {

namespace {
bool isTm950(Term t) {
    return t == Term::Tm950On || t == Term::Tm950Off;
}
// Used in two places that must agree: command() forces the flag on for these terms, and render()
// leaves out the serial line feed that other flagged commands get.
bool alwaysFlagged(Term t) {
    return t == Term::Kick1 || t == Term::Kick2 || t == Term::Cut;
}

// render() adds line ends after this call, so they do not pass through withoutControls() with the
// text.
QByteArray printable(const QString& text) {
    return escpos::withoutControls(text1252::encode(text));
}

bool applies(When when, const ReceiptSwitches& s) {
    switch (when) {
    case When::Always:
        return true;
    case When::DrawerKick:
        return s.drawerKick;
    case When::Tm950:
        return s.tm950;
    case When::CutSwitch:
        return s.cut;
    case When::CutSwitchNotZero:
        return s.cutNotZero;
    }
    return true;
}

bool toDriver(Channel c) {
    return c != Channel::SerialOnly;
}
bool toSerial(Channel c) {
    return c != Channel::DriverOnly;
}
} // namespace

// --- Layout
// ------------------------------------------------------------------------------------------------------

ReceiptLayout& ReceiptLayout::opening(const Opening& o) {
    command(Term::Init);
    // Everything in this block carries the DrawerKick condition, so with that switch off the
    // kicks, the CR and LF and the second Init all drop out together in render().
    if (o.drawer) {
        command(Term::Kick1, Options{.channel = o.drawerChannel, .when = When::DrawerKick});
        if (o.serialCrLfAfterKick1) {
            // The serial output alone gets a CR and an LF between the first kick and the Init that
            // follows. One element is reused because push_back stores a copy.
            Element crlf;
            crlf.kind = Element::Kind::Command;
            crlf.term = Term::CR;
            crlf.channel = Channel::SerialOnly;
            crlf.when = When::DrawerKick;
            elements_.push_back(crlf);
            crlf.term = Term::LF;
            elements_.push_back(crlf);
        }
        command(Term::Init, Options{.channel = o.drawerChannel, .when = When::DrawerKick});
        command(Term::Kick2, Options{.channel = o.drawerChannel, .when = When::DrawerKick});
    }
    return *this;
}

ReceiptLayout& ReceiptLayout::command(Term term, Channel channel) {
    return command(term, Options{.channel = channel});
}

ReceiptLayout& ReceiptLayout::command(Term term, const Options& o) {
    Element e;
    e.kind = Element::Kind::Command;
    e.term = term;
    e.channel = o.channel;
    e.flag = o.flag || alwaysFlagged(term);
    // The two Tm950 terms depend on the tm950 switch whatever condition the caller passed, so
    // closing() can add Tm950Off without setting one.
    e.when = isTm950(term) ? When::Tm950 : o.when;
    elements_.push_back(e);
    return *this;
}

ReceiptLayout& ReceiptLayout::commands(std::initializer_list<Term> terms, Channel channel) {
    for (Term t : terms)
        command(t, channel);
    return *this;
}

ReceiptLayout& ReceiptLayout::line(const QString& text, const Options& o) {
    return line(text, text, o);
}

ReceiptLayout& ReceiptLayout::line(const QString& driverText, const QString& serialText, const Options& o) {
    Element e;
    e.kind = Element::Kind::Text;
    e.driverText = driverText;
    e.serialText = serialText;
    e.lineEnd = o.lineEnd;
    e.channel = o.channel;
    e.when = o.when;
    e.flag = o.flag;
    e.extraLineFeeds = o.extraLineFeeds;
    elements_.push_back(e);
    return *this;
}

ReceiptLayout& ReceiptLayout::rule(const Options& o) {
    return line(receipts::rule(), o);
}

ReceiptLayout& ReceiptLayout::lineFeeds() {
    Element e;
    e.kind = Element::Kind::LineFeeds;
    elements_.push_back(e);
    return *this;
}

// With onePiece the feeds go out as a single piece; otherwise render() sends them one at a time,
// which for the driver means one piece per feed.
ReceiptLayout& ReceiptLayout::lineFeeds(Channel channel, bool onePiece) {
    Element e;
    e.kind = Element::Kind::LineFeeds;
    e.channel = channel;
    e.onePiece = onePiece;
    elements_.push_back(e);
    return *this;
}

ReceiptLayout& ReceiptLayout::lineFeedsPiece() {
    Element e;
    e.kind = Element::Kind::LineFeedsPiece;
    elements_.push_back(e);
    return *this;
}

ReceiptLayout& ReceiptLayout::raw(const QByteArray& bytes, const Options& o) {
    Element e;
    e.kind = Element::Kind::Raw;
    e.raw = bytes;
    e.channel = o.channel;
    e.when = o.when;
    e.flag = o.flag;
    elements_.push_back(e);
    return *this;
}

// The two text fields hold the first and second message here, not a driver and a serial version:
// render() sends both messages to each output the channel and mode allow. The missing-element
// marker becomes blank through present().
ReceiptLayout& ReceiptLayout::footer(const QString& msg1, const QString& msg2, FooterMode mode,
                                     Channel channel) {
    Element e;
    e.channel = channel;
    e.kind = Element::Kind::Footer;
    e.driverText = present(msg1);
    e.serialText = present(msg2);
    e.footer = mode;
    e.flag = true;
    elements_.push_back(e);
    return *this;
}

ReceiptLayout& ReceiptLayout::closing(const Closing& c) {
    command(Term::Centre);
    // The feeds are added before the cut, so they come out on the part being cut off.
    if (c.lineFeeds)
        lineFeeds();
    if (c.cut == CutRule::IfSwitch)
        command(Term::Cut, Options{.when = When::CutSwitch});
    else if (c.cut == CutRule::Always)
        command(Term::Cut);
    if (c.tm950Off)
        command(Term::Tm950Off);
    if (c.finalInit)
        command(Term::Init);
    return *this;
}

ReceiptLayout& ReceiptLayout::endOfWrite() {
    Element e;
    e.kind = Element::Kind::EndOfWrite;
    // render() does not look at the channel of this kind of element; it ends the serial text and
    // leaves the driver pieces alone.
    e.channel = Channel::SerialOnly;
    elements_.push_back(e);
    return *this;
}

// --- TextoRecibo
// -------------------------------------------------------------------------------------------------

void TextoRecibo::add(const QByteArray& piece) {
    // Blanks at the end of the text so far are lost when the next piece arrives: "Total  "
    // followed by "5" gives "Total5". Blanks that stand before a line feed are kept, since they
    // are not at the end.
    qsizetype n = text_.size();
    while (n > 0 && text_.at(n - 1) == ' ')
        --n;
    text_.truncate(n);
    text_ += piece;
    // A capacity of 0 or less means no limit. Past the limit the excess is dropped without notice,
    // so the end of a long receipt is what goes missing.
    if (capacity_ > 0 && text_.size() > capacity_)
        text_.truncate(capacity_);
}

QByteArray TextoRecibo::clipped() const {
    qsizetype n = text_.size();
    while (n > 0 && text_.at(n - 1) == ' ')
        --n;
    return text_.left(n);
}

// --- Rendering
// ---------------------------------------------------------------------------------------------------

RenderedReceipt render(const ReceiptLayout& layout, const ReceiptSwitches& switches) {
    RenderedReceipt out;
    TextoRecibo texto(layout.serialCapacity());
    bool started = false; // the current serial part has content or has been started
    // Even an empty piece marks the part as started, so a part made only of empty pieces still
    // yields a serial text.
    auto serial = [&](const QByteArray& piece) {
        texto.add(piece);
        started = true;
    };
    auto driver = [&](const QByteArray& piece, bool flag) {
        out.pieces.push_back(DriverPiece{piece, flag ? 1 : 0});
    };
    const QByteArray lf(1, '\n');

    for (const Element& e : layout.elements()) {
        if (!applies(e.when, switches))
            continue;
        switch (e.kind) {
        case Element::Kind::Command: {
            const QByteArray bytes = escpos::bytes(e.term);
            if (toDriver(e.channel))
                driver(bytes, e.flag);
            if (toSerial(e.channel)) {
                serial(bytes);
                // The serial port has no flag to carry, so a flagged command is followed by a line
                // feed there instead.
                if (e.flag && !alwaysFlagged(e.term))
                    serial(lf);
            }
            break;
        }
        case Element::Kind::Text: {
            // The extra feeds join the text's own piece. A flagged line "A" with a line end and
            // one extra feed reaches the driver as "A" and two feeds with flag 1, and the serial
            // text as "A" and three feeds.
            const QByteArray end = (e.lineEnd ? lf : QByteArray()) + QByteArray(e.extraLineFeeds, '\n');
            if (toDriver(e.channel))
                driver(printable(e.driverText) + end, e.flag);
            if (toSerial(e.channel)) {
                serial(printable(e.serialText) + end);
                if (e.flag)
                    serial(lf);
            }
            break;
        }
        case Element::Kind::LineFeeds:
            if (e.onePiece) {
                const QByteArray feeds(qMax(0, switches.lineFeeds), '\n');
                // With no feeds the driver gets no piece at all, unlike LineFeedsPiece below,
                // which sends it an empty one.
                if (toDriver(e.channel) && !feeds.isEmpty())
                    driver(feeds, false);
                if (toSerial(e.channel))
                    serial(feeds);
                break;
            }
            for (int i = 0; i < switches.lineFeeds; ++i) {
                if (toDriver(e.channel))
                    driver(lf, false);
                if (toSerial(e.channel))
                    serial(lf);
            }
            break;
        case Element::Kind::LineFeedsPiece: {
            const QByteArray feeds(switches.lineFeeds, '\n');
            if (toDriver(e.channel))
                driver(feeds, false);
            if (toSerial(e.channel))
                serial(feeds);
            break;
        }
        case Element::Kind::Raw:
            if (toDriver(e.channel))
                driver(e.raw, e.flag);
            // Raw bytes skip printable(), so control bytes in them survive, and the flag adds no
            // line feed on the serial side.
            if (toSerial(e.channel))
                serial(e.raw);
            break;
        case Element::Kind::Footer: {
            const QByteArray m1 = printable(clip(e.driverText));
            const QByteArray m2 = printable(clip(e.serialText));
            if (toDriver(e.channel)) {
                // The driver gets both messages as flagged pieces even when they are blank; only
                // the serial side skips blank ones, and only in Standard mode.
                driver(m1, true);
                driver(m2, true);
            }
            if (!toSerial(e.channel))
                break;
            switch (e.footer) {
            case FooterMode::Standard:
                for (const QByteArray& m : {m1, m2})
                    if (!m.isEmpty())
                        serial(m + lf);
                break;
            case FooterMode::RunOn:
                // The messages follow each other with no line feed between or after them.
                serial(m1);
                serial(m2);
                break;
            case FooterMode::DriverOnly:
                break;
            }
            break;
        }
        case Element::Kind::EndOfWrite:
            // Two ends in a row, or one before any serial output, add no empty text to the list.
            if (started)
                out.serialTexts.push_back(texto.clipped());
            texto.clear();
            started = false;
            break;
        }
    }
    // The last part needs no EndOfWrite of its own; a layout that ends with one adds nothing more
    // here.
    if (started)
        out.serialTexts.push_back(texto.clipped());
    return out;
}

} // namespace vexa::receipts
