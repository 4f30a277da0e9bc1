// Every reader of a reply's texts, fed replies whose texts carry blanks at both ends: what the server sent is
// kept as sent (cut only at its field's width, trailing blanks dropped only where the reader says so), while
// codes and numbers (an operation, an error code, a company, a receipt number) are read without the blanks
// around them.
#include "core/OperacionPendiente.h"
#include "sales/tst_telemas_fixture.h"

#include "receipts/bitacora/BitacoraWeb.h"
#include "receipts/recibos/RecibosTeleMas.h"
#include "receipts/recibos/RecibosVentasZun.h"
#include "receipts/reporte/VentasDiarias.h"
#include "sales/pines/FamiliaPines.h"
#include "sales/principal/MainRequests.h"
#include "services/activacion/ActivacionController.h"
#include "services/jps/JpsController.h"
#include "services/jps/ReciboJps.h"
#include "services/jps/RegistroUnico.h"
#include "services/yuplon/OfertasYuplon.h"

#include <QSignalSpy>

#include <functional>

using namespace vexa;
using vexa::fakes::ScriptedReply;
namespace tt = vexa::telemas::testing;

namespace {

// Fixed day handed to the lottery controller in place of the clock, so the result does not depend
// on when the test runs.
constexpr qint64 Hoy = 81234;

// The sale of a PIN through the PIN window family: the server's message, the footer lines and the PIN (sent
// scrambled in place of "%PIN%") handed to the receipt.
QStringList ventaPin(tt::Terminal& t, QByteArray respuesta, const QString& pinClaro) {
    // Scrambling can yield characters that mean something in XML, so the text is escaped before it
    // goes into the element. The reply is a by-value copy, so the caller's row keeps its "%PIN%".
    respuesta.replace("%PIN%", t.server.scramble(pinClaro).toHtmlEscaped().toUtf8());
    t.server.setReply("vender", ScriptedReply::whole(respuesta));
    link::LinkOptions options;
    options.openTimeoutMs = 2000;
    // The link's callback needs the family and the family's constructor needs the link. The
    // pointer breaks that circle: it is null until f exists, so nothing may be sent before it is
    // set below.
    pines::FamiliaPines* familia = nullptr;
    link::ServerLink link(t.glo, options, [&](const xml::ReplyDocument& r) { familia->procesar(r, {}); });
    pines::AjustesFamilia a;
    a.ruta = link::Route::ConectarServidorPinesTarjetas();
    a.palabras = pines::palabrasComunes(t.glo);
    // Marker that stays in place if the receipt callback is not called, which tells that case
    // apart from a receipt given an empty PIN.
    QString pin = QStringLiteral("(ninguno)");
    a.recibo = [&](const xml::ReplyDocument&, const QString& p, qint64) { pin = p; };
    a.mostrar = [&](const link::LinkMessage& m) { t.mensajes << m; };
    pines::FamiliaPines f(t.glo, t.deployment, link, a);
    familia = &f;
    // The spy must be listening before the sale is sent, because the signal that closes the window
    // is what marks the end of the exchange.
    QSignalSpy cerrar(&f, &pines::FamiliaPines::cerrar);
    // Earlier text in the message log shows that a new message is put in front of it: the expected
    // value is the new line, CRLF, then "anterior".
    t.glo.MENSAJESERVIDOR = QStringLiteral("anterior\r\n");
    pendientes::OperacionPendiente venta;
    venta.Clase = pendientes::clase::TarjetaIce;
    venta.Cia = QStringLiteral("VIA");
    // The pending operation holds the amount with two decimals: 50000 here is the 500 passed to
    // link::vender.
    venta.Monto = 50000;
    // A sale that is not sent, or a window that does not close within 5 seconds, returns a
    // one-item list. It cannot match the four expected items, so the row fails with a readable
    // text.
    if (f.enviarVenta(link::vender({}, 500, "VIA"), venta) != pines::FamiliaPines::Envio::Enviada ||
        !QTest::qWaitFor([&] { return cerrar.count() > 0; }, 5000))
        return {QStringLiteral("sin respuesta")};
    return {t.glo.MENSAJESERVIDOR, t.glo.MSG1, t.glo.MSG2, pin};
}

} // namespace

// One data-driven test: Qt calls lectores_data first and then lectores once for each row. A new
// reader needs both a row and a branch with the same key.
class TestTextosRespuesta : public QObject {
    Q_OBJECT
  private slots:
    void lectores_data();
    void lectores();
};

