// The Tigo top-up form, the Full Movil entry and the ICE telephony window offscreen, driven through their
// controls' object names.
#include "fakes/TestTerminal.h"
#include "platform/Clerk.h"
#include "platform/DeploymentSettings.h"
#include "sales/ui/wnFullMovil.h"
#include "sales/ui/wnTigoRecarga.h"
#include "sales/ui/wn_IceTelefonia.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QtTest>

using namespace vexa;

namespace {
// Drives three small telephony windows through simulated typing and clicks, and reads the outcome
// from captions, recorded messages and window state. Tests find widgets through control(), which
// logs the missing name and still returns null, so a wrong name shows in the output before the
// pointer is used. Whatever would leave a window is replaced by a recorder: the message sink, the
// scripted question, the factory for the top-up window and the opener for web addresses. Settings
// come from deployment(), and a test changes its own object before building the window.
template <class T> T* control(QWidget* w, const QString& name) {
    T* c = w->findChild<T*>(name);
    if (!c)
        qWarning("no control %s", qPrintable(name));
    return c;
}
} // namespace

class TestTelefonia : public QObject {
    Q_OBJECT

    fakes::TestTerminal dir_;

    // Each call builds a new object over the same ini path under dir_, so callers must keep the
    // object they set values on and pass that one to the window.
    DeploymentSettings deployment() {
        return DeploymentSettings(dir_.filePath("vexa-deployment.ini"));
    }

  private slots:
    // Q_INIT_RESOURCE has to be used outside any namespace, which holds here because the class
    // itself is global.
    void initTestCase() { Q_INIT_RESOURCE(vexa); }

    void tigoFormShowsItsControls() {
        DeploymentSettings d = deployment();
        // Set before the window is built, because the labels checked below are filled without any
        // further call on the window.
        d.setValue("TelefonoTigo", "2200-0000");
        d.setValue("CorreoTigo", "ventas@tigo.example");
        wnTigoRecarga w(d);
        QCOMPARE(w.windowTitle(), QString("TIGO RECARGA"));
        QCOMPARE(control<QLineEdit>(&w, "LOC:NUMEROARECARGAR")->maxLength(), 8);
        QCOMPARE(control<QLineEdit>(&w, "NOMBREDELDUENODELTELEFONO")->maxLength(), 40);
        const QStringList montos = {"10 Lps", "25 Lps", "50 Lps", "100 Lps", "150 Lps", "250 Lps"};
        // The list counts from 0 and the control names from 1: i = 1 is "25 Lps" on
        // MONTOARECARGAR:RADIO2.
        for (int i = 0; i < montos.size(); ++i) {
            auto* r = control<QRadioButton>(&w, QString("MONTOARECARGAR:RADIO%1").arg(i + 1));
            QVERIFY(r);
            QCOMPARE(r->text(), montos[i]);
            QVERIFY(!r->isChecked()); // no amount chosen at opening
            // Only the first three amounts have a tooltip, built from the digits before the blank:
            // "25 Lps" gives "25 Lempiras tiene 30 dias de vigencia". From "100 Lps" on it must be
            // empty.
            QCOMPARE(r->toolTip(), i < 3 ? montos[i].left(montos[i].indexOf(' ')) +
                                               " Lempiras tiene 30 dias de vigencia"
                                         : QString());
        }
        // monto() reads 10 although no radio button is checked, so its value alone cannot tell
        // whether the clerk chose an amount. The "no amount" row of tigoChecks covers that case.
        QCOMPARE(w.monto(), 10);
        for (const auto& [name, caption] : QList<QPair<QString, QString>>{{"BUTTON1", "RECARGAR"},
                                                                          {"CANCEL", "Cancelar"},
                                                                          {"REVERSIONES", "Reversiones"},
                                                                          {"HISTORIAL", "Historial"}})
            QCOMPARE(control<QAbstractButton>(&w, name)->text(), caption);
        QCOMPARE(control<QLabel>(&w, "INSTRUCCION1")->text(), QString("1. Digite el numero telefonico para recargar"));
        QCOMPARE(control<QLabel>(&w, "INSTRUCCION2")->text(),
                 QString::fromUtf8("2. (Opcional) Digite el nombre del dueño del Telefono "));
        QCOMPARE(control<QLabel>(&w, "INSTRUCCION3")->text(),
                 QString("3. Seleccione la denominacion que el cliente desea"));
        QCOMPARE(control<QLabel>(&w, "INSTRUCCION4")->text(), QString("4. Dele CLICK al boton de \"RECARGAR\""));
        QCOMPARE(control<QLabel>(&w, "TELEFONOTIGO")->text(), QString("Telefono: 2200-0000"));
        QCOMPARE(control<QLabel>(&w, "CORREOTIGO")->text(), QString("Correo: ventas@tigo.example"));
        QVERIFY(control<QLabel>(&w, "WEBTIGO")->text().isEmpty()); // not set
    }

