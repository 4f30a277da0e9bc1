#pragma once

#include "platform/ui/LoginDialogBase.h"

namespace vexa::login {

// The first start, with no users yet: the first supervisor's "LoginUser", "LoginName", "LoginPassword" and
// "LoginPassword2" (the password typed twice).
class LoginFirstSupervisorDialog : public LoginDialogBase {
    Q_OBJECT
  public:
    LoginFirstSupervisorDialog(const QString& title, Submit<NewUser> submit, QWidget* parent = nullptr);

  protected:
    QString submitForm() override;

  private:
    Submit<NewUser> submit_;
    QLineEdit* user_;
    QLineEdit* name_;
    QLineEdit* password_;
    QLineEdit* password2_;
};

} // namespace vexa::login
