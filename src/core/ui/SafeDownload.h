#pragma once

#include "core/update/SafeDownloadController.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace vexa::ui {

// "Application Update": looks for a new version, offers it, downloads it and hands it to the installer.
// A thin view over SafeDownloadController; it holds option 20 while it is open (at most one such window).
class SafeDownload : public QWidget {
    Q_OBJECT
  public:
    // nullptr when another download window is open.
    static SafeDownload* abrir(update::UpdateObject& object, update::KitEnvironment environment,
                               const QString& feedUrl, const QString& programUrl, const QString& p1,
                               const QString& p2, const QString& p3, std::function<void(int)> postToMain,
                               QWidget* parent = nullptr);
    ~SafeDownload() override;

    update::SafeDownloadController& controller() { return *controller_; }
    // Shows the window in front of the others and gives it the keyboard (unless a modal window, a sale under
    // way, holds the clerk): the offer it holds (or the look under way, every outcome shown from now on) is
    // the clerk's to answer.
    void alFrente();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    SafeDownload(update::UpdateObject& object, QWidget* parent);
    void mostrar();

    update::UpdateObject& object_;
    update::SafeDownloadController* controller_ = nullptr;
    QLabel *info_ = nullptr, *info2_ = nullptr, *info3_ = nullptr, *info4_ = nullptr, *status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QCheckBox* noUpgrade_ = nullptr;
    QPushButton *install_ = nullptr, *cancel2_ = nullptr, *yes_ = nullptr, *ok_ = nullptr, *no_ = nullptr,
                *cancel_ = nullptr;
    bool cerrando_ = false;
};

} // namespace vexa::ui
