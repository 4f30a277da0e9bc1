/*
 * Runs the demo SANAA service over a small book of bills, and an FTP double beside it when its
 * Python library is installed. Requests go through responder(), which copies the book's payments
 * into the kept state and has them saved before the reply is released. start() must come before
 * writeDeployment(), because the ports written to the settings are known only once the services
 * have been given them. Destroying the object ends the FTP process.
 */
#include "SimSanaa.h"

#include "fakes/FtpFixture.h"
#include "platform/DeploymentSettings.h"
#include "platform/SecretBox.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>

namespace vexa::sim {

namespace {

// Copies just what payments change, the next confirmation number and each bill's paid mark and
// confirmation. Names and amounts come from the demo's book at each start.
EstadoSim::Sanaa pagosDe(const fakes::SanaaDouble& sanaa) {
    EstadoSim::Sanaa s;
    s.siguienteConfirmacion = sanaa.siguienteConfirmacion;
    for (const fakes::SanaaDouble::Factura& f : sanaa.libro)
        s.facturas.insert(f.aviso, {f.pagado, f.confirmacion});
    return s;
}

// The reverse of pagosDe. A bill without a kept entry stays as the book has it, and a kept entry
// without a bill is ignored, so the demo's list may change between runs.
void aplicar(const EstadoSim::Sanaa& s, fakes::SanaaDouble& sanaa) {
    sanaa.siguienteConfirmacion = s.siguienteConfirmacion;
    for (fakes::SanaaDouble::Factura& f : sanaa.libro) {
        const auto kept = s.facturas.constFind(f.aviso);
        if (kept != s.facturas.cend()) {
            f.pagado = kept->pagado;
            f.confirmacion = kept->confirmacion;
        }
    }
}

} // namespace

SimSanaa::~SimSanaa() {
    if (ftp_.state() == QProcess::NotRunning)
        return;
    ftp_.closeWriteChannel(); // the FTP double ends when its input closes
    // Closing the input asks for an orderly end. After two seconds the process is killed, and the
    // last wait lets it finish before the QProcess member is destroyed.
    if (!ftp_.waitForFinished(2000))
        ftp_.kill();
    ftp_.waitForFinished(2000);
}

QByteArray SimSanaa::responder(const QByteArray& solicitud) {
    QByteArray r;
    // Answering may mark a bill paid, so the answer and the copy of the book form one change, in
    // that order. The reply is held in r and returned only if the save worked.
    if (estado_->conservar([&] {
            r = sanaa_.responder(solicitud);
            estado_->datos().sanaa = pagosDe(sanaa_);
        }))
        return r;
    // Not kept: the book goes back to what is kept, and the request is refused.
    aplicar(*estado_->datos().sanaa, sanaa_);
    // Built after the book has been put back, so the terminal is told of a refusal and the bill is
    // again as it was kept.
    return sanaa_.rechazo(solicitud, QStringLiteral("EL SIMULADOR NO PUDO GUARDAR SU ESTADO"));
}

// The order matters: fill the book, lay the kept payments over it, install the handler, then
// listen. A request therefore never meets a book without its earlier payments.
bool SimSanaa::start(const QString& workdir, quint16 port, EstadoConservado& estado, QString* error) {
    const QList<fakes::SanaaDouble::Factura> facturas = [] {
        QList<fakes::SanaaDouble::Factura> l;
        fakes::SanaaDouble::Factura a;
        // The notice number is the key under which a payment is kept; changing it detaches the
        // bill from its saved state.
        a.aviso = 1234567890;
        a.cuenta = "000100200300";
        a.nombre = QString::fromUtf8("JOSE ANTONIO PEÑA SOLANO");
        a.lecturaActual = 1523;
        a.lecturaAnterior = 1498;
        a.consumo = 25;
        a.agua = 18550;
        a.alcantarillado = 5565;
        // The sum of the two charges, 18550 + 5565. The consumption likewise is the difference of
        // the readings, 1523 - 1498 = 25.
        a.total = 24115;
        a.direccion1 = "COL. KENNEDY, BLOQUE 4";
        a.direccion2 = "CASA 1520, TEGUCIGALPA";
        a.bcid = "BC000000000000000101";
        l << a;
        fakes::SanaaDouble::Factura b;
        b.aviso = 2000000001;
        b.cuenta = "000100200301";
        b.nombre = QString::fromUtf8("MARIA DE LOS ANGELES MUÑOZ CASTRO");
        b.lecturaActual = 820;
        b.lecturaAnterior = 790;
        b.consumo = 30;
        b.agua = 22000;
        b.alcantarillado = 6600;
        b.mora = 45;
        b.total = 33100;
        b.direccion1 = "BARRIO LA GUADALUPE";
        b.bcid = "BC000000000000000102";
        l << b;
        fakes::SanaaDouble::Factura c;
        c.aviso = 3000000002;
        c.cuenta = "000100200302";
        c.nombre = "PULPERIA EL SOL";
        c.total = 9900;
        c.agua = 9900;
        // Starts out paid, so the demo has a settled bill before any payment is made.
        c.pagado = true;
        c.bcid = "BC000000000000000103";
        l << c;
        return l;
    }();
    for (const auto& f : facturas)
        sanaa_.agregar(f);
    // Only the address is stored, so the state must outlive this object.
    estado_ = &estado;
    if (estado.datos().sanaa)
        aplicar(*estado.datos().sanaa, sanaa_);
    else
        estado.datos().sanaa = pagosDe(sanaa_); // the demo's book as it starts, kept with the first change
    sanaa_.responderCon = [this](const QByteArray& solicitud) { return responder(solicitud); };
    // A result of 0 means failure. If the wanted port is taken, port 0 lets the system choose one,
    // so the real number has to be read from sanaa_.port().
    if (sanaa_.listen(QHostAddress::LocalHost, port) == 0 && sanaa_.listen(QHostAddress::LocalHost, 0) == 0) {
        *error = QStringLiteral("No se pudo escuchar el servicio del SANAA en 127.0.0.1.");
        return false;
    }
    // The FTP double (tests/fakes/ftp_fixture.py) of the system interpreter, on a port that was just free. The
    // port is taken below the system's range of ephemeral ports, so that no other program's passing connection
    // or listening socket takes it between the probe and the double's own listen.
    if (QFile::exists(QStringLiteral("/usr/lib/python3/dist-packages/pyftpdlib/__init__.py"))) {
        const QString root = QDir(workdir).filePath(QStringLiteral("ftp"));
        QDir().mkpath(root);
        QTcpServer probe;
        bool libre = false;
        // Tries random ports from 20000 to 31999, at most 200 times; if none is free, the system
        // picks one below.
        for (int intento = 0; intento < 200 && !libre; ++intento)
            libre = probe.listen(QHostAddress::LocalHost,
                                 quint16(20000 + QRandomGenerator::global()->bounded(12000)));
        if (libre || probe.listen(QHostAddress::LocalHost, 0)) {
            ftpPort_ = probe.serverPort();
            // Released so that the Python process can bind the same number, which was read while
            // the probe still held it.
            probe.close();
            ftp_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            ftp_.setStandardOutputFile(QProcess::nullDevice());
            // The start is not waited for, and its outcome does not change the result: the SANAA
            // service works without FTP.
            ftp_.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(VEXA_SOURCE_DIR "/tests/fakes/ftp_fixture.py"), root, QString::number(ftpPort_)});
        }
    }
    return true;
}

