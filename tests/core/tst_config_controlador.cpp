// The logic of the terminal configuration window, driven without a screen.
#include "core/config/ControladorConfiguracion.h"
#include "fakes/TestTerminal.h"
#include "platform/IniFile.h"
#include "platform/login/LoginKit.h"
#include "platform/storage/Storage.h"

#include <QFile>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

using namespace vexa;
using namespace vexa::config;
using storage::Configuracion;

namespace {
// One message as the controller sent it, with its title kept so that tests can check that it is
// empty.
struct Mensaje {
    QString texto, titulo;
};

// Besides the fields a user edits, the record carries counters (500, 70 and 9) and server
// settings. Tests check later that a save neither turns these back nor loses them.
Configuracion registroGuardado() {
    Configuracion c;
    c.CODIGO = 1;
    c.IP = "10.1.1.1";
    c.NUMERODETALLISTA = "4455667";
    c.NOMBREDETALLISTA = "Pulperia La Esquina";
    c.PuertoSerial = "com2";
    c.Paridad = "N";
    c.DataBits = "8";
    c.StopBit = "1";
    c.CORRELATIVOACTUAL = 500;
    c.CORELATIVOSANAA = 70;
    c.VERSIONCONFIGURACION = 9;
    c.SANAA_IP = "10.9.9.9";
    c.FTPCLAVE = "ftp-secreto";
    return c;
}

// Runs a statement directly on the storage connection, so a trigger made here also acts on the
// controller's own writes. Returns false if the statement fails.
bool ejecutar(const QString& sql) {
    QSqlQuery q(storage::Database::connection());
    return q.exec(sql);
}
} // namespace

// Each test builds a controller over glo_, opens it, changes its record or calls its change
// methods, and then compares the messages, glo_, the stored record and quorest.ini. The two
// callbacks stand in for the message box and the supervisor check, so the rules behind the window
// can be tested without any widget.
class TstConfigControlador : public QObject {
    Q_OBJECT
    std::unique_ptr<fakes::TestTerminal> dir_;
    // The controller works on this object directly: some changes appear here at once, others only
    // after guardar().
    ProcessState glo_;
    QVector<Mensaje> mensajes_;
    bool supervisor_ = true;

    // Returns a controller that is not opened yet, so each test can prepare the tables and glo_
    // first and check the result of abrir() itself. The callbacks refer to this test object and
    // read supervisor_ when called.
    std::unique_ptr<ControladorConfiguracion> nuevo() {
        return std::make_unique<ControladorConfiguracion>(
            glo_,
            [this](const QString& t, const QString& c) {
                mensajes_.push_back({t, c});
            },
            [this] { return supervisor_; });
    }
    // On failure this returns to the test, which runs on but is already marked as failed.
    void agregar(const Configuracion& c) {
        QString why;
        QVERIFY2(fakes::addConfig(c, &why), qPrintable(why));
    }
    // The message texts in the order they were shown, for comparing a whole sequence at once.
    QStringList textos() const {
        QStringList out;
        for (const Mensaje& m : mensajes_)
            out << m.texto;
        return out;
    }

private slots:
    // Called before each test and data row: new folder and tables, a new ProcessState, and
    // supervisor rights unless the test takes them away.
    void init() {
        dir_ = std::make_unique<fakes::TestTerminal>();
        QString e;
        QVERIFY2(dir_->openTables(&e), qPrintable(e));
        glo_ = ProcessState{};
        mensajes_.clear();
        supervisor_ = true;
    }
    void cleanup() { dir_.reset(); }

    void soloUnSupervisorAbre() {
        supervisor_ = false;
        // With a readable record in place, the refusal can only come from the missing right.
        agregar(registroGuardado());
        auto c = nuevo();
        QVERIFY(!c->abrir());
        QCOMPARE(mensajes_.size(), 1);
        QCOMPARE(mensajes_[0].texto, login::LoginKit::accessRestrictedText("Main", "Menu Supervisor"));
    }

