// The sign-in kit without windows: users' store, passwords, handles, rights, supervisors, failures.
#include "platform/WorkFolder.h"
#include "platform/login/Login.h"
#include "platform/login/LoginAccessTable.h"
#include "platform/login/ScriptedLoginUi.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace vexa::login;

namespace {
// An item's position decides its bit: Access is 1, Reporte Ventas 2, Menu Supervisor 4, the empty
// fourth item 8 and Re-Impresion 16. Inserting or removing an item would shift the meaning of
// rights already stored, which is why the gap stays.
const QString kMainItems = QStringLiteral("Access|Reporte Ventas|Menu Supervisor||Re-Impresion |||");
// The refusal for a right that is simply missing. The longer text below is the one shown when a
// supervisor's window is asked for.
const QString kRestricted = QStringLiteral("Acceso restringido: no tiene permiso para abrir esta ventana.");
const QString kRestrictedSupervisor =
    QStringLiteral("Acceso restringido: no tiene permiso para abrir esta ventana.\nFalta el derecho \"Menu "
                   "Supervisor\" del area \"Main\". Solo un supervisor puede darlo, con Ctrl+F8 en la ventana "
                   "principal.");
// One text for an unknown login and for a wrong password, so the window does not tell which of the
// two was wrong.
const QString kWrong = QStringLiteral("Usuario o clave incorrectos.");

// Reads the store the way another program would, through a connection of its own.
class Peek {
  public:
    // Qt keeps connections by name for the whole process and replaces one whose name is used
    // again, so each Peek takes the next number: peek-1, peek-2 and so on.
    explicit Peek(const QString& path) : name_(QStringLiteral("peek-%1").arg(++count_)) {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(path);
        db_.open();
    }
    // The order matters: the member must let go of the connection before its name is removed, or
    // Qt warns that it is still in use. A query made on db() has to be gone by then too, so
    // declare it after the Peek.
    ~Peek() {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    // Gives the first column of the first row. A failed query and an empty result both give an
    // invalid QVariant, which callers turn into 0 or an empty string.
    QVariant one(const QString& sql) {
        QSqlQuery q(db_);
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }
    QSqlDatabase& db() { return db_; }

  private:
    static inline int count_ = 0;
    QString name_;
    QSqlDatabase db_;
};
} // namespace

// Drives a LoginKit through a scripted user interface. A test queues the entries a person would
// type, calls the kit, and then looks at the returned handle or text, at the refusals, titles and
// messages the interface recorded, and at the store through a Peek. When a queue runs out the
// window counts as cancelled, so one wrong entry alone ends in a failed sign-in and not in an
// endless loop.
class TestLoginKit : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Holds a plain pointer to ui and may have a store open in dir, so it has to be reset before
    // either of them.
    std::unique_ptr<LoginKit> kit;
    std::unique_ptr<ScriptedLoginUi> ui;

    // A fresh kit on an empty users' folder, with fast hashes.
    void fresh() {
        // The old kit goes first, because the next lines replace the folder and the interface it
        // uses.
        kit.reset();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        ui = std::make_unique<ScriptedLoginUi>();
        kit = std::make_unique<LoginKit>();
        kit->setUsersFolder(dir->path());
        // The cheapest hashes, since nearly every test creates users and signs them in. The
        // renewal test also counts on starting from this setting.
        kit->setHashLimits(HashLimits::minimal());
        // A short wait for a locked store, so that the test with another holder gets its refusal
        // quickly.
        kit->setBusyTimeout(50);
        kit->setUi(ui.get());
        // Ties the area's item names to it before anyone signs in, as the Main window's own list
        // would.
        kit->registerArea(QStringLiteral("Main"), LoginKit::splitItems(kMainItems));
    }

    // The first supervisor "ana", signed in.
    qint64 supervisor() {
        // Works as intended on an empty store, where the kit asks for a first supervisor instead
        // of a sign-in. On a store with users this entry would stay in its queue.
        ui->firstSupervisor(QStringLiteral("ana"), QStringLiteral("Ana Mora"), QStringLiteral("s3creta!"));
        return kit->signIn(QStringLiteral("QRCliente | Main"), QStringLiteral("Main"));
    }

    // A clerk added by the supervisor and signed in; no rights of any area.
    qint64 clerk(qint64 sup, const QString& login = QStringLiteral("luis"), qint64* id = nullptr) {
        // Gives the handle of the new user's own sign-in, while id receives the number of the
        // user. The two are different things: rights and changes go by the user number, and
        // questions about a session by the handle.
        const QString refused = kit->addUser(sup,
                                             NewUser{login, QStringLiteral("Luis Rojas"), 1,
                                                     QStringLiteral("clave1"), QStringLiteral("clave1")},
                                             id);
        // Only printed, because this helper has no way to fail the test; the caller should check
        // the handle it gets.
        if (!refused.isEmpty())
            qWarning("%s", qPrintable(refused));
        ui->signInAs(login, QStringLiteral("clave1"));
        return kit->signIn(QStringLiteral("QRCliente | Main"), QStringLiteral("Main"));
    }

