/*
 * Checks how server replies in XML are read: ReplyDocument turns bytes into a document that
 * answers by element name, and ReplyEnd decides when bytes still arriving are worth parsing.
 * Loading is strict, so a reply is either well-formed and readable or refused with an error text,
 * while a lookup that finds nothing answers "GetPropertyFailed" for text and 0 for numbers. Most
 * tests are tables of rows that feed one check, each with a fresh document, so no state passes
 * from row to row. The last test ties both types together: the watcher must let through exactly
 * the replies that the document loads.
 */
#include "fakes/HttpDouble.h"
#include "platform/xml/ReplyDocument.h"
#include "platform/xml/ReplyEnd.h"

#include <QTest>

#include <limits>

using vexa::xml::ReplyDocument;

// Qt Test finds the tests through the private slots, so a function not listed here does not run. A
// slot ending in _data is not a test itself: it fills the table for the slot of the same name
// without the suffix, which then runs once per row and picks up the columns with QFETCH. The two
// names must therefore change together, and so must the column names and the QFETCH variables.
class TestXmlReply : public QObject {
    Q_OBJECT
  private slots:
    void wellFormed_data();
    void wellFormed();
    void fixtures_data();
    void fixtures();
    void failedLoadKeepsPreviousDocument();
    void doctypeIsNeverExpanded_data();
    void doctypeIsNeverExpanded();
    void encoding_data();
    void encoding();
    void numbers_data();
    void numbers();
    void readsFirstElementAnywhere();
    void missingElementsAndAttributes();
    void eachLoadReadsItsOwnDocument();
    void itemsAndCount();
    void recordsAreReadFromTheirOwnElement();
    void nestedRecordsKeepTheirOwnFields();
    void checkedNumbers_data();
    void checkedNumbers();
    void checkedProducts_data();
    void checkedProducts();
    void xpathSelect();
    void itemsAreEachElementsOwnText_data();
    void itemsAreEachElementsOwnText();
    void replyEndWaitsForTheRootsClosingTag_data();
    void replyEndWaitsForTheRootsClosingTag();
};

