/*
 * Ties the process-wide queue of open sign-ins to the lifetime of the windows that made them.
 * signInToArea asks for a user where needed, wraps the handle in a SignIn, then checks the area's
 * rights for the current APPNUM. The caller keeps the returned AreaSignIn, and destroying or
 * ending its SignIn logs out and restores the previous entry. The start-up hooks prepare the kit's
 * store.
 */
#include "core/SignIn.h"

#include "platform/login/Login.h"

#include <utility>

namespace vexa {

SignIn::SignIn(ProcessState& state, qint64 handle) {
    if (handle == 0)
        return;
    // A non-null state_ marks an active sign-in, so the ProcessState must outlive this object.
    state_ = &state;
    handle_ = handle;
    state.colaAPPNUM.prepend(handle);
    state.APPNUM = handle;
}

SignIn::SignIn(SignIn&& other) noexcept
    : state_(std::exchange(other.state_, nullptr)), handle_(std::exchange(other.handle_, 0)) {}

SignIn& SignIn::operator=(SignIn&& other) noexcept {
    if (this != &other) {
        // The sign-in held so far is logged out first, or its handle would stay on the queue with
        // no owner.
        end();
        state_ = std::exchange(other.state_, nullptr);
        handle_ = std::exchange(other.handle_, 0);
    }
    return *this;
}

SignIn::~SignIn() {
    end();
}

void SignIn::end() {
    if (!state_)
        return;
    // Clearing state_ first makes a second call, or the destructor after an explicit end(), do
    // nothing.
    ProcessState& state = *std::exchange(state_, nullptr);
    login::ds_Logout(handle_);
    // Normally the newest entry; a window closed out of order still takes off only its own handle.
    state.colaAPPNUM.removeOne(handle_);
    state.APPNUM = state.colaAPPNUM.isEmpty() ? 0 : state.colaAPPNUM.constFirst();
}

AreaSignIn signInToArea(ProcessState& state, const QString& area, const QString& items,
                        bool honourNoLoginSwitch, const QString& signInArea) {
    AreaSignIn result;
    login::LoginKit& kit = login::LoginKit::process();
    if (!items.isEmpty())
        kit.registerArea(area, login::LoginKit::splitItems(items));
    if (!(honourNoLoginSwitch && state.NoUsarLoginEnVenta == 1)) {
        const QString text = state.NombreAplicacion.trimmed() + QStringLiteral(" | ") +
                             (signInArea.isEmpty() ? area : signInArea);
        const qint64 handle = login::ds_LoginText(text, area, QString(), 32);
        if (handle == 0)
            return result;
        result.signIn = SignIn(state, handle);
    }
    // APPNUM is the handle just pushed or, when the switch skipped the sign-in, that of the newest
    // open one.
    result.rights = login::ds_Allowed(area, state.APPNUM, 0);
    if ((result.rights & 1) == 0) {
        login::ds_SecwinAccessRestricted(area, kit.areaItems(area).value(0, QStringLiteral("Access")));
        // Does nothing when no sign-in was made here, so a refusal never logs out the user of
        // another window.
        result.signIn.end();
        result.rights = 0;
        return result;
    }
    result.opened = true;
    return result;
}

Inicio::LoginHooks signInKitHooks() {
    Inicio::LoginHooks hooks;
    hooks.setPath = [](const QString& usersFolder, QString*) {
        return login::ds_SetPath(usersFolder, QString(), QString(), login::SetPathFolderOnly, 0, 0);
    };
    hooks.createTables = [](QString* error) {
        login::ds_SetPath(QStringLiteral("EXEDIR"), QStringLiteral("spanish.irf"), QString(), 0, 0, 0);
        login::LoginKit& kit = login::LoginKit::process();
        if (!kit.openStore()) {
            if (error)
                *error = kit.lastError();
            return false;
        }
        login::ds_SetDefaultFont(QStringLiteral("Ms Sans Serif"), 8, 400);
        return true;
    };
    hooks.closeTables = [] { login::ds_CloseTables(); };
    return hooks;
}

} // namespace vexa
