/*
 * Plays back prepared answers where a window would wait for a person. The ask calls share one
 * loop, run, which takes answers from the front of the list it is given until the kit accepts one,
 * while the show calls record what they receive. The lists must be filled before the kit asks,
 * since an empty one cancels at once.
 */
#include "platform/login/ScriptedLoginUi.h"

namespace vexa::login {

template <class T>
bool ScriptedLoginUi::run(const QString& title, QList<std::optional<T>>& answers, const Submit<T>& submit) {
    titles << title;
    while (!answers.isEmpty()) {
        // Taken off before submit runs, so a refused answer is used up too: with a wrong and then
        // a right sign-in queued, the first goes to refusals, the second returns true and the list
        // ends empty.
        const std::optional<T> answer = answers.takeFirst();
        if (!answer)
            return false;
        const QString refused = submit(*answer);
        if (refused.isEmpty())
            return true;
        refusals << refused;
    }
    return false;
}

ScriptedLoginUi& ScriptedLoginUi::signInAs(const QString& login, const QString& password) {
    signIns.append(Credentials{login, password});
    return *this;
}

ScriptedLoginUi& ScriptedLoginUi::cancelSignIn() {
    signIns.append(std::nullopt);
    return *this;
}

ScriptedLoginUi& ScriptedLoginUi::firstSupervisor(const QString& login, const QString& name,
                                                  const QString& password) {
    // The password fills both fields, so a mismatch has to be appended to firstSupervisors
    // directly.
    firstSupervisors.append(NewUser{login, name, 0, password, password});
    return *this;
}

ScriptedLoginUi& ScriptedLoginUi::changeLoginTo(const QString& login, const QString& password) {
    changeLogins.append(Credentials{login, password});
    return *this;
}

bool ScriptedLoginUi::askSignIn(const QString& title, const Submit<Credentials>& submit) {
    return run(title, signIns, submit);
}

bool ScriptedLoginUi::askFirstSupervisor(const QString& title, const Submit<NewUser>& submit) {
    return run(title, firstSupervisors, submit);
}

bool ScriptedLoginUi::askChangeLogin(const QString& title, const Submit<Credentials>& submit) {
    return run(title, changeLogins, submit);
}

bool ScriptedLoginUi::askChangePassword(const QString& title, const Submit<PasswordChange>& submit) {
    return run(title, passwordChanges, submit);
}

void ScriptedLoginUi::showUsers(LoginKit& kit, qint64 handle) {
    ++usersWindows;
    // Calling an empty std::function throws, hence the test.
    if (onUsers)
        onUsers(kit, handle);
}

void ScriptedLoginUi::showAccess(LoginKit& kit, const QString& area, const QStringList& items,
                                 qint64 handle) {
    accessWindows << area;
    if (onAccess)
        onAccess(kit, area, items, handle);
}

void ScriptedLoginUi::showMessage(const QString& key, const QString& text) {
    messages.append({key, text});
}

} // namespace vexa::login
