/*
 * Downloads a period's sales from the detail server and prints them, as a page report or as text
 * on the receipt printer. fabrica() builds the window and abrir() loads the configuration;
 * imprimir() then checks the period and the server and starts the download. The rows come back
 * through alLeer(), which releases a one-shot timer, and that timer calls producir() to print and
 * close the window. The flags pausado_, pagina_ and hecho_ decide whether the timer may produce
 * the report. documentoVentasDiarias() turns rows into a layout plus named values and works
 * without the window.
 */
#include "receipts/ui/rptVentasDiarias.h"

#include "platform/login/Login.h"
#include "platform/print/PrinterDriver.h"
#include "platform/storage/Storage.h"
#include "platform/ui/Boton.h"
#include "platform/ui/CalendarDialog.h"
#include "platform/TextForms.h"
#include "platform/ui/ClerkDialogs.h"
#include "platform/ui/TeclaBoton.h"
#include "receipts/ReceiptFormat.h"
#include "receipts/ReceiptPrinter.h"
#include "receipts/ui/VoucherOutput.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace vexa {

using reporte::DatosReporte;
using reporte::RegistroImp;

// ---- The page report

namespace {

using receipts::ListBand;
using receipts::ListCell;
using receipts::VoucherStyle;
using receipts::listado::celda;
using receipts::listado::texto;

// With no size given, just the bold flag is set and the family and size keep VoucherStyle's own
// defaults. A positive size also fixes the family to Arial, as the 16 point title needs.
VoucherStyle negrita(qreal size = 0) {
    VoucherStyle s;
    s.bold = 1;
    if (size > 0) {
        s.family = QStringLiteral("Arial");
        s.size = size;
    }
    return s;
}

} // namespace

