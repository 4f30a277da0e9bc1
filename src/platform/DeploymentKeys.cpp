/*
 * Builds the in-memory catalogue of deployment keys, pairing each name with an explanatory text
 * and a textual default. It is reference data: DeploymentSettings::value takes its default from
 * the caller and does not look here, so a default changed in this table reaches a reader only if
 * that reader passes it on. Names matter beyond lookup, because DeploymentSettings decides from
 * the name alone whether a value is sealed.
 */
#include "platform/DeploymentKeys.h"

namespace vexa {

// Hands out a reference to one table that lives until the program ends, so callers need no copy.
// Rows keep the order written here, and finding a key by name means walking them.
const QVector<DeploymentKey>& deploymentKeys() {
    // Filled on the first call, once even if several threads arrive together. Defaults are text,
    // numbers included, so a reader has to split a port pool and convert its parts. Serial devices
    // count from zero: com1 is /dev/ttyS0 and com7 is /dev/ttyS6. Renaming JpsClave to something
    // without "clave" would end its sealing.
    static const QVector<DeploymentKey> keys = {
        {"ServidorPredeterminado", "default host of every service and of the address discovery", ""},
        {"ServidorSistema", "first system host of the PINES fail-over", ""},
        {"ServidorWeb", "second system host; host of the HTTP top-up service", ""},
        {"PuertosKOLBI", "KOLBI port pool, comma-separated in pool order",
         "11050,11049,11048,11047,11046,11045,11044,11043,11042,11041"},
        {"PuertosPINES", "PINES port pool", "11000,11001,11002,11003,11004,11036,11037,11038,11039,11040"},
        {"PuertosFULLMOVIL", "FULLMOVIL port pool", "11005"},
        {"PuertosTUYO", "TUYO port pool", "11006"},
        {"PuertoReplyIP", "address discovery port on ServidorPredeterminado", "11014"},
        {"PuertoWeb", "HTTP top-up port on ServidorWeb", "7774"},
        {"ClaveMezcla", "key of the text scramble shared with the server", ""},
        {"IdentidadTerminal", "terminal identity the server knows (unsigned decimal); empty: the file system's",
         ""},
        {"TextoWWW", "website line printed on receipts", ""},
        {"JpsServidor", "lottery API host:port", ""},
        {"JpsRecaudador", "lottery API collector code", ""},
        {"JpsEstablecimiento", "lottery API outlet code", ""},
        {"JpsUsuario", "lottery API user", ""},
        {"JpsClave", "lottery API password", ""},
        {"ProgramaGaveta", "absolute path of the cash-drawer program", ""},
        {"ProxyServidor", "proxy address host:port (with UsaProxy of quorest.ini)", ""},
        {"VelocidadSerial", "serial printer speed", "9600"},
        {"com1", "device of serial port com1", "/dev/ttyS0"},
        {"com2", "device of serial port com2", "/dev/ttyS1"},
        {"com3", "device of serial port com3", "/dev/ttyS2"},
        {"com4", "device of serial port com4", "/dev/ttyS3"},
        {"com5", "device of serial port com5", "/dev/ttyS4"},
        {"com6", "device of serial port com6", "/dev/ttyS5"},
        {"com7", "device of serial port com7", "/dev/ttyS6"},
        {"PaginaRedZun", "http/https page of the main window's \"Pagina WEB Red ZUN\"", ""},
        {"PaginaCallCenter", "http/https page of \"Llama Gratis Call Center\"", ""},
        {"WebRedComercial", "retail network's web address printed on vouchers", ""},
        {"WebTelemas", "Tele + web address printed on its voucher", ""},
        {"WebRacsa", "RACSA web address printed on its vouchers", ""},
        {"WebGamex", "Gamex web address printed on its vouchers", ""},
        {"WebConsultaLegal", "Consulta Legal web address printed on its voucher", ""},
        {"WebMudis", "Mudis web address printed on its voucher", ""},
        {"WebTiti", "TITI Online web address printed on its voucher", ""},
        {"WebFullMovil", "Full Movil web address printed on its voucher", ""},
        {"WebTicoBingo", "TicoBingo sponsor's web address printed on its voucher", ""},
        {"PuertoActivacion", "port of the SIM activation service on ServidorPredeterminado", "11058"},
        {"ArchivoSectores", "CSV file of provinces, cantons and districts loaded on a fresh install", ""},
        {"WebSegundaMarca", "the calling card's brand site printed on its reprint", ""},
        {"TelefonoYuplon", "Yuplon's telephone line (8 digits) printed on its receipts", ""},
        {"CorreoFTPAnonimo", "password (an e-mail address) of the anonymous FTP login of the SANAA upload", ""},
    };
    return keys;
}

} // namespace vexa
