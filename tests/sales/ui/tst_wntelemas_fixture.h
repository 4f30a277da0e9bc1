#pragma once

// The top-up and mobile PIN window's tests share this fixture: a terminal with its doubles, clerks signed in
// through a script, the recording printer driver, a scripted print question and the window opened as the
// clerk opens it; its slots set up and tear down every test of the classes built on it.
#include "sales/tst_telemas_fixture.h"
#include "fakes/TestTerminal.h"
#include "fakes/WindowDriving.h"

#include "platform/Clerk.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/print/EscPos.h"
#include "platform/print/PrinterDriver.h"
#include "fakes/SerialPrinter.h"
#include "platform/print/PseudoTerminal.h"
#include "platform/CashDrawer.h"
#include "app/ui/wnConfiguracion.h"
#include "receipts/ReciboRecarga.h"
#include "receipts/ui/VoucherOutput.h"
#include "receipts/ui/VoucherReports.h"
#include "receipts/ui/Vouchers.h"
#include "sales/ui/FavoritosPanel.h"
#include "sales/ui/wnTeleMas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QTabWidget>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace vexa;
using namespace vexa::login;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;
namespace tt = vexa::telemas::testing;
using fakes::click;
using fakes::control;
using fakes::cuandoAparezca;
using fakes::diferencia;

inline constexpr const char* kPassword = "clave-1234";

inline QVector<RecordingPrinterDriver::Piece> piezas(const QString& name) {
    return fakes::piezasDe(tt::golden(name));
}

// A PIN reply with the footer lines and days given.
inline QByteArray respuestaPin(const AuthServerDouble& s, const QString& pin, const QString& dias,
                               const QString& msg1, const QString& msg2) {
    return AuthServerDouble::replyXml(
        {{"operacion", "respuesta"},
         {"pin", s.scramble(pin)},
         {"valor", "2500"},
         {"correlativo", "900555"},
         {"num_serie", "SN0011223344"},
         {"fecha", QString::number(storage::clock::dayNumber(QDate(2024, 3, 5)))},
         {"hora", QString::number(storage::clock::timeNumber(QTime(9, 30)))},
         {"saldobajo", "0"},
         {"dias_exp", dias},
         {"msg", "PIN vendido"},
         {"pinmsg1", msg1},
         {"pinmsg2", msg2}});
}

class WnTeleMasFixture : public QObject {
    Q_OBJECT

  protected:
    QTemporaryDir usuarios_;
    ScriptedLoginUi* ui_ = nullptr;
    std::unique_ptr<tt::Terminal> t_;
    RecordingPrinterDriver driver_;
    clerk::ScriptedQuestion pregunta_{true};
    int confirmacionesAutomaticas_ = -1; // -1: the real confirmation window
    std::unique_ptr<wnTeleMas> w_;
    receipts::VoucherSink* comprobantes_ = nullptr; // printer kinds 1-3 (default: the real voucher printer)
    qint64 luciaId_ = 0; // a clerk whose rights one test changes

    // A supervisor, signed in apart from the window, gives `userId` the bits of area wnTeleMas.
    void darDerechos(qint64 userId, qint64 bits) {
        LoginKit& kit = LoginKit::process();
        ScriptedLoginUi otra;
        otra.signInAs("jefe", kPassword);
        kit.setUi(&otra);
        const qint64 sup = ds_LoginText("QRCliente | Main", "Main");
        QVERIFY(sup != 0);
        QCOMPARE(kit.saveRights(sup, "wnTeleMas", {{userId, bits}}), QString());
        ds_Logout(sup);
        kit.setUi(ui_);
    }

    EntornoVentanaTeleMas entorno() {
        EntornoVentanaTeleMas e;
        e.mostrar = [this](const link::LinkMessage& m) { t_->mensajes << m; };
        e.pregunta = &pregunta_;
        e.impresora = &driver_;
        e.comprobantes = comprobantes_;
        if (confirmacionesAutomaticas_ >= 0)
            e.confirmar = [this](QWidget*, const telemas::Confirmacion& c) {
                t_->confirmaciones << c;
                return confirmacionesAutomaticas_ == 1;
            };
        e.confirmarBorrar = [this](QWidget*, const QString& texto) {
            t_->mensajes << link::LinkMessage{"confirmar", texto};
            return true;
        };
        e.intervaloTickMs = 0; // ticks by hand
        e.reloj = [] { return qint64(0); };
        e.hoy = tt::hoy;
        e.openTimeoutMs = 2000;
        return e;
    }