// Layout and data are tied together by key. Header cells name entries of doc.values, Field cells
// name entries of a row, so a key renamed in a band must be renamed in the matching insert() below
// as well. The rows are taken as given: the user filter in d plays no part here.
receipts::ListReportDocument documentoVentasDiarias(const DatosReporte& d) {
    using K = ListCell::Kind;
    receipts::ListReportDocument doc;
    receipts::ListReport& l = doc.layout;
    l.name = QStringLiteral("rptVentasDiarias");
    l.font = VoucherStyle{QStringLiteral("Arial"), 9, 0};
    l.pageHeader << ListBand{{texto(QStringLiteral("Ventas Diarias de Pines"), 0, negrita(16))}, 0}
                 << ListBand{{texto(QStringLiteral("Inicio:"), 0, negrita()),
                              celda(K::Header, QStringLiteral("LOC:FECHAREPORTE"), {}, 0.7),
                              celda(K::Header, QStringLiteral("LOC:HORAINICIAL"), QStringLiteral("n02"), 1.6),
                              texto(QStringLiteral("Final:"), 2.4, negrita()),
                              celda(K::Header, QStringLiteral("LOC:FECHAFINAL"), {}, 3.0),
                              celda(K::Header, QStringLiteral("LOC:HORAFINAL"), QStringLiteral("n02"), 3.9)},
                             0}
                 << ListBand{{celda(K::Header, QStringLiteral("CON:NOMBREDETALLISTA"), QStringLiteral("s40"), 0,
                                    0, false, negrita())},
                             0}
                 << ListBand{{}, 0.15};
    // A summary leaves the detail layout without a band, so the rows added below have no line to
    // print on, and one "Solo Resumen" line goes into the report footer instead.
    if (!d.soloResumen)
        l.detail << ListBand{{celda(K::Field, QStringLiteral("IMP:FECHA"), QStringLiteral("s25"), 0),
                              celda(K::Field, QStringLiteral("IMP:VALORTARJETA"), QStringLiteral("n-10.2"), 1.5,
                                    0.9, true),
                              celda(K::Field, QStringLiteral("IMP:REVERSADA"), QStringLiteral("s1"), 2.55),
                              celda(K::Field, QStringLiteral("IMP:CODIGOCOMPANIA"), QStringLiteral("s10"), 2.8),
                              celda(K::Field, QStringLiteral("IMP:CODIGOVENDEDOR"), QStringLiteral("s12"), 3.6),
                              celda(K::Field, QStringLiteral("IMP:NUMEROSERIETARJETA"), QStringLiteral("s20"),
                                    4.6),
                              celda(K::Field, QStringLiteral("IMP:NUMEROTRANSACCION"), QStringLiteral("s10"),
                                    6.4)},
                             0};
    else
        l.reportFooter << ListBand{{texto(QStringLiteral("Solo Resumen"), 0, negrita())}, 0};
    // Count and total are Header cells although they stand in the page footer: they are values of
    // the whole document, so each page shows the report's totals and not a subtotal of that page.
    l.pageFooter << ListBand{{}, 0.1}
                 << ListBand{{texto(QStringLiteral("Numero de transacciones:"), 0, negrita()),
                              celda(K::Header, QStringLiteral("LOC:CANTIDAD"), QStringLiteral("n_5"), 1.8, 0.5,
                                    true),
                              texto(QStringLiteral("Total:"), 2.8, negrita()),
                              celda(K::Header, QStringLiteral("LOC:TOTALVENTAS"), QStringLiteral("n-14.2"), 3.3,
                                    1.3, true)},
                             0}
                 << ListBand{{texto(QStringLiteral("Totales no incluye reversiones"), 0)}, 0};

    // Totals come from the full d.filas and not from what the layout prints, so a summary shows
    // the same figures as the detailed report for the same rows.
    const reporte::Totales t = reporte::totalizar(d.filas);
    doc.values.insert(QStringLiteral("LOC:FECHAREPORTE"), textforms::dateDMY(d.periodo.fechaReporte));
    doc.values.insert(QStringLiteral("LOC:HORAINICIAL"), d.periodo.horaInicial);
    doc.values.insert(QStringLiteral("LOC:FECHAFINAL"), textforms::dateDMY(d.periodo.fechaFinal));
    doc.values.insert(QStringLiteral("LOC:HORAFINAL"), d.periodo.horaFinal);
    doc.values.insert(QStringLiteral("CON:NOMBREDETALLISTA"), d.nombreDetallista);
    doc.values.insert(QStringLiteral("LOC:CANTIDAD"), t.cantidad);
    doc.values.insert(QStringLiteral("LOC:TOTALVENTAS"), t.total);
    // Each sale becomes its own set of values, in the order of d.filas; nothing is sorted or
    // dropped here. With no rows the document still has its headings and totals.
    for (const RegistroImp& r : d.filas) {
        receipts::VoucherValues v;
        v.insert(QStringLiteral("IMP:FECHA"), r.Fecha);
        v.insert(QStringLiteral("IMP:VALORTARJETA"), r.ValorTarjeta);
        v.insert(QStringLiteral("IMP:REVERSADA"), r.Reversada);
        v.insert(QStringLiteral("IMP:CODIGOCOMPANIA"), r.CodigoCompania);
        v.insert(QStringLiteral("IMP:CODIGOVENDEDOR"), r.CodigoVendedor);
        v.insert(QStringLiteral("IMP:NUMEROSERIETARJETA"), r.NumeroSerieTarjeta);
        v.insert(QStringLiteral("IMP:NUMEROTRANSACCION"), r.NumeroTransaccion);
        doc.rows << v;
    }
    return doc;
}

// ---- The window

namespace {
using ui::boton;

// The display format is fixed, so day comes before month whatever the locale of the terminal. The
// parent owns the returned widget.
QDateEdit* fecha(const char* name, QWidget* parent) {
    auto* e = new QDateEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return e;
}

// The caller's value is the hour first shown, 0 for the start of the period and 23 for its end.
// The parent owns the spin box.
QSpinBox* hora(const char* name, int value, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, 99); // two digits: an hour past 23 is refused with a message
    s->setValue(value);
    return s;
}
} // namespace

