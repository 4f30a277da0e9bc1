/*
 * Shows the clerk's messages and Yes/No questions as modal message boxes. Both paths map the icon,
 * break the text into lines and then wait in exec() for the answer.
 */
#include "platform/ui/ClerkDialogs.h"

#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

namespace vexa::clerk {

namespace {
QMessageBox::Icon boxIcon(Icon icon) {
    switch (icon) {
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Stop:
        return QMessageBox::Critical;
    case Icon::Brand:
        return QMessageBox::Information; // when the program's picture is not at hand
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Takes its own copy, so the caller's text keeps its bars: "Uno|Dos" is shown on two lines.
QString lines(QString text) {
    return text.replace(QLatin1Char('|'), QLatin1Char('\n'));
}

// Replaces the Information icon that boxIcon() gives for Brand; if the picture cannot be loaded,
// that icon stays.
void setIcon(QMessageBox& box, Icon icon) {
    if (icon != Icon::Brand)
        return;
    const QPixmap picture(QStringLiteral(":/main/zun48.png")); // a resource of the program
    if (!picture.isNull())
        box.setIconPixmap(picture);
}
} // namespace

void MessageBoxSink::show(const QString& text, const QString& title, Icon icon) {
    QMessageBox box(boxIcon(icon), title, lines(text), QMessageBox::Ok, parent_);
    box.setObjectName(QStringLiteral("MensajeCajero"));
    // Plain text shows any markup literally and keeps the line breaks made by lines().
    box.setTextFormat(Qt::PlainText);
    setIcon(box, icon);
    box.exec();
}

bool MessageBoxQuestion::ask(const QString& text, const QString& title, Icon icon) {
    QMessageBox box(boxIcon(icon), title, lines(text), QMessageBox::Yes | QMessageBox::No, parent_);
    box.setObjectName(QStringLiteral("PreguntaCajero"));
    box.setTextFormat(Qt::PlainText);
    setIcon(box, icon);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Si"));
    box.button(QMessageBox::Yes)->setObjectName(QStringLiteral("Si"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    box.button(QMessageBox::No)->setObjectName(QStringLiteral("No"));
    box.setDefaultButton(QMessageBox::No);
    // Escape or closing the box answers No, so only an explicit Yes returns true.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace vexa::clerk
