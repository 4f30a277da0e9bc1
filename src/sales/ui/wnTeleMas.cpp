/*
 * Connects the controls of the top-up and PIN window to a TeleMasController and draws its view.
 * Input flows one way, from a control's signal into a controller setter or command, and returns
 * through the cambio signal to mostrarVista(), which writes to the input controls only where they
 * differ. The constructor builds everything but starts nothing; abrir() must follow to sign in the
 * clerk, attach the receipt side and start the timer. The timer drives both the controller's
 * waiting and the ticker, and closing is refused while the controller says so.
 */
#include "sales/ui/wnTeleMas.h"

#include "platform/Scrambler.h"
#include "platform/login/Login.h"
#include "platform/print/PrinterDriver.h"
#include "platform/ui/Boton.h"
#include "platform/ui/ClerkDialogs.h"
#include "platform/ui/TeclaBoton.h"
#include "platform/ui/Teclado.h"
#include "receipts/ReceiptPrinter.h"
#include "receipts/SaleRecording.h"
#include "receipts/recibos/RecibosTeleMas.h"
#include "receipts/ui/VoucherReports.h"
#include "receipts/ui/Vouchers.h"
#include "sales/ui/FavoritosPanel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vexa {

namespace {
constexpr const char* Area = "wnTeleMas";
constexpr const char* Titulo = "Ventas Recarga Prepago Celular";

// Turns the picture name in the view into a resource path. Any name other than the two tested, an
// empty one included, gives the kolbi picture.
QString imagen(const QString& nombre) {
    if (nombre == QLatin1String("~virtualis1.jpg"))
        return QStringLiteral(":/main/fullmovil.png");
    if (nombre == QLatin1String("~tuyo_grande.jpg"))
        return QStringLiteral(":/main/boton_tuyo.png");
    return QStringLiteral(":/main/kolbi.png");
}

using ui::boton;

// Setting an equal text would still move the cursor to the end, which would disturb a clerk typing
// in the middle of a number.
void ponerTexto(QLineEdit* e, const QString& text) {
    if (e->text() != text)
        e->setText(text);
}
} // namespace

wnTeleMas::wnTeleMas(const QString& modo, ProcessState& glo, const DeploymentSettings& deployment,
                     EntornoVentanaTeleMas entorno, QWidget* parent)
    : QWidget(parent), modo_(modo), glo_(glo), deployment_(deployment), entorno_(std::move(entorno)) {
    setObjectName(QString::fromLatin1(Area));
    setWindowTitle(QString::fromLatin1(Titulo));
    // The default clock counts hundredths of a second: 12,345 ms becomes 1234. A clock given from
    // outside has to use the same unit, since its value goes straight to avanzarTicker().
    if (!entorno_.reloj)
        entorno_.reloj = [] { return QDateTime::currentMSecsSinceEpoch() / 10; };

    telemas::EntornoTeleMas e;
    e.mostrar = [this](const link::LinkMessage& m) { mostrarMensaje(m); };
    e.confirmar = [this](const telemas::Confirmacion& c) {
        return confirmarEnVentana(this, entorno_.confirmar, c);
    };
    e.hoy = entorno_.hoy;
    e.openTimeoutMs = entorno_.openTimeoutMs;
    // Made before construir(), whose connections forward to it. It is a child of the window, so it
    // outlives the window's own members and is deleted with the QObject base.
    controller_ = new telemas::TeleMasController(modo, glo_, deployment_, e, this);

    construir();
    ui::teclado::formulario(this); // Enter moves to the next field; on a button it presses the button
    connect(controller_, &telemas::TeleMasController::cambio, this, &wnTeleMas::mostrarVista);
    // Queued, so that close() runs from the event loop after the controller's emitting function
    // has returned, not in the middle of it.
    connect(controller_, &telemas::TeleMasController::cerrar, this, &QWidget::close, Qt::QueuedConnection);
    connect(controller_, &telemas::TeleMasController::seleccionarTab, this, &wnTeleMas::seleccionarTab);
    // With the whole amount selected, the next digit typed replaces it.
    connect(controller_, &telemas::TeleMasController::enfocarMonto, this, [this] {
        monto_->setFocus();
        monto_->selectAll();
    });

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Temporizador"));
    // A tick can lead to a message box or a confirmation, which turn the event loop, and the
    // window may be gone when it returns. The controller goes with it, so the ticker is advanced
    // only if the window is still there.
    connect(timer_, &QTimer::timeout, this, [this] {
        QPointer<wnTeleMas> alive(this);
        controller_->tick();
        if (alive)
            controller_->avanzarTicker(entorno_.reloj());
    });
    mostrarVista();
}