    // The checks in order, then the question; nothing is sent anywhere.
    void tigoChecks_data() {
        // An empty "pregunta" means that the question must not be asked at all. "si" is the
        // scripted answer and has no effect in the rows that are refused earlier.
        QTest::addColumn<QString>("numero");
        QTest::addColumn<int>("monto"); // the radio button pressed, 0 for none
        QTest::addColumn<bool>("si");
        QTest::addColumn<QString>("pregunta");
        QTest::addColumn<QStringList>("mensajes");
        // An amount is chosen in both length rows, so the number is the only thing that can be
        // refused.
        QTest::newRow("empty") << "" << 1 << true << QString()
                               << QStringList{"El numero de telefono a recargar tiene que ser de 8 digitos"};
        QTest::newRow("short") << "9988776" << 1 << true << QString()
                               << QStringList{"El numero de telefono a recargar tiene que ser de 8 digitos"};
        // Eight digits pass the length check, so this row reaches the check of the first digit.
        QTest::newRow("starts with 8, amount chosen")
            << "88776655" << 2 << true << QString()
            << QStringList{"El numero de telefono TIGO tiene que iniciar con el numero 9"};
        QTest::newRow("no amount") << "99887766" << 0 << true << QString()
                                   << QStringList{"Tiene que seleccionar un MONTO para la recarga!"};
        // Button 6 stands for 250. Answering No ends the attempt without any message, unlike the
        // Yes row below, which ends in a notice.
        QTest::newRow("250, No") << "99887766" << 6 << false
                                 << "Esta seguro que quiere recargar el telefono 99887766 por 250 Lempiras?"
                                 << QStringList{};
        QTest::newRow("10, Yes") << "91234567" << 1 << true
                                 << "Esta seguro que quiere recargar el telefono 91234567 por 10 Lempiras?"
                                 << QStringList{"Manda trama para vender recarga|La recarga TIGO no esta "
                                                "disponible: no se envio nada."};
    }
    // Fills the form as the clerk would, presses BUTTON1 once and compares the messages, then the
    // question. The message list must match exactly, so a check that carried on after a refusal
    // and reported a second problem would fail.
    void tigoChecks() {
        QFETCH(QString, numero);
        QFETCH(int, monto);
        QFETCH(bool, si);
        QFETCH(QString, pregunta);
        QFETCH(QStringList, mensajes);
        QList<link::LinkMessage> vistos;
        // Declared before the window, as are the message list and the environment, so what the
        // window's callbacks point to outlives it.
        clerk::ScriptedQuestion q(si);
        EntornoTigoRecarga e;
        e.mostrar = [&](const link::LinkMessage& m) { vistos << m; };
        e.pregunta = &q;
        wnTigoRecarga w(deployment(), e);
        w.show();
        QTest::keyClicks(control<QLineEdit>(&w, "LOC:NUMEROARECARGAR"), numero);
        if (monto > 0)
            QTest::mouseClick(control<QAbstractButton>(&w, QString("MONTOARECARGAR:RADIO%1").arg(monto)),
                              Qt::LeftButton);
        QTest::mouseClick(control<QAbstractButton>(&w, "BUTTON1"), Qt::LeftButton);
        QStringList textos;
        for (const auto& m : vistos)
            textos << m.text;
        QCOMPARE(textos, mensajes);
        for (const auto& m : vistos) {
            // The notice after a Yes is the one message without a title; the refusals carry
            // "Zopria".
            const bool aviso = m.text.startsWith("Manda trama");
            QCOMPARE(m.title, aviso ? QString() : QString("Zopria"));
        }
        QCOMPARE(q.asked.size(), pregunta.isEmpty() ? 0 : 1);
        if (!pregunta.isEmpty()) {
            QCOMPARE(q.asked[0].text, pregunta);
            QCOMPARE(q.asked[0].title, QString("Zopria"));
            QCOMPARE(q.asked[0].icon, clerk::Icon::Question);
        }
        // The form stays open after a refusal, a No and a Yes alike, so the clerk can correct the
        // entry or start another.
        QVERIFY(w.isVisible()); // only "Cancelar" closes it
        QTest::mouseClick(control<QAbstractButton>(&w, "CANCEL"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
    }

    void fullMovilRecargaOpensModeTwoThenCloses() {
        QStringList modos;
        QPointer<QWidget> recarga;
        // Stands in for the top-up window and records the mode it is asked for. It neither shows
        // the widget nor makes it modal, so the visible and modal checks below test what
        // wnFullMovil does with the widget it receives.
        auto fabrica = [&](QWidget* parent, const QString& modo) -> QWidget* {
            modos << modo;
            recarga = new QWidget(parent);
            recarga->setObjectName("wnTeleMas");
            return recarga;
        };
        QList<QUrl> abiertas;
        // On the heap because WA_DeleteOnClose makes Qt delete the window itself; a local object
        // would be destroyed twice. The QPointer turns null at that moment, which is how the test
        // sees the deletion.
        auto* w = new wnFullMovil(deployment(), fabrica, [&](const QUrl& u) { abiertas << u; });
        QPointer<wnFullMovil> guard(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QCOMPARE(w->windowTitle(), QString("fullmovil"));
        QCOMPARE(control<QAbstractButton>(w, "BUTTON1")->text(), QString("Recarga"));
        QCOMPARE(control<QAbstractButton>(w, "BUTTON2")->text(), QString("Activacion"));
        QVERIFY(!control<QAbstractButton>(w, "BUTTON2")->isEnabled()); // no activation page set
        QTest::mouseClick(control<QAbstractButton>(w, "BUTTON1"), Qt::LeftButton);
        QCOMPARE(modos, QStringList{"2"});
        QVERIFY(recarga && recarga->isVisible() && recarga->isModal());
        QVERIFY(guard && w->isVisible()); // waits for the top-up window
        recarga->close();
        // Qt defers the deletion to the event loop, so the check has to keep processing events
        // until the pointer clears.
        QTRY_VERIFY(!guard); // closed, then deleted
        QVERIFY(abiertas.isEmpty());
    }

    void fullMovilRecargaThatDoesNotOpenClosesAtOnce() {
        // A null result means there is no top-up window whose closing could end this one, so
        // wnFullMovil has to close by itself instead of waiting.
        auto* w = new wnFullMovil(deployment(), [](QWidget*, const QString&) -> QWidget* { return nullptr; });
        QPointer<wnFullMovil> guard(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QTest::mouseClick(control<QAbstractButton>(w, "BUTTON1"), Qt::LeftButton);
        QTRY_VERIFY(!guard);
    }

    void fullMovilActivation_data() {
        // Only http and https addresses enable the button. A file path, a script or an empty
        // setting leaves it disabled.
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<bool>("habilitado");
        QTest::newRow("https") << "https://activaciones.fullmovil.example/pdv" << true;
        QTest::newRow("http") << "http://127.0.0.1:8080/activar" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("none") << "" << false;
    }
    void fullMovilActivation() {
        QFETCH(QString, pagina);
        QFETCH(bool, habilitado);
        DeploymentSettings d = deployment();
        d.setValue("PaginaActivacionFullmovil", pagina);
        QList<QUrl> abiertas;
        // The empty factory is enough because BUTTON1 is not pressed in this test.
        auto* w = new wnFullMovil(d, {}, [&](const QUrl& u) { abiertas << u; });
        QPointer<wnFullMovil> guard(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        auto* b = control<QAbstractButton>(w, "BUTTON2");
        QCOMPARE(b->isEnabled(), habilitado);
        // A disabled button has nothing more to show. Closing here still lets WA_DeleteOnClose
        // free the window.
        if (!habilitado) {
            w->close();
            return;
        }
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(b, Qt::LeftButton);
        // Exactly one address is handed on, equal to the configured one, port and path included.
        QCOMPARE(abiertas, QList<QUrl>{QUrl(pagina)});
        QTRY_VERIFY(!guard); // the window closes after handing the address on
    }

    void iceTelefoniaHasNoControls() {
        wn_IceTelefonia w;
        QCOMPARE(w.windowTitle(), QString("ICE Telefonia - cobro de Recibos"));
        QCOMPARE(w.objectName(), QString("wn_IceTelefonia"));
        // findChildren searches the whole tree, so a widget nested at any depth would fail this.
        QVERIFY(w.findChildren<QWidget*>().isEmpty());
        w.show();
        QVERIFY(w.close());
    }
};

QTEST_MAIN(TestTelefonia)
#include "tst_telefonia.moc"
