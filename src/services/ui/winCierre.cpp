/*
 * Shows one day's SANAA payments with their count and total, prints the closing report and writes
 * the reconciliation file, which can then be uploaded by FTP. The day lives in glo_.MODFecha: the
 * list, the report and the file all take it from there, and setFecha changes it and reloads the
 * list. abrir must succeed first, because it signs in and loads the configuration that the file
 * and the upload need. An upload runs in the background and ends in TerminoFTP; until then
 * subiendo() keeps the controls blocked and the window open.
 */
#include "services/ui/winCierre.h"

#include "platform/WorkFolder.h"
#include "platform/login/Login.h"
#include "platform/storage/Clock.h"
#include "platform/storage/Storage.h"
#include "platform/ui/Boton.h"
#include "platform/ui/ClerkDialogs.h"
#include "receipts/Pictures.h"
#include "receipts/ui/VoucherOutput.h"
#include "receipts/ui/VoucherProgress.h"
#include "services/sanaa/ArchivoReconciliacion.h"
#include "services/sanaa/CamposFijos.h"
#include "services/ui/ReportesSanaa.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vexa {

namespace {
constexpr const char* Area = "winCierre";
// Bit masks tested against the rights in aplicarDerechos: a value of 6 shows both buttons, 2 only
// the print button and 4 only the file button. The names of the rights are in the
// "Access|Reporte|Archivo FTP" list used below.
constexpr qint64 DerechoReporte = 2;
constexpr qint64 DerechoArchivoFtp = 4;
// Item role under which refrescar stores the reversed flag for the delegate to read.
constexpr int RolReversado = Qt::UserRole + 1;

// Reversed rows in red, yellow when selected.
class ColoresReversion : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base call fills the option, palette included, from the index, so the colours have to
        // be changed after it.
        QStyledItemDelegate::initStyleOption(option, index);
        if (!index.data(RolReversado).toBool())
            return;
        option->palette.setColor(QPalette::Text, Qt::red);
        option->palette.setColor(QPalette::HighlightedText, Qt::yellow);
    }
};

using ui::boton;
} // namespace

winCierre::winCierre(ProcessState& glo, const DeploymentSettings& deployment, sanaa::EntornoSanaa entorno,
                     QWidget* parent)
    : QWidget(parent, Qt::Window), glo_(glo), deployment_(deployment), entorno_(std::move(entorno)) {
    setObjectName(QStringLiteral("winCierre"));
    setWindowTitle(QStringLiteral("Cierre de pagos del SANAA"));
    // Any of the five helpers the caller left empty is replaced by a default here. The rest of the
    // class then uses them without testing for null, so a new helper needs its default here too.
    if (!entorno_.mensajes) {
        mensajesPropios_ = std::make_unique<clerk::MessageBoxSink>(this);
        entorno_.mensajes = mensajesPropios_.get();
    }
    if (!entorno_.pregunta) {
        preguntaPropia_ = std::make_unique<clerk::MessageBoxQuestion>(this);
        entorno_.pregunta = preguntaPropia_.get();
    }
    if (!entorno_.salida) {
        salidaPropia_ = std::make_unique<receipts::PrinterVoucherOutput>(this);
        entorno_.salida = salidaPropia_.get();
    }
    if (!entorno_.progreso)
        entorno_.progreso = [this] { return receipts::VoucherProgress::run(this); };
    if (!entorno_.reloj)
        entorno_.reloj = [] { return QDateTime::currentDateTime(); };
    ftp_ = new net::FtpClient(this);
    // start only begins the upload; its outcome arrives later through this signal.
    connect(ftp_, &net::FtpClient::finished, this, &winCierre::TerminoFTP);
    construir();
}

winCierre::~winCierre() = default;

void winCierre::mostrar(const QString& texto, const QString& titulo, clerk::Icon icono) {
    entorno_.mensajes->show(texto, titulo, icono);
}