wnTeleMas::~wnTeleMas() {
    // Runs while recibos_ still exists, because members are destroyed after this body. After a
    // normal close it is the second call, closeEvent() having made the first, so cerrando() has to
    // bear being repeated.
    controller_->cerrando();
}

std::function<QWidget*(QWidget*, const QString&)>
wnTeleMas::fabrica(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentanaTeleMas entorno) {
    // glo is captured by reference and must outlive the factory; deployment and the surroundings
    // are copied. The text from the action table is passed on as the mode, which the common
    // factory for other windows ignores.
    return fabricaVentana<wnTeleMas>([&glo, deployment, entorno](QWidget* parent, const QString& modo) {
        return new wnTeleMas(modo, glo, deployment, entorno, parent);
    });
}

void wnTeleMas::mostrarMensaje(const link::LinkMessage& m) {
    mostrarEnVentana(this, entorno_.mostrar, m);
}

// ---- Building ----

void wnTeleMas::construir() {
    // PIN tab: the seven value buttons and the English switch.
    sheet1_ = new QTabWidget(this);
    sheet1_->setObjectName(QStringLiteral("SHEET1"));
    auto* tab1 = new QWidget(sheet1_);
    tab1->setObjectName(QStringLiteral("TAB1"));
    auto* grid = new QGridLayout(tab1);
    const auto& botones = telemas::botonesValor();
    // Matched to the buttons by index, F2 for the first and F8 for the seventh. If NumeroBotones
    // grows, this array must grow too, or the loop reads past its end.
    const Qt::Key teclas[] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5,
                              Qt::Key_F6, Qt::Key_F7, Qt::Key_F8};
    for (int i = 0; i < telemas::NumeroBotones; ++i) {
        QPushButton* b =
            boton(QString::fromLatin1(botones[i].control), QString::fromUtf8(botones[i].caption), tab1);
        ui::fijarTecla(b, QKeySequence(teclas[i]));
        b->setMinimumHeight(40);
        connect(b, &QPushButton::clicked, this, [this, i] { controller_->venderPin(i); });
        // Two columns filled row by row: index 5 goes to row 2, column 1, and index 6 to row 3,
        // column 0. That leaves row 4 free for the check box.
        grid->addWidget(b, i / 2, i % 2);
        valores_[i] = b;
    }
    ingles_ = new QCheckBox(QStringLiteral("Imprimir En Ingles"), tab1);
    ingles_->setObjectName(QStringLiteral("LOC:IMPRIMIRENINGLES"));
    connect(ingles_, &QCheckBox::toggled, this, [this](bool on) { controller_->setImprimirEnIngles(on); });
    grid->addWidget(ingles_, 4, 0, 1, 2);
    sheet1_->addTab(tab1, QStringLiteral("&PINES ELECTRONICOS"));

    // Top-up tab with its inner sheet.
    auto* tab2 = new QWidget(sheet1_);
    tab2->setObjectName(QStringLiteral("TAB2"));
    sheet2_ = new QTabWidget(tab2);
    sheet2_->setObjectName(QStringLiteral("SHEET2"));
    auto* tab2Layout = new QVBoxLayout(tab2);
    tab2Layout->addWidget(sheet2_);

    auto* tab3 = new QWidget(sheet2_);
    tab3->setObjectName(QStringLiteral("TAB3"));
    auto* form = new QGridLayout(tab3);
    nombreSelect_ = new QLineEdit(tab3);
    nombreSelect_->setObjectName(QStringLiteral("LOC:NOMBRESELECT"));
    nombreSelect_->setReadOnly(true);
    nombreSelect_->setFocusPolicy(Qt::NoFocus);
    numero_ = new QLineEdit(tab3);
    numero_->setObjectName(QStringLiteral("LOC:NUMERO"));
    numero_->setMaxLength(15);
    // textChanged also fires when mostrarVista() sets the text, so the controller can get its own
    // value back.
    connect(numero_, &QLineEdit::textChanged, this, [this](const QString& t) { controller_->setNumero(t); });
    limpiar_ = boton(QStringLiteral("BUTTON7"), QStringLiteral("&Limpiar"), tab3);
    connect(limpiar_, &QPushButton::clicked, this, [this] { controller_->limpiar(); });
    ocupado_ = new QLabel(QStringLiteral("Procesando..."), tab3);
    ocupado_->setObjectName(QStringLiteral("IMAGE7"));
    monto_ = new QLineEdit(tab3);
    monto_->setObjectName(QStringLiteral("LOC:MONTOTA"));
    // Accepts an optional minus and up to nine digits, so the conversion below cannot overflow. An
    // empty field or a lone minus is allowed while typing and converts to 0.
    monto_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,9}")), monto_));
    connect(monto_, &QLineEdit::textChanged, this,
            [this](const QString& t) { controller_->setMontoTA(t.trimmed().toLongLong()); });
    recargar_ = boton(QStringLiteral("BUTTON5"), QStringLiteral("&Recargar"), tab3);
    connect(recargar_, &QPushButton::clicked, this, [this] { controller_->recargar(); });
    progreso_ = new QProgressBar(tab3);
    progreso_->setObjectName(QStringLiteral("PROGRESSBAR"));
    progreso_->setRange(0, telemas::TickAbandono);
    progreso_->setTextVisible(false);
    espera_ = new QLabel(tab3);
    espera_->setObjectName(QStringLiteral("LOC:ENESPERADERESPUESTA"));
    auto* aviso = new QLabel(
        QStringLiteral("Asegurese que el numero y el monto este correcto NO hay reversiones para recargas!"),
        tab3);
    aviso->setObjectName(QStringLiteral("AVISO"));
    aviso->setWordWrap(true);
    auto* promptNumero = new QLabel(QStringLiteral("Telefono:"), tab3);
    promptNumero->setBuddy(numero_);
    auto* promptMonto = new QLabel(QStringLiteral("Monto:"), tab3);
    promptMonto->setBuddy(monto_);
    form->addWidget(nombreSelect_, 0, 1, 1, 2);
    form->addWidget(promptNumero, 1, 0);
    form->addWidget(numero_, 1, 1);
    form->addWidget(limpiar_, 1, 2);
    form->addWidget(ocupado_, 1, 3);
    form->addWidget(promptMonto, 2, 0);
    form->addWidget(monto_, 2, 1);
    form->addWidget(recargar_, 2, 2);
    form->addWidget(progreso_, 3, 0, 1, 3);
    form->addWidget(espera_, 3, 3);
    form->addWidget(aviso, 4, 0, 1, 4);
    // Puts the amount right after the number and the top-up button after the amount, passing over
    // the clear button that was created between them.
    setTabOrder(numero_, monto_);
    setTabOrder(monto_, recargar_);
    sheet2_->addTab(tab3, QStringLiteral("Recarga"));

    auto* tab4 = new QWidget(sheet2_);
    tab4->setObjectName(QStringLiteral("TAB4"));
    mensajeTA_ = new QPlainTextEdit(tab4);
    mensajeTA_->setObjectName(QStringLiteral("LOC:MENSAJETA"));
    mensajeTA_->setReadOnly(true);
    auto* regresar = boton(QStringLiteral("BUTTON12"), QStringLiteral("Regresar a venta de PINES"), tab4);
    connect(regresar, &QPushButton::clicked, this, [this] { controller_->regresarAPines(); });
    auto* tab4Layout = new QVBoxLayout(tab4);
    tab4Layout->addWidget(mensajeTA_);
    tab4Layout->addWidget(regresar);
    sheet2_->addTab(tab4, QStringLiteral("Mensaje"));

    auto* tab5 = new QWidget(sheet2_);
    tab5->setObjectName(QStringLiteral("TAB5"));
    favoritos_ = new FavoritosPanel(tab5);
    favoritos_->setMessageSink([this](const link::LinkMessage& m) { mostrarMensaje(m); });
    favoritos_->setConfirmarBorrar(entorno_.confirmarBorrar);
    // The favourite goes to the controller and not into the fields; mostrarVista() fills name and
    // number from the view.
    connect(favoritos_, &FavoritosPanel::seleccionado, this,
            [this](const storage::NumeroFavorito& f) { controller_->seleccionarFavorito(f); });
    auto* tab5Layout = new QVBoxLayout(tab5);
    tab5Layout->setContentsMargins(0, 0, 0, 0);
    tab5Layout->addWidget(favoritos_);
    sheet2_->addTab(tab5, QStringLiteral("Favoritos"));
    sheet1_->addTab(tab2, QStringLiteral("&TIEMPO AIRE"));
    // The order must be that of telemas::Tab and of the view's tabVisible: tabWidget() indexes by
    // the enum's value, and mostrarVista() takes the first two as pages of the outer sheet and the
    // rest as pages of the inner one.
    tabs_ = {tab1, tab2, tab3, tab4, tab5};

    // Around the sheet: the operator's picture, the ticker, "Recargar de nuevo" and the close button.
    imagen4_ = new QLabel(this);
    imagen4_->setObjectName(QStringLiteral("IMAGE4"));
    imagen4_->setAlignment(Qt::AlignCenter);
    ticker_ = new QLabel(this);
    ticker_->setObjectName(QStringLiteral("TT:TICKERTAPE"));
    // Room for 35 of the letter M in the window's font, so that the label does not get narrower
    // than that when the ticker text is short.
    ticker_->setMinimumWidth(fontMetrics().horizontalAdvance(QString(35, QLatin1Char('M'))));
    ticker_->setStyleSheet(
        QStringLiteral("QLabel { background: #202020; color: #ffd000; font-weight: bold; }"));
    deNuevo_ = new QCheckBox(QStringLiteral("Recargar de nuevo"), this);
    deNuevo_->setObjectName(QStringLiteral("LOC:RECARGARDENUEVO"));
    connect(deNuevo_, &QCheckBox::toggled, this, [this](bool on) { controller_->setRecargarDeNuevo(on); });
    auto* cerrar = boton(QStringLiteral("CLOSE"), QStringLiteral("F10 = Cerrar esta ventana"), this);
    ui::fijarTecla(cerrar, QKeySequence(Qt::Key_F10));
    connect(cerrar, &QPushButton::clicked, this, &QWidget::close);

    auto* acceso = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F8), this);
    acceso->setObjectName(QStringLiteral("AsignarAcceso"));
    connect(acceso, &QShortcut::activated, this, [this] {
        login::ds_SetAccess(QStringLiteral("Access"), QString::fromLatin1(Area), glo_.APPNUM);
    });

    auto* side = new QVBoxLayout;
    side->addWidget(imagen4_);
    side->addStretch();
    side->addWidget(deNuevo_);
    side->addWidget(cerrar);
    auto* top = new QHBoxLayout;
    top->addWidget(sheet1_, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ticker_);
}

