// core/update: the update windows' logic: when to look for a new version, the download and its checks, the
// hand-off to the installer (over platform/update). Uses core and platform only; no Widgets.
#pragma once

#include "platform/update/UpdateObject.h"

#include <QObject>
#include <QString>

#include <functional>

namespace vexa::update {

// The auto-update window's logic: once a second it decides whether a look for a new version is due and,
// when it is and no download window is open, asks for one. The timer is the window's; tests call tick().
class SafeAutoUpdateController : public QObject {
    Q_OBJECT
  public:
    // quorest: the file of the [SafeUpdate] keys; today: the day number of today.
    SafeAutoUpdateController(UpdateObject& object, QString quorest, std::function<qint64()> today,
                             QObject* parent = nullptr);

    // The opening: the log line, option 19, the [SafeUpdate] keys read once per process, the look-now flag.
    void abrir(QObject* window);
    void tick();
    // "&Look for Updates": look at once.
    void buscarAhora();
    void cerrar();

    bool lookNow() const { return lookNow_; }
    bool timerRunning() const { return timerRunning_; }

  signals:
    // Start the download window with these parameters ("1", "", "1").
    void iniciarDescarga(const QString& p1, const QString& p2, const QString& p3);
    void detenerTimer();

  private:
    UpdateObject& object_;
    QString quorest_;
    std::function<qint64()> today_;
    bool lookNow_ = false;
    bool timerRunning_ = true;
};

} // namespace vexa::update
