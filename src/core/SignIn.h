#pragma once

#include "core/Inicio.h"
#include "core/ProcessState.h"

#include <QString>

// The sign-in of one window on the queue of open sign-ins (ProcessState::colaAPPNUM, newest first, APPNUM its
// front). A window that signed in holds a SignIn for as long as it is open: the handle is pushed once when
// the SignIn is made and, when the window closes, the sign-in is ended and the handle taken off the queue
// once.
namespace vexa {

class SignIn {
  public:
    SignIn() = default; // no sign-in of its own: the queue is left alone
    // A non-zero handle (from ds_LoginText) is pushed on the queue and becomes APPNUM; 0 is no sign-in.
    SignIn(ProcessState& state, qint64 handle);
    SignIn(SignIn&& other) noexcept;
    SignIn& operator=(SignIn&& other) noexcept;
    SignIn(const SignIn&) = delete;
    SignIn& operator=(const SignIn&) = delete;
    ~SignIn();

    // Signs the handle out and takes it off the queue; APPNUM becomes the next open sign-in, or 0. Once only.
    void end();
    bool active() const { return state_ != nullptr; }
    qint64 handle() const { return handle_; }

  private:
    ProcessState* state_ = nullptr;
    qint64 handle_ = 0;
};

// The result of a window's sign-in to its area.
struct AreaSignIn {
    bool opened = false; // the window may open
    SignIn signIn;       // the window's own sign-in; empty when it used the current one (or was refused)
    qint64 rights = 0;   // the area's right bits for APPNUM
};

// A window's sign-in to `area`: unless `honourNoLoginSwitch` and the no-login switch of the configuration
// (NoUsarLoginEnVenta) is on, the sign-in window asks for a user (titled with the application name, " | " and
// `signInArea`, by default `area`); a cancelled sign-in leaves the window unopened. Without right bit 1 of
// the area, the kit's "AccessRestricted" message is shown, the window's own sign-in is ended and the window
// stays unopened. `items` (the area's item list, "Access|...") is made known to the rights window.
AreaSignIn signInToArea(ProcessState& state, const QString& area, const QString& items = {},
                        bool honourNoLoginSwitch = true, const QString& signInArea = {});

// The sign-in kit's steps of start-up and shut-down, for Inicio::setLoginHooks: the users' folder; then the
// language file "spanish.irf" in the program's folder, the kit's own store (a folder that cannot be used
// stops the start with the kit's Spanish message) and its default font; at shut-down the store is closed. The
// windows of the kit are given to it by the application (installLoginWindows) before the first sign-in.
Inicio::LoginHooks signInKitHooks();

} // namespace vexa
