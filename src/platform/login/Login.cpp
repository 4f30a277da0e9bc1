/*
 * Passes the windows' sign-in calls on to the one LoginKit of the process, which holds the store,
 * the sessions and the rights. Paths come first: ds_SetPath() records the users' folder,
 * ds_CreSec() opens the store there, and ds_LoginText() then yields the handle that later calls
 * take. Parameters without a name are accepted and ignored.
 */
#include "platform/login/Login.h"

#include "platform/WorkFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace vexa::login {

bool ds_SetPath(const QString& folder, const QString& languageFile, const QString&, int flags1, int, int) {
    LoginKit& kit = LoginKit::process();
    // The flag is tested as a bit, and this branch returns before the language file is looked at.
    if (flags1 & SetPathFolderOnly) {
        kit.setUsersFolder(folder);
        return true;
    }
    if (languageFile.isEmpty())
        return true;
    QString dir;
    // applicationDirPath() needs a QCoreApplication, so without one the working folder stands in.
    // An empty folder counts as HERE.
    if (folder.compare(QLatin1String("EXEDIR"), Qt::CaseInsensitive) == 0)
        dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : workfolder::get();
    else if (folder.isEmpty() || folder.compare(QLatin1String("HERE"), Qt::CaseInsensitive) == 0)
        dir = workfolder::get();
    else
        dir = workfolder::resolve(folder);
    kit.setLanguageFile(QDir(dir).filePath(languageFile));
    return true;
}

bool ds_CreSec() {
    LoginKit& kit = LoginKit::process();
    if (kit.openStore())
        return true;
    // openStore() has left its reason in the kit, and the UsersFile message shows it.
    kit.message(QStringLiteral("UsersFile"));
    return false;
}

void ds_SetDefaultFont(const QString& face, int size, int weight) {
    LoginKit::process().setDefaultFont(FontChoice{face, size, weight});
}

void ds_CloseTables() {
    LoginKit::process().closeStore();
}

qint64 ds_LoginText(const QString& text, const QString& area, const QString&, int) {
    return LoginKit::process().signIn(text, area);
}

qint64 ds_Allowed(const QString& area, qint64 handle, int) {
    return LoginKit::process().allowed(area, handle);
}

// The kit records the item list for the area even when it then refuses the caller.
void ds_SetAccess(const QString& items, const QString& area, qint64 handle) {
    LoginKit::process().setAccess(items, area, handle);
}

void ds_SecwinMessage(const QString& key) {
    LoginKit::process().message(key);
}

void ds_SecwinAccessRestricted(const QString& area, const QString& right) {
    LoginKit::process().refuseAccess(area, right);
}

void ds_Logout(qint64 handle) {
    LoginKit::process().logout(handle);
}

QString ds_CurrentLogin(qint64 handle) {
    return LoginKit::process().currentLogin(handle);
}

QString ds_CurrentName(qint64 handle) {
    return LoginKit::process().currentName(handle);
}

qint64 ds_CurrentLevel(qint64 handle) {
    return LoginKit::process().currentLevel(handle);
}

void ds_operatorbrowse(qint64 handle) {
    LoginKit::process().operatorBrowse(handle);
}

void ds_changepassword(qint64 handle) {
    LoginKit::process().changePassword(handle);
}

bool ds_ChangeLoginEx(qint64 handle, int, int, int, int) {
    return LoginKit::process().changeLogin(handle);
}

} // namespace vexa::login
