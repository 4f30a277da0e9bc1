// The sign-in kit's windows, offscreen, driven through their controls' object names.
#include "platform/login/LoginKit.h"
#include "platform/ui/LoginAccessWindow.h"
#include "platform/ui/LoginChangePasswordDialog.h"
#include "platform/ui/LoginFirstSupervisorDialog.h"
#include "platform/ui/LoginSignInDialog.h"
#include "platform/ui/LoginUsersWindow.h"
#include "platform/ui/LoginWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace vexa::login;

namespace {
// Opens the sign-in kit's windows on a fresh kit and temporary folder for each test, types and
// clicks in them as a user would, and then asks the kit what was stored. Windows the kit opens
// itself block their caller, so whenShown() must be called first to leave a timer that acts on
// them from inside that wait. The users and rights windows are mostly built directly and shown
// without blocking, so those tests check them step by step. Most tests first make the supervisor
// "ana", whose handle, sup, is needed for the rest.
const QString kMainItems = QStringLiteral("Access|Reporte Ventas|Menu Supervisor||Re-Impresion |||");
const QString kRestricted = QStringLiteral("Acceso restringido: no tiene permiso para abrir esta ventana.");
// The whole text a clerk gets: it names the missing right and its area, so it depends on "Menu
// Supervisor" being in kMainItems and on the area "Main".
const QString kRestrictedSupervisor =
    QStringLiteral("Acceso restringido: no tiene permiso para abrir esta ventana.\nFalta el derecho \"Menu "
                   "Supervisor\" del area \"Main\". Solo un supervisor puede darlo, con Ctrl+F8 en la ventana "
                   "principal.");

// Acts on the next modal window of type W once it is shown (the caller then runs the code that opens it).
// A window that never comes is reported; one left open by a failed check is rejected, so nothing hangs.
template <class W> void whenShown(std::function<void(W*)> act, QString* seen = nullptr) {
    // On the heap because it must outlive this call: whenShown() returns at once and the timer
    // fires later, in the event loop of the modal window. It deletes itself on both ways out.
    auto* timer = new QTimer;
    // Shared because the lambda captures by value and runs after this function has ended; a local
    // clock would be gone by then.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (W* w = qobject_cast<W*>(modal)) {
            // Stopped before act runs: if act let events be handled, a further tick would find the
            // same window and act on it twice.
            timer->stop();
            timer->deleteLater();
            // Taken before act, which may close the window. metaObject() gives the real class, so
            // a call with W = QDialog still tells a message box from one of the kit's windows.
            if (seen)
                *seen = QString::fromLatin1(w->metaObject()->className());
            act(w);
            // Reached when act left the window open, for instance after a check in it failed. With
            // w as the context object, the call is dropped if the window is destroyed first.
            if (w->isVisible())
                QTimer::singleShot(0, w, [w] {
                    // Looked at again because the window may have closed between the queuing and
                    // this call.
                    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                        d->reject();
                });
            return;
        }
        // After 5 seconds without a W, the dialog that is open in its place, if there is one, is
        // rejected so that the blocked caller can return.
        if (clock->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
        }
    });
    timer->start();
}

// Finds a control by its object name at any depth. A missing one ends the whole test program, so
// callers use the result without checking it for null.
template <class T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// Replaces what the field holds; the text goes in as single key events, so the field's own key
// handling takes part.
void type(QWidget* w, const char* name, const QString& text) {
    QLineEdit* e = child<QLineEdit>(w, name);
    e->clear();
    QTest::keyClicks(e, text);
}

// click() runs the button's handler before it returns, so the next line can already read the
// message or the list. On a disabled button it does nothing.
void press(QWidget* w, const char* name) {
    child<QPushButton>(w, name)->click();
}

QString text(QWidget* w, const char* name) {
    return child<QLabel>(w, name)->text();
}

// A click on the row's first cell, as the clerk chooses a user.
void clickRow(QTableWidget* t, int row) {
    // Catches the -1 that rowOf() gives for an unknown user, before item() is asked for a row that
    // is not there. The failed check leaves only this helper; the calling test goes on to its next
    // line.
    QVERIFY(row >= 0);
    const QRect cell = t->visualItemRect(t->item(row, 0));
    // visualItemRect() is in the viewport's coordinates, so the click goes to the viewport and not
    // to the table.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
}

