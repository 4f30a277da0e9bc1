#pragma once

class QWidget;

// The keyboard a clerk expects, the same in every window of the terminal, from one application-wide filter:
// - a window opens with the cursor in its first field, never on a tab bar (a window that put the cursor
//   somewhere itself keeps it there);
// - Enter on a button with the focus presses that button: any button of a window, a push button of a dialog
//   (on a dialog's check box or option, Enter stays the dialog's own: its default button);
// - Escape closes a window whose controls did not take the key themselves, as its close box does (a window
//   that refuses to close while a sale waits still refuses); a dialog closes itself on Escape, the main
//   window stays;
// - in a form window, Enter elsewhere moves to the next field as Tab does, except in a multi-line text (a line
//   break) and in a list or its editor (what the list does with Enter).
namespace vexa::ui::teclado {

// Every window of the terminal gets that keyboard from now on (the main window calls it once; a second call
// does nothing).
void activar();

// The window is a form: Enter in a field moves to the next one (and the keyboard above is on).
void formulario(QWidget* ventana);

} // namespace vexa::ui::teclado