QWidget* wnTeleMas::tabWidget(telemas::Tab tab) const {
    return tabs_[int(tab)];
}

// ---- Opening and closing ----

bool wnTeleMas::abrir() {
    AreaSignIn s = signInToArea(glo_, QString::fromLatin1(Area), QStringLiteral("Access"), true,
                                QStringLiteral("wnVentasZun"));
    // Nothing has been started yet, so the factory can simply delete the window on false.
    if (!s.opened)
        return false;
    // Kept in the window because the sign-in lasts as long as it is open; closeEvent() ends it.
    signIn_ = std::move(s.signIn);
    derechos_ = s.rights;
    setWindowTitle(QString::fromLatin1(Titulo) + QStringLiteral(" Vendedor: ") +
                   login::ds_CurrentName(glo_.APPNUM).trimmed());
    // From here on event() asks for the rights again at each activation; before the sign-in there
    // is no clerk to ask about.
    abierta_ = true;
    // The receipts print with the clerk who signed in here.
    recibos_ = std::make_unique<RecibosVentana<receipts::RecibosTeleMas>>(LadoRecibos::Partes{
        this, glo_, deployment_, [this]() -> const storage::Configuracion& { return controller_->configuracion(); },
        [this](const link::LinkMessage& m) { mostrarMensaje(m); }, entorno_.impresora, entorno_.comprobantes,
        entorno_.pregunta});
    // The receipt side is attached before the controller opens, so that whatever the opening sets
    // going already finds it. It reads the configuration through a callback into the controller,
    // not from a copy made here.
    controller_->setRecibos(recibos_->puente.get());
    favoritos_->refrescar();
    controller_->abrir();
    // With an interval of 0 the timer never starts, and ticks must come from outside.
    if (entorno_.intervaloTickMs > 0)
        timer_->start(entorno_.intervaloTickMs);
    mostrarVista();
    return true;
}