// Called once, at the end of the constructor. It only builds the widgets; the list stays empty
// until abrir calls refrescar.
void winCierre::construir() {
    hojas_ = new QTabWidget(this);
    hojas_->setObjectName(QStringLiteral("SHEET1"));
    auto* tabAviso = new QWidget(hojas_);
    tabAviso->setObjectName(QStringLiteral("TAB1"));
    locAviso_ = new QLineEdit(tabAviso);
    locAviso_->setObjectName(QStringLiteral("SAN:NUMERODEAVISO"));
    auto* l1 = new QHBoxLayout(tabAviso);
    l1->addWidget(new QLabel(QStringLiteral("Aviso:")));
    l1->addWidget(locAviso_);
    auto* tabConf = new QWidget(hojas_);
    tabConf->setObjectName(QStringLiteral("TAB2"));
    locConfirmacion_ = new QLineEdit(tabConf);
    locConfirmacion_->setObjectName(QStringLiteral("SAN:CONFIRMACION"));
    auto* l2 = new QHBoxLayout(tabConf);
    l2->addWidget(new QLabel(QStringLiteral("Confirmacion:")));
    l2->addWidget(locConfirmacion_);
    hojas_->addTab(tabAviso, QStringLiteral("&Aviso"));
    hojas_->addTab(tabConf, QStringLiteral("&Confirmacion"));
    // Connected after both tabs are added: adding the first one emits currentChanged, and
    // refrescar would then use lista_ and the labels, which are created further down. Later tab
    // changes reload the list because the tab decides its order.
    connect(hojas_, &QTabWidget::currentChanged, this, [this] { refrescar(); });
    // textEdited fires only for the user's typing, not for text set by code.
    connect(locAviso_, &QLineEdit::textEdited, this, &winCierre::localizar);
    connect(locConfirmacion_, &QLineEdit::textEdited, this, &winCierre::localizar);

    lista_ = new QTreeWidget(this);
    lista_->setObjectName(QStringLiteral("LIST"));
    lista_->setRootIsDecorated(false);
    lista_->setUniformRowHeights(true);
    // The view does not take ownership of a delegate, so the list is given as its parent to have
    // it deleted along.
    lista_->setItemDelegate(new ColoresReversion(lista_));
    lista_->setHeaderLabels({QStringLiteral("Aviso"), QStringLiteral("Codigo Cajero"), QStringLiteral("Confirmacion"),
                             QStringLiteral("Monto"), QStringLiteral("Rev"), QStringLiteral("Autorizacion"),
                             QStringLiteral("Hora")});
    auto* reversion = new QLabel(QStringLiteral("Reversion"), this);
    reversion->setObjectName(QStringLiteral("HEADINGREVERSION"));
    reversion->setAlignment(Qt::AlignRight);

    fecha_ = new QLineEdit(this);
    fecha_->setObjectName(QStringLiteral("MOD:FECHA"));
    fecha_->setMaxLength(10);
    connect(fecha_, &QLineEdit::editingFinished, this, [this] {
        // The text must be a real date in this form. "31/02/2024" is not one, so the field goes
        // back to the date still held in MODFecha, while "05/03/2024" reloads the list for 5
        // March.
        const QDate d = QDate::fromString(fecha_->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (d.isValid())
            setFecha(d);
        else
            fecha_->setText(receipts::formatPicture(glo_.MODFecha, QStringLiteral("d6")));
    });
    calendario_ = boton(QStringLiteral("CALENDAR"), QStringLiteral("..."), this);
    connect(calendario_, &QPushButton::clicked, this, &winCierre::abrirCalendario);
    recuento_ = new QLabel(this);
    recuento_->setObjectName(QStringLiteral("LOC:RECUENTO"));
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("LOC:TOTALPAGOS"));
    archivoBtn_ = boton(QStringLiteral("BUTTON1"), QStringLiteral("Crear archivo y mandar al FTP"), this);
    connect(archivoBtn_, &QPushButton::clicked, this, &winCierre::CrearArchivoReconciliacion);
    imprimir_ = boton(QStringLiteral("PRINT"), QStringLiteral("&Print"), this);
    connect(imprimir_, &QPushButton::clicked, this, [this] {
        const receipts::VoucherResult r = sanaa::rptCierre(glo_, *entorno_.salida, entorno_.progreso);
        // Only a failure is reported; a cancelled print ends without a message.
        if (r.status == receipts::VoucherResult::Status::Failed)
            mostrar(r.error, QStringLiteral("Reporte de cierre"));
    });
    cerrar_ = boton(QStringLiteral("CLOSE"), QStringLiteral("Close"), this);
    connect(cerrar_, &QPushButton::clicked, this, &QWidget::close);
    auto* acceso = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F8), this);
    connect(acceso, &QShortcut::activated, this, [this] {
        // The same list of rights as in abrir; the two have to be kept equal.
        login::ds_SetAccess(QStringLiteral("Access|Reporte|Archivo FTP"), QString::fromLatin1(Area), glo_.APPNUM);
    });

    auto* arriba = new QHBoxLayout;
    arriba->addWidget(new QLabel(QStringLiteral("Fecha de pago:")));
    arriba->addWidget(fecha_);
    arriba->addWidget(calendario_);
    arriba->addStretch();
    arriba->addWidget(new QLabel(QStringLiteral("Recuento:")));
    arriba->addWidget(recuento_);
    arriba->addWidget(new QLabel(QStringLiteral("Pagos:")));
    arriba->addWidget(total_);
    auto* abajo = new QHBoxLayout;
    abajo->addWidget(archivoBtn_);
    abajo->addStretch();
    abajo->addWidget(imprimir_);
    abajo->addWidget(cerrar_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(arriba);
    layout->addWidget(hojas_);
    layout->addWidget(reversion);
    layout->addWidget(lista_, 1);
    layout->addLayout(abajo);
    resize(820, 520);
}