// Fills the gaps in entorno_ first, because the handlers connected further down report through
// mensajes(), which needs a sink in place. The pointers a caller passes in are not owned and must
// outlive the window.
rptVentasDiarias::rptVentasDiarias(ProcessState& glo, const DeploymentSettings& deployment,
                                   EntornoVentasDiarias entorno, QWidget* parent)
    : QWidget(parent), glo_(glo), deployment_(deployment), entorno_(std::move(entorno)) {
    setObjectName(QStringLiteral("rptVentasDiarias"));
    setWindowTitle(QStringLiteral("Progreso..."));
    setWindowIcon(QIcon(QStringLiteral(":/main/b2b.png")));
    // A default is owned by its unique_ptr, while entorno_ holds the plain pointer that the rest
    // of the class uses. Later code therefore need not know whether the object came from the
    // caller or was made here.
    if (!entorno_.mensajes) {
        mensajesPropios_ = std::make_unique<clerk::MessageBoxSink>(this);
        entorno_.mensajes = mensajesPropios_.get();
    }
    if (!entorno_.impresora) {
        driverPropio_ = std::make_unique<CupsPrinterDriver>();
        entorno_.impresora = driverPropio_.get();
    }
    if (!entorno_.salida) {
        // Held by its concrete type until setKeepPlacement() has been called, since salidaPropia_
        // is a pointer to the base class. After the move the local pointer is empty, so the
        // address is taken from salidaPropia_.
        auto salida = std::make_unique<receipts::PrinterVoucherOutput>(this);
        salida->setKeepPlacement(true); // the preview's place is kept in vexa.INI
        salidaPropia_ = std::move(salida);
        entorno_.salida = salidaPropia_.get();
    }
    descarga_ = new reporte::DescargaVentasDiarias(this);
    descarga_->setMessageSink([this](const link::LinkMessage& m) { mensajes().show(m.text, m.title, m.icon); });
    connect(descarga_, &reporte::DescargaVentasDiarias::leido, this, &rptVentasDiarias::alLeer);
    // A failed download leaves pagina_ as it was and starts no timer. The bar returns to 0 with
    // the reason beside it.
    connect(descarga_, &reporte::DescargaVentasDiarias::fallo, this, [this](const QString& texto) {
        progreso(0, texto);
        imprimir_->setEnabled(true); // the clerk may try again
    });
    connect(&descarga_->link(), &link::WebLink::progress, this, [this](qint64 recibido, qint64 total) {
        // With a known total the percentage is worked out in 64 bits, so the multiplication by 100
        // does not overflow an int, and it is capped at 100: 30000 of 120000 bytes gives 25. A
        // total of 0 or less means the size is unknown; the bar then rests at 50 and the division
        // by zero is avoided.
        progreso(total > 0 ? int(qMin<qint64>(100, recibido * 100 / total)) : 50, QStringLiteral("bajando datos"));
    });
    // Single shot: one start() gives at most one timeout. Nothing starts it here; that is left to
    // pausa().
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    // A negative interval from the caller is raised to 0, which fires as soon as the event loop is
    // free.
    timer_->setInterval(qMax(0, entorno_.intervaloMs));
    // The report needs three things at once: not paused, a page read, and no report made yet. A
    // timeout that finds one of them missing does nothing and does not rearm the timer.
    connect(timer_, &QTimer::timeout, this, [this] {
        if (!pausado_ && pagina_ && !hecho_)
            producir();
    });
    // The handlers above use widgets that are created here. That is sound because their signals
    // come from a download, and a download starts only in imprimir(), behind a button that
    // construir() makes.
    construir();
}

// Defined here because the header merely forward declares PrinterDriver and VoucherOutput, and the
// unique_ptr members need the complete types to delete them.
rptVentasDiarias::~rptVentasDiarias() = default;

// The dereference relies on the constructor, which leaves entorno_.mensajes set in every case.
clerk::MessageSink& rptVentasDiarias::mensajes() {
    return *entorno_.mensajes;
}

// The returned function keeps a reference to glo, which must outlive it and the windows it makes;
// the deployment settings and entorno are copied into it. The text parameter is not used.
std::function<QWidget*(QWidget*, const QString&)>
rptVentasDiarias::fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentasDiarias entorno) {
    return [&glo, deployment, entorno](QWidget* parent, const QString&) -> QWidget* {
        auto* w = new rptVentasDiarias(glo, deployment, entorno, parent);
        // A window that cannot open is deleted at once and the caller gets a null pointer; abrir()
        // has already told the clerk why.
        if (!w->abrir()) {
            delete w;
            return nullptr;
        }
        return w;
    };
}

