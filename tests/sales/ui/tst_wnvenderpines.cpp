// The PIN sale window offscreen, driven through its controls' object names against the authorisation server
// double, with the sign-in kit answering from a script, the real confirmation window and the recording printer
// driver or the print file.
#include "SaleWindowFixture.h"
#include "fakes/WindowDriving.h"

#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/print/PrinterDriver.h"
#include "platform/print/EscPos.h"
#include "sales/ui/wnVenderPines.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace vexa;
using namespace vexa::login;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;
namespace tt = vexa::telemas::testing;
using fakes::click;
using fakes::control;
using fakes::cuandoAparezca;

namespace {

// The texts of a list's rows, columns joined by "|".
QStringList renglones(QTreeWidget* l) {
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i) {
        QStringList celdas;
        // Empty cells are kept, so a row always has as many parts as the list has columns:
        // "12|Funda Celular|    12,500" for three.
        for (int c = 0; c < l->columnCount(); ++c)
            celdas << l->topLevelItem(i)->text(c);
        out << celdas.join("|");
    }
    return out;
}

// Clicks the row of a list whose first column reads `texto`.
void elegir(QWidget* w, const QString& lista, const QString& texto) {
    auto* l = control<QTreeWidget>(w, lista);
    // A failed check here leaves only this helper; the calling test is marked as failed but
    // carries on with its next line.
    QVERIFY(l && l->isEnabled());
    QTreeWidgetItem* it = nullptr;
    // There is no early exit, so with duplicate texts the last matching row is the one clicked.
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        if (l->topLevelItem(i)->text(0) == texto)
            it = l->topLevelItem(i);
    QVERIFY2(it, qPrintable(texto));
    // The item's rectangle is usable for a click only when the row is in view, so scrolling comes
    // first.
    l->scrollToItem(it);
    // The rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the list itself.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(it).center());
}

// Builds a company-list reply with all the codes first and then all the names, so a code and its
// name are paired by position. For MUD and CLE the order is MUD, CLE, Mudis, Consulta Legal.
QByteArray pinDis(const QList<QPair<QString, QString>>& empresas) {
    QList<QPair<QString, QString>> e = {{"operacion", "pin_dis"}};
    for (const auto& p : empresas)
        e << QPair<QString, QString>{"codigo", p.first};
    for (const auto& p : empresas)
        e << QPair<QString, QString>{"nombre", p.second};
    return AuthServerDouble::replyXml(e);
}

// Builds a type-list reply with one "tipo" element per entry: the code is its text, the name and
// value are attributes. Each inner list must hold code, name and value in that order, as the three
// are read by index without a check.
QByteArray tipoPin(const QList<QStringList>& tipos) {
    QList<AuthServerDouble::ReplyElement> e = {{"operacion", "tipo_pin", {}}};
    for (const QStringList& t : tipos)
        e << AuthServerDouble::ReplyElement{"tipo", t[0], {{"nombre", t[1]}, {"valor", t[2]}}};
    return AuthServerDouble::replyXmlWithAttributes(e);
}

// Builds a sale reply with a fixed value, date, time and days. The PIN is put in exactly as given,
// so a caller that wants it scrambled must do that first. A saldobajo of "1" raises the
// low-balance flag.
QByteArray respuesta(const QString& pin, const QString& correlativo, const QString& serie, const QString& pinmsg1,
                     const QString& saldobajo = "0") {
    return AuthServerDouble::replyXml({{"operacion", "respuesta"},
                                       {"pin", pin},
                                       {"valor", "2500"},
                                       {"correlativo", correlativo},
                                       {"num_serie", serie},
                                       {"fecha", QString::number(storage::clock::dayNumber(QDate(2024, 3, 5)))},
                                       {"hora", QString::number(storage::clock::timeNumber(QTime(9, 30)))},
                                       {"saldobajo", saldobajo},
                                       {"dias_exp", "90"},
                                       {"msg", "PIN vendido"},
                                       {"pinmsg1", pinmsg1},
                                       {"pinmsg2", "Gracias por su compra"}});
}

