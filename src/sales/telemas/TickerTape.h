#pragma once

#include <QString>
#include <QtGlobal>

// The scrolling warning line of the top-up window: the anti-fraud text through a window 33 characters wide.
// The line fills from the left, then scrolls, runs out to its last characters, and starts again.
namespace vexa::telemas {

class TickerTape {
  public:
    static constexpr int Ancho = 33;   // characters the end may run ahead of the start
    static constexpr qint64 Paso = 25; // hundredths of a second between two moves, at least
    static const QString& texto();     // the warning (181 characters)

    // Moves the line one character on when at least Paso hundredths have passed since the last move (now in
    // hundredths of a second of any clock); a clock that went back only starts the count again. The first
    // call starts the count. True when the line moved.
    bool avanzar(qint64 ahora);
    // TT:TICKERTAPE: the text from the start to the end position (shorter, or empty, past the text's end).
    QString mostrado() const;

    int inicio() const { return inicio_; }
    int fin() const { return fin_; }

  private:
    int inicio_ = 1; // positions from 1
    int fin_ = 0;
    qint64 ultimo_ = -1;
};

} // namespace vexa::telemas