bool winCierre::abrir() {
    AreaSignIn s = signInToArea(glo_, QString::fromLatin1(Area), QStringLiteral("Access|Reporte|Archivo FTP"), false,
                                QStringLiteral("winCierre"));
    if (!s.opened)
        return false;
    signIn_ = std::move(s.signIn);
    storage::TypedTable<storage::Configuracion> t;
    std::optional<storage::Configuracion> c;
    // A table that does not open and a missing record 1 both leave `c` empty and share the message
    // below.
    if (t.open())
        c = t.get(QStringLiteral("CON:XCONCODIGO"), {1});
    if (!c) {
        mostrar(QStringLiteral("Error con archivo de configuracion"));
        // The sign-in was already stored, so it is ended before the opening is refused.
        signIn_.end();
        return false;
    }
    config_ = *c;
    // From here on changeEvent may ask for the rights, which needs the sign-in stored above.
    abierta_ = true;
    // Each opening starts on today's date, whatever day MODFecha held before.
    glo_.MODFecha = storage::clock::dayNumber(entorno_.reloj().date());
    aplicarDerechos();
    refrescar();
    return true;
}

// An invalid date is ignored and the list stays as it is. Every valid one reloads the list, even
// when it equals the current day.
void winCierre::setFecha(const QDate& fecha) {
    if (!fecha.isValid())
        return;
    glo_.MODFecha = storage::clock::dayNumber(fecha);
    refrescar();
}

// Two separate rules: the rights decide whether the print and file buttons are visible, and a
// running upload decides whether the controls are enabled. It is called again whenever either may
// have changed: on opening, on activation and at both ends of an upload.
void winCierre::aplicarDerechos() {
    const qint64 derechos = login::ds_Allowed(QString::fromLatin1(Area), signIn_.active() ? signIn_.handle() : glo_.APPNUM, 0);
    imprimir_->setVisible((derechos & DerechoReporte) != 0);
    archivoBtn_->setVisible((derechos & DerechoArchivoFtp) != 0);
    const bool libre = !subiendo();
    imprimir_->setEnabled(libre);
    archivoBtn_->setEnabled(libre);
    cerrar_->setEnabled(libre);
    calendario_->setEnabled(libre);
    fecha_->setEnabled(libre);
}