void wnTeleMas::closeEvent(QCloseEvent* event) {
    if (!controller_->puedeCerrar()) {
        event->ignore(); // a sale waits for its reply
        return;
    }
    // Reached only when the controller allows closing. The timer stops first, so no further tick
    // reaches a controller that has been told the window is closing.
    timer_->stop();
    controller_->cerrando();
    signIn_.end();
    abierta_ = false;
    event->accept();
}

bool wnTeleMas::event(QEvent* event) {
    // Rights may have changed while another window was in front, for instance through the access
    // window. The event itself is still passed on to QWidget.
    if (event->type() == QEvent::WindowActivate && abierta_)
        derechos_ = login::ds_Allowed(QString::fromLatin1(Area), glo_.APPNUM, 0); // asked again
    return QWidget::event(event);
}

// ---- Showing ----

void wnTeleMas::seleccionarTab(telemas::Tab tab) {
    if (tab == telemas::Tab::TAB1 || tab == telemas::Tab::TAB2) {
        sheet1_->setCurrentWidget(tabWidget(tab));
        return;
    }
    // The other tabs lie inside TAB2, so the outer sheet has to be turned to it as well. Choosing
    // TAB4, for example, shows TAB2 outside and TAB4 inside; otherwise the inner page would change
    // unseen.
    sheet1_->setCurrentWidget(tabWidget(telemas::Tab::TAB2));
    sheet2_->setCurrentWidget(tabWidget(tab));
}

