/*
 * Runs a modal dialog with a month calendar and waits in exec() until the clerk accepts or closes
 * it. The dialog lives on the stack and owns its widgets, so the day is read before the function
 * returns.
 */
#include "platform/ui/CalendarDialog.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace vexa::ui {

std::optional<QDate> elegirFecha(QWidget* parent, const QString& title, const QDate& start) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("Calendario"));
    dialog.setWindowTitle(title);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setObjectName(QStringLiteral("CALENDARIO"));
    // An invalid start, such as an empty date entry, opens on today.
    calendar->setSelectedDate(start.isValid() ? start : QDate::currentDate());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Double-clicking a day or pressing Enter on it accepts, just like the OK button.
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(calendar);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}

} // namespace vexa::ui