void winCierre::refrescar() {
    setCursor(Qt::BusyCursor);
    QString error;
    // The second tab orders by confirmation and the first by notice number; localizar relies on
    // the same choice.
    const auto orden = hojas_->currentIndex() == 1 ? sanaa::OrdenCierre::Confirmacion : sanaa::OrdenCierre::Aviso;
    filas_ = sanaa::pagosDelDia(glo_.MODFecha, orden, &error);
    // An error is reported, but the list is still rebuilt from whatever came back, so the rows of
    // the previous day do not stay on view.
    if (!error.isEmpty())
        mostrar(QStringLiteral("No se pudieron leer los pagos del SANAA: ") + error);
    lista_->clear();
    using receipts::formatPicture;
    for (const storage::SanaaAuditoria& f : filas_) {
        // Passing the list as parent appends the item, so row i of the list is always filas_[i].
        // localizar depends on this, and sorting the widget by itself would break it.
        auto* item = new QTreeWidgetItem(lista_);
        item->setText(0, formatPicture(f.NUMERODEAVISO, QStringLiteral("n_14")));
        item->setText(1, formatPicture(f.CODIGOCAJERO, QStringLiteral("s15")));
        item->setText(2, formatPicture(f.CONFIRMACION, QStringLiteral("s10")));
        item->setText(3, formatPicture(f.MONTO, QStringLiteral("n-14.2")));
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(4, f.Reversado == 1 ? QStringLiteral("SI") : QStringLiteral("NO"));
        item->setText(5, formatPicture(f.CODIGOSUPERVISOR, QStringLiteral("s20")));
        item->setText(6, formatPicture(f.HORAREVERSION, QStringLiteral("t7")));
        // The delegate asks each cell by its own index, so the flag has to be set on all seven
        // columns to colour the whole row.
        for (int c = 0; c < 7; ++c)
            item->setData(c, RolReversado, f.Reversado != 0);
    }
    // Computed from the rows just loaded, so the count and total match the list.
    const sanaa::TotalesCierre t = sanaa::CalcularTotalesCierre(filas_);
    recuento_->setText(formatPicture(t.recuento, QStringLiteral("n-7")));
    total_->setText(formatPicture(t.total, QStringLiteral("n-14.2")));
    // setText does not emit editingFinished, so writing the date back does not start another
    // reload.
    fecha_->setText(formatPicture(glo_.MODFecha, QStringLiteral("d6")));
    setCursor(Qt::ArrowCursor);
}

void winCierre::localizar(const QString& texto) {
    const QString buscado = texto.trimmed();
    // An emptied field leaves the current selection alone.
    if (buscado.isEmpty())
        return;
    // The first row at or after the typed value in the list's own order.
    const bool porAviso = hojas_->currentIndex() == 0;
    const qint64 aviso = sanaa::numeroDeTexto(buscado);
    for (int i = 0; i < filas_.size(); ++i) {
        // Works because the rows are in ascending order of the compared column. With notices 100,
        // 205 and 310, typing 200 selects 205, and 400 matches no row and leaves the selection
        // unchanged. Confirmations are compared as text, so "9" comes after "10".
        if (porAviso ? filas_[i].NUMERODEAVISO >= aviso : filas_[i].CONFIRMACION >= buscado) {
            lista_->setCurrentItem(lista_->topLevelItem(i));
            return;
        }
    }
}

void winCierre::abrirCalendario() {
    auto* dialogo = new QDialog(this);
    dialogo->setObjectName(QStringLiteral("CALENDARIO"));
    dialogo->setWindowTitle(QStringLiteral("Selecione Fecha"));
    // The dialog deletes itself once closed; nothing else keeps a pointer to it.
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    auto* cal = new QCalendarWidget(dialogo);
    cal->setObjectName(QStringLiteral("CALENDARIO:FECHA"));
    cal->setSelectedDate(storage::clock::dateOf(glo_.MODFecha));
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialogo);
    botones->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("CALENDARIO:OK"));
    botones->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CALENDARIO:CANCEL"));
    connect(botones, &QDialogButtonBox::accepted, dialogo, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, dialogo, &QDialog::reject);
    // Double-clicking a day, or pressing Enter on it, counts as OK.
    connect(cal, &QCalendarWidget::activated, dialogo, &QDialog::accept);
    // `cal` is a child of the dialog and still exists here, since deletion on close is deferred to
    // the event loop.
    connect(dialogo, &QDialog::accepted, this, [this, cal] { setFecha(cal->selectedDate()); });
    auto* layout = new QVBoxLayout(dialogo);
    layout->addWidget(cal);
    layout->addWidget(botones);
    // open returns at once, so the chosen date arrives through the accepted connection and not as
    // a result here.
    dialogo->open();
}