void wnTeleMas::mostrarVista() {
    // Called for each cambio, also while the clerk types, so it has to be repeatable without side
    // effects. Setting an input control fires its signal back into the controller; the comparisons
    // below end that circle once both sides agree.
    const telemas::Vista& v = controller_->vista();
    for (int i = 0; i < 5; ++i) {
        QTabWidget* sheet = i < 2 ? sheet1_ : sheet2_;
        // Indexes 0 and 1 belong to the outer sheet, 2 to 4 to the inner one. indexOf() finds the
        // page by its widget, so the position in the sheet need not match the index here.
        sheet->setTabVisible(sheet->indexOf(tabs_[i]), v.tabVisible[i]);
    }
    for (int i = 0; i < telemas::NumeroBotones; ++i) {
        valores_[i]->setVisible(!v.botonOculto[i]);
        valores_[i]->setEnabled(v.botonHabilitado[i]);
    }
    recargar_->setEnabled(v.recargarHabilitado);
    ocupado_->setVisible(v.ocupado);
    // QProgressBar ignores a value outside its range and would keep the old one, so the wait is
    // held between 0 and TickAbandono. The label beside it shows the unlimited number.
    progreso_->setValue(int(qBound(qint64(0), v.espera, qint64(telemas::TickAbandono))));
    espera_->setText(QString::number(v.espera));
    ponerTexto(numero_, v.numero);
    ponerTexto(nombreSelect_, v.nombreSelect);
    // Compared as numbers, not as texts: a typed "0500" equals 500 and stays as typed, and a lone
    // minus equals 0 and is not wiped. An amount of 0 set by the controller empties the field.
    if (monto_->text().trimmed().toLongLong() != v.montoTA)
        monto_->setText(v.montoTA == 0 ? QString() : QString::number(v.montoTA));
    if (deNuevo_->isChecked() != v.recargarDeNuevo)
        deNuevo_->setChecked(v.recargarDeNuevo);
    if (ingles_->isChecked() != v.imprimirEnIngles)
        ingles_->setChecked(v.imprimirEnIngles);
    // Setting the text again would throw the reader's scroll position and selection back to the
    // start.
    if (mensajeTA_->toPlainText() != v.mensajeTA)
        mensajeTA_->setPlainText(v.mensajeTA);
    // The name last shown is kept as a property on the label, so the picture is loaded only when
    // the name changes and not on every update.
    if (imagen4_->property("imagen").toString() != v.imagen4) {
        imagen4_->setProperty("imagen", v.imagen4);
        imagen4_->setPixmap(QPixmap(imagen(v.imagen4)));
    }
    ticker_->setText(v.ticker);
    // Busy while either kind of sale is under way: a top-up counts its wait in espera, while a PIN
    // sale is asked of the controller.
    setCursor(v.espera > 0 || controller_->ventaPinPendiente() ? Qt::BusyCursor : Qt::ArrowCursor);
}

} // namespace vexa
