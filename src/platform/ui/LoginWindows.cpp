/*
 * Connects the sign-in kit to its windows. Each call builds its window on the stack, runs it and
 * returns once it closes; the kit's submit callback does the checking while the dialog is still
 * open, so a true result means it has already accepted the form.
 */
#include "platform/ui/LoginWindows.h"

#include "platform/ui/LoginAccessWindow.h"
#include "platform/ui/LoginChangePasswordDialog.h"
#include "platform/ui/LoginFirstSupervisorDialog.h"
#include "platform/ui/LoginSignInDialog.h"
#include "platform/ui/LoginUsersWindow.h"

#include <QApplication>
#include "platform/ui/ClerkDialogs.h"

namespace vexa::login {
namespace {
// Null when no window of the application is active; the dialog then opens without a parent.
QWidget* owner() {
    return QApplication::activeWindow();
}

bool run(LoginDialogBase& dialog, LoginKit* kit) {
    if (kit)
        LoginDialogBase::applyKitFont(&dialog, kit->defaultFont());
    return dialog.exec() == QDialog::Accepted;
}
} // namespace

bool LoginWindows::askSignIn(const QString& title, const Submit<Credentials>& submit) {
    LoginSignInDialog dialog(title, submit, owner());
    return run(dialog, kit_);
}

bool LoginWindows::askFirstSupervisor(const QString& title, const Submit<NewUser>& submit) {
    LoginFirstSupervisorDialog dialog(title, submit, owner());
    return run(dialog, kit_);
}

bool LoginWindows::askChangeLogin(const QString& title, const Submit<Credentials>& submit) {
    LoginSignInDialog dialog(title, submit, owner());
    return run(dialog, kit_);
}

bool LoginWindows::askChangePassword(const QString& title, const Submit<PasswordChange>& submit) {
    LoginChangePasswordDialog dialog(title, submit, owner());
    return run(dialog, kit_);
}

// This window and the access one set their own font and report through the kit, so they skip run()
// and their result is not used.
void LoginWindows::showUsers(LoginKit& kit, qint64 handle) {
    LoginUsersWindow window(kit, handle, owner());
    window.exec();
}

void LoginWindows::showAccess(LoginKit& kit, const QString& area, const QStringList& items, qint64 handle) {
    LoginAccessWindow window(kit, area, items, handle, owner());
    window.exec();
}

void LoginWindows::showMessage(const QString&, const QString& text) {
    clerk::MessageBoxSink(owner()).show(text, QStringLiteral("Aviso"), clerk::Icon::Exclamation);
}

// The object is static because the kit keeps a pointer to it. setKit() comes first, so the font is
// available from the first window on.
void installLoginWindows(LoginKit& kit) {
    static LoginWindows windows;
    windows.setKit(&kit);
    kit.setUi(&windows);
}

} // namespace vexa::login
