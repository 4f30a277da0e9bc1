#pragma once

#include <QByteArray>
#include <QString>

// The ESC/POS commands the text receipts use, and a readable form of printer bytes for goldens and logs.
namespace vexa::escpos {

enum class Term {
    Init,     // 1B 40        ESC @: initialise (also ends double height and centring)
    Double,   // 1B 21 10     ESC ! 16: double height
    Centre,   // 1B 61 31     ESC a 1: centre the following lines
    Left,     // 1B 61 30     ESC a 0: left-justify the following lines
    Kick1,    // 1B 70 30 19 4B  drawer pulse on pin 2, 50 ms on, 150 ms off
    Kick2,    // 1B 70 00 32 4B  drawer pulse on pin 2, 100 ms on, 150 ms off
    Tm950On,  // 1B 7A 01     ESC z 1
    Tm950Off, // 1B 7A 00     ESC z 0
    Cut,      // 1B 69        ESC i: paper cut
    LF,       // 0A           line end
    CR,       // 0D
};

QByteArray bytes(Term term);
QString name(Term term); // "init", "double", ... as written in the readable form

// The readable form: the commands as <init> <double> <centre> <left> <kick1> <kick2> <tm950on> <tm950off>
// <cut>, a line feed as \n, any other byte below 0x20, 0x7F and above as \xHH, a backslash as \\ and '<' as
// \x3C. Real line breaks (and the CR before them) in the readable text are layout only and are ignored, so a
// golden file shows one receipt line per line and its trailing blanks stand before the visible \n. The text
// between escapes is Windows-1252 text written as UTF-8.
QString toReadable(const QByteArray& bytes);
// Back to exact bytes; false (with a message naming the position) on an unknown <name> or a bad escape.
bool fromReadable(const QString& readable, QByteArray* bytes, QString* error = nullptr);
QByteArray fromReadable(const QString& readable); // empty on error

// Removes every control byte (below 0x20 and 0x7F) from a text bound for the printer: only the layout's own
// commands may reach an ESC/POS stream.
QByteArray withoutControls(const QByteArray& text);

} // namespace vexa::escpos