    void abreElRegistro1Existente() {
        agregar(registroGuardado());
        auto c = nuevo();
        QVERIFY(c->abrir());
        QVERIFY(!c->esNuevo());
        QCOMPARE(c->registro().NOMBREDETALLISTA, QString("Pulperia La Esquina"));
        QCOMPARE(c->registro().PuertoSerial, QString("com2"));
        QVERIFY(mensajes_.isEmpty());
        QVERIFY(!c->pestanasTecnicasVisibles());
    }

    void unErrorAlLeerSeMuestraYLaVentanaAbre() {
        Configuracion otro = registroGuardado();
        otro.CODIGO = 2; // the table has a record, but not record 1
        agregar(otro);
        auto c = nuevo();
        QVERIFY(c->abrir());
        // Only an empty table counts as new. Here record 1 is missing from a table that has
        // another record, so opening reports the read error and goes on as for an existing record.
        QVERIFY(!c->esNuevo());
        QCOMPARE(mensajes_.size(), 1);
        QCOMPARE(mensajes_[0].texto, QString("error: 35"));
        QCOMPARE(mensajes_[0].titulo, QString());
    }

    void leeLosUsuariosCompartidosDeQuorest() {
        // Written and saved before the controller exists, because abrir() reads it. The section is
        // spelled in two ways on purpose of the test's data, and both keys must still be found.
        IniFile ini(dir_->filePath("quorest.ini"));
        ini.setValue("usuarios", "compartidos", "1");
        ini.setValue("Usuarios", "direccion", "\\\\srv\\vexa");
        QVERIFY(ini.save());
        auto c = nuevo();
        QVERIFY(c->abrir());
        QCOMPARE(c->usuarios().Compartidos, 1);
        QCOMPARE(c->usuarios().direccion, QString("\\\\srv\\vexa"));
    }

    // Enable states at opening: "Usa Proxy" decides the credentials, "RS 232" the serial group, the
    // print-to-file switch and the prompt "Archivo:"; the entry follows "RS 232" and then, deciding,
    // the print-to-file switch.
    void reglasAlAbrir_data() {
        QTest::addColumn<int>("usaProxy");
        QTest::addColumn<int>("rs232");
        QTest::addColumn<int>("imprimir");
        QTest::addColumn<bool>("credenciales");
        QTest::addColumn<bool>("serial");
        QTest::addColumn<bool>("entrada");
        QTest::newRow("todo apagado") << 0 << 0 << 0 << false << false << false;
        QTest::newRow("proxy") << 1 << 0 << 0 << true << false << false;
        QTest::newRow("rs232 sin archivo") << 0 << 1 << 0 << false << true << false;
        QTest::newRow("rs232 con archivo") << 0 << 1 << 1 << false << true << true;
        // The row that separates the two rules: RS 232 is off, but print-to-file is decided last
        // at opening, so the entry ends up enabled while the group, the switch and the prompt are
        // not.
        QTest::newRow("archivo sin rs232") << 1 << 0 << 1 << true << false << true;
    }
    void reglasAlAbrir() {
        QFETCH(int, usaProxy);
        QFETCH(int, rs232);
        QFETCH(int, imprimir);
        Configuracion r = registroGuardado();
        r.RS232 = rs232;
        agregar(r);
        glo_.CanUseProxy = usaProxy;
        glo_.IMPRIMIRARCHIVO = imprimir;
        auto c = nuevo();
        QVERIFY(c->abrir());
        const Habilitacion& h = c->habilitacion();
        QTEST(h.credenciales, "credenciales");
        QTEST(h.grupoSerial, "serial");
        // These two have no column of their own because they must equal the serial group in each
        // row.
        QCOMPARE(h.imprimirArchivo, h.grupoSerial);
        QCOMPARE(h.etiquetaArchivo, h.grupoSerial);
        QTEST(h.entradaArchivo, "entrada");
    }

