// A window's sign-in on the queue of open sign-ins: push once, pop once, skipped when the switch says so.
#include "core/SignIn.h"
#include "fakes/TestTerminal.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"

#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using namespace vexa;
using namespace vexa::login;

namespace {
// Checks how a window's sign-in enters and leaves the state shared by the process. signInToArea
// asks the scripted dialog for a user, puts the new handle at the front of colaAPPNUM and makes it
// the current APPNUM. Ending or destroying the SignIn takes that handle off, and APPNUM goes back
// to the one now in front. The tests cover nesting, the switch that skips the sign-in, cancelling,
// a missing right, moved objects and closing out of order.
const QString kMainItems = QStringLiteral("Access|Reporte Ventas|Menu Supervisor||Re-Impresion ");
}

// The users are created once and shared by all tests, while state and ui are made new for each.
// LoginKit::process() outlives both, so every test must leave it without a pointer to its ui.
class TestLoginSignIn : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Owned by the fixture: created in init() and deleted in cleanup(). The kit just uses it in
    // between.
    ScriptedLoginUi* ui = nullptr;
    ProcessState state;
    qint64 clerkId = 0;

  private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // the owner, and a clerk who may open wnVentasZun only
        auto addUsers = [this](LoginKit& kit, qint64 sup, QStringList& answers) {
            // Must come before saveRights, because addUser fills in clerkId, which the next line
            // uses to say who gets the right. The value 1 saved there is what sale.rights returns
            // later.
            answers << kit.addUser(sup, NewUser{"luis", "Luis Rojas", 1, "clave1", "clave1"}, &clerkId);
            answers << kit.saveRights(sup, QStringLiteral("wnVentasZun"), {{clerkId, 1}});
        };
        QString why;
        QVERIFY2(fakes::setUpUsers(dir.path(), QStringLiteral("ana"), QStringLiteral("Ana Mora"),
                                   QStringLiteral("s3creta!"), addUsers, &why),
                 qPrintable(why));
    }

    void init() {
        // A fresh state has an empty queue, APPNUM 0 and the NoUsarLoginEnVenta switch off, which
        // the tests take as their starting point.
        state = ProcessState();
        ui = new ScriptedLoginUi;
        LoginKit::process().setUi(ui);
    }

    void cleanup() {
        // Detach first, then delete; in the other order the kit would hold a pointer to a
        // destroyed object.
        LoginKit::process().setUi(nullptr);
        delete ui;
        ui = nullptr;
    }

    // Runs once after the last test, while the temporary folder still exists; the folder is
    // removed later, when the fixture is destroyed.
    void cleanupTestCase() { ds_CloseTables(); }

    void nestedSignInsRestoreThePreviousHandle() {
        ui->signInAs(QStringLiteral("ana"), QStringLiteral("s3creta!"));
        AreaSignIn main = signInToArea(state, QStringLiteral("Main"), kMainItems, false);
        QVERIFY(main.opened);
        const qint64 outer = main.signIn.handle();
        QVERIFY(outer != 0);
        QCOMPARE(state.APPNUM, outer);
        QCOMPARE(state.colaAPPNUM, QVector<qint64>{outer});
        // kMainItems has five entries between its bars, counting the empty one, and 0x1F is the
        // five lowest bits. The owner therefore holds a right for each position.
        QCOMPARE(main.rights & 0x1F, 0x1F);
        {
            // Scripts the answer for the next dialog, so it has to come before the signInToArea
            // call that opens it.
            ui->signInAs(QStringLiteral("luis"), QStringLiteral("clave1"));
            AreaSignIn sale = signInToArea(state, QStringLiteral("wnVentasZun"), QStringLiteral("Access"));
            QVERIFY(sale.opened);
            const qint64 inner = sale.signIn.handle();
            QVERIFY(inner != 0 && inner != outer);
            QCOMPARE(state.APPNUM, inner);
            // The newest handle stands first, and the current APPNUM is the front of the queue.
            QCOMPARE(state.colaAPPNUM, (QVector<qint64>{inner, outer}));
            QCOMPARE(ds_CurrentLogin(state.APPNUM), QStringLiteral("luis"));
            QCOMPARE(sale.rights, 1);
        } // the sale window closes
        // Nothing was ended by hand: leaving the block destroyed sale, and its SignIn took the
        // inner handle off.
        QCOMPARE(state.APPNUM, outer);
        QCOMPARE(state.colaAPPNUM, QVector<qint64>{outer});
        QCOMPARE(ds_CurrentLogin(state.APPNUM), QStringLiteral("ana"));
        QCOMPARE(ui->titles, (QStringList{"QRCliente | Main", "QRCliente | wnVentasZun"}));

        main.signIn.end();
        QCOMPARE(state.APPNUM, 0);
        QVERIFY(state.colaAPPNUM.isEmpty());
        // Ending does more than edit the queue; the handle itself is signed out of the kit.
        QVERIFY(!LoginKit::process().isSignedIn(outer)); // signed out
    }

    void aSkippedSignInLeavesTheQueueAlone() {
        ui->signInAs(QStringLiteral("ana"), QStringLiteral("s3creta!"));
        state.NoUsarLoginEnVenta = 1;
        // Main always signs in, whatever the switch says
        AreaSignIn main = signInToArea(state, QStringLiteral("Main"), kMainItems, false);
        QVERIFY(main.opened);
        const qint64 outer = state.APPNUM;
        {
            AreaSignIn sale = signInToArea(state, QStringLiteral("wnTeleMas"), QStringLiteral("Access"));
            QVERIFY(sale.opened); // ana holds every right
            // Opened but not active: the window may open on ana's existing sign-in, and this
            // object holds no handle of its own. Its destruction at the end of the block must
            // therefore pop nothing, or the main window would lose its sign-in.
            QVERIFY(!sale.signIn.active());
            QCOMPARE(state.colaAPPNUM, QVector<qint64>{outer});
        }
        QCOMPARE(state.APPNUM, outer);
        QCOMPARE(state.colaAPPNUM, QVector<qint64>{outer});
        QVERIFY(LoginKit::process().isSignedIn(outer)); // the main window's sign-in is untouched
        // One title means one dialog, the one for Main; the sale window showed none.
        QCOMPARE(ui->titles.size(), 1);
    }

    void aCancelledSignInOpensNothing() {
        ui->signInAs(QStringLiteral("ana"), QStringLiteral("s3creta!"));
        AreaSignIn main = signInToArea(state, QStringLiteral("Main"), kMainItems, false);
        ui->cancelSignIn();
        AreaSignIn sale = signInToArea(state, QStringLiteral("wnVentasZun"), QStringLiteral("Access"));
        QVERIFY(!sale.opened);
        QVERIFY(!sale.signIn.active());
        QCOMPARE(state.colaAPPNUM, QVector<qint64>{main.signIn.handle()});
        QCOMPARE(state.APPNUM, main.signIn.handle());
        // Cancelling is the user's own choice, so it closes quietly, unlike a missing right, which
        // shows a message.
        QVERIFY(ui->messages.isEmpty());
    }

    void withoutTheOpenRightTheWindowIsRefused() {
        ui->signInAs(QStringLiteral("ana"), QStringLiteral("s3creta!"));
        AreaSignIn main = signInToArea(state, QStringLiteral("Main"), kMainItems, false);
        ui->signInAs(QStringLiteral("luis"), QStringLiteral("clave1"));
        // luis was given a right on wnVentasZun and on no other area, so his password is accepted
        // but the window stays shut.
        AreaSignIn sanaa = signInToArea(state, QStringLiteral("wnPagoSanaa"), QStringLiteral("Access"));
        QVERIFY(!sanaa.opened);
        QCOMPARE(ui->messages.size(), 1);
        QCOMPARE(ui->messages.first().first, QStringLiteral("AccessRestricted"));
        // it says which right is missing and who gives it
        QCOMPARE(ui->messages.first().second,
                 QStringLiteral("Acceso restringido: no tiene permiso para abrir esta ventana.\nFalta el derecho "
                                "\"Access\" del area \"wnPagoSanaa\". Un supervisor (derecho \"Menu Supervisor\" "
                                "del area Main) puede darlo: abre esta ventana con su usuario y pulsa Ctrl+F8."));
        // luis's sign-in was ended and taken off the queue at once
        QCOMPARE(state.colaAPPNUM, QVector<qint64>{main.signIn.handle()});
        QCOMPARE(state.APPNUM, main.signIn.handle());

        // with the switch on, the window checks the current user: ana may
        state.NoUsarLoginEnVenta = 1;
        // The result is a temporary, gone at the end of the statement. With the sign-in skipped it
        // has no handle to take off the queue.
        QVERIFY(signInToArea(state, QStringLiteral("wnPagoSanaa"), QStringLiteral("Access")).opened);
    }

    void theTitleUsesTheApplicationName() {
        // The trailing blanks must not reach the title, which is expected as "QRCliente |
        // wnVentasZun".
        state.NombreAplicacion = QStringLiteral("QRCliente   ");
        ui->signInAs(QStringLiteral("ana"), QStringLiteral("s3creta!"));
        AreaSignIn s =
            signInToArea(state, QStringLiteral("wnTeleMas"), {}, true, QStringLiteral("wnVentasZun"));
        QVERIFY(s.opened);
        QCOMPARE(ui->titles, QStringList{QStringLiteral("QRCliente | wnVentasZun")});
    }

    void aSignInEndsOnceOnly() {
        // Stands for a sign-in already open. Any pop too many would remove this 7 and show up in
        // the checks below.
        state.colaAPPNUM = {7};
        state.APPNUM = 7;
        ui->signInAs(QStringLiteral("luis"), QStringLiteral("clave1"));
        const qint64 h = ds_LoginText(QStringLiteral("QRCliente | Main"), QStringLiteral("Main"));
        // The login call returned a bare handle; building the SignIn is what pushes it. The
        // optional lets the test destroy the object at a chosen moment.
        std::optional<SignIn> a(std::in_place, state, h);
        QCOMPARE(state.colaAPPNUM, (QVector<qint64>{h, 7}));
        SignIn b = std::move(*a);
        a.reset(); // the moved-from object pops nothing
        QCOMPARE(state.colaAPPNUM, (QVector<qint64>{h, 7}));
        QCOMPARE(state.APPNUM, h);
        b.end();
        // The first end() took h off and left the object inactive, so a second one changes
        // nothing.
        b.end();
        QCOMPARE(state.colaAPPNUM, QVector<qint64>{7});
        QCOMPARE(state.APPNUM, 7);

        SignIn none(state, 0); // no handle: nothing pushed, nothing popped
        QVERIFY(!none.active());
        none.end();
        QCOMPARE(state.colaAPPNUM, QVector<qint64>{7});
    }

    void windowsClosedOutOfOrderTakeOffTheirOwnHandle() {
        ui->signInAs(QStringLiteral("ana"), QStringLiteral("s3creta!"));
        // The scripted answers are used in the order given: ana for the first login, luis for the
        // second.
        ui->signInAs(QStringLiteral("luis"), QStringLiteral("clave1"));
        const qint64 first = ds_LoginText(QStringLiteral("QRCliente | Main"), QStringLiteral("Main"));
        const qint64 second = ds_LoginText(QStringLiteral("QRCliente | Main"), QStringLiteral("Main"));
        SignIn older(state, first);
        std::optional<SignIn> newer(std::in_place, state, second);
        // The queue is {second, first} here, so the handle to remove is not in front. end() looks
        // for its own handle, and APPNUM stays on second because that window is still open.
        older.end();
        QCOMPARE(state.colaAPPNUM, QVector<qint64>{second});
        QCOMPARE(state.APPNUM, second);
        newer.reset();
        // With the queue empty there is no earlier handle to return to, and APPNUM becomes 0.
        QCOMPARE(state.APPNUM, 0);
    }
};

QTEST_MAIN(TestLoginSignIn)
#include "tst_signin.moc"