// Each row is a whole reply and whether it must load. The refused rows matter most: a reply that
// is cut short, glued to another or padded with junk must not pass for an answer. Where a refused
// row has an accepted neighbour that differs in one detail, the pair shows which detail decides.
void TestXmlReply::wellFormed_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n";
    QTest::newRow("plain reply") << decl + "<raiz>\r\n  <operacion>saldo</operacion>\r\n</raiz>" << true;
    QTest::newRow("no declaration") << QByteArray("<raiz><operacion>saldo</operacion></raiz>") << true;
    // decl ends in CR LF, so it is trimmed here and the line break written out again, which leaves
    // the row's blanks visible in one place. Blanks are allowed on both sides of the root, but not
    // before the declaration.
    QTest::newRow("blanks and line breaks around the root") << decl.trimmed() + "\r\n  <raiz/>\r\n\r\n"
                                                            << true;
    QTest::newRow("blanks before the root, no declaration") << QByteArray("\r\n  <raiz/>") << true;
    // The declaration opens the document; references are text, never blanks, outside the root.
    QTest::newRow("line break before the declaration") << "\r\n" + decl + "<raiz/>" << false;
    QTest::newRow("blank before the declaration") << " " + decl + "<raiz/>" << false;
    QTest::newRow("reference before the declaration") << "&#xA;" + decl + "<raiz/>" << false;
    QTest::newRow("reference before the root") << QByteArray("&#32;<raiz/>") << false;
    QTest::newRow("reference after the root") << decl + "<raiz>1</raiz>&#xA;" << false;
    QTest::newRow("reference after the root, then blanks") << QByteArray("<raiz/>&#x20;\r\n") << false;
    QTest::newRow("a lone < after the root") << QByteArray("\t<raiz/>\t<") << false;
    QTest::newRow("a lone < after the root's end") << QByteArray("<raiz>1</raiz><") << false;
    QTest::newRow("comment before the declaration") << "<!-- x -->" + decl + "<raiz/>" << false;
    // One byte-order mark is a signature and is dropped; a second one is an ordinary character in
    // front of the root, and it is not a blank, so the reply is refused.
    QTest::newRow("second byte-order mark") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF<raiz/>") << false;
    // 0xF4 opens a four-byte UTF-8 sequence and nothing follows it. The stray byte must count as
    // content after the root; a decoder that quietly dropped an unfinished tail would let this
    // reply load.
    QTest::newRow("byte-order mark, a cut UTF-8 sequence at the end")
        << QByteArray("\xEF\xBB\xBF<raiz/>\xF4") << false;
    QTest::newRow("byte-order mark then declaration") << "\xEF\xBB\xBF" + decl + "<raiz/>" << true;
    // The name xml is reserved in any mix of capitals, so this is not accepted as some ordinary
    // processing instruction that happens to come after a blank.
    QTest::newRow("declaration in capitals after a blank") << QByteArray(" <?XML version=\"1.0\"?><raiz/>")
                                                           << false;
    QTest::newRow("comment after the root") << QByteArray("<raiz/><!-- fin -->") << true;
    QTest::newRow("two sibling roots") << QByteArray("<raiz><a>1</a></raiz><raiz><a>2</a></raiz>") << false;
    QTest::newRow("two different roots") << QByteArray("<a>1</a><b>2</b>") << false;
    QTest::newRow("junk before the root") << QByteArray("HTTP junk<raiz/>") << false;
    QTest::newRow("junk after the root") << QByteArray("<raiz/>junk") << false;
    QTest::newRow("missing closing tag") << decl + "<raiz>\r\n  <operacion>saldo</operacion>\r\n" << false;
    QTest::newRow("cut inside the closing tag") << QByteArray("<raiz><a>1</a></ra") << false;
    // The bytes stop in the middle of a word inside an element. A reply that comes in several
    // packets looks like this after the first one, which is why a failed load has to be told apart
    // from a finished reply.
    QTest::newRow("first of three packets") << decl + "<raiz>\r\n  <operacion>ven" << false;
    QTest::newRow("mismatched tags") << QByteArray("<raiz><a>1</b></raiz>") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("only blanks") << QByteArray(" \r\n ") << false;
    QTest::newRow("only a declaration") << decl << false;
    QTest::newRow("declaration after the root") << QByteArray("<raiz/><?xml version=\"1.0\"?>") << false;
    QTest::newRow("not xml at all") << QByteArray("Servicio no disponible") << false;
    // What XML 1.0 forbids, though a lenient parser lets it through.
    QTest::newRow("reference to NUL cuts nothing: refused")
        << QByteArray("<raiz><telefono>5068888&#0;12345678</telefono></raiz>") << false;
    QTest::newRow("hex reference to NUL") << QByteArray("<raiz><a>1&#x0;</a></raiz>") << false;
    QTest::newRow("reference to a control character") << QByteArray("<raiz><a>&#1;</a></raiz>") << false;
    // Numbers that can be written as a reference but name no XML character: U+FFFE is excluded,
    // D800 is half of a surrogate pair, and 110000 is one past the last code point, 10FFFF.
    QTest::newRow("reference to U+FFFE") << QByteArray("<raiz><a>&#xFFFE;</a></raiz>") << false;
    QTest::newRow("reference to a surrogate") << QByteArray("<raiz><a>&#xD800;</a></raiz>") << false;
    QTest::newRow("reference past Unicode") << QByteArray("<raiz><a>&#x110000;</a></raiz>") << false;
    QTest::newRow("reference without digits") << QByteArray("<raiz><a>&#;</a></raiz>") << false;
    // The array is joined from pieces because a QByteArray built from a plain literal stops at the
    // first NUL. Written as one literal, the row would end after "1" and would test a cut reply
    // instead of a NUL in the text.
    QTest::newRow("raw NUL") << QByteArray("<raiz><a>1") + '\0' + QByteArray("2</a></raiz>") << false;
    // The literal is split after \x01 because a hex escape takes every hex digit that follows;
    // without the split, the "2" would become part of the escape.
    QTest::newRow("raw control character") << QByteArray("<raiz><a>1\x01" "2</a></raiz>") << false;
    QTest::newRow("raw escape character") << QByteArray("<raiz><a>\x1B@</a></raiz>") << false;
    QTest::newRow("control character in a comment") << QByteArray("<raiz><!-- \x07 --></raiz>") << false;
    QTest::newRow("undeclared entity") << QByteArray("<raiz><a>1&nbsp;2</a></raiz>") << false;
    QTest::newRow("undeclared entity in an attribute") << QByteArray("<raiz><a b=\"&copy;\"/></raiz>") << false;
    QTest::newRow("bare ampersand") << QByteArray("<raiz><a>Pan & Cafe</a></raiz>") << false;
    QTest::newRow("ampersand without semicolon") << QByteArray("<raiz><a>&amp</a></raiz>") << false;
    QTest::newRow("bare ampersand in an attribute") << QByteArray("<raiz><a b='x&y'/></raiz>") << false;
    QTest::newRow("less-than in an attribute") << QByteArray("<raiz><a b=\"1<2\"/></raiz>") << false;
    // With both values let in, a lookup of "tasa" would have to choose between two rates. Refusing
    // the reply leaves no such choice.
    QTest::newRow("duplicate attribute") << QByteArray("<raiz><a tasa=\"1\" tasa=\"2\"/></raiz>") << false;
    // The repeated name has another attribute between its two uses, so comparing each attribute
    // only with the one before it would not catch it.
    QTest::newRow("duplicate attribute on the root") << QByteArray("<raiz x='1' y='2' x='3'></raiz>") << false;
    // ... and what it allows.
    QTest::newRow("the five entities and character references")
        << QByteArray("<raiz a='&quot;&apos;'><b>&lt;&gt;&amp;&#233;&#xE9;&#x1F600;</b></raiz>") << true;
    QTest::newRow("tab, CR and LF in text") << QByteArray("<raiz>\t<a>1\r\n2</a></raiz>") << true;
    // Inside CDATA, comments and processing instructions an ampersand or a tag is plain text. A
    // check for bare ampersands has to skip these sections, or it would refuse valid replies.
    QTest::newRow("ampersand in CDATA and comments")
        << QByteArray("<raiz><![CDATA[Pan & Cafe <b>]]><!-- & --><?pi & ?></raiz>") << true;
    // A quoted value ends only at the kind of quote that opened it, so the apostrophe between
    // double quotes is data, and a > inside a value does not end the tag.
    QTest::newRow("greater-than in an attribute") << QByteArray("<raiz><a b='1>0' c=\"'\"/></raiz>") << true;
    QTest::newRow("same attribute on two elements") << QByteArray("<raiz t='1'><a t='2'/></raiz>") << true;
    // Windows-1252 leaves 0x81 and 0x9D undefined. They are read as U+0081 and U+009D, which XML
    // 1.0 allows, unlike the control characters below U+0020 refused above.
    QTest::newRow("C1 characters of Windows-1252")
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><raiz>\x81\x9D</raiz>") << true;
}

// The result of load(), isLoaded() and the error text must agree: the text is empty exactly when
// the load succeeded. This holds here because the document is new; after an earlier good load,
// isLoaded() alone does not tell whether the latest one worked.
void TestXmlReply::wellFormed() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    ReplyDocument doc;
    QCOMPARE(doc.load(bytes), ok);
    QCOMPARE(doc.isLoaded(), ok);
    QCOMPARE(doc.errorText().isEmpty(), ok);
}

// The element and text columns count only for the row that loads. The refused rows leave them
// empty, since fixtures() does not read them there.
void TestXmlReply::fixtures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("text");
    QTest::newRow("Windows-1252 reply") << "respuesta_1252.xml" << true << "mensaje"
                                        << QStringLiteral("Transacci\u00f3n aprobada: tel\u00e9fono de "
                                                          "Espa\u00f1a \u20ac 5");
    QTest::newRow("no closing tag") << "respuesta_sin_cierre.xml" << false << ""
                                    << "";
    QTest::newRow("two roots") << "respuesta_dos_raices.xml" << false << ""
                               << "";
    QTest::newRow("DOCTYPE with an external entity") << "respuesta_con_doctype.xml" << false << ""
                                                     << "";
    QTest::newRow("page with junk around the XML") << "pagina_con_basura.html" << false << ""
                                                   << "";
}

void TestXmlReply::fixtures() {
    QFETCH(QString, file);
    QFETCH(bool, ok);
    QFETCH(QString, element);
    QFETCH(QString, text);
    const QByteArray bytes = vexa::fakes::netFixture(file);
    // An empty reply is refused as well, so without this check a fixture that came back empty
    // would let every row that expects a refusal pass for the wrong reason.
    QVERIFY(!bytes.isEmpty());
    ReplyDocument doc;
    QCOMPARE(doc.load(bytes), ok);
    if (ok)
        QCOMPARE(doc.text(element), text);
}

