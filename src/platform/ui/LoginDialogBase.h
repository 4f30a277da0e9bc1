#pragma once

#include "platform/login/LoginKit.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QFormLayout;

namespace vexa::login {

// A form window of the sign-in kit: fields, a message line ("LoginMessage"), "LoginOk" and "LoginCancel".
// OK hands the form to the kit; the kit's refusal is shown in the message line and the window stays open
// with its password fields cleared. The window never decides anything itself.
class LoginDialogBase : public QDialog {
    Q_OBJECT
  public:
    explicit LoginDialogBase(const QString& title, QWidget* parent = nullptr);

    QString message() const;
    // Applies the font given to the kit at start-up (the platform's choice when none was given).
    static void applyKitFont(QWidget* window, const FontChoice& font);

  protected:
    QLineEdit* addField(const QString& objectName, const QString& label, bool secret, int maxLength);
    void addNote(const QString& text);
    void showMessage(const QString& text);
    // The kit's answer to the form: empty when taken.
    virtual QString submitForm() = 0;

  private:
    void ok();

    QVBoxLayout* layout_;
    QFormLayout* form_;
    QLabel* message_;
    QList<QLineEdit*> secrets_;
};

} // namespace vexa::login
