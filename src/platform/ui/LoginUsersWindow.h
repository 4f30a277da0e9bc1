#pragma once

#include "platform/login/LoginKit.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace vexa::login {

// The users window (supervisors only): the list "LoginUsersList" (login, name, level, supervisor) and a form
// "LoginUser", "LoginName", "LoginLevel", "LoginPassword", "LoginPassword2" with "LoginAdd", "LoginChange",
// "LoginDelete" and "LoginClose"; the kit's answers show in "LoginMessage". Choosing a row fills the form;
// "LoginChange" with both password fields empty keeps the user's password. The window opens on "LoginUser";
// Enter in a field moves to the next one, on a button it presses the button.
class LoginUsersWindow : public QDialog {
    Q_OBJECT
  public:
    LoginUsersWindow(LoginKit& kit, qint64 handle, QWidget* parent = nullptr);

    // The question before a user is deleted (a Yes/No box defaulting to No unless replaced).
    void setConfirm(std::function<bool(const QString&)> confirm) { confirm_ = std::move(confirm); }
    QString message() const;
    qint64 selectedUserId() const;

  public slots:
    void refresh();

  private:
    void fillForm();
    NewUser form() const;
    void clearPasswords();
    void say(const QString& text, bool error);
    void addUser();
    void changeUser();
    void deleteUser();
    void select(qint64 id);

    LoginKit& kit_;
    qint64 handle_;
    QVector<UserInfo> users_;
    std::function<bool(const QString&)> confirm_;
    QTableWidget* list_;
    QLineEdit* user_;
    QLineEdit* name_;
    QSpinBox* level_;
    QLineEdit* password_;
    QLineEdit* password2_;
    QLabel* message_;
};

} // namespace vexa::login
