#pragma once

#include <QDialog>

namespace vexa::ui {

// A placeholder kept from the menu "Importar Usuarios": a count entry and a button that does nothing.
class ImportarUsuarios : public QDialog {
    Q_OBJECT
  public:
    explicit ImportarUsuarios(QWidget* parent = nullptr);
};

} // namespace vexa::ui
