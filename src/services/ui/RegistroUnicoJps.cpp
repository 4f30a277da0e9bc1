/*
 * Adds two tabs to the lottery window and ties its search and pay buttons to a jps::RegistroUnico
 * controller. Clicks pass the typed key or the selected row to the controller, and its cambio
 * signal makes mostrar copy the controller's view back into the widgets. To record a payment the
 * controller calls back into registrar, which hands it to Recibos, the holder of the sale flow's
 * question, printer and vouchers. An event filter on the window holds back its closing while the
 * controller does not allow it.
 */
#include "services/ui/RegistroUnicoJps.h"

#include "platform/Scrambler.h"
#include "platform/login/Login.h"
#include "platform/print/PrinterDriver.h"
#include "platform/ui/ClerkDialogs.h"
#include "receipts/ReceiptPrinter.h"
#include "receipts/SaleRecording.h"
#include "receipts/recibos/ReciboRegistroUnico.h"
#include "receipts/ui/VoucherReports.h"
#include "receipts/ui/Vouchers.h"
#include "sales/link/Requests.h"
#include "services/ui/wnJPS.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vexa {

namespace {
// The length limit also applies to setText, so a longer value coming from the view is cut to largo
// characters.
QLineEdit* campo(const QString& name, int largo, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(largo);
    e->setReadOnly(true);
    return e;
}
// Writes only when the text differs, because setText drops the selection and moves the cursor, and
// mostrar runs at every change signal.
void poner(QLineEdit* e, const QString& texto) {
    if (e->text() != texto)
        e->setText(texto);
}
} // namespace

// The payment's recording: the sale flow with the window's dialogs, printer and vouchers.
struct RegistroUnicoJps::Recibos : receipts::TopUpWindow {
    // Adapts the window's link::MessageSink to the clerk::MessageSink that the receipt code
    // expects, so messages from the recording and from the controller come out in the same place.
    // Note that Message takes the title before the text, the reverse of show.
    class Mensajes : public clerk::MessageSink {
      public:
        explicit Mensajes(link::MessageSink sink) : sink_(std::move(sink)) {}
        void show(const QString& text, const QString& title, clerk::Icon icon) override {
            link::showMessage(sink_, clerk::Message{title, text, icon});
        }

      private:
        link::MessageSink sink_;
    };

    // Takes each helper from the environment or, where it is null, builds a default kept in a
    // pointer ending in Propia. Borrowed helpers must outlive this object. It reads w_ and
    // deployment_ of its owner, so it can only be built once those are set.
    Recibos(RegistroUnicoJps* ru, const EntornoVentanaJps& e, link::MessageSink sink)
        : ru(ru), mensajes(std::move(sink)), scrambler(link::deploymentScrambler(ru->deployment_)) {
        pregunta = e.pregunta;
        if (!pregunta) {
            preguntaPropia = std::make_unique<clerk::MessageBoxQuestion>(&ru->w_);
            pregunta = preguntaPropia.get();
        }
        PrinterDriver* driver = e.impresora;
        if (!driver) {
            impresoraPropia = std::make_unique<CupsPrinterDriver>();
            driver = impresoraPropia.get();
        }
        printer = std::make_unique<receipts::ReceiptPrinter>(*driver, ru->deployment_, mensajes);
        // This one may stay null; registrar then builds the voucher printing anew for each
        // payment.
        comprobantes = e.comprobantes;
    }

    // These two stay empty: what the tabs show comes from the controller's view through mostrar.
    void clearForAnother() override {}
    void resetWaiting() override {}
    // The call is queued, so the window closes from the event loop after the running recording has
    // returned, not underneath it.
    void close() override { QMetaObject::invokeMethod(&ru->w_, "close", Qt::QueuedConnection); }

