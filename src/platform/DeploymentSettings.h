#pragma once

// The platform folder holds our stand-ins for the platform kits: the deployment settings (this file), INI
// files, the working folder and its lock, secrets and the scramble, the terminal's identity, the clerk's
// messages and the system's small services; its subfolders hold the tables, sign-in, network, printing, reply
// XML, updates and the platform's windows (ui). It is the bottom layer: it uses Qt and system libraries,
// nothing of core and above.

#include "platform/IniFile.h"

#include <QString>

namespace vexa {

// The settings of one installation: vexa-deployment.ini in the working folder, mode 0600.
// Built-in hosts, credentials, the scramble key, the drawer program, the identity override, ports of the
// peers and the first values of the configuration record live here. Secret values are sealed with the
// installation's SecretBox; a secret found in the clear is sealed the next time the file is written.
// Nothing here is ever shown, logged or put on the clipboard.
//
// Section [Despliegue] (keys are case-insensitive; the full table with defaults: DeploymentKeys.h):
//   ServidorPredeterminado, ServidorSistema, ServidorWeb   built-in server hosts
//   TextoWWW                                              website line printed on receipts
//   JpsServidor, JpsRecaudador, JpsEstablecimiento, JpsUsuario, JpsClave   lottery API
//   ClaveMezcla                                           key of the text scramble shared with the server
//   IdentidadTerminal                                     terminal identity override (unsigned decimal)
//   ProgramaGaveta                                        absolute path of the cash-drawer program
//   ProxyServidor                                         proxy address host:port
//   VelocidadSerial, com1 .. com7                         serial speed and device paths
//   PuertosKOLBI, PuertosPINES, PuertosFULLMOVIL, PuertosTUYO
//                                                         the service port pools, comma-separated in pool
//                                                         order (defaults: the server's published ports)
//   PuertoReplyIP                                         address discovery port (11014)
//   PuertoWeb                                             HTTP top-up port on ServidorWeb (7774)
//   PaginaRedZun, PaginaCallCenter                        http/https pages of the main window's two hyperlinks
//                                                         ("Pagina WEB Red ZUN", "Llama Gratis Call Center")
//   WebRedComercial, WebTelemas, WebRacsa, WebGamex, WebConsultaLegal, WebMudis, WebTiti, WebFullMovil,
//   WebTicoBingo                                          outside parties' web addresses printed on receipts
//   WebSegundaMarca, TelefonoYuplon                       the calling card's brand site and the Yuplon
//                                                         information line (8 digits), printed on reprints
//   CorreoFTPAnonimo                                      password (an e-mail address) of the anonymous FTP login
//                                                         of the SANAA reconciliation upload
//   PaginaActivacionFullmovil                             http/https activation page of Full Movil's window
//   TelefonoTigo, CorreoTigo, WebTigo                     contact lines of the Tigo top-up form
// Section [Configuracion]: first values of the configuration record, by field name (CON: prefix dropped).
//   Read once, by a fresh install with no configuration record 1 (config::CrearConfiguracionInicial); an absent key
//   takes its default (TipoImpresora 0, PuertoSerial com1, Paridad N, DataBits 8, StopBit 1, else empty or 0):
//   IP, PUERTO, NUMERODETALLISTA, NOMBREDETALLISTA              server host and port text, retailer code and name
//   SANAA_IP, SANAA_PUERTO, CODIGOBANCO, CODIGOCAJA, CORELATIVOSANAA   SANAA service, bank and till codes, counter
//   GATEWAYSWITCH, GATEWAYIP, GATEWAYPUERTO, CLIENTEID           cash drawer switch (1/0); the rest unused
//   TipoImpresora, PuertoSerial, Paridad, DataBits, StopBit, RS232   printer kind 0-3, com1-com7, N/Y, 8/7, 0/1, 1/0
//   FTPSERVER, FTPUSUARIO, FTPCLAVE (secret), USEFTP, USEMODOPASIVO, NUMEROARCHIVO   reconciliation upload
//   MULTIFON, NOMBREIMPRESORA, IP2, PUERTO2, IP3, PUERTO3        company code, printer name, second/third hosts
//   NOUSARLOGINENVENTAPORTARJETA, VISTAPRELIMINARDELPIN         switches 1/0
//   CORRELATIVOACTUAL, SALDOACTUAL (e.g. 0.00), VERSIONCONFIGURACION   counters and the server settings' version
//   ACTUALIZACIONARCHIVOXML, ACTUALIZACIONARCHIVOEXE, URLINFORMACION, URLVENTAS, URLCONTRATO   http/https addresses
// Other modules add their keys to the same file and list them here.
class DeploymentSettings {
public:
    static constexpr const char* FileName = "vexa-deployment.ini";
    static constexpr const char* Section = "Despliegue";

    DeploymentSettings() = default;
    explicit DeploymentSettings(const QString& path);

    bool load(QString* error = nullptr); // a missing file is an empty set of settings
    bool save(QString* error = nullptr); // atomically, mode 0600, every secret sealed
    bool exists() const;
    const QString& path() const { return ini_.path(); }

    QString value(const QString& key, const QString& defaultValue = {}) const { return sectionValue(Section, key, defaultValue); }
    QString sectionValue(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    void setValue(const QString& key, const QString& value) { setSectionValue(Section, key, value); }
    void setSectionValue(const QString& section, const QString& key, const QString& value);
    bool contains(const QString& section, const QString& key) const { return ini_.contains(section, key); }
    QStringList keys(const QString& section) const { return ini_.keys(section); }

    // A key is secret when its name contains "Clave" or ends in "Key" or "Password" (any case).
    static bool isSecretKey(const QString& key);

    // At start-up: a file that group or others may read or write is narrowed to 0600, and secrets an
    // installer wrote by hand in the clear are sealed (the file is written again). Each change adds a line to
    // *changes for the log: key names only, never a value. False when the file could not be tightened or
    // written (error says why); the settings stay usable either way.
    bool sealAndTighten(QStringList* changes, QString* error = nullptr);

private:
    IniFile ini_;
};

} // namespace vexa