// A load replaces the document only when it succeeds. After the cut second reply the first one
// still answers, with "saldo" and 100 rather than "vender", so a caller must look at the result of
// load() before reading. Only clear() drops the document, and from then on even the root's name
// reads as missing.
void TestXmlReply::failedLoadKeepsPreviousDocument() {
    ReplyDocument doc;
    QVERIFY(doc.load("<raiz><operacion>saldo</operacion><saldo>100</saldo></raiz>"));
    QVERIFY(!doc.load("<raiz><operacion>vender</operacion>"));
    QCOMPARE(doc.text("operacion"), QStringLiteral("saldo"));
    QCOMPARE(doc.integer("saldo"), 100);
    doc.clear();
    QVERIFY(!doc.isLoaded());
    QCOMPARE(doc.text("operacion"), QStringLiteral("GetPropertyFailed"));
    QCOMPARE(doc.rootTag(), QStringLiteral("GetPropertyFailed"));
}

// Each row has a DOCTYPE in front of a root that is otherwise complete. The refusal must come from
// the DOCTYPE itself, before any entity is replaced and before any file or address named in it is
// opened.
void TestXmlReply::doctypeIsNeverExpanded_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("internal entity") << QByteArray(
        "<?xml version=\"1.0\"?><!DOCTYPE raiz [<!ENTITY pin \"1234\">]><raiz><pin>&pin;</pin></raiz>");
    QTest::newRow("external entity") << QByteArray(
        "<?xml version=\"1.0\"?><!DOCTYPE raiz [<!ENTITY pin SYSTEM \"file:///etc/hostname\">]>"
        "<raiz><pin>&pin;</pin></raiz>");
    // The body uses no entity at all, so the mere presence of the DOCTYPE has to be enough to
    // refuse it.
    QTest::newRow("external DTD") << QByteArray(
        "<!DOCTYPE raiz SYSTEM \"http://127.0.0.1:1/raiz.dtd\"><raiz><pin>1</pin></raiz>");
    // Kept small on purpose of the check alone: a is 10 characters and b repeats it 10 times, so
    // &b; would become 100 characters if entities were expanded. Each further level would multiply
    // that by 10.
    QTest::newRow("entity expansion bomb") << QByteArray(
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><r>&b;</r>");
}

void TestXmlReply::doctypeIsNeverExpanded() {
    QFETCH(QByteArray, bytes);
    ReplyDocument doc;
    // The document is new, so a failed load leaves nothing to read. The lookup of "pin" confirms
    // that no expanded value, not even a partial one, can be reached.
    QVERIFY(!doc.load(bytes));
    QVERIFY(!doc.isLoaded());
    QCOMPARE(doc.text("pin"), QStringLiteral("GetPropertyFailed"));

    // Without a DOCTYPE an entity of its own is never looked up anywhere: no one declared it, so the reply is
    // not well-formed. The five XML entities and character references are read.
    QVERIFY(!doc.load("<raiz><pin>&pin;</pin><m>a &amp; b &#233;</m></raiz>"));
    // The same reply with only &pin; replaced by 1 loads, which shows that the undeclared entity
    // alone caused the refusal just before.
    QVERIFY(doc.load("<raiz><pin>1</pin><m>a &amp; b &#233;</m></raiz>"));
    QCOMPARE(doc.text("m"), QStringLiteral("a & b \u00e9"));
}

// Nearly all rows spell the same sentence in different bytes and must read as the same text.
// Literals are split after escapes such as \xe9 because the next letter, "f" or "a", is itself a
// hex digit and would be swallowed by the escape.
void TestXmlReply::encoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("mensaje");
    const QString expected = QStringLiteral("Tel\u00e9fono a\u00f1adido \u20ac");
    QTest::newRow("declared windows-1252")
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><raiz><mensaje>Tel\xe9"
                      "fono a\xf1"
                      "adido \x80</mensaje></raiz>")
        << expected;
    // In strict ISO-8859-1 the byte 0x80 is a control character; in Windows-1252 it is the euro
    // sign. The row expects the euro, so the declared name is deliberately not taken literally.
    QTest::newRow("declared ISO-8859-1 read as 1252")
        << QByteArray("<?xml version='1.0' encoding='ISO-8859-1' ?><raiz><mensaje>Tel\xe9"
                      "fono a\xf1"
                      "adido \x80</mensaje></raiz>")
        << expected;
    QTest::newRow("declared UTF-8") << QByteArray(
                                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><raiz><mensaje>") +
                                           expected.toUtf8() + "</mensaje></raiz>"
                                    << expected;
    // Without a declared encoding the bytes decide. Here they form valid UTF-8 and are read as
    // such; in the next row 0xE9 is followed by "f", which cannot be UTF-8, so the same sentence
    // is read as Windows-1252 instead of being refused.
    QTest::newRow("undeclared, UTF-8 bytes")
        << QByteArray("<raiz><mensaje>") + expected.toUtf8() + "</mensaje></raiz>" << expected;
    QTest::newRow("undeclared, 1252 bytes") << QByteArray("<?xml version=\"1.0\" ?><raiz><mensaje>Tel\xe9"
                                                          "fono a\xf1"
                                                          "adido \x80</mensaje></raiz>")
                                            << expected;
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF<raiz><mensaje>") + expected.toUtf8() +
                                            "</mensaje></raiz>"
                                     << expected;
    QTest::newRow("the five undefined 1252 bytes are C1 characters")
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><raiz><mensaje>\x81\x8D\x8F\x90\x9D"
                      "</mensaje></raiz>")
        << QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D");
    // A character reference names a Unicode code point, not a byte of the reply's encoding: 233 is
    // U+00E9, F1 is U+00F1 and 8364 is U+20AC, the euro sign.
    QTest::newRow("character references") << QByteArray("<raiz><mensaje>Tel&#233;fono a&#xF1;adido &#8364;"
                                                        "</mensaje></raiz>")
                                          << expected;
}

void TestXmlReply::encoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, mensaje);
    ReplyDocument doc;
    QVERIFY2(doc.load(bytes), qPrintable(doc.errorText()));
    QCOMPARE(doc.text("mensaje"), mensaje);
}