    // Runs the sale flow for one payment. The configuration and the clerk's name and login are
    // read here, at the time of the payment, not when the window was opened.
    void registrar(const jps::PagoRU& pago) {
        const storage::Configuracion& config = ru->w_.controller().configuracion();
        const QString nombre = login::ds_CurrentName(ru->glo_.APPNUM);
        receipts::VoucherSink* vouchers = comprobantes;
        // Both pointers sit outside the block so that they last through RegistrarPagoRU. The
        // reports are built on the printer and declared after it, so they are destroyed first.
        std::unique_ptr<receipts::VoucherPrinter> impresora;
        std::unique_ptr<receipts::VoucherReports> reportes;
        if (!vouchers) {
            impresora = std::make_unique<receipts::VoucherPrinter>(ru->glo_, ru->deployment_);
            reportes = std::make_unique<receipts::VoucherReports>(*impresora, config, nombre, mensajes);
            vouchers = reportes.get();
        }
        receipts::DatosRU datos{pago.recibo.EVENTO, pago.nombre, pago.id, pago.nombreEvento};
        if (reportes)
            reportes->ruVentas = receipts::ruVentasRU(pago.venta, datos); // printRUWindows prints from it
        // The braces fill the context by position, so a change in the order of its members has to
        // be followed here.
        receipts::SaleContext ctx{config,   ru->glo_,   ru->deployment_, login::ds_CurrentLogin(ru->glo_.APPNUM),
                                  nombre,   scrambler,  ventas,          *printer,
                                  mensajes, *pregunta,  *vouchers};
        receipts::RegistrarPagoRU(pago.venta, datos, ctx, ruVentas, *this);
    }

    RegistroUnicoJps* ru;
    Mensajes mensajes;
    Scrambler scrambler;
    receipts::TableVentasStore ventas;
    receipts::TableRUVentasStore ruVentas;
    // After construction pregunta is never null: it points either to the environment's question or
    // to preguntaPropia.
    clerk::YesNoQuestion* pregunta = nullptr;
    receipts::VoucherSink* comprobantes = nullptr;
    std::unique_ptr<clerk::MessageBoxQuestion> preguntaPropia;
    std::unique_ptr<CupsPrinterDriver> impresoraPropia;
    // Declared after impresoraPropia so that it is destroyed before the driver it was built on.
    std::unique_ptr<receipts::ReceiptPrinter> printer;
};

