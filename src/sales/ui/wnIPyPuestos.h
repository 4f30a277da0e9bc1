#pragma once

#include "core/ProcessState.h"
#include "sales/link/LinkTypes.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vexa {

// The port pools window: the four service port pools of the server link in their stored order, and a try of
// the port picker for a service name. Needs no sign-in. Open it modally (exec()).
class wnIPyPuestos : public QDialog {
    Q_OBJECT
public:
    explicit wnIPyPuestos(const ProcessState& state, QWidget* parent = nullptr);

    // Where the picked port is shown (a message box without title unless set; tests collect the texts).
    void setMessageSink(link::MessageSink sink) { sink_ = std::move(sink); }

private:
    void probarServicio(); // BUTTON1

    const ProcessState& state_;
    link::MessageSink sink_;
    QLineEdit* servicio_ = nullptr;
};

} // namespace vexa