    // Reads through a second connection, so it sees what has been committed and not what the kit
    // remembers. The login is pasted into the SQL, so it must hold no quote.
    QString storedHash(const QString& login) {
        Peek peek(kit->storePath());
        return peek.one(QStringLiteral("SELECT Clave FROM Usuarios WHERE Login = '%1'").arg(login))
            .toString();
    }

    // Counts through the file for the same reason, which makes it fit for showing that a refused
    // action wrote nothing.
    qint64 userCount() {
        Peek peek(kit->storePath());
        return peek.one(QStringLiteral("SELECT COUNT(*) FROM Usuarios")).toLongLong();
    }

  private slots:
    void init() { fresh(); }
    // The kit is ended first, so that its store is closed before the folder is deleted and its
    // interface is still there while it goes.
    void cleanup() {
        kit.reset();
        ui.reset();
        dir.reset();
    }

    void firstStartCreatesASupervisorWithEveryRight() {
        const qint64 h = supervisor();
        QVERIFY(h != 0);
        QCOMPARE(ui->titles, QStringList{QStringLiteral("QRCliente | Main")});
        QCOMPARE(kit->currentLogin(h), QStringLiteral("ana"));
        QCOMPARE(kit->currentName(h), QStringLiteral("Ana Mora"));
        QCOMPARE(kit->currentLevel(h), LoginKit::FirstSupervisorLevel);
        QVERIFY(kit->isSupervisor(h));
        // every right of every area, also of areas no window has named yet
        QCOMPARE(kit->allowed(QStringLiteral("Main"), h) & 0x1F, 0x1F);
        // This area was not registered by fresh(), so the right cannot come from a stored list of
        // items.
        QVERIFY(kit->allowed(QStringLiteral("wnPagoSanaa"), h) & 1);

        // the next start asks for a sign-in, not for a supervisor; logins ignore case
        ui->signInAs(QStringLiteral("ANA"), QStringLiteral("s3creta!"));
        const qint64 again =
            kit->signIn(QStringLiteral("QRCliente | wnTeleMas"), QStringLiteral("wnTeleMas"));
        QVERIFY(again != 0);
        QVERIFY(again != h);
        // The one scripted entry was used by the first sign-in and no second one was asked for.
        QVERIFY(ui->firstSupervisors.isEmpty());
        QCOMPARE(userCount(), 1);
    }

