#pragma once

#include "platform/ui/LoginDialogBase.h"

namespace vexa::login {

// The signed-in user's own password: "LoginOldPassword", "LoginNewPassword", "LoginNewPassword2".
class LoginChangePasswordDialog : public LoginDialogBase {
    Q_OBJECT
  public:
    LoginChangePasswordDialog(const QString& title, Submit<PasswordChange> submit, QWidget* parent = nullptr);

  protected:
    QString submitForm() override;

  private:
    Submit<PasswordChange> submit_;
    QLineEdit* old_;
    QLineEdit* new_;
    QLineEdit* new2_;
};

} // namespace vexa::login