// Loads an expected print stream kept in readable notation and turns it into the raw bytes the
// print file should hold. A missing or malformed file ends the whole run through qFatal, because
// QVERIFY cannot be used in a function that returns a value.
QByteArray serialGolden(const QString& name) {
    QFile f(QStringLiteral(VEXA_TEST_DATA "/pines/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing golden %s", qPrintable(name));
    QByteArray out;
    QString error;
    if (!escpos::fromReadable(QString::fromUtf8(f.readAll()), &out, &error))
        qFatal("bad golden %s", qPrintable(error));
    return out;
}

} // namespace

// Runs PIN sales from the company list through the type list and both confirmations to the stored
// row, the print file and the messages. Each test first scripts the server's replies, then opens
// the window with abrir, picks rows with elegir and arms the confirmation dialog before clicking
// the sell button. Replies arrive through the event loop, so a list is polled until filled before
// a row is picked. The terminal is renewed by startCase for every test, while the temporary folder
// and the collected questions belong to the class. QObject stays the first base, as moc requires.
class TestWnVenderPines : public QObject, public SaleWindowFixture<wnVenderPines, EntornoVentanaVenderPines> {
    Q_OBJECT

    QTemporaryDir archivos_;
    // Outlives a single test, so init empties it.
    QStringList preguntas_;

    // Every question is answered yes and kept as "title: text".
    EntornoVentanaVenderPines entorno() override {
        // Starts from the shared environment and replaces only the yes/no question, leaving the
        // other hooks as the fixture sets them.
        EntornoVentanaVenderPines e = SaleWindowFixture::entorno();
        e.preguntar = [this](QWidget*, const QString& texto, const QString& titulo) {
            preguntas_ << titulo + ": " + texto;
            return true;
        };
        return e;
    }

    wnVenderPines* abrir(const QString& modo, const QByteArray& lista, const QString& login = "mrojas") {
        // The reply is in place before the window exists, so the company request made on opening
        // finds its answer.
        t_->server.setReply("pin_dis", ScriptedReply::whole(lista));
        return openFor(login, modo);
    }

    // Receipts to the print file, with the drawer kick, TM-950 on and no cut; the port cannot open.
    QString imprimirAArchivo() {
        storage::TypedTable<storage::Configuracion> tabla;
        // qFatal instead of QVERIFY, since this function returns a value.
        if (!tabla.open())
            qFatal("configuracion");
        // The result is dereferenced unchecked: the configuration row with code 1 must already
        // exist in the new terminal.
        storage::Configuracion c = *tabla.get("CON:XCONCODIGO", {1});
        c.GATEWAYSWITCH = 1;
        c.USEFTP = 1;
        c.RS232 = 1;
        tabla.put(c);
        t_->glo.CORTEPAPELTM = 0;
        t_->glo.LFTM = 2;
        t_->glo.IMPRIMIRARCHIVO = 1;
        // The running test's name goes into the file name, so two tests sharing the folder never
        // read each other's receipt.
        t_->glo.NOMBREARCIVO = archivos_.filePath(QString("recibo-%1.txt").arg(QTest::currentTestFunction()));
        // The folder "no-existe" is never created, so an attempt to open the port would fail and
        // show up as a message.
        t_->deployment.setValue("com1", archivos_.filePath("no-existe/tty"));
        return t_->glo.NOMBREARCIVO;
    }

    // Arms the acceptance of the next confirmation dialog and returns at once. Call it before the
    // click on the sell button, which does not come back until that dialog has been answered.
    void aceptarConfirmacion() {
        cuandoAparezca("ConfirmarVenta", [](QWidget* d) {
            QTest::mouseClick(control<QAbstractButton>(d, "BTNACCEPTAR"), Qt::LeftButton);
        });
    }

  private slots:
    void initTestCase() {
        setUpClerks(
            {{"mrojas", "Maria Rojas", {{"wnVenderPines", 1}}}, {"pedro", "Pedro Vega", {{"wnVenderPines", 0}}}});
    }

