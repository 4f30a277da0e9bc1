// The clerk's message boxes offscreen: the print question defaults to No (Enter and Escape answer No), and a
// top-up answered with Enter prints nothing and clears the window for another top-up.

#include "../ReceiptTestSupport.h"

#include "receipts/ReciboRecarga.h"
#include "platform/ui/ClerkDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <functional>

using namespace vexa;
using namespace vexa::clerk;
using namespace vexa::receipts;
using namespace vexa::receipts::testing;

// The program's pictures (linked from the application library).
static void initResources() { Q_INIT_RESOURCE(vexa); }

namespace {
// Runs `act` on the message box once it is shown (modal boxes run their own event loop).
void whenShown(const QString& objectName, std::function<void(QMessageBox*)> act) {
    // A zero-interval timer owned by the application looks for the box from the event loop, acts once and
    // deletes itself.
    auto* poll = new QTimer(qApp);
    // Interval zero fires on each pass of the event loop. whenShown has to be called before the
    // code that opens the box, since that call blocks until the box is closed.
    poll->setInterval(0);
    // The captures are copies, because whenShown has returned by the time the timer fires. What
    // `act` itself holds by reference belongs to the test, which is still waiting in the modal
    // call.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, objectName, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Keeps polling until the right box is visible; a key sent earlier might not reach it.
        if (!box || box->objectName() != objectName || !box->isVisible())
            return;
        // Stopped before `act` runs, so that events handled inside it cannot fire the timer and
        // act twice. Deletion is deferred because this code is running from the timer's own
        // signal.
        poll->stop();
        poll->deleteLater();
        act(box);
    });
    poll->start();
}

// Sends the key to the widget that has the focus, as the keyboard would, so the answer depends on
// which button the box really focuses. The box itself gets it when nothing has the focus.
void press(QMessageBox* box, Qt::Key key) {
    QWidget* target = box->focusWidget() ? box->focusWidget() : box;
    QTest::keyClick(target, key);
}
} // namespace

class TestClerkDialogs : public QObject {
    Q_OBJECT
  private slots:
    // The pictures must be registered before brandMessageShowsTheProgramsPicture loads one by its
    // resource path.
    void initTestCase() { initResources(); }
    void enterAnswersNo();
    void escapeAnswersNo();
    void yesButtonAnswersYes();
    void messageShowsLinesTitleAndIcon();
    void brandMessageShowsTheProgramsPicture();
    void enterOnTopUpQuestionPrintsNothingAndClears();
};

// The values are noted while the box is open and compared after ask() returns, since the box may
// be gone by then.
void TestClerkDialogs::enterAnswersNo() {
    MessageBoxQuestion q;
    QString seenTitle, seenText, seenDefault;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    whenShown(QStringLiteral("PreguntaCajero"), [&](QMessageBox* box) {
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenIcon = box->icon();
        // Without a default button this gives an empty name, so the comparison fails instead of
        // the program crashing.
        seenDefault = box->defaultButton() ? box->defaultButton()->objectName() : QString();
        press(box, Qt::Key_Return);
    });
    // A false result is the answer No. The bar in the text is a line break, seen in the box as a
    // newline.
    QVERIFY(!q.ask(QStringLiteral("Linea uno|Linea dos"), QStringLiteral("ICE recarga Respuesta"),
                   Icon::Exclamation));
    QCOMPARE(seenTitle, QStringLiteral("ICE recarga Respuesta"));
    QCOMPARE(seenText, QStringLiteral("Linea uno\nLinea dos"));
    QCOMPARE(seenIcon, QMessageBox::Warning);
    QCOMPARE(seenDefault, QStringLiteral("No"));
}

void TestClerkDialogs::escapeAnswersNo() {
    MessageBoxQuestion q;
    whenShown(QStringLiteral("PreguntaCajero"), [](QMessageBox* box) { press(box, Qt::Key_Escape); });
    QVERIFY(!q.ask(QStringLiteral("?"), QStringLiteral("t"), Icon::Exclamation));
}

