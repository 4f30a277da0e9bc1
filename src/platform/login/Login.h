#pragma once

#include "platform/login/LoginKit.h"

// The sign-in kit's calls as the windows make them, on the process's kit (LoginKit::process()).
namespace vexa::login {

// ds_SetPath flag 1: the call sets the users' folder only.
constexpr int SetPathFolderOnly = 1;

// With SetPathFolderOnly in flags1: `folder` is the users' folder ("HERE": the working folder; else a
// Windows-style path, ".\" being the working folder). With all flags 0: `languageFile` is named in `folder`
// ("EXEDIR": the program's folder); the kit's texts are built in, so the file is remembered only.
bool ds_SetPath(const QString& folder, const QString& languageFile = {}, const QString& extra = {},
                int flags1 = 0, int flags2 = 0, int flags3 = 0);
// Creates or opens the users' store; false (and a message for the clerk) when the folder cannot be used.
bool ds_CreSec();
void ds_SetDefaultFont(const QString& face, int size, int weight);
void ds_CloseTables();

// The sign-in window titled `text` ("QRCliente | Main") for `area`; a new handle, 0 when cancelled.
// The first start (no users) asks for the first supervisor instead.
qint64 ds_LoginText(const QString& text, const QString& area, const QString& extra = {}, int flags = 32);
// The area's right bits for the handle's user: bit value 1 opens the window, item i of the list is 1 << i.
qint64 ds_Allowed(const QString& area, qint64 handle, int flags = 0);
// The rights window of `area` with its item list ("Access|Reporte Ventas|..."); supervisors only.
void ds_SetAccess(const QString& items, const QString& area, qint64 handle);
void ds_SecwinMessage(const QString& key); // "AccessRestricted" ...
// "AccessRestricted" naming the missing `right` of `area` and who can give it.
void ds_SecwinAccessRestricted(const QString& area, const QString& right);
void ds_Logout(qint64 handle);
QString ds_CurrentLogin(qint64 handle); // up to 12 characters
QString ds_CurrentName(qint64 handle);
qint64 ds_CurrentLevel(qint64 handle);
void ds_operatorbrowse(qint64 handle); // users window; supervisors only
void ds_changepassword(qint64 handle); // the signed-in user's own password
// Switch-user window: on success the handle stands for the new user. True when switched.
bool ds_ChangeLoginEx(qint64 handle, int a = 0, int b = 0, int c = 0, int d = 0);

} // namespace vexa::login