// One text read three ways: as a whole number, in hundredths and in ten-thousandths. The whole
// number drops the decimals (7.95 gives 7, -1500.50 gives -1500), while the scaled ones round.
// Text that is not a number from end to end reads 0, so 0 can mean a real zero, an unreadable
// value or one out of range.
void TestXmlReply::numbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<qint64>("tenThousandths");
    QTest::newRow("whole") << "2500" << qint64(2500) << qint64(250000) << qint64(25000000);
    QTest::newRow("blanks around") << "  42 \r\n" << qint64(42) << qint64(4200) << qint64(420000);
    QTest::newRow("negative") << "-1500.50" << qint64(-1500) << qint64(-150050) << qint64(-15005000);
    QTest::newRow("plus sign") << "+7" << qint64(7) << qint64(700) << qint64(70000);
    QTest::newRow("decimals") << "7.95" << qint64(7) << qint64(795) << qint64(79500);
    QTest::newRow("rate") << "548.1234" << qint64(548) << qint64(54812) << qint64(5481234);
    QTest::newRow("rounds half away from zero")
        << "548.12345" << qint64(548) << qint64(54812) << qint64(5481235);
    // In hundredths -0.005 is -0.5, exactly half, and goes away from zero to -1. In
    // ten-thousandths it is exactly -50 and needs no rounding.
    QTest::newRow("negative rounds away") << "-0.005" << qint64(0) << qint64(-1) << qint64(-50);
    QTest::newRow("leading point") << ".5" << qint64(0) << qint64(50) << qint64(5000);
    QTest::newRow("trailing point") << "5." << qint64(5) << qint64(500) << qint64(50000);
    // The digits at the front are not kept: a text that is only partly a number gives 0, not 12.
    QTest::newRow("letters after digits") << "12abc" << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("letters") << "abc" << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("thousands separator") << "1,000" << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("two points") << "1.2.3" << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("sign alone") << "-" << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("empty") << "" << qint64(0) << qint64(0) << qint64(0);
    // The marker for a missing element is ordinary text to the number readers, so it gives 0 like
    // any other word. That is how a number read from an absent element becomes 0.
    QTest::newRow("missing element") << "GetPropertyFailed" << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("too large") << "99999999999999999999" << qint64(0) << qint64(0) << qint64(0);
    // The text is the largest 64-bit value, so it fits as a whole number, but times 100 or 10000
    // it does not. The scaled readers then give 0 rather than a wrapped value.
    QTest::newRow("too large once scaled")
        << "9223372036854775807" << qint64(9223372036854775807LL) << qint64(0) << qint64(0);
}

void TestXmlReply::numbers() {
    QFETCH(QString, text);
    QFETCH(qint64, integer);
    QFETCH(qint64, cents);
    QFETCH(qint64, tenThousandths);
    QCOMPARE(vexa::xml::toInteger(text), integer);
    QCOMPARE(vexa::xml::toScaled(text, 2), cents);
    QCOMPARE(vexa::xml::toScaled(text, 4), tenThousandths);

    ReplyDocument doc;
    // The text goes through a real parse, escaped so that no row could break the markup. The
    // parser turns CR LF into LF, so "  42 \r\n" reaches the number reader slightly changed and
    // must still read 42.
    QVERIFY(doc.loadText(QStringLiteral("<raiz><valor>%1</valor></raiz>").arg(text.toHtmlEscaped())));
    QCOMPARE(doc.integer("valor"), integer);
    QCOMPARE(doc.scaled("valor", 2), cents);
}

// A lookup by name searches the whole document in order, whatever the depth, and its result is the
// text exactly as sent, blanks included. Here the first <pin> is the one inside <datos>, ahead of
// the one directly under the root.
void TestXmlReply::readsFirstElementAnywhere() {
    ReplyDocument doc;
    QVERIFY(doc.load("<raiz>\r\n"
                     "  <datos><pin>  1111  </pin><pin>2222</pin></datos>\r\n"
                     "  <pin>3333</pin>\r\n"
                     "  <mensaje>Hola <b>mundo</b><![CDATA[ <y> ]]></mensaje>\r\n"
                     "  <Pin>4444</Pin>\r\n"
                     "</raiz>"));
    QCOMPARE(doc.rootTag(), QStringLiteral("raiz"));
    QCOMPARE(doc.text("pin"), QStringLiteral("  1111  ")); // first in document order, deepest first; as sent
    QCOMPARE(doc.text("Pin"), QStringLiteral("4444")); // names keep their case
    // The text of an element joins its own pieces, those of the elements inside it and its CDATA:
    // "Hola ", "mundo" and " <y> ". The <y> is text because CDATA is not read as markup.
    QCOMPARE(doc.text("mensaje"), QStringLiteral("Hola mundo <y> "));
    // The 11 characters are the line feed, the two blanks before <datos> and the 8 characters of "
    // 1111  ".
    QCOMPARE(doc.text("raiz").left(11), QStringLiteral("\n    1111  ")); // CR LF reads as LF
    QVERIFY(doc.has("datos"));
    QVERIFY(!doc.has("PIN"));
}

// Lookups must follow the document loaded last. The second reply shares the name "pin" with the
// first but differs in its values and attributes, so anything remembered by name from the first
// load would show up here as a wrong answer.
void TestXmlReply::eachLoadReadsItsOwnDocument() {
    ReplyDocument doc;
    QVERIFY(doc.load("<raiz><saldo>100</saldo><raiz>adentro</raiz><pin a=\"1\">1</pin></raiz>"));
    // The text runs through the whole root, including the inner element of the same name: "100",
    // then "adentro", then "1".
    QCOMPARE(doc.text("raiz"), QStringLiteral("100adentro1")); // the root is the first of its name
    QCOMPARE(doc.attribute("pin", "a"), QStringLiteral("1"));
    QVERIFY(doc.load("<otra><pin>2</pin><datos><pin a=\"3\">3</pin></datos></otra>"));
    QVERIFY(!doc.has("saldo")); // nothing of the previous document is read any more
    QCOMPARE(doc.text("saldo"), QStringLiteral("GetPropertyFailed"));
    QCOMPARE(doc.text("raiz"), QStringLiteral("GetPropertyFailed"));
    QCOMPARE(doc.text("pin"), QStringLiteral("2"));
    QCOMPARE(doc.attribute("pin", "a"), QStringLiteral("GetPropertyFailed")); // the first pin has none
    QCOMPARE(doc.text(QString()), QStringLiteral("GetPropertyFailed"));
    // The document must go along with the move, so the new object answers without loading again.
    // The old one is not read after this.
    ReplyDocument moved(std::move(doc));
    QCOMPARE(moved.text("pin"), QStringLiteral("2"));
    QCOMPARE(moved.integer("pin"), 2);
}