void TestClerkDialogs::yesButtonAnswersYes() {
    MessageBoxQuestion q;
    whenShown(QStringLiteral("PreguntaCajero"), [](QMessageBox* box) {
        // The button is found by its object name, so the test does not depend on the label shown.
        auto* yes = box->findChild<QAbstractButton*>(QStringLiteral("Si"));
        QVERIFY(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
    });
    QVERIFY(q.ask(QStringLiteral("?"), QStringLiteral("t"), Icon::Exclamation));
}

void TestClerkDialogs::messageShowsLinesTitleAndIcon() {
    MessageBoxSink sink;
    QString seenTitle, seenText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    // Messages carry a different object name from questions, so this action cannot fire on a
    // question box.
    whenShown(QStringLiteral("MensajeCajero"), [&](QMessageBox* box) {
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenIcon = box->icon();
        press(box, Qt::Key_Return);
    });
    sink.show(QStringLiteral("ERROR INICIALIZANDO IMPRESORA DE PINES|otra"), QStringLiteral("Mensaje"),
              Icon::Exclamation);
    QCOMPARE(seenTitle, QStringLiteral("Mensaje"));
    QCOMPARE(seenText, QStringLiteral("ERROR INICIALIZANDO IMPRESORA DE PINES\notra"));
    QCOMPARE(seenIcon, QMessageBox::Warning);
}

void TestClerkDialogs::brandMessageShowsTheProgramsPicture() {
    const QImage zun48 = QPixmap(QStringLiteral(":/main/zun48.png")).toImage();
    // Needed for the comparison to mean anything: two null images have the same size and are
    // equal, so a missing picture would pass.
    QVERIFY(!zun48.isNull());
    MessageBoxSink sink;
    QImage seen;
    whenShown(QStringLiteral("MensajeCajero"), [&](QMessageBox* box) {
        seen = box->iconPixmap().toImage();
        press(box, Qt::Key_Return);
    });
    sink.show(QStringLiteral("14 - Sin recibos pendientes"), QStringLiteral("Validacion"), Icon::Brand);
    QCOMPARE(seen.size(), zun48.size());
    // Both are brought to one format, so that only the pixels decide and not the way each image is
    // stored.
    QCOMPARE(seen.convertToFormat(QImage::Format_ARGB32), zun48.convertToFormat(QImage::Format_ARGB32));
}

// Runs the whole receipt function with a real question box, while the printer, the messages and
// the top-up window are test doubles, and then checks what each of them saw.
void TestClerkDialogs::enterOnTopUpQuestionPrintsNothingAndClears() {
    Terminal t;
    MessageBoxQuestion question;
    SaleContext ctx{t.config, t.glo,     t.deployment, t.ctx->sellerLogin, t.ctx->sellerName, t.scrambler,
                    t.ventas, t.printer, t.messages,   question,           t.vouchers};
    ResultadoVenta s;
    s.CiaPedida = QStringLiteral("ICETA");
    s.correlativo = QStringLiteral("900001");
    s.telefono = QStringLiteral("50688887777");
    s.ice_transid = QStringLiteral("42");
    s.valor = 100000;
    s.errorcode = QStringLiteral("00");
    s.RecargarDeNuevo = 1;
    FakeTopUpWindow w;
    QString asked;
    whenShown(QStringLiteral("PreguntaCajero"), [&](QMessageBox* box) {
        asked = box->text();
        // Key_Enter is the key of the number pad; the tests above use Key_Return, the main one.
        press(box, Qt::Key_Enter);
    });
    ImprimirReciboRecargaKolbi(s, ctx, w);
    QVERIFY(asked.endsWith(QStringLiteral("\nDesea Imprimir un comprobante?")));
    // The driver was not even initialised, so the answer was taken before any printing began.
    QVERIFY(t.driver.initialiseCalls.isEmpty());
    // The order counts: the window is cleared first and then its wait is set to 0.
    QCOMPARE(w.actions, (QStringList{QStringLiteral("limpiar"), QStringLiteral("espera 0")}));
    // Answering No still leaves one row recorded for the sale.
    QCOMPARE(t.rows().size(), 1);
}

// Creates a QApplication, which the message boxes need.
QTEST_MAIN(TestClerkDialogs)
#include "tst_clerkdialogs.moc"
