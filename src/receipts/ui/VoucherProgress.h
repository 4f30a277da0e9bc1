#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QTimer;

namespace vexa::receipts {

// The "Progress..." window a voucher report opens while it processes its record: a thermometer, a text line
// (blank), a percentage and "Cancel", which cancels the report. Its timer (10 hundredths of a second) runs the
// report's one record step; the window then closes by itself and the report goes on to its preview or its
// printer. Controls: "Progress:Thermometer", "Progress:UserString", "Progress:PctText", "Progress:Cancel".
class VoucherProgress : public QDialog {
    Q_OBJECT
  public:
    static constexpr int TimerMs = 100;
    explicit VoucherProgress(QWidget* parent = nullptr, int timerMs = TimerMs);

    // Shows the window modally until the record step ran (true) or the clerk cancelled (false).
    static bool run(QWidget* parent = nullptr, int timerMs = TimerMs);

  private:
    void step();

    QProgressBar* thermometer_;
    QLabel* userString_;
    QLabel* pctText_;
    QTimer* timer_;
};

} // namespace vexa::receipts
