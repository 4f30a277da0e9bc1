/*
 * Lets a supervisor add, change and delete users through a list and one form shared by all three
 * actions. users_ is the copy of the kit's users behind the list: row n shows users_[n], and
 * selectedUserId() relies on that to turn a row into an id. Each action sends the form or the id
 * to the kit with handle_, shows a refusal as it comes, and on success calls refresh() to read
 * everything again. Choosing a row runs fillForm(), except while refresh() rebuilds the list with
 * its signals blocked.
 */
#include "platform/ui/LoginUsersWindow.h"

#include "platform/ui/Boton.h"
#include "platform/ui/ClerkDialogs.h"
#include "platform/ui/LoginDialogBase.h"
#include "platform/ui/Teclado.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <iterator>

namespace vexa::login {
using ui::boton;

LoginUsersWindow::LoginUsersWindow(LoginKit& kit, qint64 handle, QWidget* parent)
    : QDialog(parent), kit_(kit), handle_(handle) {
    setWindowTitle(QStringLiteral("Usuarios"));
    setModal(true);
    LoginDialogBase::applyKitFont(this, kit.defaultFont());
    // The default question; setConfirm() can put another callable in its place, so deleteUser()
    // must ask through confirm_ and not open a box itself.
    confirm_ = [this](const QString& question) {
        return clerk::MessageBoxQuestion(this).ask(question, QStringLiteral("Usuarios"), clerk::Icon::Question);
    };

    auto* layout = new QVBoxLayout(this);
    list_ = new QTableWidget(0, 4, this);
    list_->setObjectName(QStringLiteral("LoginUsersList"));
    list_->setHorizontalHeaderLabels({QStringLiteral("Usuario"), QStringLiteral("Nombre"),
                                      QStringLiteral("Nivel"), QStringLiteral("Supervisor")});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(list_);

    auto* form = new QFormLayout;
    user_ = new QLineEdit(this);
    user_->setObjectName(QStringLiteral("LoginUser"));
    user_->setMaxLength(LoginKit::LoginWidth);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("LoginName"));
    name_->setMaxLength(LoginKit::NameWidth);
    level_ = new QSpinBox(this);
    level_->setObjectName(QStringLiteral("LoginLevel"));
    level_->setRange(0, int(LoginKit::MaxLevel));
    level_->setValue(1);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("LoginPassword"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setMaxLength(LoginKit::PasswordWidth);
    password2_ = new QLineEdit(this);
    password2_->setObjectName(QStringLiteral("LoginPassword2"));
    password2_->setEchoMode(QLineEdit::Password);
    password2_->setMaxLength(LoginKit::PasswordWidth);
    form->addRow(QStringLiteral("Usuario:"), user_);
    form->addRow(QStringLiteral("Nombre completo:"), name_);
    form->addRow(QStringLiteral("Nivel:"), level_);
    form->addRow(QStringLiteral("Clave:"), password_);
    form->addRow(QStringLiteral("Repita la clave:"), password2_);
    layout->addLayout(form);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("LoginMessage"));
    message_->setWordWrap(true);
    layout->addWidget(message_);

    auto* buttons = new QHBoxLayout;
    QPushButton* add = boton(QStringLiteral("LoginAdd"), QStringLiteral("Agregar"), this);
    QPushButton* change = boton(QStringLiteral("LoginChange"), QStringLiteral("Cambiar"), this);
    QPushButton* remove = boton(QStringLiteral("LoginDelete"), QStringLiteral("Borrar"), this);
    QPushButton* close = boton(QStringLiteral("LoginClose"), QStringLiteral("Cerrar"), this);
    buttons->addWidget(add);
    buttons->addWidget(change);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // The window opens on "Usuario:"; Enter moves from field to field as Tab does, and on a button presses it.
    // Tab goes through the form, then the buttons, then the list.
    QWidget* order[] = {user_, name_, level_, password_, password2_, add, change, remove, close, list_};
    // Each call links one pair, and each pair starts where the last ended: ten widgets give nine
    // links.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    user_->setFocus();
    ui::teclado::formulario(this);

    connect(add, &QPushButton::clicked, this, &LoginUsersWindow::addUser);
    connect(change, &QPushButton::clicked, this, &LoginUsersWindow::changeUser);
    connect(remove, &QPushButton::clicked, this, &LoginUsersWindow::deleteUser);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // A click on the row already selected changes no selection, so cellClicked is needed as well
    // to bring back its data over edits in the form. A click on another row may run fillForm()
    // twice, with the same result.
    connect(list_, &QTableWidget::itemSelectionChanged, this, &LoginUsersWindow::fillForm);
    connect(list_, &QTableWidget::cellClicked, this,
            &LoginUsersWindow::fillForm); // also the row already chosen

    resize(560, 420);
    // Comes last because it uses the list and the message line.
    refresh();
}

QString LoginUsersWindow::message() const {
    return message_->text();
}

