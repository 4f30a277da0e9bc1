#pragma once

#include "core/ProcessState.h"
#include "core/SignIn.h"
#include "platform/DeploymentSettings.h"
#include "platform/net/FtpClient.h"
#include "platform/storage/Rows.h"
#include "services/sanaa/AuditoriaSanaa.h"
#include "services/ui/EntornoSanaa.h"

#include <QDate>
#include <QVector>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace vexa {

// winCierre: the closing of a date's SANAA payments: the list with the reversal marks, count and total of
// the unreversed payments, the closing report, and the reconciliation file with its FTP upload. While an
// upload runs, the buttons are off and the window cannot be closed.
class winCierre : public QWidget {
    Q_OBJECT
  public:
    winCierre(ProcessState& glo, const DeploymentSettings& deployment, sanaa::EntornoSanaa entorno = {},
              QWidget* parent = nullptr);
    ~winCierre() override;

    bool abrir();
    // The closing date (MOD:Fecha); the list, count and total follow.
    void setFecha(const QDate& fecha);
    const QVector<storage::SanaaAuditoria>& filas() const { return filas_; }
    bool subiendo() const { return ftp_ && ftp_->isBusy(); }

  signals:
    void subidaTerminada(bool ok); // an upload ended (its message already shown)

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void construir();
    void refrescar();
    void aplicarDerechos();
    void CrearArchivoReconciliacion();
    void TerminoFTP(const net::FtpResult& r);
    void abrirCalendario();
    void localizar(const QString& texto);
    void mostrar(const QString& texto, const QString& titulo = {}, clerk::Icon icono = clerk::Icon::Exclamation);

    ProcessState& glo_;
    DeploymentSettings deployment_;
    sanaa::EntornoSanaa entorno_;
    std::unique_ptr<clerk::MessageSink> mensajesPropios_;
    std::unique_ptr<clerk::YesNoQuestion> preguntaPropia_;
    std::unique_ptr<receipts::VoucherOutput> salidaPropia_;
    SignIn signIn_;
    storage::Configuracion config_;
    QVector<storage::SanaaAuditoria> filas_;
    net::FtpClient* ftp_ = nullptr;
    QString archivo_; // the file being uploaded

    QTreeWidget* lista_ = nullptr;
    QTabWidget* hojas_ = nullptr;
    QLineEdit* fecha_ = nullptr;
    QLineEdit* locAviso_ = nullptr;
    QLineEdit* locConfirmacion_ = nullptr;
    QLabel* recuento_ = nullptr;
    QLabel* total_ = nullptr;
    QPushButton* archivoBtn_ = nullptr;
    QPushButton* imprimir_ = nullptr;
    QPushButton* cerrar_ = nullptr;
    QPushButton* calendario_ = nullptr;
    bool abierta_ = false;
};

} // namespace vexa