    // Opening applies all the rules in turn, but a later change applies only its own. That is why
    // the entry can be on while RS 232 is off right after opening, and goes off when RS 232 is
    // switched off later with print-to-file still 1.
    void cadaCambioRepiteSoloSuRegla() {
        agregar(registroGuardado()); // RS232 0
        glo_.IMPRIMIRARCHIVO = 1;
        auto c = nuevo();
        QVERIFY(c->abrir());
        QVERIFY(c->habilitacion().entradaArchivo);
        QVERIFY(!c->habilitacion().etiquetaArchivo);

        c->cambiarRS232(true);
        QCOMPARE(c->registro().RS232, 1);
        // The RS 232 rule moves the group, the prompt and the entry together.
        QVERIFY(c->habilitacion().grupoSerial && c->habilitacion().etiquetaArchivo &&
                c->habilitacion().entradaArchivo);

        c->cambiarImprimirArchivo(false);
        QCOMPARE(glo_.IMPRIMIRARCHIVO, 0); // in force at once
        QVERIFY(!c->habilitacion().entradaArchivo);
        QVERIFY(c->habilitacion().etiquetaArchivo);

        // Switched on again first, so that the entry is enabled when RS 232 goes off and the
        // change can be seen.
        c->cambiarImprimirArchivo(true);
        c->cambiarRS232(false); // the RS 232 rule alone: the entry goes off with its prompt
        QVERIFY(!c->habilitacion().grupoSerial);
        QVERIFY(!c->habilitacion().entradaArchivo);
        // The rule only changes what is enabled; the print-to-file value itself stays.
        QCOMPARE(glo_.IMPRIMIRARCHIVO, 1);

        c->cambiarUsaProxy(true);
        QCOMPARE(glo_.CanUseProxy, 1);
        QVERIFY(c->habilitacion().credenciales);
        c->cambiarUsaProxy(false);
        QVERIFY(!c->habilitacion().credenciales);
        QCOMPARE(glo_.CanUseProxy, 0);
    }

    void boton4AlternaLasPestanasTecnicas() {
        auto c = nuevo();
        QVERIFY(c->abrir());
        QVERIFY(!c->pestanasTecnicasVisibles());
        c->alternarPestanasTecnicas();
        QVERIFY(c->pestanasTecnicasVisibles());
        c->alternarPestanasTecnicas();
        QVERIFY(!c->pestanasTecnicasVisibles());
    }

    // Both are static and need no open controller. The starting folder is the current working
    // folder, which the test terminal has set to its own.
    void laCarpetaDeUsuariosEmpiezaEnLaCarpetaDeTrabajo() {
        QCOMPARE(ControladorConfiguracion::carpetaInicialUsuarios(), dir_->path());
        QCOMPARE(ControladorConfiguracion::tituloCarpetaUsuarios(),
                 QString("'Folder de usuarios compartidos'"));
    }

    // The choice goes to the record in memory and to glo_ together, so the new printer is in use
    // before anything is saved.
    void elegirImpresoraLaPoneEnElRegistroYEnElProceso() {
        auto c = nuevo();
        QVERIFY(c->abrir());
        c->elegirImpresora("EPSON_TM_T20");
        QCOMPARE(c->registro().NOMBREIMPRESORA, QString("EPSON_TM_T20"));
        QCOMPARE(glo_.ImpresoraActual, QString("EPSON_TM_T20"));
        QVERIFY(!fakes::configRecord1()); // nothing stored until "Guardar"
    }