// An empty style sheet takes the red of an earlier error off again.
void LoginUsersWindow::say(const QString& text, bool error) {
    message_->setStyleSheet(error ? QStringLiteral("color: #b00000;") : QString());
    message_->setText(text);
}

// Reads the users again and keeps the same user selected by id, since the row may have moved. If
// the kit gives no list, the old one stays and the error is shown.
void LoginUsersWindow::refresh() {
    // Taken before users_ is replaced: the selected row has its meaning only in the old copy.
    const qint64 keep = selectedUserId();
    QString error;
    const auto all = kit_.users(&error);
    if (!all) {
        say(error, true);
        return;
    }
    users_ = *all;
    // Holds until the method returns, so neither the rebuild nor select() runs fillForm() and the
    // text in the form survives.
    const QSignalBlocker block(list_);
    // Going through zero rows drops the old items before the new ones are set.
    list_->setRowCount(0);
    list_->setRowCount(int(users_.size()));
    for (int row = 0; row < users_.size(); ++row) {
        const UserInfo& u = users_.at(row);
        list_->setItem(row, 0, new QTableWidgetItem(u.login));
        list_->setItem(row, 1, new QTableWidgetItem(u.name));
        list_->setItem(row, 2, new QTableWidgetItem(QString::number(u.level)));
        list_->setItem(row, 3, new QTableWidgetItem(u.supervisor ? QStringLiteral("Si") : QString()));
    }
    select(keep);
}

// An id that is not in the list, such as 0 or that of a deleted user, clears the selection.
void LoginUsersWindow::select(qint64 id) {
    for (int row = 0; row < users_.size(); ++row)
        if (users_.at(row).id == id) {
            list_->selectRow(row);
            return;
        }
    list_->clearSelection();
}

// 0 stands for no user, and the callers test for it. Whole rows are selected, so the first
// selected item is enough to tell the row.
qint64 LoginUsersWindow::selectedUserId() const {
    const QList<QTableWidgetItem*> chosen = list_->selectedItems();
    if (chosen.isEmpty())
        return 0;
    const int row = chosen.first()->row();
    return row >= 0 && row < users_.size() ? users_.at(row).id : 0;
}

// With nothing selected the name, login and level stay as they are, but the passwords are always
// emptied, so one typed for one user is not sent for another.
void LoginUsersWindow::fillForm() {
    const qint64 id = selectedUserId();
    for (const UserInfo& u : std::as_const(users_))
        if (u.id == id) {
            user_->setText(u.login);
            name_->setText(u.name);
            level_->setValue(int(u.level));
        }
    clearPasswords();
}

NewUser LoginUsersWindow::form() const {
    return NewUser{user_->text(), name_->text(), level_->value(), password_->text(), password2_->text()};
}

void LoginUsersWindow::clearPasswords() {
    password_->clear();
    password2_->clear();
}

// form() is read before the passwords are cleared, and they are cleared whether the kit accepts or
// not.
void LoginUsersWindow::addUser() {
    qint64 id = 0;
    const QString refused = kit_.addUser(handle_, form(), &id);
    clearPasswords();
    if (!refused.isEmpty()) {
        say(refused, true);
        return;
    }
    // Read now because select() below refills the form.
    const QString login = user_->text().trimmed();
    refresh();
    // refresh() went back to the earlier selection; this moves it to the new user, and with
    // signals free again it also fills the form.
    select(id);
    say(QStringLiteral("Usuario %1 agregado.").arg(login), false);
}

// The user is found by the selected row's id and not by the login typed, so the login field can
// differ from the one in the list.
void LoginUsersWindow::changeUser() {
    const qint64 id = selectedUserId();
    if (id == 0) {
        say(QStringLiteral("Seleccione en la lista el usuario que desea cambiar."), true);
        return;
    }
    const QString refused = kit_.changeUser(handle_, id, form());
    clearPasswords();
    if (!refused.isEmpty()) {
        say(refused, true);
        return;
    }
    refresh();
    // user_ still holds what was sent, since refresh() leaves the form alone.
    say(QStringLiteral("Usuario %1 cambiado.").arg(user_->text().trimmed()), false);
}

void LoginUsersWindow::deleteUser() {
    const qint64 id = selectedUserId();
    if (id == 0) {
        say(QStringLiteral("Seleccione en la lista el usuario que desea borrar."), true);
        return;
    }
    // The login is looked up first, for the question and for the final message, when users_ no
    // longer has it.
    QString login;
    for (const UserInfo& u : std::as_const(users_))
        if (u.id == id)
            login = u.login;
    if (!confirm_(QStringLiteral("Desea borrar el usuario %1?").arg(login)))
        return;
    const QString refused = kit_.removeUser(handle_, id);
    if (!refused.isEmpty()) {
        say(refused, true);
        return;
    }
    refresh();
    // Emptied by hand: refresh() cleared the selection with signals blocked, and fillForm() would
    // not blank these fields without a matching user.
    user_->clear();
    name_->clear();
    clearPasswords();
    say(QStringLiteral("Usuario %1 borrado.").arg(login), false);
}

} // namespace vexa::login
