#pragma once

#include "core/update/SafeAutoUpdateController.h"

#include <QWidget>

#include <functional>

class QTimer;

namespace vexa::ui {

// "Safe Update Auto-Update": a hidden window that looks for a new version when one is due (once a second it
// asks its controller). opens the download window through the callback it is given.
class SafeAutoUpdate : public QWidget {
    Q_OBJECT
  public:
    using AbrirDescarga = std::function<void(const QString& p1, const QString& p2, const QString& p3)>;

    SafeAutoUpdate(update::UpdateObject& object, const QString& quorest, std::function<qint64()> today,
                   AbrirDescarga abrirDescarga, QWidget* parent = nullptr);
    ~SafeAutoUpdate() override;

    update::SafeAutoUpdateController& controller() { return controller_; }
    QTimer* timer() const { return timer_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    update::SafeAutoUpdateController controller_;
    QTimer* timer_ = nullptr;
    bool cerrada_ = false;
};

} // namespace vexa::ui
