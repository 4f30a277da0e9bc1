#pragma once

// The terminal a test runs on: a fresh temporary working folder, the installation key, and the tables of
// vexa.db opened on the test's thread. Plus the few helpers most tests need around it: the deployment file,
// record 1 of the configuration table, and the sign-in kit's users.

#include "platform/DeploymentSettings.h"
#include "platform/storage/Rows.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

namespace vexa::login {
class LoginKit;
}

namespace vexa::fakes {

class TestTerminal {
  public:
    // Makes a fresh temporary folder the working folder and sets up the installation key once per test
    // program (in a folder of its own, so every terminal of the program seals with the same key).
    TestTerminal();
    // Closes the tables when this terminal opened them.
    ~TestTerminal();
    TestTerminal(const TestTerminal&) = delete;
    TestTerminal& operator=(const TestTerminal&) = delete;

    bool isValid() const { return folder_.isValid(); }
    QString path() const { return folder_.path(); }
    QString filePath(const QString& name) const { return folder_.filePath(name); }

    // Opens vexa.db in the folder on this thread; false with the table's message in `why`.
    bool openTables(QString* why = nullptr);

    // Writes `contents` as the folder's vexa-deployment.ini, as given, and returns its path.
    QString writeDeployment(const QByteArray& contents) const;
    // The folder's vexa-deployment.ini, loaded.
    DeploymentSettings deployment() const;

    // Sets up the installation key of the test program when nothing has set one up yet; false with the
    // reason in `why`.
    static bool setUpInstallationKey(QString* why = nullptr);

  private:
    QTemporaryDir folder_;
    bool opened_ = false;
};

// Record 1 of the configuration table on this thread; nullopt when it is missing. `why` gets the table's
// message when the table cannot open (and stays empty otherwise).
std::optional<storage::Configuracion> configRecord1(QString* why = nullptr);
// Record 1, or an empty row when it is missing; a table that cannot open fails the running test.
storage::Configuracion configRecord1OrEmpty();
// Adds `row` to the configuration table; false with the table's message in `why`.
bool addConfig(const storage::Configuracion& row, QString* why = nullptr);
// Removes every row of the configuration table, then adds `row` when given; false with the table's message.
bool replaceConfig(const std::optional<storage::Configuracion>& row, QString* why = nullptr);

// The process's sign-in kit on the users of `folder` (the cheapest password hashing, the kit's tables made),
// with its first supervisor made and signed in through scripted windows; `addUsers` then runs with the
// supervisor's handle (adding users, saving rights), appending each of the kit's answers to `answers` (an
// empty text when the kit took it); then the supervisor signs out. False with the first failure or refusal in
// `why`. The kit is left without windows.
bool setUpUsers(
    const QString& folder, const QString& login, const QString& name, const QString& password,
    const std::function<void(login::LoginKit& kit, qint64 supervisor, QStringList& answers)>& addUsers = {},
    QString* why = nullptr);

// A clerk of a test terminal's sign-in kit: login, name, and the rights bits they get on each window (by the
// window's procedure name).
struct TestClerk {
    QString login;
    QString name;
    QMap<QString, qint64> rights;
};

// setUpUsers with the supervisor "jefe" (Jefa Solis), adding each of `clerks` at level 1 with `password` and
// saving their rights; `ids` gets each clerk's id in order. False with the first failure or refusal in `why`.
bool setUpClerks(const QString& folder, const QString& password, const QList<TestClerk>& clerks,
                 QList<qint64>* ids = nullptr, QString* why = nullptr);

} // namespace vexa::fakes
