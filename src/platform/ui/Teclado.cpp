#include "platform/ui/Teclado.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

namespace vexa::ui::teclado {

namespace {

constexpr const char* MarcaFormulario = "vexaFormulario";

template <class T> bool dentroDe(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (qobject_cast<T*>(p))
            return true;
        if (p->isWindow())
            break;
    }
    return false;
}

// A window the clerk works in: neither a dialog (which has its own Enter and Escape), nor the main window, nor a
// popup, a menu or a tip.
bool ventanaDeTrabajo(const QWidget* w) {
    if (!w->isWindow() || qobject_cast<const QDialog*>(w) || qobject_cast<const QMainWindow*>(w))
        return false;
    const Qt::WindowType tipo = w->windowType();
    return tipo == Qt::Window || tipo == Qt::Tool || tipo == Qt::SubWindow;
}

bool esPestana(QWidget* w) {
    while (w->focusProxy())
        w = w->focusProxy();
    return qobject_cast<QTabBar*>(w) != nullptr;
}

// The first control of the window that the clerk can type in or press, in the window's Tab order.
QWidget* primerCampo(QWidget* ventana) {
    for (QWidget* c = ventana->nextInFocusChain(); c && c != ventana; c = c->nextInFocusChain()) {
        if (c->window() != ventana || !c->isVisibleTo(ventana) || !c->isEnabled() ||
            !(c->focusPolicy() & Qt::TabFocus) || esPestana(c))
            continue;
        return c;
    }
    return nullptr;
}

class Filtro : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            if (auto* w = qobject_cast<QWidget*>(watched))
                alAbrir(w);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        auto* tecla = static_cast<QKeyEvent*>(event);
        if (!w || (tecla->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)
            return enter(w);
        if (tecla->key() == Qt::Key_Escape)
            return escape(w, *tecla);
        return false;
    }

  private:
    static void alAbrir(QWidget* w) {
        if (!ventanaDeTrabajo(w))
            return;
        QWidget* foco = w->focusWidget();
        if (foco && !esPestana(foco))
            return; // the window has put the cursor where it wants it
        if (QWidget* campo = primerCampo(w))
            campo->setFocus(Qt::TabFocusReason);
    }

    static bool enter(QWidget* w) {
        if (auto* boton = qobject_cast<QAbstractButton*>(w)) {
            const bool pulsador = qobject_cast<QPushButton*>(boton) || qobject_cast<QToolButton*>(boton);
            if (qobject_cast<QDialog*>(w->window()) && !pulsador)
                return false; // the dialog's default button
            boton->click();
            return true;
        }
        if (!w->window() || !w->window()->property(MarcaFormulario).toBool())
            return false;
        if (dentroDe<QPlainTextEdit>(w) || dentroDe<QTextEdit>(w) || dentroDe<QAbstractItemView>(w))
            return false; // a line break, or the list's own Enter (an edited cell is stored)
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &tab);
        return true;
    }

    // Escape reaches the window itself only when none of its controls took it (an open list editor, a
    // completer). The window's own Escape comes first; when it has none, the window closes.
    bool escape(QWidget* w, const QKeyEvent& tecla) {
        if (propio_ || !ventanaDeTrabajo(w))
            return false;
        QKeyEvent copia(QEvent::KeyPress, tecla.key(), tecla.modifiers(), tecla.text());
        propio_ = true;
        QPointer<QWidget> viva(w);
        QCoreApplication::sendEvent(w, &copia);
        propio_ = false;
        if (viva && !copia.isAccepted())
            viva->close();
        return true;
    }

    bool propio_ = false; // the window's own Escape is being delivered
};

} // namespace

void activar() {
    static QPointer<Filtro> filtro;
    if (!filtro && qApp) {
        filtro = new Filtro(qApp);
        qApp->installEventFilter(filtro);
    }
}

void formulario(QWidget* ventana) {
    activar();
    if (ventana)
        ventana->setProperty(MarcaFormulario, true);
}

} // namespace vexa::ui::teclado