// Goes in steps that can each end it: write the file, check that FTP is in use, ask the user,
// build the job, start the upload. Stopping after the first step leaves the written file in the
// work folder.
void winCierre::CrearArchivoReconciliacion() {
    if (subiendo())
        return;
    setCursor(Qt::BusyCursor);
    QString ruta, error;
    const QDate fecha = storage::clock::dateOf(glo_.MODFecha);
    // Uses the configuration read in abrir, so a later change of the record counts only after the
    // window is opened again.
    const bool escrito = sanaa::CrearArchivoReconciliacion(config_, fecha, workfolder::get(), &ruta, &error);
    setCursor(Qt::ArrowCursor);
    if (!escrito) {
        mostrar(error, QStringLiteral("Archivo de reconciliacion"));
        return;
    }
    const QString nombre = QFileInfo(ruta).fileName();
    // Set as soon as the file exists, whether or not it is uploaded afterwards.
    glo_.ArchivoFTP = nombre;
    if (config_.USEFTP == 0)
        return;
    if (!entorno_.pregunta->ask(QStringLiteral("Quiere manda el archivo ") + nombre + QStringLiteral("|al FTP ") +
                                    config_.FTPSERVER.trimmed(),
                                QStringLiteral("FTP"), clerk::Icon::Question))
        return;
    net::FtpJob job;
    if (!sanaa::trabajoFtp(config_, deployment_, ruta, &job, &error)) {
        mostrar(error, QStringLiteral("FTP"));
        return;
    }
    // Stored before start, because TerminoFTP names the file in its messages.
    archivo_ = nombre;
    if (!ftp_->start(job))
        return;
    setCursor(Qt::BusyCursor);
    // Called after start, so that subiendo() already reports the upload and the controls are
    // blocked.
    aplicarDerechos();
}

void winCierre::TerminoFTP(const net::FtpResult& r) {
    setCursor(Qt::ArrowCursor);
    // Asks subiendo() again, so the controls blocked at the start return once it reports no
    // upload.
    aplicarDerechos();
    if (r.ok) {
        mostrar(QStringLiteral("Archivo ") + archivo_ + QStringLiteral(" subido al FTP ") + config_.FTPSERVER.trimmed() +
                    QStringLiteral(" Exitosamente!"),
                QStringLiteral("FTP"), clerk::Icon::Information);
    } else {
        mostrar(r.message, QStringLiteral("Error FTP"));
        // A failure while sending the file gets a second message with the file's name; failures at
        // other stages show only the client's own text.
        if (r.stage == net::FtpResult::Stage::Put)
            mostrar(QStringLiteral("error subiendo archivo ") + archivo_ + QStringLiteral(" al FTP"),
                    QStringLiteral("FTP"), clerk::Icon::Information);
    }
    // Emitted last, after the messages have been shown and the controls updated.
    emit subidaTerminada(r.ok);
}

void winCierre::closeEvent(QCloseEvent* event) {
    // Closing is refused during an upload, so the window is still there to receive its result.
    if (subiendo()) {
        event->ignore();
        return;
    }
    signIn_.end();
    // Keeps changeEvent from asking for rights once the sign-in has ended.
    abierta_ = false;
    event->accept();
}

void winCierre::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Reads the rights again each time the window becomes active, so a change made meanwhile shows
    // without reopening it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && abierta_)
        aplicarDerechos();
}

} // namespace vexa
