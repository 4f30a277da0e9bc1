/*
 * Runs a small modal window that ends by itself after one timer interval. run() builds the window
 * on the stack, starts the timer and enters the dialog's event loop; the timer then calls step(),
 * which fills the bar and accepts, while "Cancel" rejects. Whichever comes first ends exec(), and
 * run() turns that outcome into its true or false.
 */
#include "receipts/ui/VoucherProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vexa::receipts {

VoucherProgress::VoucherProgress(QWidget* parent, int timerMs)
    : QDialog(parent), thermometer_(new QProgressBar(this)), userString_(new QLabel(this)),
      pctText_(new QLabel(this)), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("Progress"));
    setWindowTitle(QStringLiteral("Progress..."));
    setModal(true);
    thermometer_->setObjectName(QStringLiteral("Progress:Thermometer"));
    thermometer_->setRange(0, 100);
    thermometer_->setValue(0);
    thermometer_->setTextVisible(false);
    userString_->setObjectName(QStringLiteral("Progress:UserString"));
    userString_->setText(QString());
    pctText_->setObjectName(QStringLiteral("Progress:PctText"));
    pctText_->setAlignment(Qt::AlignCenter);
    pctText_->setText(QStringLiteral("0%"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Progress:Cancel"));
    // Closing with Escape also rejects a QDialog, so it counts as a cancel just like this button.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(thermometer_);
    layout->addWidget(userString_);
    layout->addWidget(pctText_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(260);

    // One shot is enough, because the first timeout already closes the window.
    timer_->setSingleShot(true);
    timer_->setInterval(timerMs);
    connect(timer_, &QTimer::timeout, this, &VoucherProgress::step);
}

void VoucherProgress::step() {
    // The configuration table holds one row: the one record step completes the process.
    thermometer_->setValue(100);
    pctText_->setText(QStringLiteral("100%"));
    accept();
}

bool VoucherProgress::run(QWidget* parent, int timerMs) {
    VoucherProgress window(parent, timerMs);
    // The timeout can only be delivered once exec() runs the event loop, so even an interval of 0
    // does not call step() before the dialog is open.
    window.timer_->start();
    return window.exec() == QDialog::Accepted;
}

} // namespace vexa::receipts
