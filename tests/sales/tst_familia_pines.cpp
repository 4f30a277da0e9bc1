// The PIN window family's hooks against the authorisation server double: which element carries the PIN,
// whether it comes scrambled, the tail of the code-word messages, when the low-balance warning follows; and the
// sale's pending record: written before the send, ended by a code word, handed to the receipt with a PIN.
#include "sales/tst_telemas_fixture.h"

#include "sales/pines/FamiliaPines.h"

#include <QSignalSpy>

using namespace vexa;
using namespace vexa::pines;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;
namespace tt = vexa::telemas::testing;

class TestFamiliaPines : public QObject {
    Q_OBJECT
  private slots:
    void hooks_data() {
        QTest::addColumn<QString>("elemento");  // the element the reply carries the PIN in
        QTest::addColumn<bool>("cifrado");      // the server scrambles it
        QTest::addColumn<QString>("enviado");   // the PIN in clear
        QTest::addColumn<QString>("cola");      // tail of the code-word messages
        QTest::addColumn<int>("saldoBajo");     // AvisoSaldoBajo
        QTest::addColumn<QStringList>("mensajes");
        QTest::addColumn<QString>("recibo");    // the PIN handed to the receipt, empty: none
        const QString bajo = textoSaldoBajo("Deposite a su cuenta prepago ZOPRIA");
        QTest::newRow("login element, tail")
            << "racLogin" << true << "NO HAY" << "\rFavor llamar al 2222-0000" << int(AvisoSaldoBajo::TrasVenta)
            << QStringList{"No hay Pines de 7.95 disponibles\rFavor llamar al 2222-0000"} << QString();
        QTest::newRow("sent in clear") << "pin" << false << "TITI-0001" << "" << int(AvisoSaldoBajo::Nunca)
                                       << QStringList{} << "TITI-0001";
        QTest::newRow("sale, warning after it") << "pin" << true << "1234-5678" << "" << int(AvisoSaldoBajo::TrasVenta)
                                                << QStringList{bajo} << "1234-5678";
        QTest::newRow("NO CODIGO, warning after it")
            << "pin" << true << "NO CODIGO" << "" << int(AvisoSaldoBajo::TrasNoCodigo)
            << QStringList{"El Codigo de detallista no se enceuntra en el servidor.", bajo} << QString();
        QTest::newRow("NO CODIGO, no warning") << "pin" << true << "NO CODIGO" << "" << int(AvisoSaldoBajo::TrasVenta)
                                               << QStringList{"El Codigo de detallista no se enceuntra en el servidor."}
                                               << QString();
    }
    void hooks() {
        QFETCH(QString, elemento);
        QFETCH(bool, cifrado);
        QFETCH(QString, enviado);
        QFETCH(QString, cola);
        QFETCH(int, saldoBajo);
        QFETCH(QString, recibo);
        tt::Terminal t;
        t.server.setReply("vender", ScriptedReply::whole(AuthServerDouble::replyXml(
                                        {{"operacion", "respuesta"},
                                         {elemento, cifrado ? t.server.scramble(enviado) : enviado},
                                         {"correlativo", "900999"},
                                         {"saldobajo", "1"}})));
        link::LinkOptions options;
        options.openTimeoutMs = 2000;
        FamiliaPines* familia = nullptr;
        link::ServerLink link(t.glo, options, [&](const xml::ReplyDocument& r) { familia->respuesta(r); });
        AjustesFamilia a;
        a.ruta = link::Route::ConectarServidorPinesTarjetas();
        a.palabras = palabrasComunes(t.glo);
        a.colaPalabras = cola;
        a.saldoBajo = AvisoSaldoBajo(saldoBajo);
        a.textoSaldoBajo = textoSaldoBajo("Deposite a su cuenta prepago ZOPRIA");
        a.tituloSaldoBajo = "Mensaje de ZOPRIA";
        a.elementoPin = elemento;
        a.cifrado = [cifrado](const xml::ReplyDocument&) { return cifrado; };
        QStringList recibidos;
        qint64 entregado = 0;
        a.recibo = [&](const xml::ReplyDocument&, const QString& pin, qint64 pendiente) {
            recibidos << pin;
            entregado = pendiente;
        };
        a.mostrar = [&](const link::LinkMessage& m) { t.mensajes << m; };
        FamiliaPines f(t.glo, t.deployment, link, a);
        familia = &f;
        QSignalSpy cerrar(&f, &FamiliaPines::cerrar);
        t.glo.MontoVenta = 795;
        pendientes::OperacionPendiente op;
        op.Clase = pendientes::clase::PinInternet;
        op.Cia = QStringLiteral("GAM");
        op.Monto = 795;
        QVector<pendientes::OperacionPendiente> alEnviar;
        connect(&t.server, &AuthServerDouble::requestReceived, this, [&] { alEnviar = pendientes::todas(); });
        QCOMPARE(f.enviarVenta(link::vender({}, 795, "GAM"), op), FamiliaPines::Envio::Enviada);
        QCOMPARE(f.enviarVenta(link::vender({}, 795, "GAM"), op), FamiliaPines::Envio::Ocupada);
        QTRY_COMPARE(cerrar.count(), 1);
        QTEST(t.textos(), "mensajes");
        QCOMPARE(recibidos, recibo.isEmpty() ? QStringList{} : QStringList{recibo});
        QVERIFY(!f.pendiente());
        QCOMPARE(t.server.requests().size(), 1);
        // The record was there when the request arrived; a code word ended it, a PIN handed it to the receipt
        // (whose recording deletes it with the row).
        QCOMPARE(alEnviar.size(), 1);
        QCOMPARE(alEnviar[0].Cia, QString("GAM"));
        const auto quedan = pendientes::todas();
        if (recibo.isEmpty()) {
            QCOMPARE(entregado, 0);
            QVERIFY(quedan.isEmpty());
        } else {
            QCOMPARE(entregado, alEnviar[0].Id);
            QCOMPARE(quedan.size(), 1);
            QCOMPARE(quedan[0].Id, entregado);
        }
    }