// Missing and empty are different answers: an absent element or attribute gives the marker, one
// that is present but empty gives an empty string. Numbers lose that difference, since both read
// 0, so a caller who needs to know must read the text or ask has().
void TestXmlReply::missingElementsAndAttributes() {
    ReplyDocument doc;
    QVERIFY(doc.load("<raiz><operacion>vender</operacion><tipo tasa=\"548.12\" vacio=\"\"/><tipo tasa=\"9\"/>"
                     "<vacio></vacio></raiz>"));
    QCOMPARE(doc.text("pin"), QStringLiteral("GetPropertyFailed"));
    QCOMPARE(doc.integer("pin"), 0);
    QCOMPARE(doc.scaled("pin", 4), 0);
    QCOMPARE(doc.text("vacio"), QString());                            // present but empty is not missing
    QCOMPARE(doc.attribute("tipo", "tasa"), QStringLiteral("548.12")); // from the first element of the name
    // An attribute comes back as text and is converted separately: 548.12 times 10000 is 5481200.
    QCOMPARE(vexa::xml::toScaled(doc.attribute("tipo", "tasa"), 4), 5481200);
    QCOMPARE(doc.attribute("tipo", "vacio"), QString());
    QCOMPARE(doc.attribute("tipo", "otro"), QStringLiteral("GetPropertyFailed"));
    QCOMPARE(doc.attribute("nada", "tasa"), QStringLiteral("GetPropertyFailed"));
}

// Indexes start at 0 and follow document order across parents, so the <sorteo> inside <grupo>
// takes place 1. An index past the end or below zero gives the marker, which lets a caller probe
// without asking for count() first.
void TestXmlReply::itemsAndCount() {
    ReplyDocument doc;
    QVERIFY(
        doc.load("<raiz><sorteo>10</sorteo><grupo><sorteo>20</sorteo></grupo><sorteo>30</sorteo></raiz>"));
    QCOMPARE(doc.count("sorteo"), 3);
    QCOMPARE(doc.count("nada"), 0);
    QCOMPARE(doc.item("sorteo", 0), QStringLiteral("10"));
    QCOMPARE(doc.item("sorteo", 1), QStringLiteral("20"));
    QCOMPARE(doc.item("sorteo", 2), QStringLiteral("30"));
    QCOMPARE(doc.item("sorteo", 3), QStringLiteral("GetPropertyFailed"));
    QCOMPARE(doc.item("sorteo", -1), QStringLiteral("GetPropertyFailed"));
}

void TestXmlReply::recordsAreReadFromTheirOwnElement() {
    // The second sale lacks its <pin>: reading element by element across the document would give the third
    // sale's PIN to the second and shift every row after it.
    ReplyDocument doc;
    QVERIFY(doc.load(
        "<respuesta>\r\n"
        "  <venta id=\"1\"><telefono>88880001</telefono><pin>111</pin><monto>1000</monto></venta>\r\n"
        "  <venta id=\"2\"><telefono>88880002</telefono><monto>2000</monto></venta>\r\n"
        "  <venta id=\"3\"><telefono>88880003</telefono><pin>333</pin><monto>abc</monto></venta>\r\n"
        "</respuesta>"));
    // One reader per <venta>, each searching only inside its own element. A field missing from one
    // sale therefore stays missing there instead of being taken from the next.
    const QVector<vexa::xml::RecordReader> ventas = doc.records("venta");
    QCOMPARE(ventas.size(), 3);
    QCOMPARE(ventas[0].text("pin"), QStringLiteral("111"));
    QCOMPARE(ventas[1].text("pin"), QStringLiteral("GetPropertyFailed"));
    QVERIFY(!ventas[1].has("pin"));
    QCOMPARE(ventas[1].text("telefono"), QStringLiteral("88880002"));
    QCOMPARE(ventas[1].scaled("monto", 2), 200000);
    QCOMPARE(ventas[2].text("pin"), QStringLiteral("333"));
    // The amount "abc" is present but not a number, so it reads 0 just as an absent one would;
    // has() and text() still tell the two apart.
    QCOMPARE(ventas[2].integer("monto"), 0);
    QCOMPARE(ventas[2].attribute("id"), QStringLiteral("3"));
    QCOMPARE(ventas[2].attribute("nada"), QStringLiteral("GetPropertyFailed"));
    QCOMPARE(ventas[0].tag(), QStringLiteral("venta"));

    // A reader keeps its document alive on its own, and a new load does not change it.
    vexa::xml::RecordReader kept = ventas[2];
    // The document is first replaced by another load and then by an empty object. The reader taken
    // before both must still give the third sale's telephone.
    QVERIFY(doc.load("<otra/>"));
    doc = ReplyDocument();
    QCOMPARE(kept.text("telefono"), QStringLiteral("88880003"));
    // A reader made without an element can be questioned too: it reports itself as invalid and
    // answers with the marker, so callers may chain lookups without checking each step.
    QVERIFY(!vexa::xml::RecordReader().isValid());
    QCOMPARE(vexa::xml::RecordReader().text("x"), QStringLiteral("GetPropertyFailed"));
}

