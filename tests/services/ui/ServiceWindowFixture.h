// A service window offscreen against its peers' doubles, with the sign-in kit answering from a script and the
// recording printer driver: the fixture the lottery and Yuplon windows' tests share (tst_wnjps.cpp,
// tst_wnjps_ru.cpp, tst_compra_yuplon.cpp). The clerks are set up once; each test gets a fresh terminal with
// its configuration record, a fresh process state, deployment, driver, message list and scripted sign-in. The
// test starts its doubles, points the state and the deployment at them and opens its window.
#pragma once

#include "core/ProcessState.h"
#include "fakes/TestTerminal.h"
#include "platform/Clerk.h"
#include "platform/DeploymentSettings.h"
#include "platform/login/Login.h"
#include "platform/login/LoginKit.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/print/PrinterDriver.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "sales/link/LinkTypes.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Yes / No answers in the order the questions come; No (as Enter gives) once they run out.
class Respuestas : public vexa::clerk::YesNoQuestion {
  public:
    bool ask(const QString& text, const QString& title, vexa::clerk::Icon) override {
        asked << QPair<QString, QString>(title, text);
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    QList<bool> answers;
    QList<QPair<QString, QString>> asked;
};

// A test class derives from QObject and from this, and calls the steps from its own slots.
class ServiceWindowFixture {
  protected:
    static constexpr const char* kPassword = "clave-1234";

    QTemporaryDir usuarios_;
    vexa::login::ScriptedLoginUi* ui_ = nullptr;
    std::unique_ptr<vexa::fakes::TestTerminal> terminal_;
    vexa::ProcessState glo_;
    vexa::DeploymentSettings deployment_;
    vexa::RecordingPrinterDriver driver_;
    QVector<vexa::link::LinkMessage> mensajes_;

    virtual ~ServiceWindowFixture() = default;

    // The shop's configuration record: retailer 1234567, "PULPERIA LA ESQUINA", printer TM220.
    static vexa::storage::Configuracion tienda() {
        vexa::storage::Configuracion con;
        con.CODIGO = 1;
        con.NUMERODETALLISTA = "1234567";
        con.NOMBREDETALLISTA = "PULPERIA LA ESQUINA";
        con.NOMBREIMPRESORA = "TM220";
        return con;
    }

    // Once: the clerks with their rights.
    void setUpClerks(const QList<vexa::fakes::TestClerk>& clerks) {
        QVERIFY(usuarios_.isValid());
        QString why;
        QVERIFY2(vexa::fakes::setUpClerks(usuarios_.path(), kPassword, clerks, nullptr, &why), qPrintable(why));
    }

    // Each test: a fresh terminal whose tables hold `con`, and a fresh state, deployment, driver, message list
    // and sign-in script.
    void startCase(const vexa::storage::Configuracion& con) {
        terminal_ = std::make_unique<vexa::fakes::TestTerminal>();
        QString why;
        QVERIFY2(terminal_->openTables(&why), qPrintable(why));
        QVERIFY2(vexa::fakes::addConfig(con, &why), qPrintable(why));
        glo_ = vexa::ProcessState();
        deployment_ = vexa::DeploymentSettings(terminal_->filePath("vexa-deployment.ini"));
        driver_ = vexa::RecordingPrinterDriver();
        mensajes_.clear();
        ui_ = new vexa::login::ScriptedLoginUi;
        vexa::login::LoginKit::process().setUi(ui_);
    }

    // After the window is gone and the doubles are stopped.
    void endCase() {
        vexa::login::LoginKit::process().setUi(nullptr);
        delete ui_;
        ui_ = nullptr;
        terminal_.reset();
    }

    QVector<vexa::storage::Ventas> ventas() { return vexa::storage::TypedTable<vexa::storage::Ventas>().all(); }
    qint64 correlativo() {
        return vexa::storage::TypedTable<vexa::storage::Configuracion>().all().value(0).CORRELATIVOACTUAL;
    }
};
