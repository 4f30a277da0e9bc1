// A sale window offscreen against the authorisation server double, with the sign-in kit answering from a
// script and the recording printer driver: the fixture the PIN and card windows' tests share
// (tst_wnmacrotel.cpp, tst_wnventaszun.cpp, tst_wnvenderpines.cpp). Each test gets a fresh terminal
// (tt::Terminal), a fresh scripted sign-in and driver; the clerks are set up once, "mrojas" (Maria Rojas)
// with the window's right and "pedro" (Pedro Vega) without it.
#pragma once

#include "sales/tst_telemas_fixture.h"
#include "fakes/TestTerminal.h"
#include "fakes/WindowDriving.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/print/PrinterDriver.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A test class derives from QObject and from this, and calls the steps from its own slots.
template <class Ventana, class Entorno> class SaleWindowFixture {
  protected:
    static constexpr const char* kPassword = "clave-1234";

    QTemporaryDir usuarios_;
    vexa::login::ScriptedLoginUi* ui_ = nullptr;
    std::unique_ptr<vexa::telemas::testing::Terminal> t_;
    vexa::RecordingPrinterDriver driver_;
    std::unique_ptr<Ventana> w_;

    virtual ~SaleWindowFixture() = default;

    // What the window is given: the clerk's messages to the terminal's list, the recording driver, the timer's
    // ticks by hand and a short wait for the connection. A test adds its own answers to the questions.
    virtual Entorno entorno() {
        Entorno e;
        e.mostrar = [this](const vexa::link::LinkMessage& m) { t_->mensajes << m; };
        e.impresora = &driver_;
        e.intervaloTickMs = 0; // ticks by hand
        e.openTimeoutMs = 2000;
        return e;
    }

    // Once: the resources and the clerks with their rights.
    void setUpClerks(const QList<vexa::fakes::TestClerk>& clerks) {
        Q_INIT_RESOURCE(vexa);
        QVERIFY(usuarios_.isValid());
        QString why;
        QVERIFY2(vexa::fakes::setUpClerks(usuarios_.path(), kPassword, clerks, nullptr, &why), qPrintable(why));
    }

    // Each test: a fresh terminal, sign-in script and driver.
    void startCase() {
        t_ = std::make_unique<vexa::telemas::testing::Terminal>();
        ui_ = new vexa::login::ScriptedLoginUi;
        vexa::login::LoginKit::process().setUi(ui_);
        driver_ = vexa::RecordingPrinterDriver();
    }

    void endCase() {
        if (w_ && QApplication::activeModalWidget())
            QApplication::activeModalWidget()->close();
        w_.reset();
        vexa::login::LoginKit::process().setUi(nullptr);
        delete ui_;
        ui_ = nullptr;
        t_.reset();
    }

    // Signs `login` in and opens the window (`extra` are the window's arguments before its environment);
    // null when it refuses to open.
    template <class... Extra> Ventana* openFor(const QString& login, const Extra&... extra) {
        ui_->signInAs(login, kPassword);
        w_ = std::make_unique<Ventana>(t_->glo, t_->deployment, extra..., entorno());
        if (!w_->abrir())
            return nullptr;
        w_->show();
        return w_.get();
    }

    // A cancelled sign-in and a clerk without the window's right open nothing, take no queue place and send
    // nothing.
    template <class... Extra> void checkRefusedOpenings(const Extra&... extra) {
        ui_->cancelSignIn();
        Ventana cancelled(t_->glo, t_->deployment, extra..., entorno());
        QVERIFY(!cancelled.abrir());
        ui_->signInAs("pedro", kPassword);
        Ventana sinDerecho(t_->glo, t_->deployment, extra..., entorno());
        QVERIFY(!sinDerecho.abrir());
        QCOMPARE(ui_->messages.last().first, QString("AccessRestricted"));
        QVERIFY(t_->glo.colaAPPNUM.isEmpty());
        QTest::qWait(20);
        QVERIFY(t_->server.requests().isEmpty());
    }

    // A request golden written for cajero1 (Ana Mora), as mrojas (Maria Rojas) sends it from this terminal.
    QByteArray pedidoDeMrojas(const QString& golden) {
        return vexa::telemas::testing::golden(golden, {{"chksm", t_->chksm()}})
            .replace("cajero1", "mrojas")
            .replace("Ana Mora", "Maria Rojas");
    }

    // The one receipt printed as the golden says, nothing shown to the clerk, the queue place given back.
    void checkPrintedAndDone(const QVector<vexa::RecordingPrinterDriver::Piece>& golden) {
        QCOMPARE(driver_.jobs.size(), 1);
        const QString why = vexa::fakes::diferencia(driver_.lastJob()->pieces, golden);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY2(t_->mensajes.isEmpty(), qPrintable(t_->textos().join(" / ")));
        QVERIFY(t_->glo.colaAPPNUM.isEmpty());
    }

    // The sale's wait runs out of ticks with no reply: the clerk is told the result is unknown, the window
    // closes and nothing is recorded.
    void checkWaitRunsOutUnanswered() {
        for (int i = 0; i < vexa::telemas::TicksVentaPin; ++i)
            w_->controller().tick();
        QCOMPARE(t_->textos(), QStringList{vexa::link::MensajeResultadoDesconocido});
        QTRY_VERIFY(!w_->isVisible());
        QVERIFY(filas().isEmpty());
    }

    QVector<vexa::storage::Ventas> filas() { return vexa::storage::TypedTable<vexa::storage::Ventas>().all(); }
};