void TestTextosRespuesta::lectores_data() {
    // The names and types of these columns must match the QFETCH and QTEST calls in lectores.
    // "lector" picks the branch, and "leido" lists the expected values in the order in which that
    // branch collects them.
    QTest::addColumn<QString>("lector");
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<QStringList>("leido");
    const QByteArray decl = "<?xml version=\"1.0\"?>\r\n";

    // The message loses its trailing blanks and keeps the two leading ones, and so do the footer
    // lines. The PIN loses the blanks at both ends.
    QTest::newRow("PIN: message and footer lines as sent, clipped; the PIN a code")
        << "pin"
        << decl + "<raiz><operacion> respuesta </operacion><pin>%PIN%</pin><correlativo>900777</correlativo>"
                  "<msg>  PIN VIA vendido  </msg><pinmsg1>   Marque 1199   </pinmsg1>"
                  "<pinmsg2>  Gracias  </pinmsg2><saldobajo> 0 </saldobajo></raiz>"
        << QStringList{"  PIN VIA vendido\r\nanterior\r\n", "   Marque 1199", "  Gracias", "5555-6666-7777"};
    // Only the error code and the amount are read without their blanks; 1000.00 becomes 100000
    // with two decimals. The phone and the correlativo look like numbers but are kept as text.
    QTest::newRow("top-up: error code a code, its description and the texts as sent")
        << "recarga"
        << decl + "<raiz><operacion>ta_ice_rec</operacion><errorcode> 00 </errorcode>"
                  "<errordes>  Recarga aplicada  </errordes><telefono> 50688881234 </telefono>"
                  "<detallerecarga>  Exitosa </detallerecarga><correlativo> 812345 </correlativo>"
                  "<valor> 1000.00 </valor></raiz>"
        << QStringList{"00", "  Recarga aplicada  ", " 50688881234 ", "  Exitosa ", " 812345 ", "100000"};
    // The two numbers have different scales: 5 becomes 500 with two decimals, and 540.1234 becomes
    // 5401234 with four.
    QTest::newRow("card sale: serial as sent, value a number")
        << "tarjeta"
        << decl + "<raiz><cia> via </cia><num_serie>  VS0099 </num_serie><valor> 5 </valor>"
                  "<tasa> 540.1234 </tasa></raiz>"
        << QStringList{" via ", "  VS0099 ", "500", "5401234"};
    // The expected list is the receipt number, the three stored lines, the text receipt's pieces
    // and the first three voucher rows. The line with semicolons splits into two pieces without
    // leading blanks, the line without one keeps them, and the blank line gives no piece but still
    // takes an empty voucher row.
    QTest::newRow("prize claim: the lines as sent, the receipt number a number")
        << "premio"
        << decl + "<cambiopremio><errorcode> 00 </errorcode><error> </error>"
                  "<numerorecibo> 889 </numerorecibo><linea>   Premio: 5000 colones  </linea>"
                  "<linea>  Sorteo 4567;  Serie 12;  </linea><linea>   </linea></cambiopremio>"
        << QStringList{"889", "   Premio: 5000 colones  ", "  Sorteo 4567;  Serie 12;  ", "   ",
                       "   Premio: 5000 colones", "Sorteo 4567;", "Serie 12;",
                       "   Premio: 5000 colones", "  Sorteo 4567;  Serie 12;", ""};
    // The title keeps the code's leading blank after "Codigo: ", hence two spaces before 05, and
    // drops the trailing ones. The message text keeps its blanks at both ends.
    QTest::newRow("prize claim refused: the code clipped in the title, the text as sent")
        << "premio rechazado"
        << decl + "<cambiopremio><errorcode> 05  </errorcode><error>  Comprobante ya cambiado  </error>"
                  "</cambiopremio>"
        << QStringList{"Codigo:  05", "  Comprobante ya cambiado  "};
    // The three values are padded on different sides, so a reader that trimmed or swapped them
    // would show up.
    QTest::newRow("draws: number and dates as sent")
        << "sorteos"
        << decl + "<consultasorteos><errorcode>00 </errorcode><detallesorteo><sorteo> 4567 </sorteo>"
                  "<fecha> 05/03/2024</fecha><fechacaduca>05/06/2024  </fechacaduca></detallesorteo>"
                  "</consultasorteos>"
        << QStringList{" 4567 ", " 05/03/2024", "05/06/2024  "};
    // Llave and Cedula carry the same digits and differ only in the trailing blank, which proves
    // that each field comes from its own element.
    QTest::newRow("Registro Unico search: names and events as sent")
        << "registro unico"
        << decl + "<ConsultarServicioOutput><ErrorCodigo> 00 </ErrorCodigo><Llave> 112340567 </Llave>"
                  "<Categoria>  Marchamo </Categoria><Evento> Pago 2024  </Evento><Monto> 15000 </Monto>"
                  "<Nombre>  ANA MORA SOLIS  </Nombre><Cedula> 112340567</Cedula>"
                  "<Recibo><Tiquete> T-1 </Tiquete><Evento>  Cuota 1 </Evento><Monto> 5000 </Monto></Recibo>"
                  "</ConsultarServicioOutput>"
        << QStringList{" 112340567 ", "  Marchamo ", " Pago 2024  ", " 15000 ", "  ANA MORA SOLIS  ",
                       " 112340567", " T-1 ", "  Cuota 1 ", " 5000 "};
    // The price stays text with its blanks, while the discount is read as a number and comes out
    // as 40.
    QTest::newRow("Yuplon offers: code, title and address as sent")
        << "ofertas"
        << decl + "<ConsultaOfertasOutput><offers><identifier> YUP-77 </identifier>"
                  "<short_title>  Cena para dos  </short_title><price> 15000 </price>"
                  "<location><description>  San Jose centro </description></location>"
                  "<discount> 40 </discount></offers></ConsultaOfertasOutput>"
        << QStringList{" YUP-77 ", "  Cena para dos  ", " 15000 ", "  San Jose centro ", "40"};
    QTest::newRow("SIM list: serial, plan and message as sent")
        << "sims"
        << decl + "<SIMSAsignadosOutput><datos><serie> 8950601 </serie><id> 11 </id><IMEI>  356938 </IMEI>"
                  "<PLAN>  Prepago Kolbi  </PLAN></datos></SIMSAsignadosOutput>"
        << QStringList{" 8950601 ", " 11 ", "  356938 ", "  Prepago Kolbi  "};
    // The face value stays in whole units here, 1000, unlike the daily report. A reversed value of
    // 0 is shown as "NO".
    QTest::newRow("web sales log: the day detail as sent, numbers read")
        << "bitacora"
        << decl + "<respuesta><linea><fecha> 05/03/2024 09:30 </fecha><pinvouchernumber> 900777 </pinvouchernumber>"
                  "<typepin> ICETA </typepin><serialnumber> 88881234-55 </serialnumber>"
                  "<salesperson>  ana </salesperson><facevalue> 1000 </facevalue><reversed> 0 </reversed>"
                  "</linea></respuesta>"
        << QStringList{" 05/03/2024 09:30 ", "900777", " ICETA ", " 88881234-55 ", "  ana ", "1000", "NO"};
    // Nearly the same fields as the web log row, read differently: the transaction number stays
    // text with its blanks, 1000 becomes 100000 with two decimals, and a reversed value of 1 gives
    // "S".
    QTest::newRow("daily report: the day detail as sent, numbers read")
        << "reporte"
        << decl + "<respuesta><linea><fecha> 05/03/2024 </fecha><pinvouchernumber> 900777 </pinvouchernumber>"
                  "<typepin> ICETA </typepin><serialnumber> 88881234-55 </serialnumber>"
                  "<salesperson>  ana </salesperson><facevalue> 1000 </facevalue><reversed>1</reversed>"
                  "</linea></respuesta>"
        << QStringList{" 900777 ", " 88881234-55 ", "  ana ", " ICETA ", "100000", "S", " 05/03/2024 "};
    // The serial "88881234-900777" is split at the dash into phone and transaction, and the
    // transaction is padded to 11 characters. The blanks sent in status and detail follow the one
    // space after each label.
    QTest::newRow("top-up status of a log row: status and detail as sent")
        << "estado recarga"
        << decl + "<raiz><operacion> ta_ice_con </operacion><estadorecarga> 1 </estadorecarga>"
                  "<detallerecarga>  Aplicada  </detallerecarga></raiz>"
        << QStringList{"Telefono: 88881234|TransID: 900777     |Monto: 1000||Estado:  1 |Detalle:   Aplicada  "};
}

