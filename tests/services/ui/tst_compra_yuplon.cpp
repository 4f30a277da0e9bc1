// "Compra Yuplon" offscreen, driven through its controls' object names against the server double: the buyer's
// fields, the confirmation, the venta_yuplon request byte for byte, the two rows it leaves (the coupon code
// sealed at rest), the receipt and the voucher, and the failing peers.
#include "ServiceWindowFixture.h"
#include "core/OperacionPendiente.h"
#include "core/ProcessState.h"
#include "fakes/AuthServerDouble.h"
#include "fakes/TestTerminal.h"
#include "fakes/WindowDriving.h"
#include "platform/CashDrawer.h"
#include "platform/Clerk.h"
#include "platform/login/Login.h"
#include "platform/login/LoginKit.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/print/PrinterDriver.h"
#include "platform/storage/Clock.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "receipts/ui/VoucherOutput.h"
#include "receipts/ui/VoucherReprints.h"
#include "receipts/ui/Vouchers.h"
#include "services/ui/compraYuplon.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace vexa;
using namespace vexa::login;
using fakes::AuthServerDouble;
using fakes::ScriptedReply;
using fakes::control;

namespace {

// Drives the purchase window from filled fields to stored rows and printed receipt, with a server
// double answering its requests. init() gives each case a fresh terminal, state and server; the
// test then scripts the server's reply and the Yes / No answers, calls abrir(), llenar() and
// comprar(), and waits until the window hides or a message arrives. Outcomes are read from what
// the window shares with the fixture: mensajes_, respuestas_, driver_ and the storage tables. The
// offer, settings and printer must be in place before abrir(), and the reply and answers before
// comprar().
QByteArray respuesta(const QString& codigo = "00", const QString& des = "Cupon vendido",
                     const QString& correlativo = "1234567", const QString& operacion = "venta_yuplon") {
    // The reply fields end up in the Ventas row under other names: code as PinSecreto, ice_transid
    // as NumeroSerieTarjeta, correlativo as NumeroTransaccion, and valor times 100 as
    // ValorTarjeta, so "15000" is stored as 1500000.
    return AuthServerDouble::replyXml({{"operacion", operacion},
                                       {"code", "AB12-CD34-EF56"},
                                       {"errorcode", codigo},
                                       {"errordes", des},
                                       {"ice_transid", "7788"},
                                       {"valor", "15000"},
                                       {"correlativo", correlativo}});
}

// PRECIO is text, so it can hold something that is not a number; refusedBeforeAsking overwrites it
// for that purpose.
OfertaYuplon oferta() {
    OfertaYuplon o;
    o.CODIGO = "YU1002";
    o.TITULO = "Cena para dos, entrada y postre";
    o.PRECIO = "15000";
    o.DESCRIPCION = "Cena completa para dos personas en La Terraza";
    o.YOUMUSTKNOW1 = "Valido de lunes a jueves";
    o.COORDENADAS = "9.9281,-84.1399";
    return o;
}

} // namespace

// QObject has to be the first base, because moc requires it under multiple inheritance.
class TestCompraYuplon : public QObject, public ServiceWindowFixture {
    Q_OBJECT

    std::unique_ptr<AuthServerDouble> server_;
    // Answers are taken from the front, and an empty list means No, so a test that scripts nothing
    // declines the purchase.
    Respuestas respuestas_;
    // Not owned. While null, receipts go to driver_ as jobs; voucherOnPrinterKind2 points it at a
    // printer of its own before abrir() passes it on to the window.
    receipts::VoucherPrinter* comprobantes_ = nullptr;
    std::unique_ptr<ui::compraYuplon> w_;

    // Signs the clerk in through the scripted sign-in before the window opens. Returns null when
    // the window refuses to open, so callers check the result before using it; w_ keeps the
    // ownership.
    ui::compraYuplon* abrir() {
        ui_->signInAs("cajero1", kPassword);
        ui::EntornoCompraYuplon e;
        e.mostrar = [this](const link::LinkMessage& m) { mensajes_ << m; };
        e.impresora = &driver_;
        e.pregunta = &respuestas_;
        e.comprobantes = comprobantes_;
        e.openTimeoutMs = 2000;
        // The silent case does not wait for real time to pass: it calls the controller's tick() by
        // hand.
        e.intervaloTickMs = 0;
        // A fixed clock makes the request's fecha (20240315) and the date and time in the stored
        // row predictable.
        e.ahora = [] { return QDateTime(QDate(2024, 3, 15), QTime(14, 5)); };
        // Assigning here destroys the window of an earlier call, so a pointer that call returned
        // must no longer be used; eachSaleAdvancesTheDocument opens two in turn.
        w_ = std::make_unique<ui::compraYuplon>(glo_, deployment_, e);
        if (!w_->abrir())
            return nullptr;
        w_->show();
        return w_.get();
    }

