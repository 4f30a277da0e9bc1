#include "core/ui/ImportarUsuarios.h"

#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

namespace vexa::ui {

ImportarUsuarios::ImportarUsuarios(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ImportarUsuarios"));
    setWindowTitle(QStringLiteral("Caption"));
    auto* count = new QSpinBox(this);
    count->setObjectName(QStringLiteral("LOC:COUNT"));
    count->setRange(-99999999, 999999999); // picture n-14: a signed whole number
    auto* button = new QPushButton(QStringLiteral("Button 1"), this);
    button->setObjectName(QStringLiteral("BUTTON1"));
    button->setAutoDefault(false); // it does nothing, and Enter must not close the window through it
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("LOC : Count:"), count);
    layout->addRow(button);
}

} // namespace vexa::ui
