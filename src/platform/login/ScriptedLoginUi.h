#pragma once

#include "platform/login/LoginUi.h"

#include <QList>
#include <QPair>
#include <optional>

// A LoginUi that answers from a script instead of windows: for tests of any window that signs in, and for
// automated runs. Each ask* takes the next answer of its list and gives it to the kit; an answer the kit
// refuses is recorded in `refusals` and the next answer is tried; std::nullopt, or an empty list, cancels.
namespace vexa::login {

class ScriptedLoginUi final : public LoginUi {
  public:
    QList<std::optional<Credentials>> signIns;
    QList<std::optional<NewUser>> firstSupervisors;
    QList<std::optional<Credentials>> changeLogins;
    QList<std::optional<PasswordChange>> passwordChanges;

    QStringList titles;                      // titles of the windows asked for, in order
    QStringList refusals;                    // the kit's answers to refused input
    QList<QPair<QString, QString>> messages; // key and text of each message shown
    int usersWindows = 0;                    // users windows opened
    QStringList accessWindows;               // areas of the rights windows opened

    // What an opened users or rights window does (nothing by default).
    std::function<void(LoginKit&, qint64)> onUsers;
    std::function<void(LoginKit&, const QString&, const QStringList&, qint64)> onAccess;

    ScriptedLoginUi& signInAs(const QString& login, const QString& password);
    ScriptedLoginUi& cancelSignIn();
    ScriptedLoginUi& firstSupervisor(const QString& login, const QString& name, const QString& password);
    ScriptedLoginUi& changeLoginTo(const QString& login, const QString& password);

    bool askSignIn(const QString& title, const Submit<Credentials>& submit) override;
    bool askFirstSupervisor(const QString& title, const Submit<NewUser>& submit) override;
    bool askChangeLogin(const QString& title, const Submit<Credentials>& submit) override;
    bool askChangePassword(const QString& title, const Submit<PasswordChange>& submit) override;
    void showUsers(LoginKit& kit, qint64 handle) override;
    void showAccess(LoginKit& kit, const QString& area, const QStringList& items, qint64 handle) override;
    void showMessage(const QString& key, const QString& text) override;

  private:
    template <class T>
    bool run(const QString& title, QList<std::optional<T>>& answers, const Submit<T>& submit);
};

} // namespace vexa::login
