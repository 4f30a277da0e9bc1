#pragma once

// The login folder holds the sign-in and access kit without a screen: users, passwords, handles, rights and
// the calls the windows make (Login.h); its windows are in platform/ui. It belongs to the platform layer and
// uses only the platform's own files (the working folder) besides Qt and libsodium.

#include "platform/login/LoginPasswords.h"
#include "platform/login/LoginStore.h"
#include "platform/login/LoginUi.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The sign-in and access kit: users, passwords, sign-in handles and the right bits of each user per area.
//
// - A handle stands for one sign-in; handles are non-zero and never reused in the process.
// - An area is a window's name ("Main", "wnTeleMas" ...) with its item list ("Access|Reporte Ventas|..."):
// item i
//   is right bit 1 << i, so bit value 1 ("Access") opens the window.
// - A supervisor is a user holding the "Menu Supervisor" right of area Main. Only a supervisor opens the
// users
//   window and the rights windows, and the store always keeps one user who can open Main as a supervisor.
// - The first user, created at the first start, holds every right of every area until a rights window sets
//   that area for them, so a fresh install can be configured. There is no built-in password.
//
// The windows are reached through LoginUi; everything they decide is done here, so tests drive the kit
// without a screen. All calls on the GUI thread, except currentLogin/currentName/currentLevel, which any
// thread may read.
namespace vexa::login {

struct UserInfo {
    qint64 id = 0;
    QString login;
    QString name;
    qint64 level = 0;
    bool supervisor = false;
};

struct FontChoice {
    QString face;
    int size = 0;
    int weight = 0;
};

class LoginKit {
  public:
    static constexpr int LoginWidth = 12;
    static constexpr int NameWidth = 40;
    static constexpr int PasswordWidth = 64;
    static constexpr qint64 MaxLevel = 99;
    static constexpr qint64 FirstSupervisorLevel = 3; // the owner of a fresh install sees the balance
    static constexpr qint64 AllRights = 0x7FFFFFFF;
    static constexpr const char* SupervisorArea = "Main";
    static constexpr const char* SupervisorItem = "Menu Supervisor";

    LoginKit();
    ~LoginKit();
    LoginKit(const LoginKit&) = delete;
    LoginKit& operator=(const LoginKit&) = delete;

    // The process's kit, used by the ds_* calls of Login.h.
    static LoginKit& process();

    // --- set-up and shut-down
    void
    setUsersFolder(const QString& folder); // "HERE" or empty: the working folder; else a Windows-style path
    QString usersFolder() const;           // resolved
    void setLanguageFile(const QString& path);
    QString languageFile() const { return languageFile_; }
    void setDefaultFont(const FontChoice& font) { font_ = font; }
    FontChoice defaultFont() const { return font_; }
    void setHashLimits(const HashLimits& limits);
    HashLimits hashLimits() const { return limits_; }
    void setBusyTimeout(int ms) { busyTimeoutMs_ = ms; }
    bool openStore(); // creates or opens the store in the users' folder; false with lastError()
    void closeStore();
    bool isOpen() const { return store_.isOpen(); }
    QString storePath() const { return store_.filePath(); }
    QString lastError() const { return lastError_; }

    void setUi(LoginUi* ui); // not owned; nullptr: every window counts as cancelled, messages go to the log
    LoginUi& ui();

    // --- areas
    static QStringList splitItems(const QString& itemList);
    void registerArea(const QString& area, const QStringList& items);
    QStringList areaItems(const QString& area) const;
    qint64 supervisorBit() const; // bit of "Menu Supervisor" in Main's item list

    // --- sign-in (each ask* runs a window through ui(); each submit* is what that window's OK does)
    qint64 signIn(const QString& text, const QString& area); // a handle, 0 when cancelled or impossible
    QString submitSignIn(const Credentials& c, qint64* handle);
    QString submitFirstSupervisor(const NewUser& u, qint64* handle);
    void logout(qint64 handle);
    bool isSignedIn(qint64 handle) const;
    QString currentLogin(qint64 handle) const; // empty for an unknown handle
    QString currentName(qint64 handle) const;
    qint64 currentLevel(qint64 handle) const;
    qint64 currentUserId(qint64 handle) const;
    qint64 allowed(const QString& area, qint64 handle); // 0 for an unknown handle or an unreadable store
    bool isSupervisor(qint64 handle);

    bool
    changeLogin(qint64 handle); // switch-user window; true when the handle now stands for another sign-in
    QString submitChangeLogin(qint64 handle, const Credentials& c);
    bool changePassword(qint64 handle); // the signed-in user's own password
    QString submitChangePassword(qint64 handle, const PasswordChange& change);
    void operatorBrowse(qint64 handle); // users window, supervisors only
    void setAccess(const QString& items, const QString& area,
                   qint64 handle); // rights window, supervisors only

    void message(const QString& key); // shows the kit's message for `key`
    static QString messageText(const QString& key);
    // "AccessRestricted" for a user who lacks `right` of `area`: the kit's text, then which right is missing
    // and who gives it (a supervisor, with Ctrl+F8 in that window).
    static QString accessRestrictedText(const QString& area, const QString& right);
    void refuseAccess(const QString& area, const QString& right); // shows accessRestrictedText()

    // --- users and rights, for the users and rights windows; `byHandle` must be a supervisor's sign-in.
    // Each returns an empty text when done, else the Spanish message; nothing is half-written.
    std::optional<QVector<UserInfo>> users(QString* error = nullptr);
    QString addUser(qint64 byHandle, const NewUser& u, qint64* id = nullptr);
    QString changeUser(qint64 byHandle, qint64 id,
                       const NewUser& u); // both passwords empty: keeps the password
    QString removeUser(qint64 byHandle, qint64 id);
    std::optional<qint64> rights(qint64 userId, const QString& area, QString* error = nullptr);
    QString saveRights(qint64 byHandle, const QString& area, const QMap<qint64, qint64>& bitsByUser);

  private:
    struct Session {
        qint64 userId = 0;
        QString login;
        QString name;
        qint64 level = 0;
    };

    QString verify(const Credentials& c, StoredUser* user);
    QString validateUser(const NewUser& u, bool passwordRequired) const;
    QString refuseUnlessSupervisor(qint64 byHandle);
    bool ensureOpen();
    qint64 effectiveRights(const StoredUser& u, const QString& area, QString* error);
    QString supervisorsRemain(qint64 removedId, const QMap<qint64, qint64>& mainBits);
    qint64 newSession(const StoredUser& u);
    void refreshSessions(const StoredUser& u);
    QString storeError() const;

    LoginStore store_;
    QString usersFolder_ = QStringLiteral("HERE");
    QString languageFile_;
    FontChoice font_;
    HashLimits limits_;
    QString dummyHash_;
    int busyTimeoutMs_ = 10000;
    LoginUi* ui_ = nullptr;
    QString lastError_;
    QMap<QString, QStringList> areas_; // keyed by the area folded to lower case

    mutable QMutex sessionsMutex_;
    QHash<qint64, Session> sessions_;
};

} // namespace vexa::login
