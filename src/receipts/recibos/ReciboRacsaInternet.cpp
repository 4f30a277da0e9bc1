/*
 * Holds the head and the end that the internet receipts share, and builds the RACSA access receipt
 * between them. The head opens the layout and leaves it left-aligned below a rule; the body adds
 * instructions, login, key, validity and serial; the end adds the footer and the closing commands.
 * What varies in the text comes from a LineasInternet filled beforehand, so nothing here reads or
 * records a sale.
 */
#include "receipts/recibos/RecibosInternet.h"

#include "receipts/ReceiptFormat.h"

namespace vexa::receipts {

void cabezaInternet(ReceiptLayout& r, const LineasInternet& l, std::initializer_list<QString> titulo) {
    r.opening(Opening{.drawerChannel = l.gavetaEnTextoSerial ? Channel::Both : Channel::DriverOnly});
    r.commands({Term::Double, Term::Centre});
    for (const QString& t : titulo)
        r.line(t);
    // Init cancels the title's large type and its centring, so Centre is sent again for the lines
    // below.
    r.commands({Term::Init, Term::Centre});
    r.rule();
    r.line(clip(l.retailer));
    r.line(QStringLiteral("Vendedor: ") + clip(l.vendedor));
    r.line(l.lineaFecha);
    r.command(Term::Left);
    r.rule();
}

void cierreInternet(ReceiptLayout& r, const LineasInternet& l) {
    // The footer is optional: without a pie the two messages are left out, but the closing
    // commands are still sent.
    if (l.pie)
        r.footer(l.msg1, l.msg2, *l.pie);
    // The TM-950 mode is not turned on in this head or in the bodies that use it, so the closing
    // is told not to turn it off.
    r.closing(Closing{.cut = l.corte, .tm950Off = false, .finalInit = false});
}

ReceiptLayout reciboRacsaInternet(const LineasInternet& l) {
    ReceiptLayout r;
    cabezaInternet(r, l,
                   {QStringLiteral("RACSA / INTERNET"), QStringLiteral("VALOR: ") + l.valor + QStringLiteral(" COLONES"),
                    l.horas + QStringLiteral(" HORAS")});
    r.line(QStringLiteral("1. CONECTESE A LA RED INTERNET         "));
    r.line(QStringLiteral("   UTILIZANDO LOS DIFERENTES PUNTOS    "));
    r.line(QStringLiteral("   DE ACCESO O EL NUMERO 134           "));
    r.line(QStringLiteral("2. INGRESE LOGIN Y CLAVE INDICADO EN   "));
    r.line(QStringLiteral("   ESTE PIN ELECTRONICO.               "));
    r.line(QStringLiteral("3. CONSULTAS LLAMAR AL (800) NAVEGAR   "));
    r.line(QStringLiteral("   (800-628-3427)                      "));
    r.rule();
    r.line(QStringLiteral("  NUMERO LOGIN                          "));
    r.command(Term::Double);
    r.line(clip(QLatin1Char(' ') + l.login));
    r.command(Term::Init);
    r.line(QString());
    r.line(QStringLiteral("  NUMERO CLAVE                          "));
    r.command(Term::Double);
    r.line(clip(QLatin1Char(' ') + l.clave));
    r.command(Term::Init);
    r.line(QString());
    r.rule();
    // The days take three positions, filled with blanks on the left: 30 prints as " 30" and 120
    // fills them.
    r.line(QStringLiteral("VALIDO POR ") + QString::number(l.dias).rightJustified(3, QLatin1Char(' ')) +
           QStringLiteral(" DIAS A PARTIR"));
    r.line(QStringLiteral("DEL PRIMER ACCESO A LA RED             "));
    r.line(QStringLiteral("NO INCLUYE COSTO DE LA LLAMADA    "));
    r.line(QStringLiteral("TELEFONICA             "));
    r.rule();
    r.line(QStringLiteral("Serie: ") + clip(l.serie));
    r.rule();
    r.line(l.marca);
    r.line(l.web);
    r.rule();
    cierreInternet(r, l);
    return r;
}

} // namespace vexa::receipts