void TestXmlReply::nestedRecordsKeepTheirOwnFields() {
    // Offers nested inside each other (a page the server should not send, but may): each offer's fields are
    // its own, never a field of an offer inside it; a field placed deeper than a direct child (in a wrapper)
    // is still found.
    ReplyDocument doc;
    // The records come in the order of their opening tags: A, B inside A, C inside B, then D, and
    // E inside D's <location>. Nesting goes three deep so that a field can be sought both from an
    // outer offer inwards and from an inner one outwards.
    QVERIFY(doc.load("<lista>"
                     "<offers><identifier>A</identifier><datos><price>100</price></datos>"
                     "  <offers><identifier>B</identifier><price>200</price><discount>5</discount>"
                     "    <location><description>Escazu</description></location>"
                     "    <offers><identifier>C</identifier></offers>"
                     "  </offers>"
                     "  <title>Cena</title>"
                     "</offers>"
                     "<offers>D<location><offers><identifier>E</identifier>"
                     "<location><description>Heredia</description></location></offers></location></offers>"
                     "</lista>"));
    const QVector<vexa::xml::RecordReader> o = doc.records("offers");
    QCOMPARE(o.size(), 5);
    QCOMPARE(o[0].text("identifier"), QStringLiteral("A"));
    QCOMPARE(o[0].text("price"), QStringLiteral("100")); // in a wrapper of its own
    QCOMPARE(o[0].text("title"), QStringLiteral("Cena"));  // after the offer nested in it
    QVERIFY(!o[0].has("discount"));                         // the nested offer's, not its own
    QCOMPARE(o[0].text("discount"), QStringLiteral("GetPropertyFailed"));
    QVERIFY(!o[0].child("location").isValid());
    // The nested offer is left out whole, but the blanks around it belong to A: two before it and
    // two after it make the four between "100" and "Cena".
    QCOMPARE(o[0].ownText(), QStringLiteral("A100    Cena"));
    QCOMPARE(o[1].text("identifier"), QStringLiteral("B"));
    QCOMPARE(o[1].integer("discount"), 5);
    QCOMPARE(o[1].child("location").text("description"), QStringLiteral("Escazu"));
    QCOMPARE(o[2].text("identifier"), QStringLiteral("C"));
    // B has a price, but C, nested in B, has none. A record does not borrow a field from the one
    // around it either.
    QVERIFY(!o[2].has("price"));
    // A field's reader leaves out the records nested in it as well, and so does its text.
    QCOMPARE(o[3].ownText(), QStringLiteral("D"));
    QVERIFY(o[3].child("location").isValid());
    QCOMPARE(o[3].child("location").text("description"), QStringLiteral("GetPropertyFailed"));
    // The <location> exists, so the answer is an empty text and not the marker. All it holds is
    // offer E, which is not part of D.
    QCOMPARE(o[3].text("location"), QString());
    QCOMPARE(o[4].child("location").text("description"), QStringLiteral("Heredia"));
}

// The checked readers: limit is the most a field holds in magnitude once scaled; std::nullopt (here -1 with
// ok false) past it or past 64 bits, where toScaled reads 0 and a product used to wrap.
void TestXmlReply::checkedNumbers_data() {
    // Rows that must be refused carry ok false and the value 0, because checkedNumbers() turns
    // std::nullopt into 0 before comparing. The ok column is what separates them from rows that
    // really read 0.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");
    const qint64 any = vexa::xml::AnyInt64;
    // decimalLimit() takes the total number of digits and gives the largest number with that many:
    // 7 digits allow 9999999, which is 99999.99 once two of them are decimals. The decimals are
    // passed separately, so limit and scale have to match.
    const qint64 money = vexa::xml::decimalLimit(7); // DECIMAL(7,2)
    const qint64 rate = vexa::xml::decimalLimit(11); // DECIMAL(11,4)
    QTest::newRow("64 bits largest") << "9223372036854775807" << 0 << any << true << qint64(9223372036854775807LL);
    QTest::newRow("64 bits one past") << "9223372036854775808" << 0 << any << false << qint64(0);
    QTest::newRow("64 bits smallest") << "-9223372036854775807" << 0 << any << true
                                      << qint64(-9223372036854775807LL);
    QTest::newRow("64 bits one below") << "-9223372036854775809" << 0 << any << false << qint64(0);
    // Times 100 this is exactly 9223372036854775807, the largest 64-bit value. The next row is one
    // hundredth more and no longer fits.
    QTest::newRow("64 bits once scaled") << "92233720368547758.07" << 2 << any << true
                                         << qint64(9223372036854775807LL);
    QTest::newRow("64 bits once scaled one past") << "92233720368547758.08" << 2 << any << false << qint64(0);
    // Scaled, this is 9223372036854775807.5. The digits before the half still fit, but rounding
    // away from zero adds one and passes the limit, so the range must be checked after rounding as
    // well.
    QTest::newRow("rounding past 64 bits") << "92233720368547758.075" << 2 << any << false << qint64(0);
    QTest::newRow("money largest") << "99999.99" << 2 << money << true << qint64(9999999);
    QTest::newRow("money smallest") << "-99999.99" << 2 << money << true << qint64(-9999999);
    QTest::newRow("money one past") << "100000.00" << 2 << money << false << qint64(0);
    QTest::newRow("money one below") << "-100000" << 2 << money << false << qint64(0);
    // 99999.995 is 9999999.5 hundredths and rounds to 10000000, one past the limit, while
    // 99999.994 is 9999999.4 and rounds down to 9999999, which fits.
    QTest::newRow("money rounds past") << "99999.995" << 2 << money << false << qint64(0);
    QTest::newRow("money rounds within") << "99999.994" << 2 << money << true << qint64(9999999);
    QTest::newRow("rate largest") << "9999999.9999" << 4 << rate << true << qint64(99999999999);
    QTest::newRow("rate one past") << "10000000" << 4 << rate << false << qint64(0);
    // Text that is no number gives a value of 0, not std::nullopt. An empty result therefore says
    // one thing only: a number was there and was too large.
    QTest::newRow("no number reads 0") << "12abc" << 2 << money << true << qint64(0);
    QTest::newRow("missing element reads 0") << "GetPropertyFailed" << 2 << money << true << qint64(0);
}

void TestXmlReply::checkedNumbers() {
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(qint64, limit);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    const std::optional<qint64> read = vexa::xml::checkedScaled(text, decimals, limit);
    QCOMPARE(read.has_value(), ok);
    QCOMPARE(read.value_or(0), value);
    ReplyDocument doc;
    QVERIFY(doc.loadText(QStringLiteral("<raiz><r><valor>%1</valor></r></raiz>").arg(text)));
    // The document, a record and the free function must agree, including on when there is no
    // value, so the optionals themselves are compared rather than their contents.
    QCOMPARE(doc.checkedScaled("valor", decimals, limit), read);
    // value(0) gives a default reader when the list is empty, where an index would go out of
    // bounds.
    QCOMPARE(doc.records("r").value(0).checkedScaled("valor", decimals, limit), read);
    if (decimals == 0)
        QCOMPARE(doc.checkedInteger("valor", limit), read);
}

