#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// What the sign-in kit asks of its windows. The kit decides (passwords, rights, the store); a window only
// collects what the clerk types and shows what the kit answers. The program installs the real windows
// (installLoginWindows in the window library); tests install a scripted one (ScriptedLoginUi).
namespace vexa::login {

class LoginKit;

struct Credentials {
    QString login;
    QString password;
};

struct NewUser {
    QString login;
    QString name;
    qint64 level = 0;
    QString password;
    QString password2; // typed twice
};

struct PasswordChange {
    QString oldPassword;
    QString newPassword;
    QString newPassword2;
};

// A window's "OK": the kit takes the input and answers an empty text, or answers the Spanish message to show,
// and the window stays open for the clerk to correct or cancel.
template <class T> using Submit = std::function<QString(const T&)>;

class LoginUi {
  public:
    virtual ~LoginUi() = default;

    // Each returns true when the clerk's input was taken, false when the window was cancelled.
    virtual bool askSignIn(const QString& title, const Submit<Credentials>& submit) = 0;
    virtual bool askFirstSupervisor(const QString& title, const Submit<NewUser>& submit) = 0;
    virtual bool askChangeLogin(const QString& title, const Submit<Credentials>& submit) = 0;
    virtual bool askChangePassword(const QString& title, const Submit<PasswordChange>& submit) = 0;

    // The users window and the rights window of an area; the kit has checked that `handle` is a supervisor.
    virtual void showUsers(LoginKit& kit, qint64 handle) = 0;
    virtual void showAccess(LoginKit& kit, const QString& area, const QStringList& items, qint64 handle) = 0;

    // A message of the kit ("AccessRestricted" ...) with its Spanish text.
    virtual void showMessage(const QString& key, const QString& text) = 0;
};

} // namespace vexa::login
