// The layouts of the internet and digital-product vouchers (RACSA, Telemas, Gamex, Consulta Legal, Mudis,
// TITI Online), as data: rows top to bottom, items left to right.
#include "receipts/ui/VoucherLayoutParts.h"

namespace vexa::receipts::layouts {

namespace {

// Header amount style shared by consultaLegal, mudis and titiOnline, so a change here alters all
// three. macrotel and telemas call header without a style and take its default, while gamexTop
// passes DollarValue.
const ValueStyle PinTypeValue{bold(16), bold(12), F::Amount10};

} // namespace

// ---- RACSA internet ----

VoucherLayout macrotel() {
    // The arguments are the layout's name, its width and height, and its rows, joined with + in
    // printing order. The name is more than a label: the printing code uses it as the print job's
    // name, in the preview's title and for the settings section that keeps the preview's position,
    // so a renamed layout no longer finds a saved position. The login is the PIN itself
    // (LOC:PinSecreto) and the password comes from VENT:RacZip. Values are named by strings, so
    // the compiler cannot catch a misspelt key.
    VoucherLayout l = narrow(
        "PrintMacrotelWindow", 2948, 6250,
        Rows{title("Internet Prepago RACSA"), row({V("VENT:RacHoras", F::Digits2), T("HORAS")})} +
            header("VALOR:") +
            Rows{rule(),
                 line("1. Conectese a la red Internet utilizando"),
                 line("los diferentes punto de acceso o "),
                 line("el numero 134."),
                 line("2. Ingrese login y clave de acceso indicado"),
                 line("en este PIN electronico."),
                 line("3. Consultas llamar al 800-NAVEGAR"),
                 row({T(" (800-6283427) o visitar "), V("WEB:Racsa")}),
                 line("Numero Login"),
                 row({V("LOC:PinSecreto", bold(16))}),
                 line("Clave numero"),
                 row({V("VENT:RacZip", bold(16))}),
                 rule(),
                 row({T("Valido por "), V("VENT:DiasDuracion", F::Number), T("dias a partir del primer ")}),
                 line("acceso a la Red."),
                 line("No incluye el costo de la llamada telefonica"),
                 row({T("Serie:"), V("VENT:NumeroSerieTarjeta")}),
                 rule(),
                 line("PIN Electroncio por Grupo Valdermanso"),
                 row({V("GLO:TEXTWWW")})} +
            footerLines());
    // Bold is set once for the whole band, on the finished layout, instead of line by line.
    // macrotelLS does not do this and marks single items bold.
    l.bandFont.bold = 1;
    return l;
}

// The two-column form of macrotel, fed by the same login, password and serial number. It writes
// its own amount row rather than calling header, and the retailer's lines open the right column.
// The instructions are written out again here with other line breaks, so a change of wording in
// macrotel has to be repeated by hand.
VoucherLayout macrotelLS() {
    // A column is given as start, width and rows, here in thousandths of an inch. The left one
    // ends at 5000, the right one starts at 5100, and 5100 + 3369 = 8469, the width of the band.
    // Widening one column means taking the same amount from the other or from the gap of 100.
    return wide("PrintMacrotelWindowLS", VoucherUnit::MilliInch, QSizeF(8469, 6250),
                {{0,
                  5000,
                  {line("Internet Prepago RACSA", bold(14)),
                   row({V("VENT:RacHoras", F::Number, bold()), T("HORAS", bold())}),
                   row({T("VALOR:", bold(14)), V("VENT:ValorTarjeta", bold(14), F::Amount10)}),
                   line("1. Conectese a la red Internet utilizando los diferentes puntos de acceso "),
                   line("o el numero 134"),
                   line("2. Ingrese Login y Clave de acceso indicado en este PIN Electronico"),
                   line("3. Consultas llamar al 800-NAVEGADOR (800-6283427)"),
                   row({T("o visitar "), V("WEB:Racsa"), T(" (Agencia Virtual)")}),
                   row({T("LOGIN:", bold(16)), V("LOC:PinSecreto", bold(16))}),
                   row({T("CLAVE:", bold(16)), V("VENT:RacZip", bold(16))})}},
                 {5100, 3369,
                  retailerLines() +
                      Rows{row({T("Valido por"), V("VENT:DiasDuracion", F::Number), T("dias"),
                                T("a partir del primer")}),
                           line("acceso a la Red."), line("No incluye el costo de la llamada telefonica."),
                           row({T("Serie:"), V("VENT:NumeroSerieTarjeta", bold())}),
                           line("PIN Electroncio por Grupo Valdermanso"), row({V("GLO:TEXTWWW")}),
                           row({V("GLO:MSG1")}), row({V("GLO:MSG2")})}}});
}

// ---- Telemas ----

VoucherLayout telemas() {
    // This product has a single code, LOC:PinSecreto, which the buyer types on the phone, so there
    // is no login and password pair. A style belongs to an item and not to a row, which is why the
    // dialling code and the words after it are two items. The days of validity follow the sale,
    // but the phone numbers are fixed text and change only with the code.
    return narrow("PrintTelemas", 2948, 6271,
                  Rows{picture(QStringLiteral("tmlogo.png"), 500), title("TELE +")} + header("VALOR:") +
                      Rows{rule(),
                           line("deberas hacer lo siguiente:"),
                           line("1. Desde su telefono Telemas marque el:"),
                           row({T("*MAS (*627)", bold(12)), T("Inmediatamente recibira ")}),
                           line("un mensaje que ingrese el siguiente numero"),
                           line("segido por el signo numeral:"),
                           row({V("LOC:PinSecreto", bold(16))}),
                           line("2. Escuchara una bienvenida y su saldo."),
                           line("disponible."),
                           line("3. Ahora podras hacer tus llamdas."),
                           line("Marcar *611 para Informacion", bold()),
                           line("Atencion al Cliente: 250-5050", bold()),
                           row({V("WEB:Telemas", bold())}),
                           rule(),
                           line("La fecha de expiracion del saldo una vez"),
                           row({T("activado es de "), V("VENT:DiasDuracion", F::Number), T("dias")}),
                           row({T("Serie:"), V("VENT:NumeroSerieTarjeta", bold())}),
                           rule(),
                           line("PIN Electronico por ZOPRIA"),
                           row({V("WEB:RedComercial", bold(14))})} +
                      footerLines());
}

// ---- RACSA Gamex ----

const ValueStyle DollarValue{bold(14), bold(14), F::Amount10Dec2};

// Opening block of both gamex and gamexLS, so an edit shows in the two. VENT:RacHoras, printed as
// hours by macrotel, carries the number of games here and takes the Digits3 format instead of
// Digits2.
Rows gamexTop() {
    // Rows is named because a bare braced list cannot be an operand of +. The dollar sign is part
    // of the caption, and DollarValue supplies the format of the figure.
    return Rows{title("RACSA GAMEX ", bold(18)), centred({T("JUEGOS POR INTERNET")})} +
           header("VALOR: $", DollarValue) +
           Rows{rule(),
                line("Beneficios", bold()),
                line("1. Version completa de los juegos"),
                line("2. Descarga solo 20% del juego"),
                row({T("3. Catalago con mas de "), V("VENT:RacHoras", F::Digits3), T("Juegos")}),
                line("4. Todos los juegos tienen su respectiva"),
                line("licencia.")};
}

// The block neither starts nor ends with a rule, which leaves the separators to the caller: gamex
// adds one after it, and gamexLS gives it a column of its own.
Rows gamexInstructions() {
    return {line("Instrucciones de Uso", bold()),
            row({T("1. Ingrese a "), V("WEB:Gamex")}),
            line("2. Genere su USUARIO ID y su "),
            line("contraseña en \"Registrese Ahora\""),
            line("3. Elija la membresia que usted adquirio."),
            line("4. Seleccione PREPAGO como medio "),
            line("de pago y digite el login y clave que"),
            line("aparece en este comprobante de pago"),
            line("5. Una vez cancelado el servicio debe "),
            line("descargar el GameX Player."),
            line("Requiere una conexion de banda ancha "),
            line("de 256 kbps como minimo, 512 kbps"),
            line("recomendado.")};
}

// The same pairing as in macrotel: the PIN is the login and VENT:RacZip the password. If the two
// keys were swapped, both values would still print, but under the wrong captions.
Rows gamexLogin() {
    return {line("Numero Login"), row({V("LOC:PinSecreto", bold(16))}), line("Clave numero"),
            row({V("VENT:RacZip", bold(16))})};
}

// The validity is fixed text: 30 days of 24 hours make the 720 hours. macrotel prints
// VENT:DiasDuracion instead, so a membership of another length needs an edit here.
Rows gamexMembership() {
    return {line("Membresia valida por 720 HORAS "), line("(30 dias naturales) a partir del "),
            line("acceso al servicio."), row({T("Serie:"), V("VENT:NumeroSerieTarjeta")})};
}

// Ends with footerLines, so it has to be the last block of whichever column it is placed in.
Rows gamexBrand() {
    return Rows{line("PIN Electroncio por Grupo Valdermanso"), row({V("WEB:RedComercial", size(14))})} +
           footerLines();
}

// Stacks the five blocks in one column. The rules between blocks are added here and not inside the
// blocks, so that gamexLS can join the same blocks without them; the one rule that both forms
// share is inside gamexTop.
VoucherLayout gamex() {
    VoucherLayout l = narrow("PrintGamexWindows", 2948, 8750,
                             gamexTop() + gamexInstructions() + Rows{rule()} + gamexLogin() + Rows{rule()} +
                                 gamexMembership() + Rows{rule()} + gamexBrand());
    // Bold for the whole band is set in this form alone. gamexLS prints the same blocks without
    // it, so an item that must be bold in both needs its own bold style.
    l.bandFont.bold = 1;
    return l;
}

// Reuses the blocks of gamex in three columns, in the same reading order. The last column takes
// three blocks, with no rules between them.
VoucherLayout gamexLS() {
    // The columns run from 0 to 2750, 2850 to 5600 and 5700 to 8396, with gaps of 100. The third
    // is 54 narrower than the others so that 5700 + 2696 meets the band's width of 8396 exactly.
    return wide("PrintGamexWindowsLS", VoucherUnit::MilliInch, QSizeF(8396, 3490),
                {{0, 2750, gamexTop()},
                 {2850, 2750, gamexInstructions()},
                 {5700, 2696, gamexLogin() + gamexMembership() + gamexBrand()}});
}

// ---- Consulta Legal, Mudis, TITI Online ----

VoucherLayout consultaLegal() {
    // VENT:RacZip is the number to dial here, not a password as on the RACSA vouchers; its meaning
    // depends on the product sold. The opening hours and the expiry of three months are fixed
    // text. The voucher closes with its own GLO:TEXTWWW row and does not call footerLines.
    return narrow("repConsultaLegal", 3260, 6719,
                  Rows{picture(QStringLiteral("clp-01.png"), 600)} + header("Valor:", PinTypeValue) +
                      Rows{rule(),
                           line("Numero de PIN:"),
                           row({V("LOC:PinSecreto", arialBold(12))}),
                           line("Tipo Consulta:"),
                           row({V("TIP:NOMBRE", bold())}),
                           line("Para hacer su consulta marque:"),
                           row({V("VENT:RacZip", bold())}),
                           line("De lunes a viernes de 8:00 AM a 5:00 PM "),
                           line("Valido para UNA consulta, la cual le permite"),
                           line("formular una o varias preguntas, planteadas  "),
                           line("en la misma llamada y que esten directamente"),
                           line("con un mismo tema."),
                           line("Este PIN Expira 3 meses despues de la fecha"),
                           line("de compra"),
                           rule(),
                           row({T("Numero de Serie:"), V("VENT:NumeroSerieTarjeta")}),
                           rule(),
                           line("Ver terminos y condiciones de uso en"),
                           row({V("WEB:ConsultaLegal")}),
                           rule(),
                           row({V("GLO:TEXTWWW", bold(12))})});
}

// Built on the same plan as consultaLegal, but VENT:RacZip is now the site to visit. The buyer
// enters two codes there: the fixed word ZUNCR, which is part of this text, and then the PIN
// printed near the top.
VoucherLayout mudis() {
    return narrow("repMudis", 3260, 6719,
                  Rows{title("MUDIS", arialBold(18))} + header("Valor:", PinTypeValue) +
                      Rows{rule(),
                           line("Numero de PIN:"),
                           row({V("LOC:PinSecreto", arialBold(12))}),
                           line("Valido Mudis para:"),
                           row({V("TIP:NOMBRE", bold())}),
                           line("Para obtener su MUDIS ingrese al sitio:"),
                           row({V("VENT:RacZip", bold())}),
                           line("Seleccione diseño y dispositivo."),
                           line("Elija la opcion agregar y crea tu cuenta."),
                           line("Elija Finalizar Compra"),
                           line("Ingrese sus datos completos."),
                           row({T("En la opcion mudis card digite"), T("ZUNCR", bold())}),
                           row({T("y  el"), T("PIN", bold()), T("en la casilla siguiente.")}),
                           line("Su Mudis estara siendo enviado al"),
                           line("lugar que usted indique."),
                           rule(),
                           row({T("Numero de Serie:"), V("VENT:NumeroSerieTarjeta")}),
                           rule(),
                           line("RED ZUN"),
                           row({V("WEB:Mudis")}),
                           rule(),
                           row({V("GLO:TEXTWWW", bold(12))})});
}

// The layout's name is repZunMusic, unlike the function's, and it is the name that reaches the
// print job and the saved preview position. The site comes from WEB:Titi in three separate rows,
// and VENT:RacZip is not printed. In the last row ruleItem shares the line with GLO:TEXTWWW,
// whereas rule() makes a row of its own.
VoucherLayout titiOnline() {
    return narrow("repZunMusic", 3260, 6500,
                  Rows{title("TITI ONLINE", arialBold(18))} + header("Valor:", PinTypeValue) +
                      Rows{rule(),
                           line("Codigo de Activacion:"),
                           row({V("LOC:PinSecreto", arialBold(12))}),
                           line("Tipo de Paquete:"),
                           row({V("TIP:NOMBRE", bold())}),
                           row({T("1. Ingrese al sitio "), V("WEB:Titi"), T(" y")}),
                           line("registrese."),
                           line("2. Navegue por la tienda y agregue a la "),
                           line("canasta los artículos de su preferencia."),
                           line("3. Haga clic en pagar canasta y escoja el link:"),
                           line("Tienes titipuntos o descuentos para", bold()),
                           line("redimir? Apliquelos Aqui!", bold()),
                           line("4. Luego ingrese el codigo de activacion"),
                           line("y descargue sus compras."),
                           rule(),
                           row({T("Numero de Serie:"), V("VENT:NumeroSerieTarjeta")}),
                           rule(),
                           row({V("WEB:Titi"), T(" es la primera tienda virtual")}),
                           line("en Costa Rica, destinada exclusivamente"),
                           line("a la venta de productos digitales para descargar"),
                           row({V("WEB:Titi", bold())}),
                           row({V("GLO:TEXTWWW", bold(12)), ruleItem()})});
}

} // namespace vexa::receipts::layouts