void TestXmlReply::checkedProducts_data() {
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    // A divisor of 0 is only a switch for the test: checkedProducts() then calls checkedProduct(),
    // and no division takes place.
    QTest::addColumn<qint64>("divisor"); // 0: the plain product
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 money = vexa::xml::decimalLimit(7);
    QTest::newRow("64 bits largest") << max << qint64(1) << qint64(0) << max << true << max;
    // The first factor is 2 to the 62nd power; doubled it is 2 to the 63rd, one more than a signed
    // 64-bit number holds.
    QTest::newRow("64 bits one past") << qint64(4611686018427387904) << qint64(2) << qint64(0) << max << false
                                      << qint64(0);
    QTest::newRow("64 bits smallest") << -max << qint64(1) << qint64(0) << max << true << -max;
    QTest::newRow("whole colones largest") << qint64(99999) << qint64(100) << qint64(0) << money << true
                                           << qint64(9999900);
    // 100000 times 100 is 10000000, past the limit of 9999999, although it is far from filling 64
    // bits. The row above, 99999 times 100, stays below with 9999900.
    QTest::newRow("whole colones one past") << qint64(100000) << qint64(100) << qint64(0) << money << false
                                            << qint64(0);
    QTest::newRow("whole colones one below") << qint64(-100000) << qint64(100) << qint64(0) << money << false
                                             << qint64(0);
    // 500 cents x 540.1234 = 2700.617 colones; halves go away from zero.
    QTest::newRow("rate rounds up") << qint64(500) << qint64(5401234) << qint64(1000000) << max << true
                                    << qint64(2701);
    // -500000 divided by 1000000 is -0.5 and goes to -1. The next row is 0.499999 and goes to 0,
    // so the two rows pin the border on both sides.
    QTest::newRow("half away from zero") << qint64(-1) << qint64(500000) << qint64(1000000) << max << true
                                         << qint64(-1);
    QTest::newRow("just below half") << qint64(1) << qint64(499999) << qint64(1000000) << max << true
                                     << qint64(0);
    // The product is 9223372036854776000, which is 193 more than 64 bits hold. Divided by 10000000
    // it would be about 922337203685 and would fit, yet it is refused: the product has to fit
    // before it is divided.
    QTest::newRow("rounded product past 64 bits") << qint64(2000) << qint64(4611686018427388) << qint64(10000000)
                                                  << max << false << qint64(0);
    // Half of the largest value is 4611686018427387903.5 and rounds up. Adding half the divisor to
    // the product before dividing would already pass 64 bits here, so the rounding must not be
    // done that way in a 64-bit integer.
    QTest::newRow("rounded largest") << max << qint64(1) << qint64(2) << max << true << qint64(4611686018427387904);
    // The limit applies to the result after the division: 99999 is refused against 99998.
    QTest::newRow("rounded past its limit") << qint64(99999) << qint64(1000000) << qint64(1000000) << qint64(99998)
                                            << false << qint64(0);
}

void TestXmlReply::checkedProducts() {
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(qint64, divisor);
    QFETCH(qint64, limit);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    const std::optional<qint64> result = divisor == 0 ? vexa::xml::checkedProduct(a, b, limit)
                                                      : vexa::xml::checkedRoundedProduct(a, b, divisor, limit);
    QCOMPARE(result.has_value(), ok);
    QCOMPARE(result.value_or(0), value);
}

// select() takes an XPath expression, which can reach an element by its path or an attribute with
// @. An expression that matches nothing and one that is malformed, as in the last check, give the
// same marker, so a typing mistake in a path looks like missing data.
void TestXmlReply::xpathSelect() {
    ReplyDocument doc;
    QVERIFY(doc.load("<resultado><sorteos><sorteo numero=\"4512\"><fecha>2024-05-01</fecha></sorteo>"
                     "</sorteos></resultado>"));
    QCOMPARE(doc.select("/resultado/sorteos/sorteo/fecha"), QStringLiteral("2024-05-01"));
    QCOMPARE(doc.select("//sorteo/@numero"), QStringLiteral("4512"));
    QCOMPARE(doc.select("//nada"), QStringLiteral("GetPropertyFailed"));
    QCOMPARE(doc.select("///["), QStringLiteral("GetPropertyFailed"));
}

// Every element of a name, in document order, each read from its own element. Where no element of the name is
// nested in another, the list is the same as reading each index with item().
void TestXmlReply::itemsAreEachElementsOwnText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("likeItem");
    QTest::newRow("flat") << QByteArray("<r><l>uno</l><l>dos</l><l>tres</l></r>") << QStringList{"uno", "dos", "tres"}
                          << true;
    // Empty elements stay in the list as empty strings. Dropping them would move "cuatro" from
    // index 3 to 1 and break any pairing with another list by position.
    QTest::newRow("empty ones keep their place")
        << QByteArray("<r><l>uno</l><l/><l></l><l>cuatro</l></r>") << QStringList{"uno", "", "", "cuatro"} << true;
    QTest::newRow("markup, blanks and references inside one")
        << QByteArray("<r><l> a <b>b</b> &amp; c </l><l>\r\n</l></r>") << QStringList{" a b & c ", "\n"} << true;
    QTest::newRow("under different parents, other elements between")
        << QByteArray("<r><x><l>1</l><n>no</n></x><l>2</l><y><z><l>3</l></z></y></r>")
        << QStringList{"1", "2", "3"} << true;
    QTest::newRow("none") << QByteArray("<r><n>1</n></r>") << QStringList{} << true;
    QTest::newRow("the root itself") << QByteArray("<l>a<l>b</l></l>") << QStringList{"a", "b"} << false;
    // The outer element gives "AC": its text before and after the nested one, which is listed
    // apart as "B". Such rows set likeItem to false and skip the comparison with item().
    QTest::newRow("one nested in another is its own")
        << QByteArray("<r><l>A<l>B</l>C</l><l>D</l></r>") << QStringList{"AC", "B", "D"} << false;
}

// The size of the list must equal count() in every row, nested ones included, so that an index
// valid for one is valid for the other.
void TestXmlReply::itemsAreEachElementsOwnText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, texts);
    QFETCH(bool, likeItem);
    ReplyDocument doc;
    QVERIFY(doc.load(bytes));
    QCOMPARE(doc.items("l"), texts);
    QCOMPARE(doc.count("l"), int(texts.size()));
    if (likeItem)
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(doc.item("l", i), texts.at(i));
    QVERIFY(ReplyDocument().items("l").isEmpty()); // nothing loaded
}

// This writes main() with a QCoreApplication, so the tests run without a display. The .moc include
// is needed because a class with Q_OBJECT is declared in a .cpp file; it has to come after the
// class, but member functions may still be defined below it.
QTEST_GUILESS_MAIN(TestXmlReply)
#include "tst_xml_reply.moc"

