/*
 * Gives the sign-in dialogs their common frame and their OK cycle. A derived constructor adds its
 * fields with addField(), and pressing OK calls its submitForm(), whose text decides the outcome:
 * empty closes the dialog as accepted, anything else is shown and the user tries again.
 */
#include "platform/ui/LoginDialogBase.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa::login {

LoginDialogBase::LoginDialogBase(const QString& title, QWidget* parent) : QDialog(parent) {
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(340);
    layout_ = new QVBoxLayout(this);
    form_ = new QFormLayout;
    layout_->addLayout(form_);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("LoginMessage"));
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: #b00000;"));
    layout_->addWidget(message_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("LoginOk"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("LoginCancel"));
    connect(ok, &QPushButton::clicked, this, &LoginDialogBase::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout_->addWidget(buttons);
}

QString LoginDialogBase::message() const {
    return message_->text();
}

// No face means the window keeps the font it has. Size and weight are optional one by one: a face
// with size 0 and weight 700 gives that face in bold at the default size.
void LoginDialogBase::applyKitFont(QWidget* window, const FontChoice& font) {
    if (font.face.isEmpty())
        return;
    QFont f(font.face);
    if (font.size > 0)
        f.setPointSize(font.size);
    // 1 to 1000 is the range QFont takes as a weight.
    if (font.weight >= 1 && font.weight <= 1000)
        f.setWeight(QFont::Weight(font.weight));
    window->setFont(f);
}

QLineEdit* LoginDialogBase::addField(const QString& objectName, const QString& label, bool secret,
                                     int maxLength) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    // Zero or less keeps QLineEdit's own limit.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (secret) {
        edit->setEchoMode(QLineEdit::Password);
        // The order of the calls matters: the first secret field gets the focus after a refusal.
        secrets_ << edit;
    }
    form_->addRow(label, edit);
    return edit;
}

void LoginDialogBase::addNote(const QString& text) {
    auto* note = new QLabel(text, this);
    note->setWordWrap(true);
    // Position 0 is above the form, so a second note would land above the first.
    layout_->insertWidget(0, note);
}

void LoginDialogBase::showMessage(const QString& text) {
    message_->setText(text);
}

void LoginDialogBase::ok() {
    const QString refused = submitForm();
    if (refused.isEmpty()) {
        accept();
        return;
    }
    showMessage(refused);
    // Masked text cannot be checked by eye, so it is typed again; ordinary fields keep their text.
    for (QLineEdit* e : std::as_const(secrets_))
        e->clear();
    if (!secrets_.isEmpty())
        secrets_.first()->setFocus();
}

} // namespace vexa::login
