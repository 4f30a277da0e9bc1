// The yardstick of bench/start.sh: a bare Qt Widgets program that shows a dialog with the sign-in window's
// controls (two labelled fields, the message line, "Aceptar" and "Cancelar") and nothing else. Run with
// VEXA_START_PROBE=QDialog it prints when it is drawn and ends, as the terminal does at its sign-in window.
#include "platform/ui/StartProbe.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    vexa::ui::installStartProbe();
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("QRCliente | Main"));
    dialog.setMinimumWidth(340);
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto* user = new QLineEdit(&dialog);
    form->addRow(QStringLiteral("Usuario:"), user);
    auto* password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Clave:"), password);
    auto* message = new QLabel(&dialog);
    message->setStyleSheet(QStringLiteral("color: #b00000;"));
    layout->addWidget(message);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    user->setFocus();
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}