    void init() {
        // Has to come first, because the lines below write into the terminal it creates.
        startCase();
        t_->glo.TEXTWWW = "www.vexa.example";
        t_->deployment.setValue("WebConsultaLegal", "www.consultalegal.example");
        t_->deployment.setValue("WebTiti", "www.titi.example");
        t_->deployment.setValue("WebMudis", "www.mudis.example");
        preguntas_.clear();
    }

    void cleanup() { endCase(); }

    void cleanupTestCase() { ds_CloseTables(); }

    void opensWithItsControlsAndTheCompanies() {
        // The companies are sent in neither code nor name order, so the sorted list checked below
        // is the window's own work.
        wnVenderPines* w = abrir("0", pinDis({{"MUD", "Mudis"}, {"CLE", "Consulta Legal"}, {"TITI", "TITI Online"}}));
        QVERIFY(w);
        QCOMPARE(ui_->titles.value(0), QString("QRCliente | wnVenderPines"));
        QCOMPARE(w->windowTitle(), QString("Venta de Pines"));
        // One entry while the window is open; the end of the test checks that closing takes it out
        // again.
        QCOMPARE(t_->glo.colaAPPNUM.size(), 1);
        auto* tabs = control<QTabWidget>(w, "SHEET1");
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(tabs->tabText(0), QString("Ventas de productos PINES"));
        QCOMPARE(control<QLabel>(w, "PROMPT1")->text(), QString("Producto:"));
        QCOMPARE(control<QLabel>(w, "PROMPT2")->text(), QString("Tipos de productos"));
        auto* lista1 = control<QTreeWidget>(w, "LIST1");
        auto* lista2 = control<QTreeWidget>(w, "LIST2");
        QCOMPARE(lista1->headerItem()->text(0), QString("Nombre"));
        QCOMPARE((QStringList{lista2->headerItem()->text(0), lista2->headerItem()->text(1), lista2->headerItem()->text(2)}),
                 (QStringList{"Codigo", "Nombre", "Valor"}));
        QCOMPARE(control<QAbstractButton>(w, "BUTTON1")->text(), QString("Vender"));
        // Selling stays off until a type is chosen. Picking a company alone, further down, does
        // not switch it on.
        QVERIFY(!control<QAbstractButton>(w, "BUTTON1")->isEnabled());
        QCOMPARE(control<QAbstractButton>(w, "CLOSE")->text(), QString("Cerrar"));
        QTRY_COMPARE(renglones(lista1), (QStringList{"Consulta Legal", "Mudis", "TITI Online"}));
        QVERIFY(lista1->isVisible());
        // With no company chosen IMAGE6 is the one showing; picking Mudis swaps it for IMAGE3.
        QVERIFY(control<QLabel>(w, "IMAGE6")->isVisible());
        for (const char* n : {"IMAGE1", "IMAGE2", "IMAGE3"})
            QVERIFY2(!control<QLabel>(w, n)->isVisible(), n);
        // Comparing with a one-element list checks both the exact bytes and that the companies
        // were asked for only once.
        QCOMPARE(t_->recibidas("pin_dis"), QList<QByteArray>{tt::golden("../pines/pin_dis.xml")});

        // Set before the company is clicked, since that click is what asks for the types.
        t_->server.setReply("tipo_pin", ScriptedReply::whole(tipoPin({{"12", "Funda Celular", "12500"}})));
        elegir(w, "LIST1", "Mudis");
        // The value is grouped and right-aligned to ten characters: 12500 becomes four spaces and
        // "12,500".
        QTRY_COMPARE(renglones(lista2), QStringList{"12|Funda Celular|    12,500"});
        QVERIFY(control<QLabel>(w, "IMAGE3")->isVisible());
        QVERIFY(!control<QLabel>(w, "IMAGE6")->isVisible());
        QVERIFY(!control<QAbstractButton>(w, "BUTTON1")->isEnabled());
        elegir(w, "LIST2", "12");
        QVERIFY(control<QAbstractButton>(w, "BUTTON1")->isEnabled());
        QVERIFY(w->close());
        QVERIFY(t_->glo.colaAPPNUM.isEmpty());
    }

