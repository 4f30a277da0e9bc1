#pragma once

#include "platform/login/LoginAccessTable.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace vexa::login {

// The rights window of an area (supervisors only): "LoginAccessTable" has a row per user and a check box per
// named item of the area; "LoginSave" writes the changes, "LoginCancel" drops them; refusals show in
// "LoginMessage" and the window stays open.
class LoginAccessWindow : public QDialog {
    Q_OBJECT
  public:
    LoginAccessWindow(LoginKit& kit, const QString& area, const QStringList& items, qint64 handle,
                      QWidget* parent = nullptr);

    QString message() const;
    const LoginAccessTable& table() const { return table_; }

  private:
    void itemChanged(QTableWidgetItem* item);
    void save();

    LoginAccessTable table_;
    QTableWidget* grid_;
    QPushButton* save_;
    QLabel* message_;
};

} // namespace vexa::login
