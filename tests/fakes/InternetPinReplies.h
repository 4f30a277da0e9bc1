#pragma once

#include "fakes/AuthServerDouble.h"

#include <QByteArray>
#include <QString>

// The authorisation server's replies for the internet PIN window, as the server writes them: the stock of the
// RACSA hours and Gamex memberships ("existencia" for company RAC, a "tasa" on both Gamex elements), and a
// sale's "respuesta" with the login scrambled in "racLogin" and the password in clear in "racZip".
namespace vexa::fakes {

struct ExistenciaRAC {
    // "0" in stock, "1" sold out, per element.
    QString rac1800 = QStringLiteral("0");
    QString rac3550 = QStringLiteral("0");
    QString rac5330 = QStringLiteral("0");
    QString gmx795 = QStringLiteral("0");
    QString gmx1495 = QStringLiteral("0");
    QString tasaKids = QStringLiteral("540.12");
    QString tasaPremium = QStringLiteral("540.12");
};
QByteArray existenciaRAC(const ExistenciaRAC& e = {});

struct VentaInternet {
    QString cia = QStringLiteral("RAC");
    QString racLogin = QStringLiteral("rz4417pq");   // in clear: the reply carries it scrambled
    QString racZip = QStringLiteral("Kx-2093");       // in clear; empty leaves the element out
    QString racHora = QStringLiteral("5");
    QString valor = QStringLiteral("1800.00");
    QString correlativo = QStringLiteral("700321");
    QString num_serie = QStringLiteral("RS0044556677");
    qint64 fecha = 0; // day number; 0 leaves the element out
    qint64 hora = 0;  // time number
    QString saldobajo = QStringLiteral("0");
    QString dias_exp = QStringLiteral("30");
    QString msg = QStringLiteral("PIN de internet vendido");
    QString pinmsg1;
    QString pinmsg2;
};
// The login (or a code word put in racLogin) goes out scrambled with the server double's key.
QByteArray respuestaInternet(const AuthServerDouble& server, const VentaInternet& v);

} // namespace vexa::fakes
