#pragma once

#include <QPointer>
#include <QValidator>

class QLineEdit;
class QWidget;

// The terminal sends, stores and prints its texts in Windows-1252: a character the code page has no byte for
// ("Ŧ", "漢", an emoji) would leave as "?" without a word. The line entries refuse such characters where they
// are typed or pasted, so what the clerk sees is what is sent.
namespace vexa::ui {

// Refuses a text holding a character Windows-1252 cannot carry; any other text is judged by the entry's own
// validator, when it had one.
class Validador1252 : public QValidator {
    Q_OBJECT
  public:
    Validador1252(const QValidator* propio, QObject* parent);
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

  private:
    QPointer<const QValidator> propio_;
};

// Every line entry of the window, of the windows and dialogs it opens (its children) and of those made later,
// refuses those characters; password entries are left alone (a password never leaves the terminal).
void soloTexto1252(QWidget* ventana);

// The entry refuses them (what soloTexto1252 does to each entry of a window).
void entradaTexto1252(QLineEdit* entrada);

} // namespace vexa::ui