    // Opens the window for the user (signing in through the script); QVERIFY fails when it does not open.
    wnTeleMas* abrir(const QString& modo, const QString& login = "cajero1") {
        ui_->signInAs(login, kPassword);
        w_ = std::make_unique<wnTeleMas>(modo, t_->glo, t_->deployment, entorno());
        if (!w_->abrir())
            return nullptr;
        w_->show();
        return w_.get();
    }

    void darDeAltaFavorito(wnTeleMas* w, const QString& numero, const QString& nombre) {
        w->findChild<QTabWidget*>("SHEET2")->setCurrentWidget(control<QWidget>(w, "TAB5"));
        cuandoAparezca("actFavoritos", [numero, nombre](QWidget* form) {
            QCOMPARE(form->windowTitle(), QString("Numero Favorito Para Recargar"));
            QCOMPARE(control<QLabel>(form, "ACTIONMESSAGE")->text(), QString("Agregar Numero Favorito"));
            QTest::keyClicks(control<QLineEdit>(form, "NUNF:NUMERO"), numero);
            QTest::keyClicks(control<QLineEdit>(form, "NUNF:NOMBRE"), nombre);
            QTest::mouseClick(control<QAbstractButton>(form, "OK"), Qt::LeftButton);
        });
        click(w, "INSERT");
    }

    void elegirFavorito(wnTeleMas* w, const QString& numero) {
        auto* lista = control<QTreeWidget>(w, "LIST");
        for (int i = 0; i < lista->topLevelItemCount(); ++i)
            if (lista->topLevelItem(i)->text(0) == numero)
                lista->setCurrentItem(lista->topLevelItem(i));
        click(w, "BUTTON15");
    }

    storage::Configuracion config() {
        storage::TypedTable<storage::Configuracion> t;
        t.open();
        return *t.get("CON:XCONCODIGO", {1});
    }
    void guardar(const storage::Configuracion& c) {
        storage::TypedTable<storage::Configuracion> t;
        QVERIFY(t.open());
        QVERIFY(t.put(c));
    }
    QVector<storage::Ventas> filas() { return storage::TypedTable<storage::Ventas>().all(); }

  private slots:
    // The clerks of the tests, once.
    void initTestCase() {
        Q_INIT_RESOURCE(vexa);
        QVERIFY(usuarios_.isValid());
        QString why;
        QList<qint64> ids;
        QVERIFY2(fakes::setUpClerks(usuarios_.path(), kPassword,
                                    {{"lucia", "Lucia Brenes", {{"wnTeleMas", 1}}},
                                     {"cajero1", "Ana Mora", {{"wnTeleMas", 1}}},
                                     {"mrojas", "Maria Rojas", {{"wnTeleMas", 1}}},
                                     {"pedro", "Pedro Vega", {{"wnTeleMas", 0}}}},
                                    &ids, &why),
                 qPrintable(why));
        luciaId_ = ids.value(0);
    }

    // A fresh terminal and sign-in script for each test.
    void init() {
        t_ = std::make_unique<tt::Terminal>();
        t_->glo.TextoRecargaPor = "Recarga por RED ZUN";
        t_->glo.TEXTWWW = "www.vexa.example";
        ui_ = new ScriptedLoginUi;
        LoginKit::process().setUi(ui_);
        driver_ = RecordingPrinterDriver();
        pregunta_ = clerk::ScriptedQuestion(true);
        confirmacionesAutomaticas_ = -1;
    }

    // The window closed and the terminal gone.
    void cleanup() {
        if (w_ && QApplication::activeModalWidget())
            QApplication::activeModalWidget()->close();
        w_.reset();
        LoginKit::process().setUi(nullptr);
        delete ui_;
        ui_ = nullptr;
        t_.reset();
    }

    void cleanupTestCase() { ds_CloseTables(); }
};