    // What a sale leaves for the next start when it ends without a PIN: its record only while it may have been
    // sold. A confirmed sale without its PIN goes to the recording (which ends the record with the rows; the
    // recording here only counts).
    void saleWithoutAPin_data() {
        QTest::addColumn<int>("caso");
        QTest::addColumn<int>("quedan");
        QTest::addColumn<int>("registradas");
        QTest::newRow("no reply in time") << 0 << 1 << 0;
        QTest::newRow("closed after the request") << 1 << 1 << 0;
        QTest::newRow("nobody listens") << 2 << 0 << 0;
        QTest::newRow("service down") << 3 << 0 << 0;
        QTest::newRow("reply without its PIN") << 4 << 1 << 1;
    }
    void saleWithoutAPin() {
        QFETCH(int, caso);
        QFETCH(int, quedan);
        QFETCH(int, registradas);
        tt::Terminal t;
        const ScriptedReply respuestas[] = {
            ScriptedReply::silent(), ScriptedReply::closedEarly(), ScriptedReply::silent(), ScriptedReply::socketAbajo(),
            ScriptedReply::whole(AuthServerDouble::replyXml({{"operacion", "respuesta"}, {"correlativo", "900999"}}))};
        t.server.setReply("vender", respuestas[caso]);
        if (caso == 2)
            t.glo.ServidorActual = t.glo.ServidorPinesAlterno = t.glo.ServidorPines = "127.0.0.3";
        link::LinkOptions options;
        options.openTimeoutMs = 2000;
        FamiliaPines* familia = nullptr;
        link::ServerLink link(t.glo, options, [&](const xml::ReplyDocument& r) { familia->procesar(r, {}); });
        AjustesFamilia a;
        a.ruta = link::Route::ConectarServidorPinesTarjetas();
        a.palabras = palabrasComunes(t.glo);
        a.ticksEspera = 3;
        int recibos = 0;
        a.recibo = [&](const xml::ReplyDocument&, const QString&, qint64) { ++recibos; };
        a.mostrar = [&](const link::LinkMessage& m) { t.mensajes << m; };
        FamiliaPines f(t.glo, t.deployment, link, a);
        familia = &f;
        pendientes::OperacionPendiente op;
        op.Clase = pendientes::clase::TarjetaIce;
        QCOMPARE(f.enviarVenta(link::vender({}, 100000, "VIA"), op), FamiliaPines::Envio::Enviada);
        if (caso == 0) {
            QTRY_COMPARE(t.server.requests().size(), 1);
            for (int i = 0; i < a.ticksEspera; ++i)
                f.tick();
        }
        QTRY_VERIFY(!f.pendiente());
        QCOMPARE(recibos, registradas);
        QCOMPARE(pendientes::todas().size(), quedan);
    }
};

QTEST_GUILESS_MAIN(TestFamiliaPines)
#include "tst_familia_pines.moc"