    // Each row spoils one field and expects the text for that field. The blank login and name show
    // that spaces do not count as content.
    void firstSupervisorRefusals_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("password2");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty login") << "  "
                                     << "Ana"
                                     << "x1"
                                     << "x1"
                                     << "Escriba el codigo de usuario.";
        // The login has 13 letters, one more than the limit of 12.
        QTest::newRow("login too long") << "abcdefghijklm"
                                        << "Ana"
                                        << "x1"
                                        << "x1"
                                        << "El codigo de usuario tiene como maximo 12 caracteres.";
        QTest::newRow("empty name") << "ana"
                                    << " "
                                    << "x1"
                                    << "x1"
                                    << "Escriba el nombre completo del usuario.";
        QTest::newRow("empty password") << "ana"
                                        << "Ana"
                                        << ""
                                        << ""
                                        << "Escriba la clave.";
        QTest::newRow("second missing") << "ana"
                                        << "Ana"
                                        << "x1"
                                        << ""
                                        << "Escriba la clave otra vez para confirmarla.";
        QTest::newRow("passwords differ") << "ana"
                                          << "Ana"
                                          << "x1"
                                          << "x2"
                                          << "Las dos claves no son iguales.";
    }
    void firstSupervisorRefusals() {
        QFETCH(QString, login);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, password2);
        QFETCH(QString, message);
        ui->firstSupervisors.append(NewUser{login, name, 0, password, password2});
        ui->cancelSignIn(); // not used: the first-supervisor window is cancelled once its script runs out
        // The bad entry is refused, the queue is then empty, and that counts as cancelling: the
        // result is handle 0 with one refusal.
        QCOMPARE(kit->signIn(QStringLiteral("QRCliente | Main"), QStringLiteral("Main")), 0);
        QCOMPARE(ui->refusals, QStringList{message});
        QCOMPARE(userCount(), 0); // nothing half-written

        // the window stayed open: a corrected entry is taken
        ui->refusals.clear();
        // The same bad entry followed by a good one: a single call must refuse the first, go on
        // asking and accept the second.
        ui->firstSupervisors.append(NewUser{login, name, 0, password, password2});
        ui->firstSupervisor(QStringLiteral("ana"), QStringLiteral("Ana"), QStringLiteral("bien"));
        QVERIFY(kit->signIn(QStringLiteral("QRCliente | Main"), QStringLiteral("Main")) != 0);
        // Exactly one refusal, so the corrected entry raised none.
        QCOMPARE(ui->refusals, QStringList{message});
        QCOMPARE(userCount(), 1);
    }

    void cancelledSignInReturnsZero() {
        // An empty optional in a queue stands for the person closing the window.
        ui->firstSupervisors.append(std::nullopt);
        QCOMPARE(kit->signIn(QStringLiteral("QRCliente | Main"), QStringLiteral("Main")), 0);
        QCOMPARE(userCount(), 0);

        QVERIFY(supervisor() != 0);
        ui->cancelSignIn();
        QCOMPARE(kit->signIn(QStringLiteral("QRCliente | Main"), QStringLiteral("Main")), 0);
        // Cancelling is a choice and not an error, so no message may follow it.
        QVERIFY(ui->messages.isEmpty());
    }

    void wrongPasswordChangesNothing_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "ana"
                                        << "s3creta" << kWrong;
        QTest::newRow("unknown login") << "pedro"
                                       << "s3creta!" << kWrong;
        QTest::newRow("empty login") << ""
                                     << "s3creta!"
                                     << "Escriba el codigo de usuario.";
        QTest::newRow("empty password") << "ana"
                                        << ""
                                        << "Escriba la clave.";
    }
    // One entry is queued, so after its refusal the window counts as cancelled and the sign-in
    // gives 0. The stored hash and the number of users must be as they were.
    void wrongPasswordChangesNothing() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QVERIFY(supervisor() != 0);
        // Taken after the supervisor exists and before the failed attempt, so any rewriting of the
        // hash would show, even one for the same password.
        const QString before = storedHash(QStringLiteral("ana"));
        ui->signInAs(login, password);
        QCOMPARE(kit->signIn(QStringLiteral("QRCliente | Main"), QStringLiteral("Main")), 0);
        QCOMPARE(ui->refusals, QStringList{message});
        QVERIFY(ui->messages.isEmpty()); // the refusal is shown in the window, nothing else
        QCOMPARE(storedHash(QStringLiteral("ana")), before);
        QCOMPARE(userCount(), 1);
    }

    void passwordsNeverStoredInTheClear() {
        const qint64 sup = supervisor();
        QVERIFY(sup != 0);
        qint64 id = 0;
        QVERIFY(clerk(sup, QStringLiteral("luis"), &id) != 0);
        // Closed before the raw read, so that the file is complete on disk.
        kit->closeStore();
        QFile f(dir->filePath(QString::fromLatin1(LoginStore::FileName)));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Searches the bytes of the whole file and not one column, so a password kept in another
        // table would be found too.
        QVERIFY(!bytes.contains("s3creta!"));
        QVERIFY(!bytes.contains("clave1"));
        QVERIFY(kit->openStore());
        // The prefix names the algorithm in the standard text form of an Argon2 hash, which
        // carries its settings and salt with it.
        QVERIFY(storedHash(QStringLiteral("ana")).startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(storedHash(QStringLiteral("luis")).startsWith(QStringLiteral("$argon2id$")));
    }

    void hashIsRenewedWhenTheSettingChanges() {
        QVERIFY(supervisor() != 0);
        const QString old = storedHash(QStringLiteral("ana"));
        // The "t=" part is the number of passes stored in the hash text. The minimal limits give
        // 1, and ops = 2 below has to give 2.
        QVERIFY(old.contains(QStringLiteral("t=1,")));
        HashLimits stronger = HashLimits::minimal();
        stronger.ops = 2;
        // Changing the limits touches no stored hash. A new one needs the password itself, which
        // the kit has just while a sign-in is being checked.
        kit->setHashLimits(stronger);

        ui->signInAs(QStringLiteral("ana"), QStringLiteral("wrong"));
        QCOMPARE(kit->signIn(QStringLiteral("QRCliente | Main"), QStringLiteral("Main")), 0);
        QCOMPARE(storedHash(QStringLiteral("ana")), old); // a wrong password renews nothing

        ui->signInAs(QStringLiteral("ana"), QStringLiteral("s3creta!"));
        // The correct password is at hand here, so this successful sign-in also replaces the old
        // hash with one of the new strength.
        QVERIFY(kit->signIn(QStringLiteral("QRCliente | Main"), QStringLiteral("Main")) != 0);
        const QString renewed = storedHash(QStringLiteral("ana"));
        QVERIFY(renewed != old);
        QVERIFY(renewed.contains(QStringLiteral("t=2,")));
        // Shows that the renewal settles: the next sign-in with the same limits would not hash
        // again.
        QVERIFY(!needsRehash(renewed, stronger));
        QVERIFY(verifyPassword(renewed, QStringLiteral("s3creta!")));
    }

    void rightsFollowTheItemBits() {
        const qint64 sup = supervisor();
        const qint64 luis = clerk(sup);
        QVERIFY(luis != 0);
        // A new clerk starts without rights, not even the one to open Main, yet the sign-in itself
        // succeeded.
        QCOMPARE(kit->allowed(QStringLiteral("Main"), luis), 0);

        // a bit beyond the listed items, set earlier, survives an edit of the listed ones
        const qint64 luisId = kit->currentUserId(luis);
        // Bit 20 is 1048576, far beyond the items of Main. An editor that rebuilt the value from
        // its columns alone would lose it.
        QVERIFY(kit->saveRights(sup, QStringLiteral("Main"), {{luisId, qint64(1) << 20}}).isEmpty());

        // Opened with the supervisor's handle, as both loading and saving the table depend on the
        // rights of whoever edits.
        LoginAccessTable table(*kit, QStringLiteral("Main"), LoginKit::splitItems(kMainItems), sup);
        QVERIFY(table.load().isEmpty());
        QStringList names;
        for (const auto& c : table.columns())
            names << c.item;
        // Empty items get no column and the blank after "Re-Impresion" is dropped, so column
        // numbers and bit numbers part ways after the gap.
        QCOMPARE(names, (QStringList{"Access", "Reporte Ventas", "Menu Supervisor", "Re-Impresion"}));
        int row = -1;
        // Found by login, so the test does not depend on the order in which the table lists its
        // users.
        for (int i = 0; i < table.users().size(); ++i)
            if (table.users().at(i).login == QStringLiteral("luis"))
                row = i;
        QVERIFY(row >= 0);
        table.set(row, 0, true); // Access
        table.set(row, 3, true); // Re-Impresion: bit value 16, the empty item keeps bit 8
        QVERIFY(table.save().isEmpty());
        // 1 for Access, 16 for Re-Impresion and the older 1048576 give 1048593. A value of 8 here
        // would mean that the column number had been used as the bit.
        QCOMPARE(kit->allowed(QStringLiteral("Main"), luis), 1 | 16 | (qint64(1) << 20));
        // Menu Supervisor, bit 4, was left unset, and that bit is what makes a supervisor.
        QVERIFY(!kit->isSupervisor(luis));
        QCOMPARE(kit->allowed(QStringLiteral("wnTeleMas"), luis), 0); // other areas untouched
    }

    void onlyASupervisorOpensTheRightsAndUsersWindows() {
        const qint64 sup = supervisor();
        const qint64 luis = clerk(sup);
        qint64 other = 0;
        // A second clerk, so that luis has somebody other than himself to try to remove or change.
        QVERIFY(kit->addUser(sup, NewUser{"rosa", "Rosa", 1, "x", "x"}, &other).isEmpty());

        // These two calls return no refusal text; they report through the interface, which is
        // where the checks below look.
        kit->operatorBrowse(luis);
        kit->setAccess(kMainItems, QStringLiteral("Main"), luis);
        QCOMPARE(ui->usersWindows, 0);
        QVERIFY(ui->accessWindows.isEmpty());
        QCOMPARE(ui->messages.size(), 2);
        for (const auto& m : ui->messages) {
            QCOMPARE(m.first, QStringLiteral("AccessRestricted"));
            QCOMPARE(m.second, kRestrictedSupervisor);
        }
        // nor can a clerk do what those windows do
        QCOMPARE(kit->addUser(luis, NewUser{"eva", "Eva", 1, "x", "x"}), kRestricted);
        QCOMPARE(kit->removeUser(luis, other), kRestricted);
        // The clerk tries to give himself 0x1F, which is the five lowest bits of Main and includes
        // Menu Supervisor.
        QCOMPARE(kit->saveRights(luis, QStringLiteral("Main"), {{kit->currentUserId(luis), 0x1F}}),
                 kRestricted);
        QCOMPARE(kit->changeUser(luis, other, NewUser{"rosa", "Rosa", 9, "", ""}), kRestricted);
        // Ana, luis and rosa: nobody was added or removed by the refused calls.
        QCOMPARE(userCount(), 3);
        QCOMPARE(kit->allowed(QStringLiteral("Main"), luis), 0);

        kit->operatorBrowse(sup);
        // Main's rights open this window for an area that has not been registered; the call itself
        // records the area's items, as the last check shows.
        kit->setAccess(QStringLiteral("Access"), QStringLiteral("wnVentasZun"), sup);
        QCOMPARE(ui->usersWindows, 1);
        QCOMPARE(ui->accessWindows, QStringList{QStringLiteral("wnVentasZun")});
        QCOMPARE(kit->areaItems(QStringLiteral("wnVentasZun")), QStringList{QStringLiteral("Access")});
    }

    // For a duplicate login the message names the stored spelling, ana, and not what was typed.
    void userRefusals_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("level");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("password2");
        QTest::addColumn<QString>("message");
        QTest::newRow("login exists") << "ANA"
                                      << "Otra Ana" << qint64(1) << "x"
                                      << "x"
                                      << "Ya existe un usuario con el codigo ana.";
        // Blanks around a login are dropped before it is compared, so they cannot be used to
        // create a second ana.
        QTest::newRow("login exists, blanks") << " ana "
                                              << "Otra Ana" << qint64(1) << "x"
                                              << "x"
                                              << "Ya existe un usuario con el codigo ana.";
        QTest::newRow("passwords differ") << "luis"
                                          << "Luis" << qint64(1) << "x"
                                          << "y"
                                          << "Las dos claves no son iguales.";
        QTest::newRow("empty login") << ""
                                     << "Luis" << qint64(1) << "x"
                                     << "x"
                                     << "Escriba el codigo de usuario.";
        QTest::newRow("empty password") << "luis"
                                        << "Luis" << qint64(1) << ""
                                        << ""
                                        << "Escriba la clave.";
        // 100 is the first level above the range, which runs from 0 to 99 with both ends included.
        QTest::newRow("level out of range") << "luis"
                                            << "Luis" << qint64(100) << "x"
                                            << "x"
                                            << "El nivel debe estar entre 0 y 99.";
    }
    void userRefusals() {
        QFETCH(QString, login);
        QFETCH(QString, name);
        QFETCH(qint64, level);
        QFETCH(QString, password);
        QFETCH(QString, password2);
        QFETCH(QString, message);
        const qint64 sup = supervisor();
        // addUser gives its refusal back as text and does not show it, so the interface's list of
        // refusals plays no part here.
        QCOMPARE(kit->addUser(sup, NewUser{login, name, level, password, password2}), message);
        QCOMPARE(userCount(), 1);
    }

    void changeUserKeepsThePasswordWhenLeftBlank() {
        const qint64 sup = supervisor();
        qint64 id = 0;
        const qint64 luis = clerk(sup, QStringLiteral("luis"), &id);
        QVERIFY(luis != 0);
        // Both password fields empty means keep the old password. The same pair is refused when a
        // user is added, where there is nothing to keep.
        QCOMPARE(kit->changeUser(sup, id, NewUser{"luisr", "Luis Rojas Mora", 3, "", ""}), QString());
        // the open sign-in of that user shows the change at once
        QCOMPARE(kit->currentLogin(luis), QStringLiteral("luisr"));
        QCOMPARE(kit->currentName(luis), QStringLiteral("Luis Rojas Mora"));
        QCOMPARE(kit->currentLevel(luis), 3);
        ui->signInAs(QStringLiteral("luisr"), QStringLiteral("clave1"));
        // The new login with the old password must work, which shows that the stored hash was left
        // alone.
        QVERIFY(kit->signIn(QStringLiteral("QRCliente | Main"), QStringLiteral("Main")) != 0);

        // Renaming follows the same rule as adding: another user's login is refused. Keeping one's
        // own login, as the next calls do, is no duplicate.
        QCOMPARE(kit->changeUser(sup, id, NewUser{"ana", "Luis", 3, "", ""}),
                 QStringLiteral("Ya existe un usuario con el codigo ana."));
        // Filling in one of the two fields already asks for a new password, so the missing
        // confirmation is refused and the old password stays.
        QCOMPARE(kit->changeUser(sup, id, NewUser{"luisr", "Luis", 3, "nueva", ""}),
                 QStringLiteral("Escriba la clave otra vez para confirmarla."));
        QCOMPARE(kit->changeUser(sup, id, NewUser{"luisr", "Luis", 3, "nueva", "nueva"}), QString());
        // The old password is tried first and the new one second, within one sign-in. The single
        // refusal below shows that the old one stopped working.
        ui->signInAs(QStringLiteral("luisr"), QStringLiteral("clave1"));
        ui->signInAs(QStringLiteral("luisr"), QStringLiteral("nueva"));
        QVERIFY(kit->signIn(QStringLiteral("QRCliente | Main"), QStringLiteral("Main")) != 0);
        QCOMPARE(ui->refusals, QStringList{kWrong});
    }

    void theLastSupervisorStays() {
        const qint64 sup = supervisor();
        // The user number belongs to the stored user and stays usable after the handle is logged
        // out below.
        const qint64 anaId = kit->currentUserId(sup);
        qint64 luisId = 0;
        const qint64 luis = clerk(sup, QStringLiteral("luis"), &luisId);

        // nobody deletes the user they are signed in with
        QVERIFY(kit->removeUser(sup, anaId).contains(QStringLiteral("sesion abierta")));
        // taking "Menu Supervisor" from the only supervisor is refused, and nothing of it is written
        QVERIFY(kit->saveRights(sup, QStringLiteral("Main"), {{anaId, 1}, {luisId, 1}})
                    .startsWith(QStringLiteral("Debe quedar al menos un supervisor")));
        // The same call also gave luis a right. It is still 0, so the list is stored as a whole or
        // not at all.
        QCOMPARE(kit->allowed(QStringLiteral("Main"), luis), 0);
        QVERIFY(kit->isSupervisor(sup));

        // luis becomes a supervisor who cannot open Main; ana, the only full one, is not signed in any more
        QVERIFY(kit->saveRights(sup, QStringLiteral("Main"), {{luisId, 4}}).isEmpty());
        // With ana signed out, the refusal that follows can only be about the last supervisor and
        // not about an open sign-in.
        kit->logout(sup);
        // Bit 4 alone makes luis a supervisor, but without bit 1 he cannot open Main, so he does
        // not count as the one who has to remain.
        QVERIFY(kit->isSupervisor(luis));
        QVERIFY(
            kit->removeUser(luis, anaId).startsWith(QStringLiteral("Debe quedar al menos un supervisor")));
        QCOMPARE(userCount(), 2);
        // with Access too, luis may delete ana
        ui->signInAs(QStringLiteral("ana"), QStringLiteral("s3creta!"));
        const qint64 ana = kit->signIn(QStringLiteral("QRCliente | Main"), QStringLiteral("Main"));
        // 5 is Access and Menu Supervisor together, 1 + 4. From here on the store has two full
        // supervisors and either may go.
        QVERIFY(kit->saveRights(ana, QStringLiteral("Main"), {{luisId, 5}}).isEmpty());
        kit->logout(ana);
        QCOMPARE(kit->removeUser(luis, anaId), QString());
        QCOMPARE(userCount(), 1);
        Peek peek(kit->storePath());
        // The rights go with the user. Rows left behind could otherwise apply to a later user who
        // was given the same number.
        QCOMPARE(peek.one(QStringLiteral("SELECT COUNT(*) FROM Derechos WHERE Usuario = %1").arg(anaId))
                     .toLongLong(),
                 0);
    }

    void switchOfUserKeepsTheHandle() {
        const qint64 sup = supervisor();
        const qint64 luis = clerk(sup);
        QVERIFY(luis != 0);

        // Cancelling the change leaves the handle with the user it had.
        ui->changeLogins.append(std::nullopt);
        QVERIFY(!kit->changeLogin(luis));
        QCOMPARE(kit->currentLogin(luis), QStringLiteral("luis"));

        // "clave1" is the password of luis, so this entry is refused for ana; the window stays
        // open and takes the next one.
        ui->changeLoginTo(QStringLiteral("ana"), QStringLiteral("clave1"));
        ui->changeLoginTo(QStringLiteral("ana"), QStringLiteral("s3creta!"));
        QVERIFY(kit->changeLogin(luis));
        QCOMPARE(ui->refusals, QStringList{kWrong});
        QCOMPARE(kit->currentLogin(luis), QStringLiteral("ana"));
        QCOMPARE(kit->currentName(luis), QStringLiteral("Ana Mora"));
        QCOMPARE(kit->currentLevel(luis), LoginKit::FirstSupervisorLevel);
        // The handle is the one luis got, but its rights are now ana's. Whoever keeps a handle
        // must therefore ask again for rights and not remember an earlier answer.
        QVERIFY(kit->isSupervisor(luis));
        QVERIFY(kit->isSignedIn(sup)); // the other sign-in is untouched
    }

    void changeOwnPassword_data() {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("fresh2");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong current") << "nope"
                                       << "otra"
                                       << "otra"
                                       << "La clave actual no es correcta.";
        QTest::newRow("differ") << "s3creta!"
                                << "otra"
                                << "otro"
                                << "Las dos claves nuevas no son iguales.";
        QTest::newRow("empty new") << "s3creta!"
                                   << ""
                                   << ""
                                   << "Escriba la clave nueva.";
        QTest::newRow("empty current") << ""
                                       << "otra"
                                       << "otra"
                                       << "Escriba la clave actual.";
    }
    // First the bad entry alone, which is refused and then counts as cancelled, and next a correct
    // one on the same handle.
    void changeOwnPassword() {
        QFETCH(QString, old);
        QFETCH(QString, fresh);
        QFETCH(QString, fresh2);
        QFETCH(QString, message);
        const qint64 sup = supervisor();
        const QString before = storedHash(QStringLiteral("ana"));
        ui->passwordChanges.append(PasswordChange{old, fresh, fresh2});
        QVERIFY(!kit->changePassword(sup));
        QCOMPARE(ui->refusals, QStringList{message});
        // A refused change must leave the very same hash, not merely one that fits the same
        // password.
        QCOMPARE(storedHash(QStringLiteral("ana")), before);

        ui->passwordChanges.append(
            PasswordChange{QStringLiteral("s3creta!"), QStringLiteral("otra"), QStringLiteral("otra")});
        QVERIFY(kit->changePassword(sup));
        // The old password has to be refused before the new one is accepted in the same sign-in.
        ui->signInAs(QStringLiteral("ana"), QStringLiteral("s3creta!"));
        ui->signInAs(QStringLiteral("ana"), QStringLiteral("otra"));
        QVERIFY(kit->signIn(QStringLiteral("QRCliente | Main"), QStringLiteral("Main")) != 0);
        // Looks at the last refusal, because the list still holds the one from the first part.
        QCOMPARE(ui->refusals.last(), kWrong);
    }

    void aLockedStoreRefusesCleanly() {
        // another terminal on the shared folder holds the file
        QVERIFY(kit->openStore());
        Peek other(kit->storePath());
        QSqlQuery lock(other.db());
        // With a rollback journal an exclusive transaction keeps readers out as well, so the kit
        // cannot even find out whether there are users.
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        // Not used by the sign-in that fails; it stays queued and serves the one after the lock is
        // released.
        ui->firstSupervisor(QStringLiteral("ana"), QStringLiteral("Ana"), QStringLiteral("x"));
        QCOMPARE(kit->signIn(QStringLiteral("QRCliente | Main"), QStringLiteral("Main")), 0);
        // the store could not even be read: the clerk is told so, no window was asked
        QCOMPARE(ui->messages.size(), 1);
        QCOMPARE(ui->messages.first().first, QStringLiteral("UsersFile"));
        // No title recorded means that no window was opened. Asking for a first supervisor here
        // would be wrong, since an unreadable store is not an empty one.
        QVERIFY(ui->titles.isEmpty());
        QVERIFY(lock.exec(QStringLiteral("COMMIT")));

        const qint64 sup = kit->signIn(QStringLiteral("QRCliente | Main"), QStringLiteral("Main"));
        QVERIFY(sup != 0);
        QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE"))); // readers go on, writers wait
        // The writer gives up after the short busy timeout set in fresh() and says that the store
        // is in use.
        const QString refused = kit->addUser(sup, NewUser{"luis", "Luis", 1, "x", "x"});
        QVERIFY2(refused.contains(QStringLiteral("ocupado")), qPrintable(refused));
        QVERIFY(kit->allowed(QStringLiteral("Main"), sup) & 1);
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        QCOMPARE(userCount(), 1);
        // The same user is accepted now, so the refused attempt left nothing behind that could
        // count as a duplicate.
        QCOMPARE(kit->addUser(sup, NewUser{"luis", "Luis", 1, "x", "x"}), QString());
        QCOMPARE(userCount(), 2);
    }

    void unusableUsersFolderIsReported_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing folder") << "missing"
                                        << "no existe o no es una carpeta";
        QTest::newRow("folder is a file") << "file"
                                          << "no existe o no es una carpeta";
        QTest::newRow("not a store") << "junk"
                                     << "no es valido; no se modifico";
        QTest::newRow("newer store") << "newer"
                                     << "version mas nueva";
    }
    void unusableUsersFolderIsReported() {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        // Nothing creates this folder, so the "missing" row needs no setup of its own.
        QString folder = dir->filePath(QStringLiteral("usuarios"));
        const QString storeFile = dir->filePath(QString::fromLatin1(LoginStore::FileName));
        // What the store file must still hold at the end. The "newer" row replaces it with the
        // bytes of its own file.
        QByteArray junk("MZ this is not a users file at all");
        if (setup == QLatin1String("file")) {
            QFile f(folder);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        } else if (setup == QLatin1String("junk")) {
            folder = dir->path();
            QFile f(storeFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(junk);
        } else if (setup == QLatin1String("newer")) {
            folder = dir->path();
            {
                // In a scope of its own, so the connection is closed and the file complete before
                // its bytes are read below.
                Peek p(storeFile);
                // Writing the version number is enough to make SQLite create the file: a valid
                // database, but with a version above what the kit accepts.
                QSqlQuery(p.db()).exec(QStringLiteral("PRAGMA user_version = 7"));
            }
            QFile f(storeFile);
            QVERIFY(f.open(QIODevice::ReadOnly));
            junk = f.readAll();
        }
        kit->setUsersFolder(folder);
        QVERIFY(!kit->openStore());
        QVERIFY2(kit->lastError().contains(message), qPrintable(kit->lastError()));

        ui->firstSupervisor(QStringLiteral("ana"), QStringLiteral("Ana"), QStringLiteral("x"));
        // The same failure met through a sign-in: handle 0, one message with the reason, and no
        // window that asks for a user who could not be stored.
        QCOMPARE(kit->signIn(QStringLiteral("QRCliente | Main"), QStringLiteral("Main")), 0);
        QVERIFY(ui->titles.isEmpty());
        QCOMPARE(ui->messages.size(), 1);
        QVERIFY(ui->messages.first().second.contains(message));
        if (setup == QLatin1String("junk") || setup == QLatin1String("newer")) {
            QFile f(storeFile);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Opening was tried twice by now, directly and through the sign-in, and neither may
            // have repaired, converted or emptied the file.
            QCOMPARE(f.readAll(), junk); // left untouched
        }
    }

    void theStoreKeepsARollbackJournal() {
        // WAL would not work on a network share; with a rollback journal no -wal file appears while open.
        QVERIFY(supervisor() != 0);
        QVERIFY(kit->isOpen());
        QVERIFY(!QFile::exists(kit->storePath() + QStringLiteral("-wal")));
        Peek peek(kit->storePath());
        // WAL mode is recorded in the database file itself, so a separate connection would report
        // it here.
        QCOMPARE(peek.one(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    }

    void handlesAreUniqueAndLogoutForgetsThem() {
        const qint64 a = supervisor();
        // A second kit on the same folder stands in for another terminal. It shares the stored
        // users with the first but not its sign-ins.
        LoginKit second;
        ScriptedLoginUi ui2;
        second.setUsersFolder(dir->path());
        second.setHashLimits(HashLimits::minimal());
        second.setUi(&ui2);
        ui2.signInAs(QStringLiteral("ana"), QStringLiteral("s3creta!"));
        const qint64 b = second.signIn(QStringLiteral("QRCliente | Main"), QStringLiteral("Main"));
        // The handles differ although they come from different kits and belong to the same user.
        QVERIFY(a != 0 && b != 0 && a != b);

        kit->logout(a);
        QVERIFY(!kit->isSignedIn(a));
        // A forgotten handle is answered with no rights, an empty login and level 0, so late calls
        // with it need no check of their own.
        QCOMPARE(kit->allowed(QStringLiteral("Main"), a), 0);
        QCOMPARE(kit->currentLogin(a), QString());
        QCOMPARE(kit->currentLevel(a), 0);
        QVERIFY(second.allowed(QStringLiteral("Main"), b) & 1);
        // 0 is what a cancelled sign-in gives, so a caller that goes on with it gets no rights.
        QCOMPARE(kit->allowed(QStringLiteral("Main"), 0), 0);
    }

    void processCallsUseTheProcessKit() {
        // The paths given to ds_SetPath below are resolved against this folder, so it has to be
        // set first.
        vexa::workfolder::set(dir->path());
        // The one kit that the ds_ functions share. It outlives this test, so what is set on it
        // here stays unless it is undone.
        LoginKit& process = LoginKit::process();
        ScriptedLoginUi scripted;
        process.setUi(&scripted);
        process.setHashLimits(HashLimits::minimal());

        QVERIFY(ds_SetPath(QStringLiteral("HERE"), {}, {}, SetPathFolderOnly));
        QCOMPARE(process.usersFolder(), dir->path());
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("compartida")));
        // A Windows-style path relative to the working folder; the users' folder has to follow it
        // to compartida.
        QVERIFY(ds_SetPath(QStringLiteral(".\\compartida"), {}, {}, SetPathFolderOnly));
        QCOMPARE(process.usersFolder(), dir->filePath(QStringLiteral("compartida")));
        // Without SetPathFolderOnly the call sets the language file and leaves the users' folder
        // alone, although a place is named in its first argument.
        QVERIFY(ds_SetPath(QStringLiteral("EXEDIR"), QStringLiteral("spanish.irf"), {}, 0, 0, 0));
        QVERIFY(process.languageFile().endsWith(QStringLiteral("/spanish.irf")));
        QCOMPARE(process.usersFolder(), dir->filePath(QStringLiteral("compartida"))); // kept

        // Creates the store file before anyone signs in, as the next check shows.
        QVERIFY(ds_CreSec());
        QVERIFY(QFile::exists(dir->filePath(QStringLiteral("compartida/vexa-usuarios.db"))));
        scripted.firstSupervisor(QStringLiteral("ana"), QStringLiteral("Ana Mora"), QStringLiteral("x"));
        const qint64 h = ds_LoginText(QStringLiteral("QRCliente | Main"), QStringLiteral("Main"), {}, 32);
        QVERIFY(h != 0);
        QCOMPARE(ds_CurrentLogin(h), QStringLiteral("ana"));
        QCOMPARE(ds_CurrentName(h), QStringLiteral("Ana Mora"));
        // This is the level a first supervisor gets, here written as a number because the ds_
        // calls hand out plain numbers.
        QCOMPARE(ds_CurrentLevel(h), 3);
        QVERIFY(ds_Allowed(QStringLiteral("Main"), h, 0) & 1);
        // Called with nothing but the message's name; the kit supplies the text, which is the
        // short refusal without the supervisor's hint.
        ds_SecwinMessage(QStringLiteral("AccessRestricted"));
        QCOMPARE(scripted.messages.last().second, kRestricted);
        ds_Logout(h);
        QCOMPARE(ds_Allowed(QStringLiteral("Main"), h, 0), 0);
        ds_CloseTables();
        QVERIFY(!process.isOpen());
        // The scripted interface is a local variable, so the lasting kit must drop its pointer
        // before the function returns.
        process.setUi(nullptr);
    }
};

// The interface is scripted, so no display is needed; the core application is there for the parts
// of Qt that expect one, such as the SQL drivers.
QTEST_GUILESS_MAIN(TestLoginKit)
#include "tst_loginkit.moc"
