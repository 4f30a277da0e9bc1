// core/main: the texts the main window (app) and its server requests (sales) both show: balances, numbers,
// names without trailing blanks. Uses platform only; no Widgets. The main window and its logic live in app.
#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QtGlobal>

// Texts the main window shows: the balance, dates of the logs and messages.
namespace vexa::principal {

// A number as the server sends it ("1234567", "-250.75", " 12 ") read as a whole number, rounded half away
// from zero; a text that is no number reads 0.
qint64 numeroEntero(const QString& text);

// A balance text as the status bar and the balance message show it: whole, with separators, right-aligned in
// 15 characters ("      1,234,567").
QString saldoAlineado(const QString& saldo);

// The text of the balance zone of the status bar: "Saldo: " and the aligned balance.
QString textoZonaSaldo(const QString& saldo);

// The text of the user zone of the status bar: "Usuario: " and the full name without trailing blanks.
QString textoZonaUsuario(const QString& nombre);

// Without trailing blanks (the program's fixed-width texts are compared and sent this way).
QString sinBlancosFinales(const QString& text);

} // namespace vexa::principal
