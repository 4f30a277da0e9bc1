#pragma once

#include "platform/login/LoginKit.h"

namespace vexa::login {

// The sign-in kit's real windows: each ask* runs its dialog modally over the active window; the kit's
// messages are message boxes with the exclamation icon.
class LoginWindows : public LoginUi {
  public:
    bool askSignIn(const QString& title, const Submit<Credentials>& submit) override;
    bool askFirstSupervisor(const QString& title, const Submit<NewUser>& submit) override;
    bool askChangeLogin(const QString& title, const Submit<Credentials>& submit) override;
    bool askChangePassword(const QString& title, const Submit<PasswordChange>& submit) override;
    void showUsers(LoginKit& kit, qint64 handle) override;
    void showAccess(LoginKit& kit, const QString& area, const QStringList& items, qint64 handle) override;
    void showMessage(const QString& key, const QString& text) override;

    void setKit(LoginKit* kit) { kit_ = kit; } // whose default font the windows take

  private:
    LoginKit* kit_ = nullptr;
};

// Gives `kit` (the process's kit by default) the real windows; done once at start-up, before the first
// sign-in.
void installLoginWindows(LoginKit& kit = LoginKit::process());

} // namespace vexa::login
