/*
 * Keeps characters outside Windows-1252 out of line entries by wrapping each entry's validator.
 * Marking a window treats its present entries at once, and an application-wide event filter
 * catches later ones when they are polished.
 */
#include "platform/ui/Entrada1252.h"

#include "platform/Text1252.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>

namespace vexa::ui {

namespace {

constexpr const char* Marca = "vexaSoloTexto1252";

// Climbs the parents, so an entry in a child dialog finds the mark on the window that opened it.
bool conMarca(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (w->property(Marca).toBool())
            return true;
    return false;
}

// Sees every entry of the application as it is first shown (polished) and gives it the validator when it
// stands in a marked window.
class Vigia : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish)
            if (auto* entrada = qobject_cast<QLineEdit*>(watched); entrada && conMarca(entrada))
                entradaTexto1252(entrada);
        // Only observes; the event goes on to its widget.
        return false;
    }
};

} // namespace

Validador1252::Validador1252(const QValidator* propio, QObject* parent) : QValidator(parent), propio_(propio) {}

QValidator::State Validador1252::validate(QString& input, int& pos) const {
    for (QChar c : std::as_const(input))
        if (!text1252::carries(c))
            return Invalid;
    // Without a validator of its own, or once that one is destroyed, the entry accepts the text.
    return propio_ ? propio_->validate(input, pos) : Acceptable;
}

void Validador1252::fixup(QString& input) const {
    if (propio_)
        propio_->fixup(input);
}

void entradaTexto1252(QLineEdit* entrada) {
    // Prevents double wrapping, since the window scan and the filter can both reach one entry.
    if (!entrada || qobject_cast<const Validador1252*>(entrada->validator()))
        return;
    if (entrada->echoMode() == QLineEdit::Password || entrada->echoMode() == QLineEdit::PasswordEchoOnEdit)
        return;
    entrada->setValidator(new Validador1252(entrada->validator(), entrada));
}

void soloTexto1252(QWidget* ventana) {
    if (!ventana)
        return;
    // One filter serves the application; the QPointer empties itself if the application destroys
    // it.
    static QPointer<Vigia> vigia;
    if (!vigia && qApp) {
        vigia = new Vigia(qApp);
        qApp->installEventFilter(vigia);
    }
    ventana->setProperty(Marca, true);
    for (QLineEdit* entrada : ventana->findChildren<QLineEdit*>())
        entradaTexto1252(entrada);
}

} // namespace vexa::ui