bool SimSanaa::writeDeployment(const QString& dir, QString* error) const {
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("No se puede crear la carpeta %1").arg(dir);
        return false;
    }
    // The key file is set up first; if that fails, the settings file is not touched.
    if (!SecretBox::setUpInstallation(QDir(dir).filePath(QStringLiteral("vexa.key")), error))
        return false;
    DeploymentSettings d(QDir(dir).filePath(QString::fromLatin1(DeploymentSettings::FileName)));
    // Loaded before the changes so that entries not set here survive the save.
    if (!d.load(error))
        return false;
    const QString c = QStringLiteral("Configuracion");
    d.setSectionValue(c, QStringLiteral("SANAA_IP"), QStringLiteral("127.0.0.1"));
    d.setSectionValue(c, QStringLiteral("SANAA_PUERTO"), QString::number(sanaa_.port()));
    d.setSectionValue(c, QStringLiteral("CODIGOBANCO"), QStringLiteral("3"));
    d.setSectionValue(c, QStringLiteral("CODIGOCAJA"), QStringLiteral("CAJA000017"));
    d.setSectionValue(c, QStringLiteral("CORELATIVOSANAA"), QStringLiteral("1"));
    d.setSectionValue(c, QStringLiteral("NUMEROARCHIVO"), QStringLiteral("01"));
    // Without an FTP port these entries are left as the file had them.
    if (ftpPort_ != 0) {
        d.setSectionValue(c, QStringLiteral("FTPSERVER"), QStringLiteral("127.0.0.1:%1").arg(ftpPort_));
        d.setSectionValue(c, QStringLiteral("FTPUSUARIO"), QString::fromLatin1(fakes::FtpFixture::User));
        d.setSectionValue(c, QStringLiteral("FTPCLAVE"), QString::fromLatin1(fakes::FtpFixture::Password));
        d.setSectionValue(c, QStringLiteral("USEFTP"), QStringLiteral("1"));
        d.setSectionValue(c, QStringLiteral("USEMODOPASIVO"), QStringLiteral("1"));
    }
    d.setValue(QStringLiteral("CorreoFTPAnonimo"), QStringLiteral("demo@vexa.example"));
    return d.save(error);
}

} // namespace vexa::sim