    void refusedOpenings() { checkRefusedOpenings(QString("0")); }

    // Mode "1" with a list lacking TITI: the TITI types are asked for, listed by code and cached once; the sale
    // goes to the print file (mode 0600, the port never opened) and is recorded.
    void titiSaleToThePrintFile() {
        const QString archivo = imprimirAArchivo();
        // Sent as 30, 10, 20 so that the order 10, 20, 30 in the list proves the sorting by code.
        t_->server.setReply("tipo_pin", ScriptedReply::whole(tipoPin({{"30", "Paquete Musica 3000", "3000"},
                                                                     {"10", "Paquete Libros 1000", "1000"},
                                                                     {"20", "Paquete Juegos 2500", "2500"}})));
        // This PIN is sent in plain text, unlike in the other sale tests, and the closing "1"
        // raises the low-balance flag.
        t_->server.setReply("vender", ScriptedReply::whole(respuesta("TT9X-44KQ-PL20", "700102", "TT0000555001",
                                                                     "Visite la tienda", "1")));
        wnVenderPines* w = abrir("1", pinDis({{"CLE", "Consulta Legal"}, {"MUD", "Mudis"}}));
        QVERIFY(w);
        auto* lista2 = control<QTreeWidget>(w, "LIST2");
        QTRY_COMPARE(renglones(lista2), (QStringList{"10|Paquete Libros 1000|     1,000", "20|Paquete Juegos 2500|     2,500",
                                                 "30|Paquete Musica 3000|     3,000"}));
        // No company was clicked: opening in this mode is enough to send exactly one type request.
        QCOMPARE(t_->recibidas("tipo_pin"), QList<QByteArray>{tt::golden("../pines/tipo_pin_titi.xml")});
        QVERIFY(!control<QTreeWidget>(w, "LIST1")->isVisible());
        QVERIFY(control<QLabel>(w, "IMAGE2")->isVisible());
        for (const char* n : {"IMAGE1", "IMAGE3", "IMAGE6"})
            QVERIFY2(!control<QLabel>(w, n)->isVisible(), n);
        QStringList tipos;
        for (const auto& t : storage::TypedTable<storage::TipoPin>().all())
            tipos << QString::number(t.CODIGOPIN);
        // Table order is not assumed. Sorting as text matches number order here because the codes
        // all have two digits.
        tipos.sort();
        QCOMPARE(tipos, (QStringList{"10", "20", "30"}));

        elegir(w, "LIST2", "20");
        aceptarConfirmacion();
        click(w, "BUTTON1");
        QTRY_VERIFY(!w->isVisible()); // recorded, printed, closed
        // The yes/no question comes in addition to the confirmation dialog and gives the value
        // ungrouped, 2500 rather than 2,500.
        QCOMPARE(preguntas_, QStringList{"Validacion: Esta seguro que va vender un PIN  de Paquete Juegos 2500 Valor:2500"});
        QCOMPARE(t_->recibidas("vender")[0], pedidoDeMrojas("../pines/vender_titi_20.xml"));
        // A sale with the low-balance flag shows nothing; the port was never opened (it would be reported).
        QVERIFY2(t_->mensajes.isEmpty(), qPrintable(t_->textos().join(" / ")));
        QFile f(archivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Masks out the owner's bits and requires the rest to be empty, so neither group nor
        // others may read or write the receipt.
        QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                    QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QCOMPARE(f.readAll(), serialGolden("titi_serial.txt"));
        // With the print file switched on, the printer driver must get no job at all.
        QVERIFY(driver_.jobs.isEmpty());
        const auto rows = filas();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].CodigoCompania, QString("TITI"));
        // The type code is stored times 10,000: type 20 gives 200000, as type 3 gives 30000 and
        // type 7 gives 70000 in the tests below.
        QCOMPARE(rows[0].Tasa, qint64(200000));
        // The PIN came in plain text but is kept scrambled, so the stored field has to go through
        // the scrambler before comparing.
        QCOMPARE(link::deploymentScrambler(t_->deployment).apply(rows[0].PinSecreto), QString("TT9X-44KQ-PL20"));
        // The sale itself must not add or drop cached types; the count is still the three read
        // before it.
        QCOMPARE(tipos.size(), storage::TypedTable<storage::TipoPin>().all().size());
        // The window closed by itself after the sale, and that path must also free its queue
        // entry.
        QVERIFY(t_->glo.colaAPPNUM.isEmpty());
    }

    void consultaLegalSaleToThePrintFile() {
        const QString archivo = imprimirAArchivo();
        t_->server.setReply("tipo_pin", ScriptedReply::whole(tipoPin({{"3", "Consulta Familiar", "2500"}})));
        // The PIN is scrambled for transport here, and the first footer text carries the phone
        // number checked in the stored row at the end.
        t_->server.setReply("vender", ScriptedReply::whole(respuesta(t_->server.scramble("4821-3390-1177"), "700101",
                                                                     "CL0000123456", "2222-3333 ext 5")));
        wnVenderPines* w = abrir("0", pinDis({{"CLE", "Consulta Legal"}, {"TITI", "TITI Online"}}));
        QVERIFY(w);
        QTRY_COMPARE(control<QTreeWidget>(w, "LIST1")->topLevelItemCount(), 2);
        elegir(w, "LIST1", "Consulta Legal");
        // Choosing the company sends a second request, so the type list needs its own wait before
        // a row can be clicked.
        QTRY_COMPARE(control<QTreeWidget>(w, "LIST2")->topLevelItemCount(), 1);
        QVERIFY(control<QLabel>(w, "IMAGE1")->isVisible());
        elegir(w, "LIST2", "3");
        // Copied out inside the dialog, whose labels are gone once it closes, and compared after
        // the sale.
        QString tipoTarjeta, moneda;
        cuandoAparezca("ConfirmarVenta", [&](QWidget* d) {
            tipoTarjeta = control<QLabel>(d, "ROU:TIPOTARJETA")->text();
            moneda = control<QLabel>(d, "ROU:MONEDA")->text();
            QTest::mouseClick(control<QAbstractButton>(d, "BTNACCEPTAR"), Qt::LeftButton);
        });
        click(w, "BUTTON1");
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(tipoTarjeta, QString("Consulta Legal"));
        QCOMPARE(moneda, QString("COLONES"));
        QVERIFY2(t_->mensajes.isEmpty(), qPrintable(t_->textos().join(" / ")));
        QFile f(archivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The receipt is compared byte for byte, so control codes count as much as the text.
        QCOMPARE(f.readAll(), serialGolden("consulta_legal_serial.txt"));
        const auto rows = filas();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].Tasa, qint64(30000));
        // The reply's first footer text is kept with the sale, in the RacZip field.
        QCOMPARE(rows[0].RacZip, QString("2222-3333 ext 5"));
    }

    // "NO CODIGO" with the low-balance flag: two messages, nothing recorded. A company without a receipt: the
    // sale recorded under its code and its PIN shown.
    void noCodigoAndACompanyWithoutReceipt_data() {
        QTest::addColumn<bool>("sinRecibo");
        QTest::newRow("NO CODIGO") << false;
        QTest::newRow("company without receipt") << true;
    }
    void noCodigoAndACompanyWithoutReceipt() {
        QFETCH(bool, sinRecibo);
        {
            t_->server.setReply("tipo_pin", ScriptedReply::whole(tipoPin({{"7", "Juego Zeta", "1000"}})));
            // Both rows raise the low-balance flag and differ only in the PIN, so that text alone
            // decides which branch below applies.
            t_->server.setReply("vender", ScriptedReply::whole(respuesta(
                                              t_->server.scramble(sinRecibo ? "5500-6600" : "NO CODIGO"), "700104",
                                              "ZZ01", "", "1")));
            wnVenderPines* w = abrir("0", pinDis({{"XYZ", "Zeta Juegos"}}));
            QVERIFY(w);
            QTRY_COMPARE(control<QTreeWidget>(w, "LIST1")->topLevelItemCount(), 1);
            elegir(w, "LIST1", "Zeta Juegos");
            QTRY_COMPARE(control<QTreeWidget>(w, "LIST2")->topLevelItemCount(), 1);
            elegir(w, "LIST2", "7");
            aceptarConfirmacion();
            click(w, "BUTTON1");
            // In both cases the window closes by itself, even when no sale is recorded.
            QTRY_VERIFY(!w->isVisible());
            const auto rows = filas();
            if (sinRecibo) {
                QCOMPARE(rows.size(), 1);
                QCOMPARE(rows[0].CodigoCompania, QString("XYZ"));
                QCOMPARE(rows[0].Tasa, qint64(70000));
                // The flag is raised here too, yet a single message appears: the one that hands
                // over the PIN, since there is no paper to carry it.
                QCOMPARE(t_->mensajes.size(), 1);
                QVERIFY(t_->mensajes[0].text.startsWith("Venta registrada sin recibo"));
                QVERIFY(t_->mensajes[0].text.contains("5500-6600"));
            } else {
                QVERIFY(rows.isEmpty());
                // Order matters: the refusal comes first and the balance warning second.
                QCOMPARE(t_->textos().size(), 2);
                QCOMPARE(t_->textos()[0], QString("El Codigo de detallista no se enceuntra en el servidor."));
                QVERIFY(t_->textos()[1].startsWith("El Saldo de su cuenta esta BAJO"));
            }
            // Neither outcome prints: one has no sale, the other no receipt.
            QVERIFY(driver_.jobs.isEmpty());
        }
    }

    // While the sale waits, "Vender" and both lists are off and the window does not close; after the time-out
    // it closes by itself.
    void aPendingSaleHoldsTheWindow() {
        t_->server.setReply("tipo_pin", ScriptedReply::whole(tipoPin({{"12", "Funda Celular", "12500"}})));
        // The double takes the request and never answers, which keeps the sale pending until its
        // ticks run out.
        t_->server.setReply("vender", ScriptedReply::silent());
        wnVenderPines* w = abrir("0", pinDis({{"MUD", "Mudis"}, {"CLE", "Consulta Legal"}}));
        QVERIFY(w);
        QTRY_COMPARE(control<QTreeWidget>(w, "LIST1")->topLevelItemCount(), 2);
        elegir(w, "LIST1", "Mudis");
        QTRY_COMPARE(control<QTreeWidget>(w, "LIST2")->topLevelItemCount(), 1);
        elegir(w, "LIST2", "12");
        aceptarConfirmacion();
        click(w, "BUTTON1");
        // Waits until the request has reached the server, so the checks below look at the window
        // in the middle of a sale.
        QTRY_COMPARE(t_->recibidas("vender").size(), 1);
        QVERIFY(!control<QAbstractButton>(w, "BUTTON1")->isEnabled());
        QVERIFY(!control<QTreeWidget>(w, "LIST1")->isEnabled());
        QVERIFY(!control<QTreeWidget>(w, "LIST2")->isEnabled());
        // The click must have no effect: closing now would leave a sale whose outcome is unknown.
        click(w, "CLOSE");
        QVERIFY(w->isVisible());
        // Calls the controller's tick by hand as many times as a PIN sale may wait, so the
        // time-out is reached without waiting in real time.
        for (int i = 0; i < telemas::TicksVentaPin; ++i)
            w->controller().tick();
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(t_->textos().last().startsWith("No llego respuesta del servidor a tiempo."));
        // A sale without an answer leaves no row behind, only the message.
        QVERIFY(filas().isEmpty());
    }
};

QTEST_MAIN(TestWnVenderPines)
#include "tst_wnvenderpines.moc"
