// quorest.ini as the configuration window writes it and the main window reads it.
#include "QuorestTestSupport.h"
#include "core/config/QuorestIni.h"
#include "fakes/TestTerminal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa;
using namespace vexa::config;
using namespace vexa::config::testing;

namespace {
void escribir(const QString& p, const QByteArray& bytes) {
    QFile f(p);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// The switches are set against what an absent file gives (cut 1, line feeds 5, proxy 0, sales URL
// 0, balance 1, print to file 0), so a key lost on the way shows up as a default.
ProcessState valoresDeVentana() {
    ProcessState g;
    g.CORTEPAPELTM = 0;
    g.LFTM = 3;
    g.ProxyUsername = "cajero.proxy";
    g.ProxyPassword = "Px#2024-clave";
    g.CanUseProxy = 1;
    g.USAUSAURLVENTA = 1;
    g.MOSTRARSALDO = 0;
    g.IMPRIMIRARCHIVO = 1;
    g.NOMBREARCIVO = "c:\\recibos\\tiquete.txt   "; // trailing blanks are clipped
    return g;
}
const UsuariosCompartidos usuariosDeVentana{1, "\\\\servidor\\vexa"};
} // namespace

// One terminal serves the whole class. init deletes quorest.ini before each test, so a test that
// needs the file has to write it first. Calls made without a path use the terminal's working
// folder, where ruta_ points.
class TstConfigQuorest : public QObject {
    Q_OBJECT
    fakes::TestTerminal dir_;
    QString ruta_;

private slots:
    void initTestCase() { ruta_ = dir_.filePath("quorest.ini"); }
    void init() { QFile::remove(ruta_); }

    // "Guardar" writes quorest.ini in the terminal's working folder, wherever the program was started from.
    void guardarEscribeEnLaCarpetaDeTrabajo() {
        QTemporaryDir otra;
        // The current folder is put back before the first check: a failed QVERIFY2 leaves the slot
        // at once and would otherwise leave the process in a folder about to be deleted.
        const QString antes = QDir::currentPath();
        QDir::setCurrent(otra.path());
        QString error;
        const bool escrito = EscribirQuorest(valoresDeVentana(), usuariosDeVentana, &error);
        QDir::setCurrent(antes);
        QVERIFY2(escrito, qPrintable(error));
        QVERIFY(QFile::exists(ruta_));
        QVERIFY(!QFile::exists(QDir(otra.path()).filePath("quorest.ini")));
        QVERIFY(leer(ruta_).contains("UsaProxy=1"));
    }

    void guardarEnArchivoNuevoEscribeLasLlavesEnOrden() {
        QString error;
        QVERIFY2(EscribirQuorest(valoresDeVentana(), usuariosDeVentana, &error), qPrintable(error));
        const QByteArray disco = leer(ruta_);
        QVERIFY(!disco.contains("Px#2024-clave"));
        // The sealed value is not compared as it stands: disco first goes through conClaveSellada
        // with the expected password, and the result must equal the golden bytes.
        QCOMPARE(conClaveSellada(disco, "Px#2024-clave"), golden("quorest-nuevo.ini"));
    }

    void guardarConservaLasOtrasSeccionesYCambiaLasLlavesEnSuLugar() {
        escribir(ruta_, golden("quorest-existente.ini"));
        QString error;
        QVERIFY2(EscribirQuorest(valoresDeVentana(), usuariosDeVentana, &error), qPrintable(error));
        const QByteArray disco = leer(ruta_);
        QVERIFY(!disco.contains("ClaveVieja1"));
        QVERIFY(!disco.contains("Px#2024-clave"));
        QCOMPARE(conClaveSellada(disco, "Px#2024-clave"), golden("quorest-existente-guardado.ini"));
    }

    void claveVaciaQuedaVacia() {
        ProcessState g = valoresDeVentana();
        g.ProxyPassword.clear();
        QVERIFY(EscribirQuorest(g, usuariosDeVentana));
        // The line breaks on both sides prove that the whole line is the bare key: an empty
        // password is not sealed.
        QVERIFY(leer(ruta_).contains("\r\nClave=\r\n"));
        ProcessState leido;
        // Filled in first, so the empty result must come from the reader and not from a new
        // ProcessState.
        leido.ProxyPassword = "x";
        LeerQuorestPrincipal(leido);
        QCOMPARE(leido.ProxyPassword, QString());
    }

