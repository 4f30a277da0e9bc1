/*
 * Builds the text receipt of a Gamex membership from a filled LineasInternet, in one pass from top
 * to bottom. cabezaInternet opens the layout and prints the title, retailer, seller and date; the
 * body adds the benefits, the steps to follow, the login and key, the serial and the validity;
 * cierreInternet adds the footer and the closing commands. In the body each Double is followed by
 * an Init, so the large type covers just the site, the login and the key.
 */
#include "receipts/recibos/RecibosInternet.h"

#include "receipts/ReceiptFormat.h"

namespace vexa::receipts {

ReceiptLayout reciboGamex(const LineasInternet& l) {
    const QString blancos39(39, QLatin1Char(' '));
    ReceiptLayout r;
    cabezaInternet(r, l,
                   {QStringLiteral("RACSA / GAMEX"), QStringLiteral("JUEGOS POR INTERNET"),
                    QStringLiteral("VALOR: $ ") + l.valor + QStringLiteral(" DOLARES")});
    r.line(QStringLiteral("BENEFICIOS:                            "));
    r.line(QStringLiteral("1. VERSION COMPLETA DE LOS JUEGOS      "));
    r.line(QStringLiteral("2. DESCARGA SOLO EL 20% DEL JUEGO      "));
    // horas carries the number of games on this receipt; reciboRacsaInternet prints the same field
    // as hours.
    r.line(QStringLiteral("3. CATALAGO DE MAS DE ") + l.horas + QStringLiteral(" JUEGOS"));
    r.line(QStringLiteral("4. TODOS LOS JUEGOS TIENEN SU          "));
    r.line(QStringLiteral("   RESPECTIVA LICENCIA                 "));
    r.line(blancos39);
    r.line(QStringLiteral("INSTRUCCIONES:                         "));
    r.line(QStringLiteral("1. INGRESE A                           "));
    r.command(Term::Double);
    r.line(l.sitioGamex.toUpper());
    r.command(Term::Init);
    r.line(QStringLiteral("2. GENERE SU USUARIO ID Y SU CONTRASENA"));
    r.line(QStringLiteral("3. ELIJA LA MEMBRESIA QUE USTED        "));
    r.line(QStringLiteral("   ADQUIRIO                            "));
    r.line(QStringLiteral("4. SELECIONE PREPAGO COMO MEDIO DE PAGO"));
    r.line(QStringLiteral("   Y DIGITE EL LOGIN Y CLAVE QUE       "));
    r.line(QStringLiteral("   APARECE EN ESTE COMPROBANTE         "));
    r.line(QStringLiteral("5. UNA VEZ CANCELADO EL SERVICIO DEBE  "));
    r.line(QStringLiteral("   DESCARGAR EL \"GAMEX PLAYER\"         "));
    r.line(blancos39);
    r.line(QStringLiteral("REQUIERE UNA CONEXION DE BANDA ANCHA   "));
    r.line(QStringLiteral("DE 256 KBPS COMO MINIMO, 512           "));
    r.line(QStringLiteral("RECOMENDADO                            "));
    r.rule();
    r.line(QStringLiteral("PARA CONSULTAS LLAMAR AL 800-NAVEGAR   "));
    r.line(QStringLiteral("          (800 628-3427)               "));
    r.rule();
    r.line(QStringLiteral("NUMERO LOGIN                           "));
    r.command(Term::Double);
    // The leading blank is joined before clip, so clip works on the blank and the login together.
    r.line(clip(QLatin1Char(' ') + l.login));
    r.command(Term::Init);
    r.line(QStringLiteral("NUMERO CLAVE                           "));
    r.command(Term::Double);
    r.line(clip(QLatin1Char(' ') + l.clave));
    r.command(Term::Init);
    r.rule();
    r.line(QStringLiteral("Serie: ") + clip(l.serie));
    r.rule();
    // The validity is fixed text, 720 hours / 24 = 30 days; dias is not read here, so a membership
    // of another length needs these lines changed.
    r.line(QStringLiteral("MEMBRESIA VALIDA POR 720 HORAS          "));
    r.line(QStringLiteral("(30 DIAS NATURALES) A PARTIR            "));
    r.line(QStringLiteral("DEL PRIMER ACCESO AL SERVICIO           "));
    r.rule();
    r.line(l.marca);
    r.line(l.web);
    r.rule();
    cierreInternet(r, l);
    return r;
}

} // namespace vexa::receipts
