/*
 * Signs users in, keeps their sessions in memory and answers what each may do, on top of a user
 * store on disk. Windows reach it through the LoginUi interface: the kit opens a window with a
 * submit callback, and the callback checks the input and returns an empty string for success or
 * the Spanish refusal to show. A session handle leads to a user id, from which rights are read in
 * the store. Changes to users and rights run inside store transactions after a supervisor check.
 * sessionsMutex_ guards the session map.
 */
#include "platform/login/LoginKit.h"

#include "platform/WorkFolder.h"

#include <QAtomicInteger>
#include <QtDebug>

namespace vexa::login {
namespace {
// Starts at zero and is raised before use, so the first handle is 1 and 0 stays free to mean "not
// signed in". The counter is shared by all kits of the process.
QAtomicInteger<qint64> gLastHandle;

const QString kWrongCredentials = QStringLiteral("Usuario o clave incorrectos.");
const QString kAccessRestricted =
    QStringLiteral("Acceso restringido: no tiene permiso para abrir esta ventana.");

// Answers as if every window were cancelled; the program installs its real windows at start-up.
class NoWindows final : public LoginUi {
  public:
    bool askSignIn(const QString&, const Submit<Credentials>&) override { return false; }
    bool askFirstSupervisor(const QString&, const Submit<NewUser>&) override { return false; }
    bool askChangeLogin(const QString&, const Submit<Credentials>&) override { return false; }
    bool askChangePassword(const QString&, const Submit<PasswordChange>&) override { return false; }
    void showUsers(LoginKit&, qint64) override {}
    void showAccess(LoginKit&, const QString&, const QStringList&, qint64) override {}
    void showMessage(const QString& key, const QString& text) override {
        qWarning("sign-in kit message %s: %s", qPrintable(key), qPrintable(text));
    }
};

// The fallback that ui() hands out until setUi() is given a window set, so callers need no null
// check.
NoWindows gNoWindows;

bool sameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

LoginKit::LoginKit() : limits_(HashLimits::interactive()) {}

LoginKit::~LoginKit() {
    closeStore();
}

LoginKit& LoginKit::process() {
    // Never destroyed: shut-down closes the store (ds_CloseTables) while QtSql still exists.
    static LoginKit* kit = new LoginKit;
    return *kit;
}

// ---------------------------------------------------------------- set-up

void LoginKit::setUsersFolder(const QString& folder) {
    usersFolder_ = folder.trimmed();
}

// The folder is kept as it was given and resolved at each call, so a working folder set later
// still counts. An open store is not moved by it: ensureOpen() asks only whether the store is
// open.
QString LoginKit::usersFolder() const {
    if (usersFolder_.isEmpty() || sameText(usersFolder_, QStringLiteral("HERE")))
        return workfolder::get();
    return workfolder::resolve(usersFolder_);
}

void LoginKit::setLanguageFile(const QString& path) {
    languageFile_ = path;
}

void LoginKit::setHashLimits(const HashLimits& limits) {
    limits_ = limits;
    // The dummy hash has to cost as much to check as a real one, so new limits discard it and
    // verify() makes another when it next needs one.
    dummyHash_.clear();
}

bool LoginKit::openStore() {
    lastError_.clear();
    if (!store_.open(usersFolder(), busyTimeoutMs_)) {
        lastError_ = store_.error();
        return false;
    }
    return true;
}

void LoginKit::closeStore() {
    store_.close();
}

// When this returns false, openStore() has just set lastError_ afresh, which is why callers report
// lastError_ and not storeError() after it.
bool LoginKit::ensureOpen() {
    return store_.isOpen() || openStore();
}

// Gives a general sentence when the store has no text of its own. Methods that return refusals use
// the empty string for success, so an empty error here would read as success.
QString LoginKit::storeError() const {
    return store_.error().isEmpty() ? QStringLiteral("No se puede usar el archivo de usuarios.")
                                    : store_.error();
}

void LoginKit::setUi(LoginUi* ui) {
    ui_ = ui;
}

LoginUi& LoginKit::ui() {
    return ui_ ? *ui_ : static_cast<LoginUi&>(gNoWindows);
}

// ---------------------------------------------------------------- areas

QStringList LoginKit::splitItems(const QString& itemList) {
    // Splitting an empty string would give one empty item, which registerArea() would take for a
    // real list. Empty items between bars are kept, because the place in the list decides the bit:
    // in "A||C", C is item 2 and has bit 4.
    if (itemList.isEmpty())
        return {};
    return itemList.split(QLatin1Char('|'));
}

void LoginKit::registerArea(const QString& area, const QStringList& items) {
    const QString key = area.trimmed().toLower();
    if (key.isEmpty())
        return;
    // An empty list only makes the area known and does not wipe items registered earlier. signIn()
    // relies on this, since it registers its area without items.
    if (!items.isEmpty() || !areas_.contains(key))
        areas_.insert(key, items);
}

QStringList LoginKit::areaItems(const QString& area) const {
    return areas_.value(area.trimmed().toLower());
}

// Finds the bit by the item's place in the registered list of the supervisor area. Until that list
// is registered the loop finds nothing and the fixed value answers, so supervisor checks already
// work before any rights window was opened.
qint64 LoginKit::supervisorBit() const {
    const QStringList items = areaItems(QString::fromLatin1(SupervisorArea));
    for (int i = 0; i < items.size() && i < 31; ++i)
        if (items.at(i).trimmed() == QLatin1String(SupervisorItem))
            return qint64(1) << i;
    return 4; // third item of Main: "Access|Reporte Ventas|Menu Supervisor|..."
}

// ---------------------------------------------------------------- sessions

qint64 LoginKit::newSession(const StoredUser& u) {
    // fetchAndAddOrdered() returns the value before the addition, hence the + 1. Two threads
    // signing in together still get different handles.
    const qint64 handle = gLastHandle.fetchAndAddOrdered(1) + 1;
    QMutexLocker lock(&sessionsMutex_);
    sessions_.insert(handle, Session{u.id, u.login, u.name, u.level});
    return handle;
}

// Called after a user was edited, so that open sessions show the new login, name and level. The
// loop does not stop at the first match because one user may hold several handles.
void LoginKit::refreshSessions(const StoredUser& u) {
    QMutexLocker lock(&sessionsMutex_);
    for (Session& s : sessions_)
        if (s.userId == u.id)
            s = Session{u.id, u.login, u.name, u.level};
}

void LoginKit::logout(qint64 handle) {
    QMutexLocker lock(&sessionsMutex_);
    sessions_.remove(handle);
}

bool LoginKit::isSignedIn(qint64 handle) const {
    QMutexLocker lock(&sessionsMutex_);
    return sessions_.contains(handle);
}

QString LoginKit::currentLogin(qint64 handle) const {
    QMutexLocker lock(&sessionsMutex_);
    return sessions_.value(handle).login;
}

QString LoginKit::currentName(qint64 handle) const {
    QMutexLocker lock(&sessionsMutex_);
    return sessions_.value(handle).name;
}

qint64 LoginKit::currentLevel(qint64 handle) const {
    QMutexLocker lock(&sessionsMutex_);
    return sessions_.value(handle).level;
}

// An unknown or logged-out handle yields a default Session, and allowed() and
// submitChangePassword() read the id 0 as "no session".
qint64 LoginKit::currentUserId(qint64 handle) const {
    QMutexLocker lock(&sessionsMutex_);
    return sessions_.value(handle).userId;
}

// ---------------------------------------------------------------- sign-in

qint64 LoginKit::signIn(const QString& text, const QString& area) {
    registerArea(area, {});
    if (!ensureOpen()) {
        message(QStringLiteral("UsersFile"));
        return 0;
    }
    const std::optional<qint64> count = store_.userCount();
    // A count that cannot be read is kept apart from a count of zero. Otherwise a damaged or
    // locked store would lead to the window that creates a first supervisor.
    if (!count) {
        lastError_ = storeError();
        message(QStringLiteral("UsersFile"));
        return 0;
    }
    qint64 handle = 0;
    bool taken = false;
    if (*count == 0)
        taken = ui().askFirstSupervisor(text,
                                        [&](const NewUser& u) { return submitFirstSupervisor(u, &handle); });
    else
        taken = ui().askSignIn(text, [&](const Credentials& c) { return submitSignIn(c, &handle); });
    if (!taken && handle != 0) { // a window that took the input and still reports a cancel
        logout(handle);
        handle = 0;
    }
    return handle;
}

// Checks a login and password for both signing in and switching user. An empty result means
// accepted, and only then is *user filled. An unknown login and a wrong password give the same
// text, so the answer does not tell which of the two was wrong.
QString LoginKit::verify(const Credentials& c, StoredUser* user) {
    const QString login = c.login.trimmed();
    if (login.isEmpty())
        return QStringLiteral("Escriba el codigo de usuario.");
    if (c.password.isEmpty())
        return QStringLiteral("Escriba la clave.");
    if (!ensureOpen())
        return lastError_;
    const std::optional<StoredUser> found = store_.userByLogin(login);
    if (!found) {
        // No user comes back both for an unknown login and for a failed read; the store's error
        // text tells them apart.
        if (!store_.error().isEmpty())
            return storeError();
        // The same work as a real check, so the time taken does not tell which logins exist.
        if (dummyHash_.isEmpty())
            dummyHash_ = hashPassword(QStringLiteral("vexa"), limits_);
        // The result is dropped on purpose: only the time spent matters here.
        verifyPassword(dummyHash_, c.password);
        return kWrongCredentials;
    }
    if (!verifyPassword(found->hash, c.password))
        return kWrongCredentials;
    *user = *found;
    // A sign-in is the moment to renew a hash, because the plain password is at hand and the store
    // keeps only its hash.
    if (needsRehash(found->hash, limits_)) {
        // Stronger (or other) parameters since this hash was made. A failed write only keeps the old hash.
        const QString fresh = hashPassword(c.password, limits_);
        if (!fresh.isEmpty() && store_.inTransaction([&] { return store_.updateHash(found->id, fresh); }))
            user->hash = fresh;
    }
    return {};
}

QString LoginKit::submitSignIn(const Credentials& c, qint64* handle) {
    StoredUser user;
    const QString refused = verify(c, &user);
    if (!refused.isEmpty())
        return refused;
    *handle = newSession(user);
    return {};
}

// Returns the first problem found, or an empty string. Login and name are measured after trimming,
// as they will be stored; the password is taken exactly as typed, blanks included.
QString LoginKit::validateUser(const NewUser& u, bool passwordRequired) const {
    const QString login = u.login.trimmed();
    if (login.isEmpty())
        return QStringLiteral("Escriba el codigo de usuario.");
    if (login.size() > LoginWidth)
        return QStringLiteral("El codigo de usuario tiene como maximo %1 caracteres.").arg(LoginWidth);
    if (login.contains(QLatin1Char('|')))
        return QStringLiteral("El codigo de usuario no puede llevar el caracter |.");
    const QString name = u.name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Escriba el nombre completo del usuario.");
    if (name.size() > NameWidth)
        return QStringLiteral("El nombre tiene como maximo %1 caracteres.").arg(NameWidth);
    if (u.level < 0 || u.level > MaxLevel)
        return QStringLiteral("El nivel debe estar entre 0 y %1.").arg(MaxLevel);
    // When no password is required, leaving both fields empty means "keep the present one".
    // Filling either brings back the full check: an empty first field with "abc" in the second is
    // refused with "Escriba la clave.".
    if (passwordRequired || !u.password.isEmpty() || !u.password2.isEmpty()) {
        if (u.password.isEmpty())
            return QStringLiteral("Escriba la clave.");
        if (u.password2.isEmpty())
            return QStringLiteral("Escriba la clave otra vez para confirmarla.");
        if (u.password != u.password2)
            return QStringLiteral("Las dos claves no son iguales.");
        if (u.password.size() > PasswordWidth)
            return QStringLiteral("La clave tiene como maximo %1 caracteres.").arg(PasswordWidth);
    }
    return {};
}

// Creates the first user and signs in at once. The level typed in the window is not used: this
// user gets FirstSupervisorLevel, and allAreas grants rights in areas that have no rights row for
// the user yet.
QString LoginKit::submitFirstSupervisor(const NewUser& u, qint64* handle) {
    const QString invalid = validateUser(u, true);
    if (!invalid.isEmpty())
        return invalid;
    if (!ensureOpen())
        return lastError_;
    StoredUser user;
    user.login = u.login.trimmed();
    user.name = u.name.trimmed();
    user.level = FirstSupervisorLevel;
    user.allAreas = true;
    // Hashing is slow by design, so it is done before the transaction starts and does not keep the
    // store busy.
    user.hash = hashPassword(u.password, limits_);
    if (user.hash.isEmpty())
        return QStringLiteral("No se pudo proteger la clave (memoria insuficiente).");
    QString refused;
    const bool saved = store_.inTransaction([&] {
        // Counted again inside the transaction, because the count in signIn() was taken before the
        // window opened and may be minutes old.
        const std::optional<qint64> count = store_.userCount();
        if (!count)
            return false;
        if (*count != 0) { // another terminal on the shared folder was quicker
            refused = QStringLiteral(
                "Ya hay usuarios en el archivo de usuarios: cancele e ingrese con su usuario.");
            return false;
        }
        return store_.insertUser(user);
    });
    if (!saved)
        return refused.isEmpty() ? storeError() : refused;
    *handle = newSession(user);
    return {};
}

// Rights are read from the store at each call, not remembered in the session, so a change made by
// a supervisor counts from the next check. A failure to read gives 0, which refuses.
qint64 LoginKit::allowed(const QString& area, qint64 handle) {
    const qint64 userId = currentUserId(handle);
    if (userId == 0 || !ensureOpen())
        return 0;
    const std::optional<StoredUser> user = store_.userById(userId);
    if (!user)
        return 0; // deleted meanwhile, or unreadable: no rights
    QString error;
    return effectiveRights(*user, area, &error);
}

// A stored row wins over allAreas, even when it is 0: a user with allAreas and a row of 0 has no
// rights in that area. *error is written only on failure, so callers must pass in an empty string
// and test it afterwards.
qint64 LoginKit::effectiveRights(const StoredUser& u, const QString& area, QString* error) {
    const std::optional<qint64> row = store_.rightsRow(u.id, area.trimmed());
    // Tested before the row, since a missing row and a failed read both come back without a value.
    if (!store_.error().isEmpty()) {
        *error = storeError();
        return 0;
    }
    if (row)
        return *row;
    return u.allAreas ? AllRights : 0;
}

// With the supervisor bit at 4, rights of 5 pass (5 & 4 is 4) and rights of 3 do not. The level
// plays no part. An unreadable store also gives false.
bool LoginKit::isSupervisor(qint64 handle) {
    return (allowed(QString::fromLatin1(SupervisorArea), handle) & supervisorBit()) != 0;
}

bool LoginKit::changeLogin(qint64 handle) {
    if (!isSignedIn(handle))
        return false;
    return ui().askChangeLogin(QStringLiteral("Cambiar de usuario"),
                               [&](const Credentials& c) { return submitChangeLogin(handle, c); });
}

QString LoginKit::submitChangeLogin(qint64 handle, const Credentials& c) {
    // Asked again although changeLogin() has asked: the session may have been logged out while the
    // window was open, and the insert below would bring its handle back to life.
    if (!isSignedIn(handle))
        return QStringLiteral("La sesion ya no esta abierta.");
    StoredUser user;
    const QString refused = verify(c, &user);
    if (!refused.isEmpty())
        return refused;
    QMutexLocker lock(&sessionsMutex_);
    // Inserting under the same handle replaces the old session, so windows that hold the handle go
    // on with the new user's rights. A refused attempt returns earlier and leaves the old user
    // signed in.
    sessions_.insert(handle, Session{user.id, user.login, user.name, user.level});
    return {};
}

bool LoginKit::changePassword(qint64 handle) {
    if (!isSignedIn(handle))
        return false;
    return ui().askChangePassword(QStringLiteral("Cambiar clave de %1").arg(currentLogin(handle)),
                                  [&](const PasswordChange& p) { return submitChangePassword(handle, p); });
}

// Checks what was typed before touching the store, then demands the present password although the
// user is signed in. Sessions need no refresh afterwards, as they are built without the hash.
QString LoginKit::submitChangePassword(qint64 handle, const PasswordChange& change) {
    const qint64 userId = currentUserId(handle);
    if (userId == 0)
        return QStringLiteral("La sesion ya no esta abierta.");
    if (change.oldPassword.isEmpty())
        return QStringLiteral("Escriba la clave actual.");
    if (change.newPassword.isEmpty())
        return QStringLiteral("Escriba la clave nueva.");
    if (change.newPassword2.isEmpty())
        return QStringLiteral("Escriba la clave nueva otra vez para confirmarla.");
    if (change.newPassword != change.newPassword2)
        return QStringLiteral("Las dos claves nuevas no son iguales.");
    if (change.newPassword.size() > PasswordWidth)
        return QStringLiteral("La clave tiene como maximo %1 caracteres.").arg(PasswordWidth);
    if (!ensureOpen())
        return lastError_;
    // The hash is read afresh, so a password changed meanwhile at another terminal is the one
    // compared, and a user deleted meanwhile is noticed.
    const std::optional<StoredUser> user = store_.userById(userId);
    if (!user)
        return store_.error().isEmpty() ? QStringLiteral("El usuario ya no existe.") : storeError();
    if (!verifyPassword(user->hash, change.oldPassword))
        return QStringLiteral("La clave actual no es correcta.");
    const QString fresh = hashPassword(change.newPassword, limits_);
    if (fresh.isEmpty())
        return QStringLiteral("No se pudo proteger la clave (memoria insuficiente).");
    if (!store_.inTransaction([&] { return store_.updateHash(user->id, fresh); }))
        return storeError();
    return {};
}

// A caller without the right is told which right is missing, in place of the users window.
void LoginKit::operatorBrowse(qint64 handle) {
    if (!isSupervisor(handle)) {
        refuseAccess(QString::fromLatin1(SupervisorArea), QString::fromLatin1(SupervisorItem));
        return;
    }
    ui().showUsers(*this, handle);
}

void LoginKit::setAccess(const QString& items, const QString& area, qint64 handle) {
    const QStringList list = splitItems(items);
    // Registered before the supervisor check, because supervisorBit() looks the right up in the
    // supervisor area's list and `area` may be that very area.
    registerArea(area, list);
    if (!isSupervisor(handle)) {
        refuseAccess(QString::fromLatin1(SupervisorArea), QString::fromLatin1(SupervisorItem));
        return;
    }
    ui().showAccess(*this, area, list, handle);
}

QString LoginKit::messageText(const QString& key) {
    if (key == QLatin1String("AccessRestricted"))
        return kAccessRestricted;
    return QStringLiteral("Aviso del sistema de usuarios: %1").arg(key);
}

// Builds on the general refusal and names the missing right. The ending depends on the area: for
// the supervisor area it points to the main window, for others to the window that was refused.
QString LoginKit::accessRestrictedText(const QString& area, const QString& right) {
    const QString text =
        kAccessRestricted + QStringLiteral("\nFalta el derecho \"%1\" del area \"%2\". ").arg(right, area);
    if (sameText(area, QString::fromLatin1(SupervisorArea)))
        return text + QStringLiteral("Solo un supervisor puede darlo, con Ctrl+F8 en la ventana principal.");
    // arg() applies to this literal alone, before the +, so a percent sign in the names already
    // placed in `text` is left as it is.
    return text + QStringLiteral("Un supervisor (derecho \"%1\" del area %2) puede darlo: abre esta ventana "
                                 "con su usuario y pulsa Ctrl+F8.")
                      .arg(QString::fromLatin1(SupervisorItem), QString::fromLatin1(SupervisorArea));
}

void LoginKit::refuseAccess(const QString& area, const QString& right) {
    ui().showMessage(QStringLiteral("AccessRestricted"), accessRestrictedText(area, right));
}

// UsersFile is the one key whose text comes from the latest failure; the others go through
// messageText(), which wraps an unknown key in a general notice.
void LoginKit::message(const QString& key) {
    if (key == QLatin1String("UsersFile"))
        ui().showMessage(key, lastError_.isEmpty() ? storeError() : lastError_);
    else
        ui().showMessage(key, messageText(key));
}

// ---------------------------------------------------------------- users and rights

std::optional<QVector<UserInfo>> LoginKit::users(QString* error) {
    QString failure;
    std::optional<QVector<UserInfo>> out;
    if (!ensureOpen()) {
        failure = lastError_;
    } else if (const auto stored = store_.users()) {
        out.emplace();
        const qint64 supBit = supervisorBit();
        for (const StoredUser& u : *stored) {
            const qint64 main = effectiveRights(u, QString::fromLatin1(SupervisorArea), &failure);
            if (!failure.isEmpty()) {
                // One user whose rights cannot be read discards the whole list, so no one is shown
                // as lacking a right that was merely unreadable.
                out.reset();
                break;
            }
            out->append(UserInfo{u.id, u.login, u.name, u.level, (main & supBit) != 0});
        }
    } else {
        failure = storeError();
    }
    if (error)
        *error = failure;
    return out;
}

// The guard at the head of the methods that change users or rights. Passing it also means that the
// store is open, since allowed() gives rights only after ensureOpen() has succeeded; those methods
// therefore do not open it again.
QString LoginKit::refuseUnlessSupervisor(qint64 byHandle) {
    return isSupervisor(byHandle) ? QString() : kAccessRestricted;
}

QString LoginKit::addUser(qint64 byHandle, const NewUser& u, qint64* id) {
    if (const QString refused = refuseUnlessSupervisor(byHandle); !refused.isEmpty())
        return refused;
    if (const QString invalid = validateUser(u, true); !invalid.isEmpty())
        return invalid;
    StoredUser user;
    user.login = u.login.trimmed();
    user.name = u.name.trimmed();
    user.level = u.level;
    user.hash = hashPassword(u.password, limits_);
    if (user.hash.isEmpty())
        return QStringLiteral("No se pudo proteger la clave (memoria insuficiente).");
    QString refused;
    const bool saved = store_.inTransaction([&] {
        // Looked up in the same transaction as the insert. The message shows the login as stored,
        // which may be spelled differently from the one typed.
        const std::optional<StoredUser> same = store_.userByLogin(user.login);
        if (same) {
            refused = QStringLiteral("Ya existe un usuario con el codigo %1.").arg(same->login);
            return false;
        }
        // No match may also mean that the lookup failed, so the insert goes ahead only when the
        // store reports no error.
        return store_.error().isEmpty() && store_.insertUser(user);
    });
    if (!saved)
        return refused.isEmpty() ? storeError() : refused;
    if (id)
        *id = user.id;
    return {};
}

QString LoginKit::changeUser(qint64 byHandle, qint64 id, const NewUser& u) {
    if (const QString refused = refuseUnlessSupervisor(byHandle); !refused.isEmpty())
        return refused;
    if (const QString invalid = validateUser(u, false); !invalid.isEmpty())
        return invalid;
    // Stays empty when no new password was typed, and the stored hash is then kept.
    QString fresh;
    if (!u.password.isEmpty()) {
        fresh = hashPassword(u.password, limits_);
        if (fresh.isEmpty())
            return QStringLiteral("No se pudo proteger la clave (memoria insuficiente).");
    }
    QString refused;
    StoredUser user;
    const bool saved = store_.inTransaction([&] {
        const std::optional<StoredUser> old = store_.userById(id);
        if (!old) {
            if (store_.error().isEmpty())
                refused = QStringLiteral("El usuario ya no existe.");
            return false;
        }
        const std::optional<StoredUser> same = store_.userByLogin(u.login.trimmed());
        if (!store_.error().isEmpty())
            return false;
        // Finding the edited user itself is no clash: it happens whenever the login is left
        // unchanged.
        if (same && same->id != id) {
            refused = QStringLiteral("Ya existe un usuario con el codigo %1.").arg(same->login);
            return false;
        }
        // Starts from the stored record, so that what the window does not edit, such as allAreas,
        // survives the update.
        user = *old;
        user.login = u.login.trimmed();
        user.name = u.name.trimmed();
        user.level = u.level;
        if (!fresh.isEmpty())
            user.hash = fresh;
        return store_.updateUser(user);
    });
    if (!saved)
        return refused.isEmpty() ? storeError() : refused;
    // Only after the transaction has succeeded, so sessions do not show values that were not
    // saved.
    refreshSessions(user);
    return {};
}

// Makes sure that someone can still open the main window and manage users. It runs inside the
// caller's transaction and stops at the first user who qualifies. `removedId` is left out of the
// search, and `mainBits` holds rights that take precedence over those in the store.
QString LoginKit::supervisorsRemain(qint64 removedId, const QMap<qint64, qint64>& mainBits) {
    const std::optional<QVector<StoredUser>> all = store_.users();
    if (!all)
        return storeError();
    // Both bits are needed: with the supervisor bit at 4 this is 5, so rights of 4 (4 & 5 is 4) do
    // not count, while 7 does.
    const qint64 needed = 1 | supervisorBit();
    for (const StoredUser& u : *all) {
        if (u.id == removedId)
            continue;
        qint64 bits = 0;
        if (mainBits.contains(u.id)) {
            bits = mainBits.value(u.id);
        } else {
            QString error;
            bits = effectiveRights(u, QString::fromLatin1(SupervisorArea), &error);
            if (!error.isEmpty())
                return error;
        }
        if ((bits & needed) == needed)
            return {};
    }
    return QStringLiteral("Debe quedar al menos un supervisor que pueda abrir la ventana principal "
                          "(derechos \"Access\" y \"Menu Supervisor\" de Main).");
}

QString LoginKit::removeUser(qint64 byHandle, qint64 id) {
    if (const QString refused = refuseUnlessSupervisor(byHandle); !refused.isEmpty())
        return refused;
    {
        // Covers the sessions of this process only. The inner block lets the mutex go before the
        // store is used, so other threads do not wait for the file.
        QMutexLocker lock(&sessionsMutex_);
        for (const Session& s : std::as_const(sessions_))
            if (s.userId == id)
                return QStringLiteral(
                           "El usuario %1 tiene una sesion abierta en esta terminal; no se puede borrar.")
                    .arg(s.login);
    }
    QString refused;
    const bool saved = store_.inTransaction([&] {
        // Asked before the delete, while the user is still in the store, which is why the id is
        // passed to be left out.
        refused = supervisorsRemain(id, {});
        return refused.isEmpty() && store_.deleteUser(id);
    });
    if (!saved)
        return refused.isEmpty() ? storeError() : refused;
    return {};
}

// Reads the rights of a given user, where allowed() starts from a session handle. It also reports
// why a read failed, so the rights window can stop instead of showing empty boxes.
std::optional<qint64> LoginKit::rights(qint64 userId, const QString& area, QString* error) {
    QString failure;
    std::optional<qint64> out;
    if (!ensureOpen()) {
        failure = lastError_;
    } else if (const auto user = store_.userById(userId)) {
        const qint64 bits = effectiveRights(*user, area, &failure);
        if (failure.isEmpty())
            out = bits;
    } else {
        failure = store_.error().isEmpty() ? QStringLiteral("El usuario ya no existe.") : storeError();
    }
    if (error)
        *error = failure;
    return out;
}

QString LoginKit::saveRights(qint64 byHandle, const QString& area, const QMap<qint64, qint64>& bitsByUser) {
    if (const QString refused = refuseUnlessSupervisor(byHandle); !refused.isEmpty())
        return refused;
    const QString name = area.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Falta el nombre del area.");
    QString refused;
    const bool saved = store_.inTransaction([&] {
        // The masked bits are written as a row for each user in the map, and the first failed
        // write ends the block.
        for (auto it = bitsByUser.cbegin(); it != bitsByUser.cend(); ++it)
            if (!store_.setRightsRow(it.key(), name, it.value() & AllRights))
                return false;
        // Only rights in the supervisor area can cost the last supervisor. If the one supervisor
        // goes from 5 to 1, then 1 & 5 is 1, nobody qualifies and the block returns false. The 0
        // means that no user is being removed.
        if (sameText(name, QString::fromLatin1(SupervisorArea))) {
            refused = supervisorsRemain(0, bitsByUser);
            if (!refused.isEmpty())
                return false;
        }
        return true;
    });
    if (!saved)
        return refused.isEmpty() ? storeError() : refused;
    return {};
}

} // namespace vexa::login