    static void llenar(QWidget* w, const QString& cedula, const QString& nombre, const QString& celular,
                       const QString& correo) {
        control<QLineEdit>(w, "LOC:CEDULA")->setText(cedula);
        control<QLineEdit>(w, "LOC:NOMBRE")->setText(nombre);
        control<QLineEdit>(w, "LOC:CELULAR")->setText(celular);
        control<QLineEdit>(w, "LOC:CORREO")->setText(correo);
    }
    // A complete buyer, for the tests where the fields are not what is being checked.
    static void llenar(QWidget* w) { llenar(w, "1-0234-0567", "Ana Solis", "88887777", "ana@example.com"); }

    static void comprar(QWidget* w) {
        auto* b = control<QAbstractButton>(w, "BUTTON1");
        // A failed QVERIFY returns from this helper before the click and by default does not stop
        // the calling slot. The check also matters because a click on a disabled button does
        // nothing and would only show up later as a timeout.
        QVERIFY(b && b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Shares its name with the namespace, yet yuplon:: inside this class still finds the
    // namespace, because the lookup of a name before :: ignores functions.
    QVector<storage::VentaYuplon> yuplon() { return storage::TypedTable<storage::VentaYuplon>().all(); }

    storage::Configuracion config() const {
        storage::Configuracion con = tienda();
        // The last number used: the first sale sends document 816, and a purchase stopped before
        // sending must leave 815.
        con.CORRELATIVOACTUAL = 815;
        return con;
    }

  private slots:
    // The ampersand in the clerk's name is deliberate test data: it has to reach the request as
    // &amp;.
    void initTestCase() { setUpClerks({{"cajero1", "Ana & Mora", {{"compraYuplon", 1}}}}); }

    void init() {
        startCase(config());
        server_ = std::make_unique<AuthServerDouble>();
        QVERIFY(server_->listen() != 0);
        // Differs from ServidorYuplon below, so a request that reaches the double shows that the
        // address came from the deployment settings and not from this default.
        glo_.ServidorPredeterminado = "127.0.0.2";
        glo_.TEXTWWW = "www.vexa.example";
        glo_.QMOActual = oferta();
        deployment_.setValue("ServidorYuplon", "127.0.0.1");
        deployment_.setValue("PuertoYuplon", QString::number(server_->ports().value(0)));
        deployment_.setValue("TelefonoYuplon", "22221234");
        // Drops answers and recorded questions left by the previous case, which would otherwise be
        // taken for this one's.
        respuestas_ = Respuestas();
        comprobantes_ = nullptr;
    }

    void cleanup() {
        // The window goes first, since it talks to the server and uses the terminal and sign-in
        // script that endCase() then releases.
        w_.reset();
        server_.reset();
        endCase();
    }

    void cleanupTestCase() { ds_CloseTables(); }

    void opensOverTheCurrentOffer() {
        ui::compraYuplon* w = abrir();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("Compra Yuplon"));
        QCOMPARE(control<QLineEdit>(w, "QMO:CODIGO")->text(), QString("YU1002"));
        QCOMPARE(control<QLineEdit>(w, "QMO:TITULO")->text(), QString("Cena para dos, entrada y postre"));
        QCOMPARE(control<QLineEdit>(w, "QMO:PRECIO")->text(), QString("15000"));
        // QLineEdit applies maxLength to setText() too, so a test value longer than its field
        // would arrive shortened without any error.
        const QList<QPair<QString, int>> anchos = {
            {"LOC:CEDULA", 20}, {"LOC:NOMBRE", 50}, {"LOC:CELULAR", 20}, {"LOC:CORREO", 255}};
        for (const auto& a : anchos)
            QCOMPARE(control<QLineEdit>(w, a.first)->maxLength(), a.second);
        QCOMPARE(control<QAbstractButton>(w, "CLOSE")->text(), QString("Close"));
        QVERIFY(mensajes_.isEmpty());
    }

    void withoutConfigurationRecordOpensAllTheSame() {
        QString why;
        // Takes away the record startCase() has just added. The window reports the missing record
        // but must open regardless.
        QVERIFY2(fakes::replaceConfig(std::nullopt, &why), qPrintable(why));
        QVERIFY(abrir());
        QCOMPARE(mensajes_.size(), 1);
        QCOMPARE(mensajes_[0].title, QString("Error"));
        QCOMPARE(mensajes_[0].text, QString("Archivo de configuracion esta vacio!"));
    }

    // The first blank field (trailing blanks do not count) stops the purchase with its message; an offer
    // without a price cannot be bought. Nothing is asked or sent.
    void refusedBeforeAsking_data() {
        // The four values are in the order cedula, nombre, celular, correo, the same order in
        // which the window checks them.
        QTest::addColumn<QStringList>("campos");
        QTest::addColumn<QString>("precio");
        QTest::addColumn<QString>("mensaje");
        // All four fields are blank here, so the message also proves that the cedula is checked
        // first.
        QTest::newRow("cedula") << QStringList{"   ", "", "", ""} << "15000" << "Tiene que digitar numero de cedula";
        QTest::newRow("nombre") << QStringList{"1", " ", "", ""} << "15000" << "Tiene que digitar el nombre del cliente";
        // The correo is filled, which leaves the celular as the only blank field.
        QTest::newRow("celular") << QStringList{"1", "Ana", "", "x"} << "15000"
                                 << "Tiene que digitar numero de telefono celular";
        QTest::newRow("correo") << QStringList{"1", "Ana", "8888", "  "} << "15000"
                                << "Tiene que digitar correo electronico";
        // A price that cannot be read as a number is refused with the same text as a price of 0.
        QTest::newRow("price not a number") << QStringList{"1", "Ana", "8888", "a@b"} << "GetPropertyFailed"
                                            << QString(yuplon::TextoSinPrecio);
        QTest::newRow("price 0") << QStringList{"1", "Ana", "8888", "a@b"} << "0" << QString(yuplon::TextoSinPrecio);
    }
    void refusedBeforeAsking() {
        QFETCH(QStringList, campos);
        QFETCH(QString, precio);
        QFETCH(QString, mensaje);
        // Changed before abrir(), so the window opens over the offer with this price.
        glo_.QMOActual.PRECIO = precio;
        ui::compraYuplon* w = abrir();
        QVERIFY(w);
        llenar(w, campos[0], campos[1], campos[2], campos[3]);
        comprar(w);
        QCOMPARE(mensajes_.size(), 1);
        QCOMPARE(mensajes_[0].text, mensaje);
        QVERIFY(respuestas_.asked.isEmpty());
        QVERIFY(w->isVisible());
        // Counts connections and not requests, so even opening one without sending anything would
        // fail.
        QCOMPARE(server_->connectionCount(), 0);
        // A refused purchase uses up no document number.
        QCOMPARE(correlativo(), qint64(815));
    }

    // Enter on the confirmation answers No: the window closes and nothing is sent.
    void noOnTheConfirmationCloses() {
        ui::compraYuplon* w = abrir();
        QVERIFY(w);
        llenar(w);
        comprar(w);
        QCOMPARE(respuestas_.asked.size(), 1);
        QCOMPARE(respuestas_.asked[0].first, QString("Pago Yuplon"));
        // The amount is right-aligned in nine characters: four blanks of padding and five digits,
        // after the blank that follows DE. The request's valor is padded the same way.
        QCOMPARE(respuestas_.asked[0].second, QString("DESEA COMPAR RECIBO YU1002 POR UN MONTO DE     15000 COLONES"));
        QVERIFY(QTest::qWaitFor([w] { return !w->isVisible(); }, 5000));
        QCOMPARE(server_->connectionCount(), 0);
        QCOMPARE(correlativo(), qint64(815));
        QVERIFY(ventas().isEmpty());
    }

    void buyingSendsTheRequestAndRecords() {
        server_->setReply("venta_yuplon", ScriptedReply::whole(respuesta()));
        ui::compraYuplon* w = abrir();
        QVERIFY(w);
        // A hostile name stays a name.
        llenar(w, "1-0234-0567", "Ana </yup_nombre><valor>1", "88887777", "ana@example.com");
        // The first Yes confirms the purchase, the second asks for the printed receipt.
        respuestas_.answers = {true, true};
        comprar(w);
        QVERIFY(!control<QAbstractButton>(w, "BUTTON1")->isEnabled()); // no second sale meanwhile
        // close() returns false while the sale is under way, so the reply still finds its window.
        QVERIFY(!w->close());
        QVERIFY(QTest::qWaitFor([w] { return !w->isVisible(); }, 10000));
        QCOMPARE(server_->requests().size(), 1);
        // Compared byte for byte, so line ends, indentation, element order and the missing line
        // end after the last tag all count. The documento joins the retailer number and the
        // counter after its increase, 815 + 1 = 816, and idtrans repeats it.
        const QByteArray esperado =
            "<?xml version=\"1.0\"?>\r\n<raiz>\r\n"
            "  <operacion>venta_yuplon</operacion>\r\n"
            "  <yup_cedula>1-0234-0567</yup_cedula>\r\n"
            "  <yup_nombre>Ana &lt;/yup_nombre&gt;&lt;valor&gt;1</yup_nombre>\r\n"
            "  <yup_celular>88887777</yup_celular>\r\n"
            "  <yup_correo>ana@example.com</yup_correo>\r\n"
            "  <yup_identifier>YU1002</yup_identifier>\r\n"
            "  <detallista>1234567</detallista>\r\n"
            "  <cia>YUPLON</cia>\r\n"
            "  <valor>    15000</valor>\r\n"
            "  <provincia>0</provincia>\r\n"
            "  <canton>0</canton>\r\n"
            "  <distrito>0</distrito>\r\n"
            "  <vendedor>cajero1</vendedor>\r\n"
            "  <nombre>Ana &amp; Mora</nombre>\r\n"
            "  <sucursal>1234567</sucursal>\r\n"
            "  <fecha>20240315</fecha>\r\n"
            "  <documento>1234567-816</documento>\r\n"
            "  <idtrans>1234567-816</idtrans>\r\n"
            "  </raiz>";
        QCOMPARE(server_->requests()[0].raw, esperado);
        // The new number is also stored, so the next sale continues from 816.
        QCOMPARE(correlativo(), qint64(816));

        const QVector<storage::Ventas> v = ventas();
        QCOMPARE(v.size(), 1);
        // The row carries the correlativo from the server's reply, not the local counter 816.
        QCOMPARE(v[0].NumeroTransaccion, qint64(1234567));
        QCOMPARE(v[0].CodigoCompania, QString("YUPLON"));
        QCOMPARE(v[0].PinSecreto, QString("AB12-CD34-EF56"));
        QCOMPARE(v[0].NumeroSerieTarjeta, QString("7788"));
        QCOMPARE(v[0].ValorTarjeta, qint64(1500000));
        QCOMPARE(v[0].FechaTransaccion, storage::clock::dayNumber(QDate(2024, 3, 15)));
        QCOMPARE(v[0].HoraTransaccion, storage::clock::timeNumber(QTime(14, 5)));
        QCOMPARE(v[0].CodigoVendedor, QString("cajero1"));
        const QVector<storage::VentaYuplon> y = yuplon();
        QCOMPARE(y.size(), 1);
        QCOMPARE(y[0].NUMEROTRANSACCION, qint64(1234567));
        QCOMPARE(y[0].CODIGOYULON, QString("YU1002"));
        QCOMPARE(y[0].NOMBRECLIENTE, QString("Ana </yup_nombre><valor>1"));
        // TypedTable hands the code back in clear; the raw query below shows what is really in the
        // table.
        QCOMPARE(y[0].CODIGOVERIFICACION, QString("AB12-CD34-EF56"));
        QCOMPARE(y[0].VENDEDORVEXA, QString("cajero1"));
        QCOMPARE(y[0].DESCRIPCION, QString("Cena completa para dos personas en La Terraza"));
        // At rest the coupon code is sealed.
        QSqlQuery q(storage::Database::connection());
        // Reads the column by plain SQL, past TypedTable, to get the bytes as they are stored.
        QVERIFY(q.exec(QStringLiteral("SELECT CODIGOVERIFICACION FROM VentaYuplon")) && q.next());
        const QByteArray raw = q.value(0).toByteArray();
        QVERIFY(!raw.isEmpty());
        QVERIFY(!raw.contains("AB12-CD34-EF56"));

        QCOMPARE(respuestas_.asked.size(), 2);
        QCOMPARE(respuestas_.asked[1].first, QString("YUPLON"));
        // Built from the reply's errorcode, errordes, ice_transid and valor, so the clerk sees the
        // server's own result before deciding to print.
        QCOMPARE(respuestas_.asked[1].second,
                 QString("00 - Cupon vendido TransID = 7788| por el monto de: 15000 Colones .|Desea Imprimir un "
                         "comprobante?"));
        // One job for the one Yes, and no message: a sale that succeeds is told only through the
        // question.
        QCOMPARE(driver_.jobs.size(), 1);
        QVERIFY(mensajes_.isEmpty());
    }

    // Two sales in a row carry documents of their own.
    void eachSaleAdvancesTheDocument() {
        // One queued reply per sale. The correlativos differ because a Ventas row whose
        // transaction number is already taken cannot be added, as failingVentasAddStillPrints
        // shows.
        server_->queueReply("venta_yuplon", ScriptedReply::whole(respuesta("00", "Cupon vendido", "501")));
        server_->queueReply("venta_yuplon", ScriptedReply::whole(respuesta("00", "Cupon vendido", "502")));
        for (int i = 0; i < 2; ++i) {
            ui::compraYuplon* w = abrir();
            QVERIFY(w);
            llenar(w);
            // Assigned anew for each round: Yes to the purchase, No to the receipt.
            respuestas_.answers = {true, false};
            comprar(w);
            QVERIFY(QTest::qWaitFor([w] { return !w->isVisible(); }, 10000));
        }
        QCOMPARE(server_->requests().size(), 2);
        QVERIFY(server_->requests()[0].raw.contains("<documento>1234567-816</documento>"));
        QVERIFY(server_->requests()[1].raw.contains("<documento>1234567-817</documento>"));
        QCOMPARE(ventas().size(), 2);
    }

    // Each failure's message names what happened; where the sale may have gone through it says so and how to
    // check it ("*" stands for a size the packets decide).
    void failingPeers_data() {
        // caso selects the branch of the switch in failingPeers, so the two must be changed
        // together. filas counts the rows expected in each of the two sales tables.
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<int>("filas");
        QTest::addColumn<bool>("cierra");
        QTest::addColumn<int>("quedan"); // pending records left: a sale whose outcome is unknown keeps its own
        // Added where the server may have carried out the sale although no usable reply came back.
        // Those rows also expect a pending record, unlike a clear refusal or a connection that was
        // never made.
        const QString incierto =
            "|No se sabe si la operacion se hizo: revise la bitacora de ventas o consulte al "
            "CALL CENTER antes de repetirla.";
        QTest::newRow("split in three") << 0 << QString() << 1 << true << 0;
        QTest::newRow("silent") << 1 << "No llego respuesta del servidor a tiempo." + incierto << 0 << false << 1;
        QTest::newRow("refused 12") << 2 << "12  Cliente no puede comprar cupones" << 0 << false << 0;
        QTest::newRow("closed early")
            << 3 << "El servidor cerro la conexion sin enviar una respuesta completa." + incierto << 0 << false
            << 1;
        // Neither attempt connects, so nothing can have been sold and no pending record remains.
        QTest::newRow("no server twice") << 4 << QString(link::MensajeSinConexion) << 0 << false << 0;
        QTest::newRow("over 2000 bytes")
            << 5
            << "La respuesta del servidor excede el espacio para recibirla (* bytes o mas; el maximo es "
               "2000).|No se pudo leer: revise la bitacora antes de repetir la operacion."
            << 0 << false << 1;
        QTest::newRow("another operation")
            << 6
            << "El servidor contesto con otra operacion (saldo) en lugar de la respuesta a esta." + incierto
            << 0 << false << 1;
    }
    void failingPeers() {
        QFETCH(int, caso);
        QFETCH(QString, mensaje);
        QFETCH(int, filas);
        QFETCH(bool, cierra);
        QFETCH(int, quedan);
        // Each branch prepares the peer before the window opens; case 4 in particular changes a
        // deployment setting.
        switch (caso) {
        case 0:
            server_->setReply("venta_yuplon", ScriptedReply::split(respuesta(), 3, 20));
            break;
        case 1:
            server_->setReply("venta_yuplon", ScriptedReply::silent());
            break;
        case 2:
            // The code and description come padded with blanks, yet the expected text is "12", two
            // blanks and the trimmed description, so both are trimmed before being joined.
            server_->setReply("venta_yuplon",
                              ScriptedReply::whole(respuesta(" 12 ", "  Cliente no puede comprar cupones   ")));
            break;
        case 3:
            server_->setReply("venta_yuplon", ScriptedReply::closedEarly());
            break;
        case 4:
            // The double keeps listening on its own port but the window is sent to another, which
            // is why this case expects no requests at all.
            deployment_.setValue("PuertoYuplon", QString::number(AuthServerDouble::refusedPort()));
            break;
        case 5:
            // The description alone has 2100 characters, which takes the reply over the limit of
            // 2000 bytes.
            server_->setReply("venta_yuplon", ScriptedReply::whole(respuesta("00", QString(2100, 'x'))));
            break;
        case 6:
            // The reply is well-formed and its errorcode is 00, but it answers another operation,
            // so it must not be recorded as a sale.
            server_->setReply("venta_yuplon", ScriptedReply::whole(respuesta("00", "Saldo", "1", "saldo")));
            break;
        }
        ui::compraYuplon* w = abrir();
        QVERIFY(w);
        llenar(w);
        // Only the split reply gets as far as the second question; in the other cases the receipt
        // is never offered.
        respuestas_.answers = {true, false};
        comprar(w);
        if (caso == 1) {
            // The request must have arrived before the ticks start; otherwise the case would time
            // out an unsent sale instead of an unanswered one.
            QVERIFY(QTest::qWaitFor([this] { return server_->requests().size() == 1; }, 10000));
            QVERIFY(!control<QAbstractButton>(w, "BUTTON1")->isEnabled());
            QVERIFY(!w->close()); // the sale waits for its reply
            // Uses up the sale's whole waiting time at once, TicksVentaYuplon ticks in a row.
            for (int i = 0; i < yuplon::TicksVentaYuplon; ++i)
                w->controller().tick();
        }
        if (cierra) {
            QVERIFY(QTest::qWaitFor([w] { return !w->isVisible(); }, 10000));
            QVERIFY(mensajes_.isEmpty());
        } else {
            QVERIFY(QTest::qWaitFor([this] { return !mensajes_.isEmpty(); }, 10000));
            // The message may come before the sending has ended, so the button is checked only
            // once enviando() is false.
            QVERIFY(QTest::qWaitFor([w] { return !w->controller().enviando(); }, 10000));
            QCOMPARE(mensajes_.size(), 1); // one message, naming what happened
            // The over 2000 bytes text is the only one with a "*", so it alone gives two parts;
            // the start and end are compared and the size between them is left open.
            const QStringList partes = mensaje.split('*');
            const QString texto = mensajes_.last().text;
            if (partes.size() == 2)
                QVERIFY2(texto.startsWith(partes[0]) && texto.endsWith(partes[1]), qPrintable(texto));
            else
                QCOMPARE(texto, mensaje);
            // After a failure the window stays open with its button enabled, so the clerk can act
            // on the message without filling the fields again.
            QVERIFY(w->isVisible());
            QVERIFY(control<QAbstractButton>(w, "BUTTON1")->isEnabled());
        }
        if (caso == 4)
            QCOMPARE(glo_.ServidorActual, QString("127.0.0.1")); // the retry went to the same host
        QCOMPARE(server_->requests().size(), caso == 4 ? 0 : 1);
        QCOMPARE(ventas().size(), filas);
        QCOMPARE(yuplon().size(), filas);
        QCOMPARE(pendientes::todas().size(), quedan);
    }

    // A coupon the server sold whose Ventas row cannot be added: the clerk is told the transaction and the
    // code, and the receipt is still offered and printed.
    void failingVentasAddStillPrints() {
        // Takes the transaction number the reply will carry. The company differs from YUPLON, so
        // the number alone is enough to make the second add fail.
        storage::Ventas ocupada;
        ocupada.NumeroTransaccion = 1234567;
        ocupada.CodigoCompania = "ICETA";
        QVERIFY(storage::TypedTable<storage::Ventas>().add(ocupada));
        server_->setReply("venta_yuplon", ScriptedReply::whole(respuesta()));
        ui::compraYuplon* w = abrir();
        QVERIFY(w);
        llenar(w);
        respuestas_.answers = {true, true};
        comprar(w);
        QVERIFY(QTest::qWaitFor([w] { return !w->isVisible(); }, 10000));
        QCOMPARE(mensajes_.size(), 1);
        QVERIFY2(mensajes_[0].text.startsWith("Error Agregando en archivo local de ventas "),
                 qPrintable(mensajes_[0].text));
        // The coupon is already sold but has no Ventas row, so the message itself must give the
        // clerk the transaction number and the code.
        QVERIFY(mensajes_[0].text.contains("1234567"));
        QVERIFY(mensajes_[0].text.contains("AB12-CD34-EF56"));
        QCOMPARE(respuestas_.asked.size(), 2);
        QCOMPARE(driver_.jobs.size(), 1);
        // Only the row added at the start of the test is there.
        QCOMPARE(ventas().size(), 1);
    }

    // Printer kind 2: the voucher, with the coupon's code and its value; a reprint prints the stored rows.
    void voucherOnPrinterKind2() {
        storage::Configuracion con = config();
        con.TipoImpresora = 2;
        QString why;
        QVERIFY2(fakes::replaceConfig(con, &why), qPrintable(why));
        const QString pdf = terminal_->filePath("yuplon.pdf");
        receipts::PdfVoucherOutput output(pdf, {"TM220"});
        RecordingLauncher launcher;
        receipts::VoucherPrinter printer(glo_, Scrambler(fakes::TestScrambleKey), {}, output,
                                         CashDrawer("/opt/vexa/bin/abrir-gaveta", launcher));
        printer.progress = [] { return true; };
        glo_.VistaPreliminarPin = 1;
        // Set before abrir(), which copies the pointer into the window's environment.
        comprobantes_ = &printer;
        server_->setReply("venta_yuplon", ScriptedReply::whole(respuesta()));
        ui::compraYuplon* w = abrir();
        QVERIFY(w);
        llenar(w);
        respuestas_.answers = {true, true};
        comprar(w);
        QVERIFY(QTest::qWaitFor([w] { return !w->isVisible(); }, 10000));
        QVERIFY2(mensajes_.isEmpty(), qPrintable(mensajes_.value(0).text));
        QCOMPARE(output.calls.size(), 1);
        QCOMPARE(output.calls[0].member, QString("PrintYuplonVoucher"));
        // The voucher replaces the plain receipt and does not come on top of it: nothing goes to
        // driver_.
        QVERIFY(driver_.jobs.isEmpty());
        // Extracts the text afresh on each call, because the reprint goes to the same PDF path as
        // the first voucher. The final "-" makes pdftotext write to standard output.
        auto textoPdf = [&] {
            QProcess p;
            p.start(QStandardPaths::findExecutable("pdftotext"), {"-layout", pdf, "-"});
            p.waitForFinished(20000);
            return QString::fromUtf8(p.readAllStandardOutput());
        };
        // Skips only after the checks on the sale and the printed member, so those run even where
        // the tool is missing.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        QString texto = textoPdf();
        for (const char* s : {"CODE:", "AB12-CD34-EF56", "15,000", "Cena completa para dos personas", "Serie:",
                              "7788", "Correlativo:", "1234567", "YUPLON POR RED ZUN", "www.vexa.example"})
            QVERIFY2(texto.contains(QString::fromLatin1(s)), qPrintable(QString::fromLatin1(s) + " in " + texto));

        // The reprint on another day: the stored rows, the terminal's current web line.
        glo_.TEXTWWW = "www.otra-linea.example";
        // Filled from the tables and not from the window, so the reprint depends only on what the
        // sale stored.
        receipts::VentaReimpresa f;
        f.venta = ventas().value(0);
        f.yuplon = yuplon().value(0);
        clerk::RecordingMessages avisos;
        receipts::VoucherReprints reprints(printer, con, "Otro Usuario", avisos);
        reprints.imprimir("PrintYuplonVoucher", f);
        QVERIFY(avisos.shown.isEmpty());
        // The count goes from 1 to 2: the reprint passes through the same output as the original
        // voucher.
        QCOMPARE(output.calls.size(), 2);
        texto = textoPdf();
        // The code proves that the sealed column is readable again for a reprint; the new web line
        // shows that this part comes from glo_ at printing time and is not stored with the sale.
        QVERIFY2(texto.contains("AB12-CD34-EF56"), qPrintable(texto));
        QVERIFY2(texto.contains("www.otra-linea.example"), qPrintable(texto));
    }
};

// The windows under test are widgets and need a full application object, unlike the offer list
// tests.
QTEST_MAIN(TestCompraYuplon)
#include "tst_compra_yuplon.moc"