void TestTextosRespuesta::lectores() {
    QFETCH(QString, lector);
    QFETCH(QByteArray, respuesta);
    // A new terminal for each row, so messages and global texts from one reader do not reach the
    // next.
    tt::Terminal t;
    xml::ReplyDocument doc;
    // Parsed for each row, even the PIN one, whose reader gets its reply through the scripted
    // server instead. A malformed row stops here with the parser's text.
    QVERIFY2(doc.load(respuesta), qPrintable(doc.errorText()));

    // The lottery window's logic (and the Registro Unico search on it), its printed lines recorded.
    ProcessState& glo = t.glo;
    QStringList impresas;
    // The lambda shares its name with the namespace. A name to the left of :: is looked up without
    // regard to variables, so jps:: still means the namespace here and in the branches below.
    auto jps = [&] {
        jps::EntornoJps e;
        e.mostrar = [&](const link::LinkMessage& m) { t.mensajes << m; };
        e.hoy = [] { return Hoy; };
        // Keeps the lines of the latest print only, as each call replaces the list.
        e.imprimir = [&](const QString&, const QStringList& l, bool) { impresas = l; };
        return std::make_unique<jps::JpsController>(glo, e);
    };

    QStringList leido;
    if (lector == "pin") {
        // The PIN is padded before it is scrambled, so the blanks are inside the protected text
        // and can only be dropped after unscrambling.
        leido = ventaPin(t, respuesta, QStringLiteral("  5555-6666-7777 "));
    } else if (lector == "recarga") {
        const receipts::ResultadoVenta s = receipts::resultadoRecarga("ta_ice_rec", doc, {});
        leido = {s.errorcode, s.errordes, s.telefono, s.detallerecarga, s.correlativo, QString::number(s.valor)};
    } else if (lector == "tarjeta") {
        const receipts::ResultadoVenta s = receipts::resultadoTarjeta(doc, "1111", {});
        leido = {s.cia, s.num_serie, QString::number(s.valor), QString::number(s.tasa)};
    } else if (lector == "premio") {
        auto c = jps();
        c->ProcesarRespuestaJPS(doc);
        // No message means that " 00 " was taken as success despite its blanks.
        QCOMPARE(t.mensajes.size(), 0);
        // The lines are looked up under 889, so this also checks that " 889 " was read as that
        // number; the "889" added to the list below is a literal. What was printed must equal what
        // was stored.
        const QStringList guardadas = jps::lineasReciboJps(889);
        QCOMPARE(impresas, guardadas);
        leido << QStringLiteral("889") << guardadas;
        for (const QString& l : guardadas) // the text receipt's pieces
            leido << jps::piezasLineaJps(l);
        leido << jps::filasVoucherJps(guardadas).mid(0, 3); // the voucher's rows
    } else if (lector == "premio rechazado") {
        auto c = jps();
        c->ProcesarRespuestaJPS(doc);
        QCOMPARE(t.mensajes.size(), 1);
        leido = {t.mensajes[0].title, t.mensajes[0].text};
    } else if (lector == "sorteos") {
        auto c = jps();
        c->ProcesarRespuestaJPS(doc);
        // One draw was sent but the list holds two, and the one from the reply is at index 1. The
        // size check returns on failure, so the index stays in range.
        QCOMPARE(c->vista().sorteos.size(), 2);
        const jps::Sorteo& s = c->vista().sorteos[1];
        leido = {s.NUMEROSORTEO, s.FECHASORTEO, s.FECHACAUDUCA};
    } else if (lector == "registro unico") {
        auto c = jps();
        // Built on the controller before the reply is processed, because the reply goes in through
        // the controller and the result is read from this object's view.
        jps::RegistroUnico ru(*c, glo, t.deployment, {});
        c->ProcesarRespuestaJPS(doc);
        const jps::VistaRU& v = ru.vista();
        QCOMPARE(v.recibos.size(), 1);
        leido = {v.recibo, v.nombreServicio, v.nombreEvento, v.monto, v.nombre, v.id,
                 v.recibos[0].RECIBO, v.recibos[0].EVENTO, v.recibos[0].MONTO};
    } else if (lector == "ofertas") {
        const QVector<OfertaYuplon> o = yuplon::CargarOfertasYuplon(doc);
        QCOMPARE(o.size(), 1);
        leido = {o[0].CODIGO, o[0].TITULO, o[0].PRECIO, o[0].DIRECCIONES, QString::number(o[0].DESCUENTO)};
    } else if (lector == "sims") {
        const QVector<activacion::SimAsignado> s = activacion::leerSims(doc);
        QCOMPARE(s.size(), 1);
        leido = {s[0].serie, s[0].id, s[0].IMEI, s[0].PLAN};
    } else if (lector == "bitacora") {
        const auto filas = bitacora::BitacoraWeb::leer(doc, QString(), false, QString(), {});
        QCOMPARE(filas.size(), 1);
        const auto& f = filas[0];
        leido = {f.fecha, QString::number(f.pinvouchernumber), f.typepin, f.serialnumber, f.salesperson,
                 QString::number(f.facevalue), f.reversed};
    } else if (lector == "reporte") {
        const auto filas = reporte::leer(doc, false, QString());
        QCOMPARE(filas.size(), 1);
        const auto& f = filas[0];
        leido = {f.NumeroTransaccion, f.NumeroSerieTarjeta, f.CodigoVendedor, f.CodigoCompania,
                 QString::number(f.ValorTarjeta), f.Reversada, f.Fecha};
    } else if (lector == "estado recarga") {
        // The log row is made by hand: serial, amount and date. Only the status and the detail
        // come from the reply.
        leido = {principal::MainRequests::mensajeConsultaRecarga({"88881234-900777", "1000", QDate(2024, 3, 5)},
                                                                  doc)};
    } else {
        // A row whose key has no branch fails here instead of comparing an empty list.
        QFAIL(qPrintable("no reader " + lector));
    }
    // Compares with the row's "leido" column, item by item and including the blanks.
    QTEST(leido, "leido");
}

QTEST_GUILESS_MAIN(TestTextosRespuesta)
#include "tst_textos_respuesta.moc"