// Creates the controls, lays them out and connects them. The object names are the control
// identifiers listed in the header, so code that finds a control by name depends on them.
void rptVentasDiarias::construir() {
    termometro_ = new QProgressBar(this);
    termometro_->setObjectName(QStringLiteral("PROGRESS:THERMOMETER"));
    termometro_->setRange(0, 100);
    termometro_->setValue(0);
    termometro_->setTextVisible(false);
    textoUsuario_ = new QLabel(this);
    textoUsuario_->setObjectName(QStringLiteral("PROGRESS:USERSTRING"));
    porcentaje_ = new QLabel(this);
    porcentaje_->setObjectName(QStringLiteral("PROGRESS:PCTTEXT"));
    porcentaje_->setAlignment(Qt::AlignCenter);

    impresoraPines_ = new QCheckBox(QStringLiteral("Imprimir en Impresora de Pines"), this);
    impresoraPines_->setObjectName(QStringLiteral("LOC:IMPRESIONENIMPRESORADEPINES"));

    // Both dates start on the same day, which with hours 0 and 23 proposes today as the period.
    // entorno_.hoy can replace the clock.
    const QDate hoy = entorno_.hoy ? entorno_.hoy() : QDate::currentDate();
    auto* periodo = new QGroupBox(QStringLiteral("Fecha de reporte"), this);
    periodo->setObjectName(QStringLiteral("GROUP1"));
    fechaReporte_ = fecha("LOC:FECHAREPORTE", periodo);
    fechaReporte_->setDate(hoy);
    auto* calendario = boton("CALENDAR", QStringLiteral("..."), periodo);
    horaInicial_ = hora("LOC:HORAINICIAL", 0, periodo);
    fechaFinal_ = fecha("LOC:FECHAFINAL", periodo);
    fechaFinal_->setDate(hoy);
    auto* calendario2 = boton("CALENDAR:2", QStringLiteral("..."), periodo);
    horaFinal_ = hora("LOC:HORAFINAL", 23, periodo);
    auto* rejilla = new QGridLayout(periodo);
    auto* inicio = new QLabel(QStringLiteral("Inicio:"), periodo);
    inicio->setBuddy(fechaReporte_);
    auto* fin = new QLabel(QStringLiteral("Final:"), periodo);
    fin->setBuddy(fechaFinal_);
    rejilla->addWidget(inicio, 0, 0);
    rejilla->addWidget(fechaReporte_, 0, 1);
    rejilla->addWidget(calendario, 0, 2);
    rejilla->addWidget(horaInicial_, 0, 3);
    rejilla->addWidget(fin, 1, 0);
    rejilla->addWidget(fechaFinal_, 1, 1);
    rejilla->addWidget(calendario2, 1, 2);
    rejilla->addWidget(horaFinal_, 1, 3);

    auto* filtros = new QGroupBox(QStringLiteral("Filtros"), this);
    filtros->setObjectName(QStringLiteral("GROUP2"));
    filtrar_ = new QCheckBox(filtros);
    filtrar_->setObjectName(QStringLiteral("LOC:FILTRARPORUSUARIO"));
    vendedor_ = new QLineEdit(filtros);
    vendedor_->setObjectName(QStringLiteral("LOC:CODIGOVENDEDOR"));
    // The clerk cannot type another user here: abrir() fills in the login, and the check box
    // decides whether it is used as a filter.
    vendedor_->setReadOnly(true);
    vendedor_->setMaxLength(12);
    auto* usuario = new QLabel(QStringLiteral("Usuario actual:"), filtros);
    usuario->setBuddy(filtrar_);
    auto* filaFiltro = new QHBoxLayout(filtros);
    filaFiltro->addWidget(usuario);
    filaFiltro->addWidget(filtrar_);
    filaFiltro->addWidget(vendedor_, 1);

    soloResumen_ = new QCheckBox(QStringLiteral("Solo imprimir resumen"), this);
    soloResumen_->setObjectName(QStringLiteral("LOC:SOLORESUMEN"));

    cancelar_ = boton("PROGRESS:CANCEL", QStringLiteral("Cancelar"), this);
    pausa_ = boton("PAUSE", QStringLiteral("Go"), this);
    // Hidden but still in use: alLeer() clicks it from code to start the timer. click() works on a
    // hidden button but does nothing on a disabled one, so it must stay enabled.
    pausa_->setVisible(false);
    imprimir_ = boton("BUTTON4", QStringLiteral("Imprimir"), this);

    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(cancelar_);
    botones->addWidget(pausa_);
    botones->addWidget(imprimir_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(termometro_);
    layout->addWidget(textoUsuario_);
    layout->addWidget(porcentaje_);
    layout->addWidget(impresoraPines_);
    layout->addWidget(periodo);
    layout->addWidget(filtros);
    layout->addWidget(soloResumen_);
    layout->addLayout(botones);

    // The calendar opens on the date the field already holds. Closing it without a choice, or
    // getting an invalid date, leaves the field unchanged.
    auto elegir = [this](QDateEdit* campo, const QString& titulo) {
        const std::optional<QDate> dia = entorno_.elegirFecha ? entorno_.elegirFecha(this, titulo, campo->date())
                                                              : ui::elegirFecha(this, titulo, campo->date());
        if (dia && dia->isValid())
            campo->setDate(*dia);
    };
    // elegir is captured by copy because the local lambda is gone once construir() returns, long
    // before the button is clicked.
    connect(calendario, &QPushButton::clicked, this,
            [this, elegir] { elegir(fechaReporte_, QStringLiteral("Seleccione Fecha")); });
    connect(calendario2, &QPushButton::clicked, this,
            [this, elegir] { elegir(fechaFinal_, QStringLiteral("Fecha Final")); });
    connect(cancelar_, &QPushButton::clicked, this, &QWidget::close);
    connect(pausa_, &QPushButton::clicked, this, &rptVentasDiarias::pausa);
    connect(imprimir_, &QPushButton::clicked, this, &rptVentasDiarias::imprimir);
}

// Must succeed before the window is used: config_ gives the retailer number for the download
// address and the retailer name for the heading.
bool rptVentasDiarias::abrir() {
    storage::TypedTable<storage::Configuracion> configuracion;
    const auto c = configuracion.get(QStringLiteral("CON:XCONCODIGO"), {1});
    if (!c) {
        mensajes().show(QStringLiteral("Error con archivo de configuracion!"), QStringLiteral("Error"),
                        clerk::Icon::Exclamation);
        return false;
    }
    config_ = *c;
    // The field holds at most 12 characters, so a longer login is cut by setText(), and that
    // shortened text is what the filter receives.
    vendedor_->setText(entorno_.login ? entorno_.login() : login::ds_CurrentLogin(glo_.APPNUM));
    return true;
}

reporte::Periodo rptVentasDiarias::periodo() const {
    reporte::Periodo p;
    p.fechaReporte = fechaReporte_->date();
    p.horaInicial = horaInicial_->value();
    p.fechaFinal = fechaFinal_->date();
    p.horaFinal = horaFinal_->value();
    return p;
}

// Expects 0 to 100: QProgressBar ignores a value outside its range, while the label would still
// print it. The percentage has its own label because the bar's text is switched off.
void rptVentasDiarias::progreso(int pct, const QString& texto) {
    termometro_->setValue(pct);
    porcentaje_->setText(QString::number(pct) + QStringLiteral("%"));
    textoUsuario_->setText(texto);
}

// The button is disabled first so that a second click cannot start another download. Each early
// return has to enable it again; once a download is running, only the fallo handler does, since a
// successful one ends with the window closing.
void rptVentasDiarias::imprimir() {
    imprimir_->setEnabled(false);
    const reporte::Periodo p = periodo();
    // An empty text means the period is acceptable; otherwise it is the message shown to the
    // clerk. This check comes before anything is copied or requested.
    const QString error = p.error();
    if (!error.isEmpty()) {
        mensajes().show(error, QStringLiteral("Reporte de ventas"), clerk::Icon::Exclamation);
        imprimir_->setEnabled(true);
        return;
    }
    // A server name made up of blanks counts as none.
    if (receipts::clip(glo_.ServidorDetalle).trimmed().isEmpty()) {
        mensajes().show(QStringLiteral("No hay un servidor de detalle de ventas configurado (ServidorDetalle)."),
                        QStringLiteral("Reporte de ventas"), clerk::Icon::Exclamation);
        imprimir_->setEnabled(true);
        return;
    }
    const QUrl url = reporte::direccion(glo_.ServidorDetalle, glo_.PuertoDetalle, config_.NUMERODETALLISTA, p);
    // The very address asked for, host and port included (a host is no secret): pasted into a browser, it opens
    // the same page.
    QGuiApplication::clipboard()->setText(url.toString(QUrl::FullyEncoded));
    progreso(0, QStringLiteral("Conectandose al servidor..."));
    // False means that the address was refused and no result will follow, so the button is
    // released here. Otherwise the outcome arrives through leido or fallo.
    if (!descarga_->descargar(url, filtrar_->isChecked(), vendedor_->text())) {
        mensajes().show(QStringLiteral("La direccion del servidor de detalle no es valida."),
                        QStringLiteral("Reporte de ventas"), clerk::Icon::Exclamation);
        imprimir_->setEnabled(true);
    }
}

// The rows and pagina_ are stored before the timer is released, because the timeout handler tests
// pagina_ and producir() prints filas_.
void rptVentasDiarias::alLeer(const QVector<RegistroImp>& filas) {
    filas_ = filas;
    pagina_ = true;
    progreso(100, QStringLiteral("procesando"));
    // pausado_ starts out true, so the first page read clicks the button and thereby starts the
    // timer. The test matters: a click while running would pause the report.
    if (pausado_)
        pausa_->click(); // the report runs on the window's timer
}

// Flips between waiting and running; the button's text names what the next click would do. The
// first call turns pausado_ from true to false, shows "Pausa" and starts the timer, which begins
// its full interval again.
void rptVentasDiarias::pausa() {
    pausado_ = !pausado_;
    if (pausado_) {
        timer_->stop();
        ui::ponerTexto(pausa_, QStringLiteral("Reiniciar"));
    } else {
        ui::ponerTexto(pausa_, QStringLiteral("Pausa"));
        timer_->start();
    }
}

// hecho_ is set before printing, so a timeout served while a message or preview is open cannot
// produce the report twice. It is not reset, which makes one window good for one report.
void rptVentasDiarias::producir() {
    hecho_ = true;
    DatosReporte d;
    d.nombreDetallista = config_.NOMBREDETALLISTA;
    d.periodo = periodo();
    d.filtrarPorUsuario = filtrar_->isChecked();
    d.codigoVendedor = vendedor_->text();
    // This option and the choice of printer are read when the timer fires, so changes made during
    // the download still count.
    d.soloResumen = soloResumen_->isChecked();
    d.filas = filas_;
    if (impresoraPines_->isChecked()) {
        const receipts::ReceiptSettings s = receipts::ReceiptSettings::from(config_, glo_);
        receipts::ReceiptPrinter printer(*entorno_.impresora, deployment_, mensajes());
        // The text is laid out inside a callback because its form depends on whether it goes
        // through the driver, which is known only once the printer has picked the channel.
        printer.print(
            receipts::ChannelRule::Configured,
            [&](bool throughDriver) { return reporte::layoutTexto(d, throughDriver, s.switches.tm950); }, s);
        mensajes().show(QStringLiteral("no print"), QString(), clerk::Icon::None);
    } else {
        receipts::VoucherDocument doc;
        doc.layout.name = QStringLiteral("rptVentasDiarias");
        doc.list = std::make_shared<receipts::ListReportDocument>(documentoVentasDiarias(d));
        // The current printer wins when it is not blank, otherwise the default one is used. If
        // both are blank, printReport() receives an empty name.
        const QString actual = receipts::clip(glo_.ImpresoraActual).trimmed();
        const QString impresora = actual.isEmpty() ? receipts::clip(glo_.ImpresoraPredeterminada).trimmed() : actual;
        const receipts::VoucherResult r = receipts::printReport(*entorno_.salida, doc, impresora, true);
        // Failure is the one status reported here; the window closes whatever the result.
        if (r.status == receipts::VoucherResult::Status::Failed)
            mensajes().show(r.error, QStringLiteral("Reporte de ventas"), clerk::Icon::Exclamation);
    }
    // Listeners hear of the end before close() runs, while the window is still open.
    emit terminado();
    close();
}

// A plain QWidget does not close on Escape as a QDialog does. Clicking Cancel sends the key down
// the same path as the button.
void rptVentasDiarias::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        cancelar_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Cancel, Escape, the window frame and producir() all end here. Stopping the timer keeps a page
// already read from being printed after the window closes, and cancelling the download ends one
// still under way.
void rptVentasDiarias::closeEvent(QCloseEvent* event) {
    timer_->stop();
    descarga_->cancelar();
    event->accept();
}

} // namespace vexa
