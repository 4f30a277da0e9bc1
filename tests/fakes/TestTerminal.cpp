/*
 * Sets up the state a test needs around a terminal: working folder, key, tables, configuration
 * rows and users. Constructing a TestTerminal settles the folder and the key, and openTables then
 * opens the database there. The free functions act on the configuration table and on the
 * process-wide sign-in kit. Functions with a `why` put the failure's text there, and it may be
 * null.
 */
#include "fakes/TestTerminal.h"

#include "platform/SecretBox.h"
#include "platform/WorkFolder.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/storage/Storage.h"

#include <QFile>
#include <QTest>

namespace vexa::fakes {

namespace {
void say(QString* why, const QString& text) {
    if (why)
        *why = text;
}
} // namespace

TestTerminal::TestTerminal() {
    workfolder::set(folder_.path());
    QString why;
    if (!setUpInstallationKey(&why))
        qFatal("installation key: %s", qPrintable(why));
}

// Runs before folder_ is destroyed, so the database is closed by the time the temporary folder is
// removed.
TestTerminal::~TestTerminal() {
    if (opened_)
        storage::Database::close();
}

bool TestTerminal::setUpInstallationKey(QString* why) {
    if (SecretBox::isSetUp())
        return true;
    // Static, so the key's folder outlasts each terminal and goes only when the program ends.
    static QTemporaryDir keyFolder;
    return SecretBox::setUpInstallation(keyFolder.filePath(QStringLiteral("vexa.key")), why);
}

bool TestTerminal::openTables(QString* why) {
    storage::Error e;
    if (!storage::Database::open(folder_.path(), &e)) {
        say(why, e.message);
        return false;
    }
    opened_ = true;
    return true;
}

QString TestTerminal::writeDeployment(const QByteArray& contents) const {
    const QString p = folder_.filePath(DeploymentSettings::FileName);
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(contents) != contents.size())
        qWarning("cannot write %s", qPrintable(p));
    return p;
}

DeploymentSettings TestTerminal::deployment() const {
    DeploymentSettings d(folder_.filePath(DeploymentSettings::FileName));
    d.load();
    return d;
}

std::optional<storage::Configuracion> configRecord1(QString* why) {
    storage::TypedTable<storage::Configuracion> t;
    if (!t.open()) {
        say(why, t.error().message);
        return std::nullopt;
    }
    return t.get(QStringLiteral("CON:XCONCODIGO"), {1});
}

storage::Configuracion configRecord1OrEmpty() {
    QString why;
    const auto c = configRecord1(&why);
    // A table that opens but lacks record 1 leaves `why` empty, so that case gives an empty row
    // without failing the test. qVerify does not leave this function, which still returns a row.
    if (!why.isEmpty())
        QTest::qVerify(false, "the configuration table opens", qPrintable(why), __FILE__, __LINE__);
    return c.value_or(storage::Configuracion{});
}

bool addConfig(const storage::Configuracion& row, QString* why) {
    storage::TypedTable<storage::Configuracion> t;
    storage::Configuracion added = row;
    if (t.open() && t.add(added))
        return true;
    say(why, t.error().message);
    return false;
}

bool replaceConfig(const std::optional<storage::Configuracion>& row, QString* why) {
    storage::TypedTable<storage::Configuracion> t;
    if (!t.open()) {
        say(why, t.error().message);
        return false;
    }
    // A failed removal stops at once, and nothing here puts back the rows already removed.
    for (const auto& old : t.all())
        if (!t.remove(old)) {
            say(why, t.error().message);
            return false;
        }
    // Without a row the table is left empty, which counts as success.
    return !row || addConfig(*row, why);
}

bool setUpUsers(const QString& folder, const QString& login, const QString& name, const QString& password,
                const std::function<void(login::LoginKit&, qint64, QStringList&)>& addUsers, QString* why) {
    using namespace vexa::login;
    LoginKit& kit = LoginKit::process();
    kit.setHashLimits(HashLimits::minimal());
    if (!ds_SetPath(folder, {}, {}, SetPathFolderOnly) || !ds_CreSec()) {
        say(why, QStringLiteral("the users' store cannot open in %1").arg(folder));
        return false;
    }
    ScriptedLoginUi setup;
    // The kit is given a pointer to this local object, so setUi(nullptr) must run before the
    // function returns.
    kit.setUi(&setup);
    setup.firstSupervisor(login, name, password);
    const qint64 sup = ds_LoginText(QStringLiteral("QRCliente | Main"), QStringLiteral("Main"));
    bool ok = sup != 0;
    if (!ok)
        say(why, QStringLiteral("the first supervisor did not sign in"));
    else if (addUsers) {
        QStringList answers;
        addUsers(kit, sup, answers);
        // addUsers has run to its end by now: a refusal does not stop the calls after it, and the
        // first one is what `why` reports.
        for (const QString& refused : answers)
            if (!refused.isEmpty()) {
                say(why, refused);
                ok = false;
                break;
            }
    }
    if (sup != 0)
        ds_Logout(sup);
    kit.setUi(nullptr);
    return ok;
}

bool setUpClerks(const QString& folder, const QString& password, const QList<TestClerk>& clerks,
                 QList<qint64>* ids, QString* why) {
    using namespace vexa::login;
    QList<qint64> made;
    const bool ok = setUpUsers(
        folder, QStringLiteral("jefe"), QStringLiteral("Jefa Solis"), password,
        [&](LoginKit& kit, qint64 supervisor, QStringList& answers) {
            // Clerks list rights by window, but saveRights takes one window with its users, so the
            // map is turned round: ids 2 and 3 with {A: 3} and {A: 1, B: 1} become A: {2: 3, 3: 1}
            // and B: {3: 1}.
            QMap<QString, QMap<qint64, qint64>> byArea;
            for (const TestClerk& c : clerks) {
                qint64 id = 0;
                answers << kit.addUser(supervisor, NewUser{c.login, c.name, 1, password, password}, &id);
                made << id;
                for (auto it = c.rights.begin(); it != c.rights.end(); ++it)
                    byArea[it.key()][id] = it.value();
            }
            for (auto it = byArea.begin(); it != byArea.end(); ++it)
                answers << kit.saveRights(supervisor, it.key(), it.value());
        },
        why);
    // Filled even after a failure; the list is empty when the supervisor did not sign in.
    if (ids)
        *ids = made;
    return ok;
}

} // namespace vexa::fakes
