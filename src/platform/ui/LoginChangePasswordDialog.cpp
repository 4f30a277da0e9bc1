/*
 * Asks for the current password and the new one twice, and hands all three as typed to submit_;
 * comparing the two new ones is left to it.
 */
#include "platform/ui/LoginChangePasswordDialog.h"

#include <QLineEdit>

namespace vexa::login {

LoginChangePasswordDialog::LoginChangePasswordDialog(const QString& title, Submit<PasswordChange> submit,
                                                     QWidget* parent)
    : LoginDialogBase(title, parent), submit_(std::move(submit)) {
    // All three fields are secret, so a refusal empties them all and the focus returns to this
    // one, the first added.
    old_ = addField(QStringLiteral("LoginOldPassword"), QStringLiteral("Clave actual:"), true,
                    LoginKit::PasswordWidth);
    new_ = addField(QStringLiteral("LoginNewPassword"), QStringLiteral("Clave nueva:"), true,
                    LoginKit::PasswordWidth);
    new2_ = addField(QStringLiteral("LoginNewPassword2"), QStringLiteral("Repita la clave nueva:"), true,
                     LoginKit::PasswordWidth);
    old_->setFocus();
}

QString LoginChangePasswordDialog::submitForm() {
    return submit_(PasswordChange{old_->text(), new_->text(), new2_->text()});
}

} // namespace vexa::login