// The object is a child of the window and is deleted with it. The window's sheet, controller, key
// field and buttons have to exist already, because the constructor adds to them, connects to them
// or looks them up.
RegistroUnicoJps::RegistroUnicoJps(wnJPS& ventana, ProcessState& glo, const DeploymentSettings& deployment,
                                   const EntornoVentanaJps& entorno)
    : QObject(&ventana), w_(ventana), glo_(glo), deployment_(deployment) {
    // One sink serves both the controller and Recibos. Without one from the environment, messages
    // appear in boxes over the window.
    link::MessageSink sink = entorno.mostrar;
    if (!sink)
        sink = [this](const link::LinkMessage& m) {
            clerk::MessageBoxSink box(&w_);
            box.show(m.text, m.title, m.icon);
        };
    // Built before the controller, whose callbacks for questions and for recording go through
    // recibos_.
    recibos_ = std::make_unique<Recibos>(this, entorno, sink);

    jps::EntornoRU e;
    e.mostrar = sink;
    e.preguntar = [this](const QString& texto, const QString& titulo) {
        return recibos_->pregunta->ask(texto, titulo, clerk::Icon::Exclamation);
    };
    e.registrar = [this](const jps::PagoRU& pago) { registrar(pago); };
    // The login and the name are looked up at each call, so they follow the clerk signed in at
    // that moment.
    e.vendedor = [this] { return login::ds_CurrentLogin(glo_.APPNUM); };
    e.nombreVendedor = [this] { return login::ds_CurrentName(glo_.APPNUM); };
    e.openTimeoutMs = entorno.openTimeoutMs;
    e.tickIntervalMs = entorno.intervaloTickMsRU;
    e.hoy = entorno.fechaHoy;
    // As a QObject child the controller is deleted after this class's members, recibos_ included,
    // so its destructor must not use the callbacks given above.
    controller_ = new jps::RegistroUnico(ventana.controller(), glo_, deployment_, e, this);

    // "Registro Unico": the search's type and its fields.
    auto* tab = new QWidget(ventana.hoja());
    tab->setObjectName(QStringLiteral("TAB_REGISTROUNICO"));
    auto* tipo = new QGroupBox(QStringLiteral("Tipo Busqueda"), tab);
    tipo->setObjectName(QStringLiteral("LOC:TIPOBUSQUEDA"));
    auto* grupo = new QButtonGroup(tipo);
    auto* tipoLayout = new QHBoxLayout(tipo);
    const struct {
        const char* nombre;
        const char* texto;
        int valor;
    } tipos[] = {{"OPTION_TIQUETE", "Tiquete", jps::PorTiquete},
                 {"OPTION_CEDULA", "Cedula", jps::PorCedula},
                 {"OPTION_TELEFONO", "Telefono", jps::PorTelefono}};
    // Each button's id is its search type, so idClicked can feed setTipo directly. That signal
    // answers clicks only: the initial check on PorTiquete does not reach the controller, whose
    // own starting type has to agree with it.
    for (const auto& t : tipos) {
        auto* r = new QRadioButton(QString::fromLatin1(t.texto), tipo);
        r->setObjectName(QString::fromLatin1(t.nombre));
        r->setChecked(t.valor == jps::PorTiquete);
        grupo->addButton(r, t.valor);
        tipoLayout->addWidget(r);
    }
    connect(grupo, &QButtonGroup::idClicked, controller_, &jps::RegistroUnico::setTipo);
    auto* imagen = new QLabel(QStringLiteral("Registro Unico"), tab);
    imagen->setObjectName(QStringLiteral("IMAGE_RU"));
    recibo_ = campo(QStringLiteral("LOC:RU_RECIBO"), 20, tab);
    servicio_ = campo(QStringLiteral("LOC:RU_NOMBRESERVICIO"), 50, tab);
    evento_ = campo(QStringLiteral("LOC:RU_NOMBREEVENTO"), 50, tab);
    monto_ = campo(QStringLiteral("LOC:RU_MONTO"), 20, tab);
    nombre_ = campo(QStringLiteral("XML:NOMBRE"), 50, tab);
    id_ = campo(QStringLiteral("XML:ID"), 50, tab);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Recibo:"), recibo_);
    form->addRow(QStringLiteral("Nombre Servicio:"), servicio_);
    form->addRow(QStringLiteral("Nombre Evento:"), evento_);
    form->addRow(QStringLiteral("Monto:"), monto_);
    form->addRow(QStringLiteral("Nombre:"), nombre_);
    form->addRow(QStringLiteral("ID:"), id_);
    auto* l = new QVBoxLayout(tab);
    l->addWidget(tipo);
    l->addWidget(imagen);
    l->addLayout(form);
    l->addStretch();
    ventana.hoja()->addTab(tab, QStringLiteral("Registro Unico"));

    // The customer's receipts.
    auto* tabLista = new QWidget(ventana.hoja());
    tabLista->setObjectName(QStringLiteral("TAB_RECIBOSRU"));
    // Row i of this table stands for entry i of the view's recibos, and the row number is what
    // PagarEvento receives. Letting the clerk sort the table would break that match and could pay
    // a different receipt.
    ruq_ = new QTableWidget(0, 3, tabLista);
    ruq_->setObjectName(QStringLiteral("RUQ"));
    ruq_->setHorizontalHeaderLabels({QStringLiteral("Recibo"), QStringLiteral("Evento"), QStringLiteral("Monto")});
    ruq_->setSelectionBehavior(QAbstractItemView::SelectRows);
    ruq_->setSelectionMode(QAbstractItemView::SingleSelection);
    ruq_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ruq_->verticalHeader()->setVisible(false);
    ruq_->horizontalHeader()->setStretchLastSection(true);
    auto* ll = new QVBoxLayout(tabLista);
    ll->addWidget(ruq_);
    ventana.hoja()->addTab(tabLista, QStringLiteral("Recibos"));

    // These widgets belong to the window and are found by object name. If a name changes there,
    // the pointer is null and the checks below leave that part unconnected without an error.
    cedula_ = ventana.findChild<QLineEdit*>(QStringLiteral("LOC:CEDULA"));
    buscar_ = ventana.findChild<QPushButton*>(QStringLiteral("BUTTON_BUSCAR"));
    pagar_ = ventana.findChild<QPushButton*>(QStringLiteral("BUTTON_PAGAREVENTO"));
    if (buscar_) {
        buscar_->setEnabled(true);
        // The key is handed over at the click and before Buscar, so the search uses the text as it
        // stands now.
        connect(buscar_, &QPushButton::clicked, this, [this] {
            if (cedula_)
                controller_->setLlave(cedula_->text());
            controller_->Buscar();
        });
    }
    if (pagar_) {
        pagar_->setEnabled(true);
        connect(pagar_, &QPushButton::clicked, this, [this] {
            // No selection is passed on as -1; with the second row selected the controller gets 1.
            const QModelIndexList filas = ruq_->selectionModel()->selectedRows();
            controller_->PagarEvento(filas.isEmpty() ? -1 : filas.first().row());
        });
    }
    connect(controller_, &jps::RegistroUnico::cambio, this, &RegistroUnicoJps::mostrar);
    // Receipts found show at once: the sheet turns to "Recibos", where the clerk chooses the one to pay.
    connect(controller_, &jps::RegistroUnico::encontrados, this, [this, tabLista](int cuantos) {
        if (cuantos > 0)
            w_.hoja()->setCurrentWidget(tabLista);
    });
    // "Buscar" rests while a prize claim holds the web link.
    connect(&ventana.controller(), &jps::JpsController::cambio, this, &RegistroUnicoJps::mostrar);
    // Queued, so the controller code that emits the signal finishes before the window begins to
    // close.
    connect(controller_, &jps::RegistroUnico::cerrar, &ventana, &QWidget::close, Qt::QueuedConnection);
    ventana.installEventFilter(this);
}

