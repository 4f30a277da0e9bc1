#pragma once

#include "core/ProcessState.h"
#include "platform/Clerk.h"
#include "platform/DeploymentSettings.h"
#include "platform/storage/Rows.h"
#include "receipts/reporte/VentasDiarias.h"
#include "receipts/ui/ListReport.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

namespace vexa {

class PrinterDriver;
namespace receipts {
class VoucherOutput;
}

// What the daily sales report needs from around it. Every member has a working default.
struct EntornoVentasDiarias {
    clerk::MessageSink* mensajes = nullptr;    // default: message boxes over the window
    PrinterDriver* impresora = nullptr;        // default: the CUPS printer driver
    receipts::VoucherOutput* salida = nullptr; // default: the terminal's printers, preview placed by vexa.INI
    // A calendar titled `title` starting at `start`: the chosen day, or nothing (default: a dialog).
    std::function<std::optional<QDate>(QWidget*, const QString&, const QDate&)> elegirFecha;
    std::function<QDate()> hoy;   // default: today
    std::function<QString()> login; // default: the signed-in login of the process
    int intervaloMs = 100;        // the window's timer, which runs the report once the page was read
};

// The page report of the daily sales: header, one detail line per sale (or "Solo Resumen" once), and the
// count and total of the sales not reversed at the foot of every page.
receipts::ListReportDocument documentoVentasDiarias(const reporte::DatosReporte& datos);

// rptVentasDiarias, the window "Progreso..." of the daily sales report: the period and options, "Imprimir"
// (BUTTON4) downloads the sales and prints them on the page printer (always through the preview) or as text on
// the receipt printer ("Imprimir en Impresora de Pines"), then the window closes. Modeless.
// Controls: PROGRESS:THERMOMETER, PROGRESS:USERSTRING, PROGRESS:PCTTEXT, LOC:IMPRESIONENIMPRESORADEPINES,
// LOC:FECHAREPORTE, CALENDAR, LOC:HORAINICIAL, LOC:FECHAFINAL, CALENDAR:2, LOC:HORAFINAL,
// LOC:FILTRARPORUSUARIO, LOC:CODIGOVENDEDOR, LOC:SOLORESUMEN, PROGRESS:CANCEL, PAUSE (hidden), BUTTON4.
class rptVentasDiarias : public QWidget {
    Q_OBJECT
  public:
    rptVentasDiarias(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentasDiarias entorno = {},
                     QWidget* parent = nullptr);
    ~rptVentasDiarias() override;

    // Reads configuration record 1 ("Error con archivo de configuracion!" and false when missing).
    bool abrir();
    reporte::DescargaVentasDiarias& descarga() { return *descarga_; }
    const QVector<reporte::RegistroImp>& filas() const { return filas_; }

    static std::function<QWidget*(QWidget*, const QString&)>
    fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentasDiarias entorno = {});

  signals:
    void terminado(); // the report went to its printer or preview (or failed there); the window closes

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void construir();
    void imprimir();
    void alLeer(const QVector<reporte::RegistroImp>& filas);
    void pausa();
    void producir();
    void progreso(int porcentaje, const QString& texto);
    reporte::Periodo periodo() const;
    clerk::MessageSink& mensajes();

    ProcessState& glo_;
    DeploymentSettings deployment_;
    EntornoVentasDiarias entorno_;
    std::unique_ptr<clerk::MessageSink> mensajesPropios_;
    std::unique_ptr<PrinterDriver> driverPropio_;
    std::unique_ptr<receipts::VoucherOutput> salidaPropia_;
    storage::Configuracion config_;
    reporte::DescargaVentasDiarias* descarga_ = nullptr;
    QVector<reporte::RegistroImp> filas_;
    bool pagina_ = false;  // a page was read: the report runs when the timer is on
    bool pausado_ = true;
    bool hecho_ = false;
    QTimer* timer_ = nullptr;

    QProgressBar* termometro_ = nullptr;
    QLabel* textoUsuario_ = nullptr;
    QLabel* porcentaje_ = nullptr;
    QCheckBox* impresoraPines_ = nullptr;
    QDateEdit* fechaReporte_ = nullptr;
    QSpinBox* horaInicial_ = nullptr;
    QDateEdit* fechaFinal_ = nullptr;
    QSpinBox* horaFinal_ = nullptr;
    QCheckBox* filtrar_ = nullptr;
    QLineEdit* vendedor_ = nullptr;
    QCheckBox* soloResumen_ = nullptr;
    QPushButton* cancelar_ = nullptr;
    QPushButton* pausa_ = nullptr;
    QPushButton* imprimir_ = nullptr;
};

} // namespace vexa
