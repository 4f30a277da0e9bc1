#pragma once

#include "platform/ui/LoginDialogBase.h"

namespace vexa::login {

// The sign-in window (also the switch-user window): "LoginUser", "LoginPassword".
class LoginSignInDialog : public LoginDialogBase {
    Q_OBJECT
  public:
    LoginSignInDialog(const QString& title, Submit<Credentials> submit, QWidget* parent = nullptr);

  protected:
    QString submitForm() override;

  private:
    Submit<Credentials> submit_;
    QLineEdit* user_;
    QLineEdit* password_;
};

} // namespace vexa::login
