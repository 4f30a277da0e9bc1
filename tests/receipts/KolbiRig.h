#pragma once

// A Kolbi top-up end to end without a screen, on the tables the caller opened: the top-up controller, its
// server link to the authorisation double at 127.0.0.1:port, the sale recording and the text receipt printed
// to a file (recibo.txt in the working folder). The clerk's answers are scripted (the confirmation and the
// print question say yes) and every step has a hook, so a test can stop the process at any of them.

#include "core/OperacionPendiente.h"
#include "core/ProcessState.h"
#include "fakes/AuthServerDouble.h"
#include "platform/Clerk.h"
#include "platform/DeploymentSettings.h"
#include "platform/WorkFolder.h"
#include "platform/print/PrinterDriver.h"
#include "platform/storage/Clock.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "receipts/ReceiptPrinter.h"
#include "receipts/SaleRecording.h"
#include "receipts/recibos/RecibosTeleMas.h"
#include "sales/link/Hosts.h"
#include "sales/link/Requests.h"
#include "sales/telemas/TeleMasController.h"

#include <QDate>
#include <functional>
#include <memory>

namespace vexa::testing {

inline constexpr const char* RigDetallista = "1234567";
inline constexpr const char* RigRecibo = "recibo.txt";

// Configuration record 1 of a terminal that prints its text receipts to a file; false with the reason.
inline bool rigConfiguracion(qint64 correlativo, QString* why = nullptr) {
    storage::TypedTable<storage::Configuracion> t;
    if (!t.open()) {
        if (why)
            *why = t.error().message;
        return false;
    }
    for (const auto& row : t.all())
        t.remove(row);
    storage::Configuracion c;
    c.CODIGO = 1;
    c.NUMERODETALLISTA = QString::fromLatin1(RigDetallista);
    c.NOMBREDETALLISTA = QStringLiteral("PULPERIA LA ESQUINA");
    c.CORRELATIVOACTUAL = correlativo;
    c.TipoImpresora = 0;
    c.RS232 = 1; // the serial text, which print-to-file sends to the file
    c.PuertoSerial = QStringLiteral("com1");
    c.Paridad = QStringLiteral("N");
    c.DataBits = QStringLiteral("8");
    c.StopBit = QStringLiteral("1");
    if (!t.add(c)) {
        if (why)
            *why = t.error().message;
        return false;
    }
    return true;
}

// The deployment a rig terminal runs with: the test scramble key and a fixed terminal identity.
inline void rigDeployment(DeploymentSettings& deployment) {
    deployment.setValue(QStringLiteral("ClaveMezcla"), QString::fromLatin1(fakes::TestScrambleKey));
    deployment.setValue(QStringLiteral("IdentidadTerminal"), QStringLiteral("3000000000"));
}

// The server's reply to a Kolbi top-up (or to its re-query): confirmed with errorcode "00".
inline QByteArray rigRespuestaKolbi(const QString& telefono, qint64 monto, const QString& transid,
                                    const QString& errorcode = QStringLiteral("00")) {
    return fakes::AuthServerDouble::replyXml(
        {{"operacion", "ta_ice_rec"},
         {"correlativo", transid}, // the server's transaction number: the row's key
         {"fecha", QString::number(storage::clock::dayNumber(QDate(2024, 3, 5)))},
         {"hora", QString::number(storage::clock::timeNumber(QTime(14, 5)))},
         {"saldobajo", "0"},
         {"dias_exp", "30"},
         {"ice_transid", transid},
         {"telefono", "506" + telefono},
         {"valor", QString::number(monto)},
         {"errorcode", errorcode},
         {"errordes", errorcode == "00" ? "Recarga exitosa" : "Transaccion no existe"},
         {"estadorecarga", "1"},
         {"detallerecarga", "Aplicada"}});
}

// The pending record a Kolbi top-up of `monto` colones to `telefono` with counter `correlativo` leaves when no
// reply came (sold by cajero1, Ana Mora; no favourite).
inline pendientes::OperacionPendiente rigRecargaPendiente(qint64 correlativo, const QString& telefono,
                                                          qint64 monto = 1000) {
    pendientes::OperacionPendiente op;
    op.Clase = pendientes::clase::Recarga;
    op.Operacion = QStringLiteral("ta_ice_rec");
    op.Cia = QStringLiteral("ICETA");
    op.Ventana = QStringLiteral("wnTeleMas");
    op.Telefono = telefono;
    op.Monto = monto * 100;
    op.Documento = QStringLiteral("%1-%2").arg(QString::fromLatin1(RigDetallista)).arg(correlativo);
    op.Correlativo = correlativo;
    op.Vendedor = QStringLiteral("cajero1");
    op.NombreVendedor = QStringLiteral("Ana Mora");
    op.Datos = {{QStringLiteral("NombreFavorito"), QString()},
                {QStringLiteral("ImprimirEnIngles"), 0},
                {QStringLiteral("RecargarDeNuevo"), 0}};
    return op;
}

class KolbiRig {
  public:
    // Hooks, each called at its step (null: nothing).
    std::function<void()> alResponder;  // a reply reached the receipt operation (before the row)
    std::function<void()> alPreguntar;  // the row is committed: the print question is asked
    std::function<void()> alTerminar;   // the receipt operation returned (receipt written)