    void guardarEnTablaVaciaCreaElRegistro1() {
        glo_.NoUsarLoginEnVenta = 0;
        glo_.VistaPreliminarPin = 0;
        auto c = nuevo();
        QVERIFY(c->abrir());
        QVERIFY(c->esNuevo());
        c->registro().NUMERODETALLISTA = "1234567";
        c->registro().PuertoSerial = "com3";
        c->registro().NOUSARLOGINENVENTAPORTARJETA = 1;
        c->registro().VISTAPRELIMINARDELPIN = 1;
        // The key is spoiled on purpose: the save must store the record under 1 whatever the
        // record in memory says.
        c->registro().CODIGO = 0;
        const auto res = c->guardar();
        // The two results are separate because the record and quorest.ini are written
        // independently, and either can fail without the other.
        QVERIFY(res.registroGrabado);
        QVERIFY(res.quorestEscrito);
        QCOMPARE(textos(), QStringList{"Grabado Exitosamente"});
        QCOMPARE(mensajes_[0].titulo, QString());
        const auto r = fakes::configRecord1();
        QVERIFY(r);
        QCOMPARE(r->CODIGO, 1);
        QCOMPARE(r->NUMERODETALLISTA, QString("1234567"));
        QCOMPARE(r->PuertoSerial, QString("com3"));
        // A new record leaves the sale windows' switches as they were until the next start.
        QCOMPARE(glo_.NoUsarLoginEnVenta, 0);
        QCOMPARE(glo_.VistaPreliminarPin, 0);
        QVERIFY(QFile::exists(dir_->filePath("quorest.ini")));
    }

    // The counterpart of the new record: with an existing one, guardar() also copies the two sale
    // switches to glo_, so both turn from 0 to 1 here.
    void guardarUnRegistroExistenteCopiaLosInterruptores() {
        agregar(registroGuardado());
        auto c = nuevo();
        QVERIFY(c->abrir());
        c->registro().NOUSARLOGINENVENTAPORTARJETA = 1;
        c->registro().VISTAPRELIMINARDELPIN = 1;
        c->registro().TipoImpresora = 2;
        c->registro().Paridad = "Y";
        c->registro().URLINFORMACION = "https://info.example/inicio";
        c->guardar();
        QCOMPARE(textos(), QStringList{"Grabado Exitosamente"});
        QCOMPARE(glo_.NoUsarLoginEnVenta, 1);
        QCOMPARE(glo_.VistaPreliminarPin, 1);
        const auto r = fakes::configRecord1();
        QVERIFY(r);
        QCOMPARE(r->TipoImpresora, 2);
        QCOMPARE(r->Paridad, QString("Y"));
        QCOMPARE(r->URLINFORMACION, QString("https://info.example/inicio"));
        // Never touched by this test, so it shows that the save keeps fields outside the edited
        // ones.
        QCOMPARE(r->FTPCLAVE, QString("ftp-secreto"));
        storage::Table t("Configuracion");
        QVERIFY(t.open());
        // Still one record: the save updated it and did not add a second.
        QCOMPARE(t.count(), 1);
    }

    // A sale advances the document counter while the window is open: "Guardar" must not turn it back,
    // nor a server setting received in the meantime.
    void guardarNoRetrocedeLosContadores() {
        agregar(registroGuardado());
        auto c = nuevo();
        QVERIFY(c->abrir());
        c->registro().NOMBREDETALLISTA = "Nuevo Nombre";
        {
            // This block plays the other writer, through a table object of its own, after the
            // controller has read its record and before it saves.
            storage::Table t("Configuracion");
            QVERIFY(t.open());
            auto r = t.get("CON:XCONCODIGO", {1});
            QVERIFY(r);
            // Each value goes up by one, from 500, 70 and 9. The controller still holds the old
            // ones, so writing its whole record back would return the counter to 500.
            r->set("CORRELATIVOACTUAL", 501);
            r->set("CORELATIVOSANAA", 71);
            r->set("VERSIONCONFIGURACION", 10);
            QVERIFY(t.put(*r));
        }
        c->guardar();
        const auto r = fakes::configRecord1();
        QVERIFY(r);
        // The edit must arrive together with the newer counters, so the save has to merge the two
        // rather than let one side win.
        QCOMPARE(r->NOMBREDETALLISTA, QString("Nuevo Nombre"));
        QCOMPARE(r->CORRELATIVOACTUAL, 501);
        QCOMPARE(r->CORELATIVOSANAA, 71);
        QCOMPARE(r->VERSIONCONFIGURACION, 10);
    }

