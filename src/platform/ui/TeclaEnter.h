#pragma once

#include <QObject>

class QWidget;

namespace vexa {

// The Enter key of the terminal's forms, one filter for every window that asks for it: on a button it presses
// the button; in a multi-line text it breaks the line; in a list or its editor it does what the list does;
// in any other control it moves to the next control, as Tab does.
class TeclaEnter : public QObject {
    Q_OBJECT
  public:
    // The window (and everything in it) gets the Enter key's behaviour.
    static void instalar(QWidget* ventana);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using QObject::QObject;
};

} // namespace vexa