    void laVentanaPrincipalLeeLoQueSeGuardo() {
        QVERIFY(EscribirQuorest(valoresDeVentana(), usuariosDeVentana));
        ProcessState g;
        LeerQuorestPrincipal(g);
        QCOMPARE(g.ProxyUsername, QString("cajero.proxy"));
        QCOMPARE(g.ProxyPassword, QString("Px#2024-clave"));
        QCOMPARE(g.CanUseProxy, 1);
        QCOMPARE(g.USAUSAURLVENTA, 1);
        QCOMPARE(g.MOSTRARSALDO, 0);
        const UsuariosCompartidos u = LeerUsuariosCompartidos();
        QCOMPARE(u.Compartidos, 1);
        QCOMPARE(u.direccion, QString("\\\\servidor\\vexa"));
    }

    void sinArchivoValenLosPredeterminados() {
        // Starts from the opposite of each default, so the reader has to overwrite fields whose
        // keys are missing, not skip them. Showing the balance is the one switch here that is on
        // by default.
        ProcessState g;
        g.ProxyUsername = "x";
        g.ProxyPassword = "y";
        g.CanUseProxy = 1;
        g.USAUSAURLVENTA = 1;
        g.MOSTRARSALDO = 0;
        LeerQuorestPrincipal(g);
        QCOMPARE(g.ProxyUsername, QString());
        QCOMPARE(g.ProxyPassword, QString());
        QCOMPARE(g.CanUseProxy, 0);
        QCOMPARE(g.USAUSAURLVENTA, 0);
        QCOMPARE(g.MOSTRARSALDO, 1);
        const UsuariosCompartidos u = LeerUsuariosCompartidos();
        QCOMPARE(u.Compartidos, 0);
        QCOMPARE(u.direccion, QString()); // empty in the window, although start-up takes ".\"
    }

    void claveEnClaroSeLeeYSeSellaAlGuardar() {
        escribir(ruta_, golden("quorest-existente.ini"));
        ProcessState g;
        LeerQuorestPrincipal(g);
        QCOMPARE(g.ProxyPassword, QString("ClaveVieja1"));
        QCOMPARE(g.ProxyUsername, QString("viejo"));
        // The reader takes the password in clear or sealed. Saving what it read turns the first
        // form into the second, and the last read shows that the password itself has not changed.
        QVERIFY(EscribirQuorest(g, {}));
        const QByteArray disco = leer(ruta_);
        QVERIFY(!disco.contains("ClaveVieja1"));
        ProcessState otra;
        LeerQuorestPrincipal(otra);
        QCOMPARE(otra.ProxyPassword, QString("ClaveVieja1"));
    }

    void claveAlteradaNoSeDevuelve() {
        QVERIFY(EscribirQuorest(valoresDeVentana(), usuariosDeVentana));
        QByteArray disco = leer(ruta_);
        // "Clave=sealed:" is 13 characters long, so adding 20 lands 7 characters past the prefix,
        // inside the sealed text. Swapping A for B, or anything else for A, is certain to change
        // that character.
        const int i = disco.indexOf("Clave=sealed:") + 20;
        disco[i] = disco[i] == 'A' ? 'B' : 'A';
        escribir(ruta_, disco);
        ProcessState g;
        LeerQuorestPrincipal(g);
        QCOMPARE(g.ProxyPassword, QString());
    }

    void unaEscrituraFallidaLoDiceYNoTocaNada() {
        const QString enCarpetaAusente = dir_.filePath("no-existe/quorest.ini");
        QString error;
        // The last argument replaces the default path. Its folder does not exist, and the writer
        // does not create it.
        QVERIFY(!EscribirQuorest(valoresDeVentana(), usuariosDeVentana, &error, enCarpetaAusente));
        QVERIFY(error.startsWith("No se pudo escribir"));
        QVERIFY(error.contains("quorest.ini"));
        QVERIFY(!QFile::exists(enCarpetaAusente));
    }

    void textosLargosSeRecortanAlAnchoDeSuVariable() {
        ProcessState g = valoresDeVentana();
        g.NOMBREARCIVO = QString(300, 'a');
        g.ProxyUsername = QString(100, 'u');
        // 300 characters are cut to 255, 100 to 80 and 260 to 255. The line breaks around each
        // value in the checks prove the exact width: one character more would not match. The
        // folder is written even with Compartidos at 0.
        QVERIFY(EscribirQuorest(g, {0, QString(260, 'd')}));
        const QByteArray disco = leer(ruta_);
        QVERIFY(disco.contains("\r\nnombre=" + QByteArray(255, 'a') + "\r\n"));
        QVERIFY(disco.contains("\r\nUsuario=" + QByteArray(80, 'u') + "\r\n"));
        QVERIFY(disco.contains("\r\ndireccion=" + QByteArray(255, 'd') + "\r\n"));
    }
};

QTEST_GUILESS_MAIN(TstConfigQuorest)
#include "tst_config_quorest.moc"