    // The window writes with the plain write: it does not apply the field lists (its controls offer
    // only listed values).
    void guardarUsaLaEscrituraSinValidacion() {
        auto c = nuevo();
        QVERIFY(c->abrir());
        // A port outside the listed ones. A write that applied the lists would refuse it and give
        // a different message.
        c->registro().PuertoSerial = "com9";
        c->guardar();
        QCOMPARE(textos(), QStringList{"Grabado Exitosamente"});
        QCOMPARE(fakes::configRecord1()->PuertoSerial, QString("com9"));
    }

    // A save inserts when the table is empty and updates when record 1 exists; one row for each
    // path.
    void unaEscrituraFallidaDiceErrorAlGrabarYEscribeQuorest_data() {
        QTest::addColumn<bool>("existente");
        QTest::newRow("agregar") << false;
        QTest::newRow("escribir") << true;
    }
    void unaEscrituraFallidaDiceErrorAlGrabarYEscribeQuorest() {
        QFETCH(bool, existente);
        if (existente)
            agregar(registroGuardado());
        // SQLite can create a trigger only on a table that exists, so the table is opened first.
        QVERIFY(storage::Table("Configuracion").open());
        // Created after the record is added, since this trigger would refuse that insert too. With
        // both triggers in place the save fails on either path.
        QVERIFY(ejecutar("CREATE TRIGGER disco_lleno_a BEFORE INSERT ON Configuracion "
                         "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
        QVERIFY(ejecutar("CREATE TRIGGER disco_lleno_b BEFORE UPDATE ON Configuracion "
                         "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
        glo_.LFTM = 8;
        auto c = nuevo();
        QVERIFY(c->abrir());
        QCOMPARE(c->esNuevo(), !existente);
        c->registro().NOMBREDETALLISTA = "No se guarda";
        c->registro().NOUSARLOGINENVENTAPORTARJETA = 1;
        const auto res = c->guardar();
        QVERIFY(!res.registroGrabado);
        QVERIFY(res.quorestEscrito);
        QCOMPARE(textos(), QStringList{"Error al Grabar"});
        QCOMPARE(mensajes_[0].titulo, QString());
        IniFile ini(dir_->filePath("quorest.ini"));
        QVERIFY(ini.load());
        // The 8 comes from glo_.LFTM, so quorest.ini was written in spite of the failed record.
        QCOMPARE(ini.intValue("TM", "LF"), 8);
        const auto r = fakes::configRecord1();
        // After the failure the table is as before: no record in the first row, the old name in
        // the second.
        QCOMPARE(bool(r), existente);
        if (r)
            QCOMPARE(r->NOMBREDETALLISTA, QString("Pulperia La Esquina"));
    }

    // The reverse failure: the record is stored and its success message comes first, then a second
    // message names the file that could not be written.
    void quorestQueNoSePuedeEscribirSeInforma() {
        agregar(registroGuardado());
        QVERIFY(QDir(dir_->path()).mkdir("quorest.ini")); // a folder where the file should be
        auto c = nuevo();
        QVERIFY(c->abrir());
        const auto res = c->guardar();
        QVERIFY(res.registroGrabado);
        QVERIFY(!res.quorestEscrito);
        QCOMPARE(mensajes_.size(), 2);
        QCOMPARE(mensajes_[0].texto, QString("Grabado Exitosamente"));
        QVERIFY(mensajes_[1].texto.contains("quorest.ini"));
    }
};

// No widget is used, so a QCoreApplication without any display is enough.
QTEST_GUILESS_MAIN(TstConfigControlador)
#include "tst_config_controlador.moc"
