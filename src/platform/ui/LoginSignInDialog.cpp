/*
 * Asks for a user and a password and hands both to submit_ as typed. After a refusal the user name
 * stays and only the password, emptied and focused, has to be typed again.
 */
#include "platform/ui/LoginSignInDialog.h"

#include <QLineEdit>

namespace vexa::login {

LoginSignInDialog::LoginSignInDialog(const QString& title, Submit<Credentials> submit, QWidget* parent)
    : LoginDialogBase(title, parent), submit_(std::move(submit)) {
    user_ = addField(QStringLiteral("LoginUser"), QStringLiteral("Usuario:"), false, LoginKit::LoginWidth);
    password_ =
        addField(QStringLiteral("LoginPassword"), QStringLiteral("Clave:"), true, LoginKit::PasswordWidth);
    user_->setFocus();
}

QString LoginSignInDialog::submitForm() {
    return submit_(Credentials{user_->text(), password_->text()});
}

} // namespace vexa::login
