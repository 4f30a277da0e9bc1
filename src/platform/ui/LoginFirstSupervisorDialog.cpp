/*
 * Collects the data of the first user on a system that has none, under a note that explains why
 * the window appears. The four fields go to submit_ as typed, and the base dialog stays open until
 * that accepts them or the user cancels.
 */
#include "platform/ui/LoginFirstSupervisorDialog.h"

#include <QLineEdit>

namespace vexa::login {

LoginFirstSupervisorDialog::LoginFirstSupervisorDialog(const QString& title, Submit<NewUser> submit,
                                                       QWidget* parent)
    : LoginDialogBase(title, parent), submit_(std::move(submit)) {
    addNote(
        QStringLiteral("Primer inicio: todavia no hay usuarios. Cree el usuario supervisor, que tendra todos "
                       "los derechos y podra agregar a los demas usuarios."));
    user_ = addField(QStringLiteral("LoginUser"), QStringLiteral("Usuario:"), false, LoginKit::LoginWidth);
    name_ =
        addField(QStringLiteral("LoginName"), QStringLiteral("Nombre completo:"), false, LoginKit::NameWidth);
    password_ =
        addField(QStringLiteral("LoginPassword"), QStringLiteral("Clave:"), true, LoginKit::PasswordWidth);
    password2_ = addField(QStringLiteral("LoginPassword2"), QStringLiteral("Repita la clave:"), true,
                          LoginKit::PasswordWidth);
    user_->setFocus();
}

// The 0 fills the level, which this form has no field for. Both passwords are passed on, so the
// comparison is up to submit_.
QString LoginFirstSupervisorDialog::submitForm() {
    return submit_(NewUser{user_->text(), name_->text(), 0, password_->text(), password2_->text()});
}

} // namespace vexa::login