    KolbiRig(ProcessState& glo, const DeploymentSettings& deployment, quint16 kolbiPort)
        : glo_(glo), deployment_(deployment), question_(*this), contador_(*this),
          scrambler_(link::deploymentScrambler(deployment_)), printer_(driver_, deployment_, messages_),
          vouchers_(messages_) {
        link::LinkSettings s;
        s.ServidorPredeterminado = QStringLiteral("127.0.0.1");
        s.ServidorSistema = QStringLiteral("127.0.0.1");
        s.ServidorWeb = QStringLiteral("127.0.0.1");
        s.PuertosKOLBI = {QString::number(kolbiPort)};
        link::CargarServidoresPorDefecto(glo_, s);
        glo_.IP_PUBLICA = QStringLiteral("201.200.10.7");
        glo_.IMPRIMIRARCHIVO = 1;
        glo_.NOMBREARCIVO = QString::fromLatin1(RigRecibo);
        glo_.TextoRecargaPor = QStringLiteral("Recarga por RED ZUN");
        glo_.TEXTWWW = QStringLiteral("www.vexa.example");

        puente_ = std::make_unique<receipts::RecibosTeleMas>(receipts::PartesRecibo{
            [this]() -> const storage::Configuracion& { return controller_->configuracion(); }, glo_,
            deployment_, [] { return QStringLiteral("cajero1"); }, [] { return QStringLiteral("Ana Mora"); },
            scrambler_, ventas_, printer_, messages_, question_, vouchers_});
        telemas::EntornoTeleMas e;
        e.mostrar = [this](const link::LinkMessage& m) { mensajes << m.text; };
        e.confirmar = [](const telemas::Confirmacion&) { return true; };
        e.recibos = &contador_;
        e.loginVendedor = [] { return QStringLiteral("cajero1"); };
        e.nombreVendedor = [] { return QStringLiteral("Ana Mora"); };
        e.hoy = [] { return QDate(2024, 3, 5); };
        e.openTimeoutMs = 5000;
        controller_ = std::make_unique<telemas::TeleMasController>(QStringLiteral("1"), glo_, deployment_, e);
        controller_->abrir();
    }

    // One top-up of `monto` colones to `telefono`. With `otra` the window stays for another top-up.
    void vender(const QString& telefono, qint64 monto, bool otra = true) {
        controller_->setRecargarDeNuevo(otra);
        controller_->setNumero(telefono);
        controller_->setMontoTA(monto);
        controller_->recargar();
    }

    telemas::TeleMasController& controller() { return *controller_; }
    receipts::RecibosTeleMas& recibos() { return *puente_; }
    receipts::ReceiptPrinter& printer() { return printer_; }
    clerk::RecordingMessages& mensajesRecibo() { return messages_; }
    int terminadas() const { return terminadas_; } // receipt operations that returned
    QStringList mensajes;                          // what the controller showed the clerk

  private:
    class Pregunta : public clerk::YesNoQuestion {
      public:
        explicit Pregunta(KolbiRig& rig) : rig_(rig) {}
        bool ask(const QString&, const QString&, clerk::Icon) override {
            if (rig_.alPreguntar)
                rig_.alPreguntar();
            return true;
        }

      private:
        KolbiRig& rig_;
    };
    class Contador : public telemas::TeleMasRecibos {
      public:
        explicit Contador(KolbiRig& rig) : rig_(rig) {}
        void ImprimirReciboICEMovil(const xml::ReplyDocument& r, const QString& pin,
                                    const telemas::DatosVenta& d) override {
            rig_.puente_->ImprimirReciboICEMovil(r, pin, d);
        }
        void ImprimirReciboRecarga(const QString& op, const xml::ReplyDocument& r, const telemas::DatosVenta& d,
                                   telemas::VentanaRecarga& v) override {
            if (rig_.alResponder)
                rig_.alResponder();
            rig_.puente_->ImprimirReciboRecarga(op, r, d, v);
            ++rig_.terminadas_;
            if (rig_.alTerminar)
                rig_.alTerminar();
        }

      private:
        KolbiRig& rig_;
    };

    ProcessState& glo_;
    DeploymentSettings deployment_;
    Pregunta question_;
    Contador contador_;
    Scrambler scrambler_;
    RecordingPrinterDriver driver_;
    clerk::RecordingMessages messages_;
    receipts::TableVentasStore ventas_;
    receipts::ReceiptPrinter printer_;
    receipts::UnavailableVouchers vouchers_;
    std::unique_ptr<receipts::RecibosTeleMas> puente_;
    std::unique_ptr<telemas::TeleMasController> controller_;
    int terminadas_ = 0;
};

} // namespace vexa::testing