// Finds a user's row by the text of a column, or by the row header when column is negative. The
// label must be the login itself or begin with it and a space: "luis" matches "luis" and "luis
// Rojas" but not "luisa". Gives -1 when no row matches.
int rowOf(QTableWidget* t, const QString& login, int column) {
    for (int r = 0; r < t->rowCount(); ++r) {
        const QString label = column < 0 ? t->verticalHeaderItem(r)->text() : t->item(r, column)->text();
        if (label == login || label.startsWith(login + QLatin1Char(' ')))
            return r;
    }
    return -1;
}
} // namespace

class TestLoginWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Declared after dir so that it is destroyed before it: the kit's files are in that folder.
    std::unique_ptr<LoginKit> kit;
    // Handle of the supervisor's session, filled in by submitFirstSupervisor(). It stays 0 in a
    // test that makes no supervisor that way.
    qint64 sup = 0;

    // Adds a level 1 user on the authority of sup, so the supervisor must exist first, and signs
    // the user in with the same password. The result is the session's handle, not the user's id,
    // which goes to *id when asked for. An empty text from addUser() means success; on a refusal
    // the result is 0.
    qint64 addClerk(const QString& login, qint64* id = nullptr) {
        qint64 userId = 0;
        if (!kit->addUser(sup, NewUser{login, QStringLiteral("Luis Rojas"), 1, "clave1", "clave1"}, &userId)
                 .isEmpty())
            return 0;
        if (id)
            *id = userId;
        qint64 h = 0;
        kit->submitSignIn(Credentials{login, QStringLiteral("clave1")}, &h);
        return h;
    }

  private slots:
    // QtTest runs this before each test function, so every test starts with a kit that has no
    // users and none depends on what another one stored.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        kit = std::make_unique<LoginKit>();
        kit->setUsersFolder(dir->path());
        kit->setHashLimits(HashLimits::minimal());
        kit->registerArea(QStringLiteral("Main"), LoginKit::splitItems(kMainItems));
        // Ties the windows to this kit. A new kit is made for each test, so the call is repeated
        // for each one.
        installLoginWindows(*kit);
        sup = 0;
    }
    void cleanup() {
        // The kit goes first, since resetting dir deletes the folder it works in.
        kit.reset();
        dir.reset();
    }

    // The first start, through the real window: a mismatch keeps it open, then the supervisor is made.
    void firstStartAsksForTheFirstSupervisor() {
        QString title, refusal;
        bool stayedOpen = false;
        // The window is gone when signIn() returns, so what it showed is copied into locals here
        // and compared afterwards.
        whenShown<LoginFirstSupervisorDialog>([&](LoginFirstSupervisorDialog* d) {
            title = d->windowTitle();
            type(d, "LoginUser", QStringLiteral("ana"));
            type(d, "LoginName", QStringLiteral("Ana Mora"));
            type(d, "LoginPassword", QStringLiteral("s3creta!"));
            type(d, "LoginPassword2", QStringLiteral("s3creta"));
            press(d, "LoginOk");
            refusal = text(d, "LoginMessage");
            // The refusal must leave the window open with its password field emptied.
            stayedOpen = d->isVisible() && child<QLineEdit>(d, "LoginPassword")->text().isEmpty();
            // Only the passwords are typed again; the user and name stay in the form, as the name
            // read back at the end shows.
            type(d, "LoginPassword", QStringLiteral("s3creta!"));
            type(d, "LoginPassword2", QStringLiteral("s3creta!"));
            press(d, "LoginOk");
        });
        // With no user stored yet, signIn() opens the window for the first supervisor instead of
        // the usual one. It blocks until the second LoginOk is accepted.
        const qint64 h = kit->signIn(QStringLiteral("QRCliente | Main"), QStringLiteral("Main"));
        QCOMPARE(title, QStringLiteral("QRCliente | Main"));
        QCOMPARE(refusal, QStringLiteral("Las dos claves no son iguales."));
        QVERIFY(stayedOpen);
        QVERIFY(h != 0);
        QCOMPARE(kit->currentName(h), QStringLiteral("Ana Mora"));
        QVERIFY(kit->isSupervisor(h));
    }

    // Cancelling gives handle 0 even with a known login typed in. A user exists by now, so the
    // ordinary sign-in window must be the one that opens, which the class name in seen confirms.
    void aCancelledSignInReturnsZero() {
        QCOMPARE(kit->submitFirstSupervisor(NewUser{"ana", "Ana Mora", 0, "s3creta!", "s3creta!"}, &sup),
                 QString());
        QString seen;
        whenShown<LoginSignInDialog>(
            [](LoginSignInDialog* d) {
                type(d, "LoginUser", QStringLiteral("ana"));
                press(d, "LoginCancel");
            },
            &seen);
        QCOMPARE(kit->signIn(QStringLiteral("QRCliente | Main"), QStringLiteral("Main")), 0);
        QCOMPARE(seen, QStringLiteral("vexa::login::LoginSignInDialog"));
    }

    void aWrongPasswordKeepsTheWindowOpen() {
        QCOMPARE(kit->submitFirstSupervisor(NewUser{"ana", "Ana Mora", 0, "s3creta!", "s3creta!"}, &sup),
                 QString());
        QString refusal, title;
        bool stayedOpen = false;
        whenShown<LoginSignInDialog>([&](LoginSignInDialog* d) {
            title = d->windowTitle();
            // A failure here leaves only the lambda, with the window still open; whenShown() then
            // rejects it, so signIn() below returns instead of blocking.
            QCOMPARE(child<QLineEdit>(d, "LoginPassword")->echoMode(), QLineEdit::Password);
            type(d, "LoginUser", QStringLiteral("ana"));
            type(d, "LoginPassword", QStringLiteral("secreta"));
            press(d, "LoginOk");
            refusal = text(d, "LoginMessage");
            stayedOpen = d->isVisible() && child<QLineEdit>(d, "LoginPassword")->text().isEmpty();
            type(d, "LoginPassword", QStringLiteral("s3creta!"));
            press(d, "LoginOk");
        });
        // init() registers only the area "Main"; signing in under another name works all the same.
        const qint64 h = kit->signIn(QStringLiteral("QRCliente | wnTeleMas"), QStringLiteral("wnTeleMas"));
        QCOMPARE(title, QStringLiteral("QRCliente | wnTeleMas"));
        QCOMPARE(refusal, QStringLiteral("Usuario o clave incorrectos."));
        QVERIFY(stayedOpen);
        // ana already has a session from submitFirstSupervisor(), and a second sign-in must give a
        // handle of its own.
        QVERIFY(h != 0 && h != sup);
        QCOMPARE(kit->currentLogin(h), QStringLiteral("ana"));
    }

    void theUsersWindowAddsChangesAndDeletes() {
        QCOMPARE(kit->submitFirstSupervisor(NewUser{"ana", "Ana Mora", 0, "s3creta!", "s3creta!"}, &sup),
                 QString());
        // Built here and shown with show(), which does not block, so this test needs no
        // whenShown() and checks after each press.
        LoginUsersWindow w(*kit, sup);
        w.show();
        auto* list = child<QTableWidget>(&w, "LoginUsersList");
        QCOMPARE(list->rowCount(), 1);
        // Column 3 says whether the user is a supervisor: "Si" for ana, blank for luis further
        // down.
        QCOMPARE(list->item(0, 3)->text(), QStringLiteral("Si"));

        type(&w, "LoginUser", QStringLiteral("luis"));
        type(&w, "LoginName", QStringLiteral("Luis Rojas"));
        child<QSpinBox>(&w, "LoginLevel")->setValue(3);
        type(&w, "LoginPassword", QStringLiteral("clave1"));
        type(&w, "LoginPassword2", QStringLiteral("clave2"));
        press(&w, "LoginAdd");
        QCOMPARE(w.message(), QStringLiteral("Las dos claves no son iguales."));
        QCOMPARE(list->rowCount(), 1);

        // The login, name and level are still in the form after the refusal, so only the passwords
        // are corrected.
        type(&w, "LoginPassword", QStringLiteral("clave1"));
        type(&w, "LoginPassword2", QStringLiteral("clave1"));
        press(&w, "LoginAdd");
        QCOMPARE(w.message(), QStringLiteral("Usuario luis agregado."));
        QCOMPARE(list->rowCount(), 2);
        const int luis = rowOf(list, QStringLiteral("luis"), 0);
        QVERIFY(luis >= 0);
        QCOMPARE(list->item(luis, 2)->text(), QStringLiteral("3"));
        QCOMPARE(list->item(luis, 3)->text(), QString());
        qint64 h = 0;
        // Signing in proves that the password was stored, which the list cannot show. The session
        // is closed again so that luis has none open when he is deleted later.
        QCOMPARE(kit->submitSignIn(Credentials{"luis", "clave1"}, &h), QString());
        kit->logout(h);

        // the same login again is refused, the list stays as it was
        type(&w, "LoginUser", QStringLiteral("LUIS"));
        type(&w, "LoginPassword", QStringLiteral("x"));
        type(&w, "LoginPassword2", QStringLiteral("x"));
        press(&w, "LoginAdd");
        // Logins do not differ by case: "LUIS" collides with the stored "luis", and the message
        // gives the lower-case form.
        QCOMPARE(w.message(), QStringLiteral("Ya existe un usuario con el codigo luis."));
        QCOMPARE(list->rowCount(), 2);

        // choosing a row fills the form; a change with blank passwords keeps the password
        clickRow(list, rowOf(list, QStringLiteral("luis"), 0));
        QCOMPARE(child<QLineEdit>(&w, "LoginUser")->text(), QStringLiteral("luis"));
        QCOMPARE(child<QLineEdit>(&w, "LoginName")->text(), QStringLiteral("Luis Rojas"));
        type(&w, "LoginName", QStringLiteral("Luis Rojas Mora"));
        child<QSpinBox>(&w, "LoginLevel")->setValue(2);
        press(&w, "LoginChange");
        QCOMPARE(w.message(), QStringLiteral("Usuario luis cambiado."));
        // The old password still works after a change made with both password fields blank.
        QCOMPARE(kit->submitSignIn(Credentials{"luis", "clave1"}, &h), QString());
        QCOMPARE(kit->currentName(h), QStringLiteral("Luis Rojas Mora"));
        QCOMPARE(kit->currentLevel(h), 2);
        kit->logout(h);

        // a delete asks first; "No" keeps the user
        QStringList questions;
        bool answer = false;
        // Replaces the yes/no box with a function that notes the question and gives the answer
        // held in the local variable. It is captured by reference, so setting answer to true later
        // changes the reply without a new call.
        w.setConfirm([&](const QString& q) {
            questions << q;
            return answer;
        });
        clickRow(list, rowOf(list, QStringLiteral("luis"), 0));
        press(&w, "LoginDelete");
        // Asked exactly once, with the login in the text; the reply was "No", so the row is still
        // there.
        QCOMPARE(questions, QStringList{QStringLiteral("Desea borrar el usuario luis?")});
        QCOMPARE(list->rowCount(), 2);
        answer = true;
        // The row is chosen again so that the second delete does not rely on what the refused one
        // left selected.
        clickRow(list, rowOf(list, QStringLiteral("luis"), 0));
        press(&w, "LoginDelete");
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(kit->submitSignIn(Credentials{"luis", "clave1"}, &h),
                 QStringLiteral("Usuario o clave incorrectos."));

        // the supervisor signed in here cannot delete herself
        clickRow(list, 0);
        // The confirmation would still say yes, so it is the rule about an open session that keeps
        // ana, not the answer.
        press(&w, "LoginDelete");
        QVERIFY(w.message().contains(QStringLiteral("sesion abierta")));
        QCOMPARE(list->rowCount(), 1);
    }

    // With the keyboard alone: the window opens on "Usuario:", Enter goes from field to field and, once on
    // "Agregar", adds the user.
    void theUsersWindowWithTheKeyboardAlone() {
        QCOMPARE(kit->submitFirstSupervisor(NewUser{"ana", "Ana Mora", 0, "s3creta!", "s3creta!"}, &sup),
                 QString());
        LoginUsersWindow w(*kit, sup);
        w.show();
        // Keyboard focus belongs to the active window. Without this and the wait below,
        // focusWidget() could be null and the keys would have nowhere to go.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto foco = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
        QCOMPARE(foco(), QStringLiteral("LoginUser"));
        // Each entry is the text for the control that has the focus and the name of the control
        // that Enter must move to. The five steps start at "LoginUser" and end on the "LoginAdd"
        // button.
        const struct {
            const char* texto;
            const char* siguiente;
        } campos[] = {{"luis", "LoginName"},
                      {"Luis Rojas", "LoginLevel"},
                      {"2", "LoginPassword"},
                      {"clave1", "LoginPassword2"},
                      {"clave1", "LoginAdd"}};
        for (const auto& c : campos) {
            // Typed into whatever has the focus, not into a control found by name, so a wrong tab
            // order shows up at the first step that goes astray.
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.texto));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(foco(), QString::fromLatin1(c.siguiente));
        }
        QVERIFY(w.isVisible());
        QVERIFY(w.message().isEmpty()); // nothing done before the button
        // The sixth Enter is the first one that falls on the button, and only this one adds the
        // user.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w.message(), QStringLiteral("Usuario luis agregado."));
        QVERIFY(w.isVisible());
        qint64 h = 0;
        QCOMPARE(kit->submitSignIn(Credentials{"luis", "clave1"}, &h), QString());
        QCOMPARE(kit->currentName(h), QStringLiteral("Luis Rojas"));
        QCOMPARE(kit->currentLevel(h), 2);
        kit->logout(h);
    }

    // A click anywhere on a tick cell ticks it (a second click clears it), not only on its small box; what the
    // clicks leave is what the save writes.
    void aClickOnARightsCellTicksIt() {
        QCOMPARE(kit->submitFirstSupervisor(NewUser{"ana", "Ana Mora", 0, "s3creta!", "s3creta!"}, &sup),
                 QString());
        // This is the handle of luis's session, which is what allowed() takes further down.
        const qint64 luis = addClerk(QStringLiteral("luis"));
        LoginAccessWindow w(*kit, QStringLiteral("Main"), LoginKit::splitItems(kMainItems), sup);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = child<QTableWidget>(&w, "LoginAccessTable");
        const int row = rowOf(grid, QStringLiteral("luis"), -1);
        QVERIFY(row >= 0);
        // The right end of the cell, well away from the box at its left.
        auto clic = [grid, row](int column) {
            const QRect cell = grid->visualItemRect(grid->item(row, column));
            const QPoint p(cell.right() - 3, cell.center().y());
            QVERIFY2(p.x() - cell.left() > 30, qPrintable(QString::number(cell.width())));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, p);
        };
        // Columns 0 and 3 get one click and end ticked; column 1 gets two and ends clear.
        clic(0);
        clic(3);
        clic(1);
        clic(1);
        QCOMPARE(grid->item(row, 0)->checkState(), Qt::Checked);
        QCOMPARE(grid->item(row, 1)->checkState(), Qt::Unchecked);
        QCOMPARE(grid->item(row, 3)->checkState(), Qt::Checked);
        press(&w, "LoginSave");
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // Each right's bit is its place in kMainItems, counted from 0 with the blank places
        // included. Grid column 0 is "Access", place 0, bit 1. Grid column 3 is "Re-Impresion",
        // which is place 4 because place 3 is blank, so its bit is 1 << 4 = 16. Together they make
        // 17.
        QCOMPARE(kit->allowed(QStringLiteral("Main"), luis), 1 | 16);
    }

    void rightsSetInTheWindowAreReadBack() {
        QCOMPARE(kit->submitFirstSupervisor(NewUser{"ana", "Ana Mora", 0, "s3creta!", "s3creta!"}, &sup),
                 QString());
        const qint64 luis = addClerk(QStringLiteral("luis"));
        // A new clerk holds no right at all until a supervisor gives one.
        QCOMPARE(kit->allowed(QStringLiteral("Main"), luis), 0);

        LoginAccessWindow w(*kit, QStringLiteral("Main"), LoginKit::splitItems(kMainItems), sup);
        w.show();
        auto* grid = child<QTableWidget>(&w, "LoginAccessTable");
        QStringList headers;
        for (int c = 0; c < grid->columnCount(); ++c)
            headers << grid->horizontalHeaderItem(c)->text();
        // kMainItems has eight places, four of them blank. The blanks get no column, and the space
        // after "Re-Impresion" is trimmed from the header.
        QCOMPARE(headers, (QStringList{"Access", "Reporte Ventas", "Menu Supervisor", "Re-Impresion"}));
        const int row = rowOf(grid, QStringLiteral("luis"), -1);
        const int anaRow = rowOf(grid, QStringLiteral("ana"), -1);
        QVERIFY(row >= 0 && anaRow >= 0);
        for (int c = 0; c < grid->columnCount(); ++c) {
            QCOMPARE(grid->item(row, c)->checkState(), Qt::Unchecked);
            QCOMPARE(grid->item(anaRow, c)->checkState(), Qt::Checked); // the first user holds every right
        }
        // Sets the ticks directly on the items, so this test covers the saving alone; the mouse is
        // tested above.
        grid->item(row, 0)->setCheckState(Qt::Checked);
        grid->item(row, 3)->setCheckState(Qt::Checked);
        press(&w, "LoginSave");
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // The session was opened before the rights were saved, and it sees them without a new
        // sign-in.
        QCOMPARE(kit->allowed(QStringLiteral("Main"), luis), 1 | 16);
        // Supervisor standing comes from the "Menu Supervisor" right, place 2 and so bit 4, which
        // 17 does not contain.
        QVERIFY(!kit->isSupervisor(luis));
    }

    void theRightsWindowKeepsTheLastSupervisor() {
        QCOMPARE(kit->submitFirstSupervisor(NewUser{"ana", "Ana Mora", 0, "s3creta!", "s3creta!"}, &sup),
                 QString());
        LoginAccessWindow w(*kit, QStringLiteral("Main"), LoginKit::splitItems(kMainItems), sup);
        w.show();
        auto* grid = child<QTableWidget>(&w, "LoginAccessTable");
        // ana is the only user, so row 0 is hers, and taking this right away would leave nobody
        // able to give it back.
        grid->item(0, 2)->setCheckState(Qt::Unchecked); // ana's "Menu Supervisor"
        press(&w, "LoginSave");
        // The save is refused as a whole: the window stays open with its message, and the kit
        // still has ana as supervisor.
        QVERIFY(w.isVisible());
        QVERIFY(w.message().startsWith(QStringLiteral("Debe quedar al menos un supervisor")));
        QVERIFY(kit->isSupervisor(sup));
        press(&w, "LoginCancel");
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    void aClerkCannotOpenTheRightsOrUsersWindow() {
        QCOMPARE(kit->submitFirstSupervisor(NewUser{"ana", "Ana Mora", 0, "s3creta!", "s3creta!"}, &sup),
                 QString());
        const qint64 luis = addClerk(QStringLiteral("luis"));
        // Two passes with the same expectations: the users window first, then the rights window.
        for (int which = 0; which < 2; ++which) {
            QString seen, shown;
            // Waits for any QDialog, so it catches both the refusal box and a window opened by
            // mistake. Either one is rejected, and seen tells which it was.
            whenShown<QDialog>(
                [&](QDialog* d) {
                    if (auto* box = qobject_cast<QMessageBox*>(d))
                        shown = box->text();
                    d->reject();
                },
                &seen);
            if (which == 0)
                kit->operatorBrowse(luis);
            else
                kit->setAccess(kMainItems, QStringLiteral("Main"), luis);
            QCOMPARE(seen, QStringLiteral("QMessageBox")); // the message, not the window
            // Both windows are refused with the same full text.
            QCOMPARE(shown, kRestrictedSupervisor);
        }
        // a supervisor gets the windows
        QString seen;
        whenShown<QDialog>([](QDialog* d) { d->reject(); }, &seen);
        kit->operatorBrowse(sup);
        QCOMPARE(seen, QStringLiteral("vexa::login::LoginUsersWindow"));
        whenShown<QDialog>([](QDialog* d) { d->reject(); }, &seen);
        // An area that init() did not register; a supervisor can still open its rights window.
        kit->setAccess(QStringLiteral("Access"), QStringLiteral("wnVentasZun"), sup);
        QCOMPARE(seen, QStringLiteral("vexa::login::LoginAccessWindow"));
    }

    void aSwitchOfUserKeepsTheHandle() {
        QCOMPARE(kit->submitFirstSupervisor(NewUser{"ana", "Ana Mora", 0, "s3creta!", "s3creta!"}, &sup),
                 QString());
        const qint64 luis = addClerk(QStringLiteral("luis"));
        QString refusal;
        whenShown<LoginSignInDialog>([&](LoginSignInDialog* d) {
            type(d, "LoginUser", QStringLiteral("ana"));
            // The clerk's password with ana's login: the current session's own password must not
            // open another user's account.
            type(d, "LoginPassword", QStringLiteral("clave1"));
            press(d, "LoginOk");
            refusal = text(d, "LoginMessage");
            type(d, "LoginPassword", QStringLiteral("s3creta!"));
            press(d, "LoginOk");
        });
        // The switch happens inside the session: the handle stays the same and from here on stands
        // for ana, although the variable is still called luis.
        QVERIFY(kit->changeLogin(luis));
        QCOMPARE(refusal, QStringLiteral("Usuario o clave incorrectos."));
        QCOMPARE(kit->currentLogin(luis), QStringLiteral("ana"));
        QCOMPARE(kit->currentName(luis), QStringLiteral("Ana Mora"));
        // ana was made with level 0 in NewUser, yet her level reads back as 3.
        QCOMPARE(kit->currentLevel(luis), 3);

        // A cancelled switch gives false and leaves the session with the user it had.
        whenShown<LoginSignInDialog>([](LoginSignInDialog* d) { press(d, "LoginCancel"); });
        QVERIFY(!kit->changeLogin(luis));
        QCOMPARE(kit->currentLogin(luis), QStringLiteral("ana"));
    }

    void theChangePasswordWindow() {
        QCOMPARE(kit->submitFirstSupervisor(NewUser{"ana", "Ana Mora", 0, "s3creta!", "s3creta!"}, &sup),
                 QString());
        QString refusal;
        whenShown<LoginChangePasswordDialog>([&](LoginChangePasswordDialog* d) {
            // The first try has the right old password, so the two differing new ones are the only
            // ground for a refusal.
            type(d, "LoginOldPassword", QStringLiteral("s3creta!"));
            type(d, "LoginNewPassword", QStringLiteral("nueva1"));
            type(d, "LoginNewPassword2", QStringLiteral("nueva2"));
            press(d, "LoginOk");
            refusal = text(d, "LoginMessage");
            type(d, "LoginOldPassword", QStringLiteral("s3creta!"));
            type(d, "LoginNewPassword", QStringLiteral("nueva1"));
            type(d, "LoginNewPassword2", QStringLiteral("nueva1"));
            press(d, "LoginOk");
        });
        // Blocks until the second try is accepted, and only then gives true.
        QVERIFY(kit->changePassword(sup));
        QCOMPARE(refusal, QStringLiteral("Las dos claves nuevas no son iguales."));
        qint64 h = 0;
        // Both sides are checked: the old password must stop working as well as the new one start.
        QCOMPARE(kit->submitSignIn(Credentials{"ana", "s3creta!"}, &h),
                 QStringLiteral("Usuario o clave incorrectos."));
        QCOMPARE(kit->submitSignIn(Credentials{"ana", "nueva1"}, &h), QString());
    }
};

QTEST_MAIN(TestLoginWindows)
#include "tst_loginwindows.moc"