// Fed one byte at a time, the watcher lets a parse happen only where the reply can be whole: once the root's
// closing tag (or the end of an empty root) has come and the bytes end at a ">".
void TestXmlReply::replyEndWaitsForTheRootsClosingTag_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("parsesAt"); // number of bytes gathered at each allowed parse
    const QByteArray plain = "<?xml version=\"1.0\"?>\r\n<raiz>\r\n  <a>1</a>\r\n</raiz>\r\n";
    // Only the > of </raiz> allows a parse. The CR and LF after it bring the count to the full
    // size but do not end in >, so the same reply is not parsed again for them.
    QTest::newRow("declaration, root, blanks after") << plain << QList<int>{int(plain.size()) - 2};
    QTest::newRow("empty root") << QByteArray(" <raiz/>") << QList<int>{8};
    QTest::newRow("empty root with attributes") << QByteArray("<raiz a='1' />") << QList<int>{14};
    // The root's tag ends at byte 19. The > characters inside quotes come earlier and must not be
    // taken for its end, nor the quoted /> for an empty root.
    QTest::newRow("quoted > and /> in the root's tag")
        << QByteArray("<raiz a='/>' b=\">\"><c/></raiz>") << QList<int>{30};
    // The watcher does not count nesting: the inner </raiz> at byte 19 already allows a parse.
    // That one cannot succeed, since the root is still open, and the second at byte 26 does. An
    // early attempt costs time; a missed one would leave the reply unread.
    QTest::newRow("an element named like the root inside it")
        << QByteArray("<raiz><raiz></raiz></raiz>") << QList<int>{19, 26};
    QTest::newRow("closing tag in a comment before the root")
        << QByteArray("<!-- </raiz> --><raiz>1</raiz>") << QList<int>{30};
    QTest::newRow("blank inside the closing tag") << QByteArray("<raiz>1</raiz >") << QList<int>{15};
    // The root is complete at byte 7, so a parse is allowed there, and again at 17 when the
    // comment closes with another >.
    QTest::newRow("comment after the root") << QByteArray("<raiz/><!-- x -->") << QList<int>{7, 17};
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF<r>1</r>") << QList<int>{11};
    QTest::newRow("text before the root never parses")
        << QByteArray("Servicio no disponible <raiz></raiz>") << QList<int>{};
    QTest::newRow("DOCTYPE never parses") << QByteArray("<!DOCTYPE raiz><raiz></raiz>") << QList<int>{};
    // What the reader refuses before the root, the watcher never lets be parsed either.
    QTest::newRow("line break before the declaration never parses")
        << QByteArray("\r\n<?xml version=\"1.0\"?><raiz/>") << QList<int>{};
    QTest::newRow("declaration after a comment never parses")
        << QByteArray("<!-- x --><?XML version=\"1.0\"?><raiz/>") << QList<int>{};
    QTest::newRow("reference before the root never parses") << QByteArray("&#xA;<raiz/>") << QList<int>{};
    QTest::newRow("second byte-order mark never parses")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF<raiz/>") << QList<int>{};
    QTest::newRow("byte-order mark, declaration") << QByteArray("\xEF\xBB\xBF<?xml version='1.0'?><r/>")
                                                   << QList<int>{28};
    // The instruction's name only begins with xml, so it is not a declaration and may follow a
    // blank.
    QTest::newRow("a processing instruction named like it after a blank")
        << QByteArray(" <?xml-stylesheet href='a'?><r/>") << QList<int>{32};
    // A root's name with bytes that are not valid UTF-8: the closing tag is the name as the reader decodes it.
    const QByteArray utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"; // 38 bytes
    // 0xFF and 0xFE can never occur in UTF-8, so a decoder puts the same replacement character for
    // each and the two names become equal. Comparing raw bytes would miss this closing tag. The
    // sum is the 38 bytes of the declaration plus the 23 that follow.
    QTest::newRow("declared UTF-8, other invalid bytes in the closing name")
        << QByteArray(utf8 + "<raiz\xFF><a>1</a></raiz\xFE>") << QList<int>{38 + 23};
    QTest::newRow("declared UTF-8, a sequence cut short in both names")
        << QByteArray(utf8 + "<r\xC3x>1</r\xE2x>") << QList<int>{38 + 12};
    QTest::newRow("byte-order mark, invalid byte opening the names")
        << QByteArray("\xEF\xBB\xBF<\x80r>1</\xBFr>") << QList<int>{13};
    // Nothing declares UTF-8 here and 0xFF is not valid in it, so the bytes read as Windows-1252,
    // where 0xFF is a letter like any other and both names match.
    QTest::newRow("same invalid bytes in both names") << QByteArray("<raiz\xFF>1</raiz\xFF>") << QList<int>{16};
    // </raizx> begins with the root's name but is another element, so the match must run to the
    // end of the name; byte 21 allows no parse.
    QTest::newRow("a longer name is not the root's closing tag")
        << QByteArray("<raiz><raizx></raizx>1</raiz>") << QList<int>{29};
    // The names differ in one letter, U+00ED against U+00EF, and both are valid UTF-8. Nothing is
    // replaced, so they stay different and the root is never closed.
    QTest::newRow("valid UTF-8 names that differ never close it")
        << QByteArray(utf8 + "<ra\xC3\xADz>1</ra\xC3\xAFz>") << QList<int>{};
}

// The watcher is given all bytes gathered so far, not just the new one, and remembers between
// calls how far it has got. It must therefore see a buffer that only grows, and reset() has to
// come before another reply, as it does here before the second pass.
void TestXmlReply::replyEndWaitsForTheRootsClosingTag() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, parsesAt);
    vexa::xml::ReplyEnd end;
    QByteArray gathered;
    QList<int> at;
    for (char c : bytes) {
        gathered.append(c);
        if (end.mayBeComplete(gathered))
            at << int(gathered.size());
    }
    QCOMPARE(at, parsesAt);
    // Whole in one packet: one parse when there is any.
    end.reset();
    // The whole reply in one call must give the same verdict as byte by byte, even where several
    // parses were allowed on the way.
    QCOMPARE(end.mayBeComplete(bytes), !parsesAt.isEmpty());
    QVERIFY(!end.mayBeComplete(bytes)); // the same bytes again: nothing new to try
    // Every reply the reader loads is let through, and none of those it refuses.
    QCOMPARE(ReplyDocument().load(bytes), !parsesAt.isEmpty());
}
