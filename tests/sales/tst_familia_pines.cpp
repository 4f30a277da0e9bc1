// The PIN window family's hooks against the authorisation server double: which element carries the PIN,
// whether it comes scrambled, the tail of the code-word messages, when the low-balance warning follows.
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
        a.recibo = [&](const xml::ReplyDocument&, const QString& pin) { recibidos << pin; };
        a.mostrar = [&](const link::LinkMessage& m) { t.mensajes << m; };
        FamiliaPines f(t.glo, t.deployment, link, a);
        familia = &f;
        QSignalSpy cerrar(&f, &FamiliaPines::cerrar);
        t.glo.MontoVenta = 795;
        QCOMPARE(f.enviarVenta(link::vender({}, 795, "GAM")), FamiliaPines::Envio::Enviada);
        QCOMPARE(f.enviarVenta(link::vender({}, 795, "GAM")), FamiliaPines::Envio::Ocupada);
        QTRY_COMPARE(cerrar.count(), 1);
        QTEST(t.textos(), "mensajes");
        QCOMPARE(recibidos, recibo.isEmpty() ? QStringList{} : QStringList{recibo});
        QVERIFY(!f.pendiente());
        QCOMPARE(t.server.requests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestFamiliaPines)
#include "tst_familia_pines.moc"