// Defined here because destroying the unique_ptr needs the full Recibos type, which the header
// only declares.
RegistroUnicoJps::~RegistroUnicoJps() = default;

// Sees the window's Close event before the window does. Ignoring it and returning true keeps the
// window open. The search is dropped only when the lottery controller also lets the window close;
// otherwise the window would stay open with its search lost. In that case and in the others the
// event goes on to the window.
bool RegistroUnicoJps::eventFilter(QObject* object, QEvent* event) {
    if (object == &w_ && event->type() == QEvent::Close) {
        if (!controller_->puedeCerrar()) {
            event->ignore(); // a payment waits for its reply
            return true;
        }
        if (w_.controller().puedeCerrar())
            controller_->cancelarBusqueda(); // the window closes: a search moves no money
    }
    return QObject::eventFilter(object, event);
}

void RegistroUnicoJps::registrar(const jps::PagoRU& pago) {
    recibos_->registrar(pago);
}

// Brings the widgets in line with the controller's view. It is connected to the change signals of
// both controllers, so it must be harmless to repeat. Searching needs this controller idle and no
// pending claim in the other one, while paying depends on this controller alone.
void RegistroUnicoJps::mostrar() {
    const jps::VistaRU& v = controller_->vista();
    const bool libre = !controller_->ocupado();
    if (buscar_)
        buscar_->setEnabled(libre && !w_.controller().cambioPendiente());
    if (pagar_)
        pagar_->setEnabled(libre);
    poner(recibo_, v.recibo);
    poner(servicio_, v.nombreServicio);
    poner(evento_, v.nombreEvento);
    poner(monto_, v.monto);
    poner(nombre_, v.nombre);
    poner(id_, v.id);
    // Compares the table with the view first, so an update that leaves the list as it was keeps
    // the clerk's selected row. A different row count ends the comparison before any cell is read,
    // so item never returns null here.
    bool igual = ruq_->rowCount() == v.recibos.size();
    for (int i = 0; igual && i < v.recibos.size(); ++i)
        igual = ruq_->item(i, 0)->text() == v.recibos.at(i).RECIBO &&
                ruq_->item(i, 1)->text() == v.recibos.at(i).EVENTO &&
                ruq_->item(i, 2)->text() == v.recibos.at(i).MONTO;
    if (!igual) {
        // The same row number may now be another receipt, so the old selection must not survive
        // into a payment.
        ruq_->clearSelection();
        ruq_->setRowCount(v.recibos.size());
        for (int i = 0; i < v.recibos.size(); ++i) {
            // The table takes ownership of each new item and deletes the one it replaces.
            ruq_->setItem(i, 0, new QTableWidgetItem(v.recibos.at(i).RECIBO));
            ruq_->setItem(i, 1, new QTableWidgetItem(v.recibos.at(i).EVENTO));
            ruq_->setItem(i, 2, new QTableWidgetItem(v.recibos.at(i).MONTO));
        }
    }
}

} // namespace vexa
