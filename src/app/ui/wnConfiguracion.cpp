/*
 * Builds and runs the configuration dialog, whose widgets are tied to variables in the
 * controller's record, its user data and the process state. Each field builder adds a pair of
 * functions to enlaces_, one that shows the variable in the widget and one that takes the widget's
 * content back. The constructor builds the widgets, abrir has the controller load the data and
 * then fills them, and Ejecutar does both before it runs the dialog. A user's edit goes to its
 * variable at once, while cargando_ mutes those handlers during a fill. Guardar takes the values
 * once more, lets the controller save and closes; which widgets are enabled and which tabs are
 * seen is also read from the controller.
 */
#include "app/ui/wnConfiguracion.h"

#include "platform/storage/Dictionary.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include "platform/ui/ClerkDialogs.h"
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vexa {
namespace {
// Shared by the list dialog and the notice that no printer is installed, so both carry the same
// title.
const QString TituloImpresoras = QStringLiteral("Seleccionar Impresora...");

// Characters a text field of the configuration record keeps.
int anchoDe(const char* campo) {
    // The limit comes from the dictionary, so a text box accepts no more characters than the
    // stored field is wide.
    if (const storage::TableDef* t = storage::findTable(QString::fromLatin1(storage::Configuracion::Label)))
        if (const storage::FieldDef* f = t->field(QString::fromLatin1(campo)))
            return f->width();
    // A table or field the dictionary does not know still gets a usable box, with room for 255
    // characters.
    return 255;
}

// Default printer chooser: returns the chosen name, or no value when the user cancels. The
// constructor installs it when the caller's environment brings none.
std::optional<QString> elegirImpresoraEnLista(QWidget* padre, const QStringList& impresoras,
                                              const QString& actual) {
    QDialog d(padre);
    d.setWindowTitle(TituloImpresoras);
    auto* lista = new QListWidget(&d);
    lista->setObjectName("LISTAIMPRESORAS");
    lista->addItems(impresoras);
    // The name has to match exactly; when the configured printer is not in the list, the first one
    // is selected, so pressing OK straight away picks that one.
    const auto encontradas = lista->findItems(actual, Qt::MatchExactly);
    lista->setCurrentRow(encontradas.isEmpty() ? 0 : lista->row(encontradas.first()));
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(botones, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(botones, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // A double click on a printer counts as selecting it and pressing OK.
    QObject::connect(lista, &QListWidget::itemDoubleClicked, &d, &QDialog::accept);
    auto* capa = new QVBoxLayout(&d);
    capa->addWidget(lista);
    capa->addWidget(botones);
    // An empty list has no current item, so even OK then returns no value.
    if (d.exec() != QDialog::Accepted || !lista->currentItem())
        return std::nullopt;
    return lista->currentItem()->text();
}
} // namespace

// glo must outlive the dialog, since widgets keep pointers into it. The controller is given
// esSupervisor from the member entorno_, because the parameter has already been moved from;
// entorno_ therefore has to be declared before controlador_ in the class.
wnConfiguracion::wnConfiguracion(ProcessState& glo, EntornoConfiguracion entorno, QWidget* parent)
    : QDialog(parent), glo_(glo), entorno_(std::move(entorno)),
      controlador_(
          glo, [this](const QString& t, const QString& c) { avisar(t, c); }, entorno_.esSupervisor) {
    // Functions the caller left empty get the real system ones here, so the rest of the dialog
    // calls them without a check. A caller can pass its own to run without system dialogs.
    if (!entorno_.impresoras)
        entorno_.impresoras = [] { return QPrinterInfo::availablePrinterNames(); };
    if (!entorno_.elegirImpresora)
        entorno_.elegirImpresora = elegirImpresoraEnLista;
    if (!entorno_.elegirCarpeta)
        entorno_.elegirCarpeta = [](QWidget* padre, const QString& inicio, const QString& titulo) {
            return QFileDialog::getExistingDirectory(padre, titulo, inicio);
        };
    setObjectName("wnConfiguracion");
    setWindowTitle(QStringLiteral("Configuracion Impresora"));
    setModal(true);
    // Comes last because the builders take addresses inside the controller's data and connect
    // handlers that rely on the environment.
    construir();
}

wnConfiguracion::~wnConfiguracion() = default;

// The controller reports through this method too, by way of the function it received in the
// constructor.
void wnConfiguracion::avisar(const QString& texto, const QString& titulo) {
    if (entorno_.mostrar) {
        entorno_.mostrar(texto, titulo);
        return;
    }
    // A notice can come while abrir is still loading, before the dialog is on screen; the box then
    // belongs to the parent window instead of a hidden dialog.
    clerk::MessageBoxSink(isVisible() ? this : parentWidget()).show(texto, titulo, clerk::Icon::Exclamation);
}

// Returns Accepted after Guardar and Rejected after Cancelar. A failed abrir also gives Rejected,
// without showing the dialog, so a caller cannot tell those two apart by the result.
int wnConfiguracion::Ejecutar(ProcessState& glo, EntornoConfiguracion entorno, QWidget* parent) {
    wnConfiguracion w(glo, std::move(entorno), parent);
    if (!w.abrir())
        return QDialog::Rejected;
    return w.exec();
}

bool wnConfiguracion::abrir() {
    if (!controlador_.abrir())
        return false;
    // The widgets exist since the constructor but get their values here, after the controller has
    // loaded them.
    mostrarValores();
    // Filling the boxes does not do this on its own: their handlers return early while cargando_
    // is set.
    aplicarHabilitacion();
    aplicarPestanas();
    return true;
}

// ---- binding helpers ----

QWidget* wnConfiguracion::etiqueta(const char* nombre, const QString& textoEtiqueta) {
    auto* l = new QLabel(textoEtiqueta);
    // The suffix makes a caption findable by its field's name: aplicarHabilitacion reaches the one
    // for the file as GLO:NOMBREARCIVO:Prompt.
    l->setObjectName(QString::fromLatin1(nombre) + ":Prompt");
    return l;
}

// Ties a line edit to a string. The pointer is kept for the life of the dialog, so the string must
// neither move nor be destroyed before it.
QWidget* wnConfiguracion::texto(const char* nombre, QString* valor, int ancho, const QString& ayuda) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(nombre));
    // The limit also applies to text set by the program: a stored value longer than ancho is shown
    // cut, and that cut text is what tomarValores writes back.
    e->setMaxLength(ancho);
    if (!ayuda.isEmpty())
        e->setToolTip(ayuda);
    // The first function shows the variable and the second takes the widget's content;
    // mostrarValores and tomarValores run them in the order the fields were built.
    enlaces_.push_back({[e, valor] { e->setText(*valor); }, [e, valor] { *valor = e->text(); }});
    connect(e, &QLineEdit::textChanged, this, [this, e, valor] {
        // While values are being shown the change comes from the variable itself, so it is not
        // written back.
        if (!cargando_)
            *valor = e->text();
    });
    return e;
}

QWidget* wnConfiguracion::textoRegistro(const char* campo, QString storage::Configuracion::*miembro,
                                        const QString& ayuda) {
    // The field's name does two jobs, as the object name and as the dictionary key for its width.
    // The address points into the controller's record, so registro must keep returning the same
    // object.
    QWidget* e = texto(campo, &(controlador_.registro().*miembro), anchoDe(campo), ayuda);
    return e;
}

// Ties a check box to a number in which 1 means checked. When alCambiar is given, a user's click
// calls it instead of storing the number, so the controller can apply its own rules to the change.
QWidget* wnConfiguracion::casilla(const char* nombre, const QString& titulo, qint64* valor,
                                  const QString& ayuda, std::function<void(bool)> alCambiar) {
    auto* c = new QCheckBox(titulo);
    c->setObjectName(QString::fromLatin1(nombre));
    if (!ayuda.isEmpty())
        c->setToolTip(ayuda);
    // A stored 2, for example, shows as unchecked and is still 2 after tomar, while a 1 whose box
    // was cleared becomes 0.
    enlaces_.push_back({[c, valor] { c->setChecked(*valor == 1); },
                        [c, valor] {
                            // An unchecked box keeps a value other than 1 as the record had it.
                            if (c->isChecked())
                                *valor = 1;
                            else if (*valor == 1)
                                *valor = 0;
                        }});
    connect(c, &QCheckBox::toggled, this, [this, valor, alCambiar](bool on) {
        // Without this check, filling the dialog would run alCambiar as if the user had clicked.
        if (cargando_)
            return;
        if (alCambiar)
            alCambiar(on);
        else
            *valor = on ? 1 : 0;
        // A click can change what the controller allows elsewhere in the dialog, so the enabled
        // state is applied again after each one.
        aplicarHabilitacion();
    });
    return c;
}

// Ties a group of radio buttons to a string: textos holds the captions and valores what is stored,
// matched by position, so both lists need the same length and order.
QWidget* wnConfiguracion::opciones(const char* campo, const QString& titulo, const QStringList& textos,
                                   const QStringList& valores, QString storage::Configuracion::*miembro) {
    auto* g = new QGroupBox(titulo);
    g->setObjectName(QString::fromLatin1(campo));
    auto* capa = new QVBoxLayout(g);
    auto* grupo = new QButtonGroup(g);
    // Kept as a plain pointer into the record, which the three functions below share.
    QString* valor = &(controlador_.registro().*miembro);
    for (int i = 0; i < textos.size(); ++i) {
        auto* r = new QRadioButton(textos[i]);
        r->setObjectName(QStringLiteral("%1:Radio%2").arg(QString::fromLatin1(campo)).arg(i + 1));
        // The button's id is its position in the lists, counted from 0, while the object names
        // count from 1: Radio1 has id 0.
        grupo->addButton(r, i);
        capa->addWidget(r);
    }
    enlaces_.push_back({[grupo, valor, valores] {
                            // The comparison is case-sensitive and gives -1 for a value not in the
                            // list. No button has that id, so none is checked.
                            const int i = valores.indexOf(*valor);
                            grupo->setExclusive(false); // lets a value outside the list show no choice
                            for (QAbstractButton* b : grupo->buttons())
                                b->setChecked(grupo->id(b) == i);
                            // Restored at once, so that a user's click again clears the other
                            // buttons.
                            grupo->setExclusive(true);
                        },
                        [grupo, valor, valores] {
                            // With no button checked the id is -1 and the record keeps its value,
                            // so a value outside the list survives a save the user did not mean
                            // for it.
                            if (grupo->checkedId() >= 0)
                                *valor = valores[grupo->checkedId()];
                        }});
    connect(grupo, &QButtonGroup::idToggled, this, [this, valor, valores](int id, bool on) {
        // One click reports two changes, the old button going off and the new one going on; just
        // the second carries the new value.
        if (!cargando_ && on)
            *valor = valores[id];
    });
    return g;
}

// Like opciones, but the position itself is what is stored. For the printer type, "Impresora TM"
// is 0, "8.5 x 3.66" is 1, "Epson LX" is 2 and "Star TSP100 FuturePRNT" is 3, so reordering the
// captions would change the meaning of saved records.
QWidget* wnConfiguracion::opcionesNumero(const char* campo, const QString& titulo, const QStringList& textos,
                                         qint64 storage::Configuracion::*miembro) {
    auto* g = new QGroupBox(titulo);
    g->setObjectName(QString::fromLatin1(campo));
    auto* capa = new QVBoxLayout(g);
    auto* grupo = new QButtonGroup(g);
    qint64* valor = &(controlador_.registro().*miembro);
    for (int i = 0; i < textos.size(); ++i) {
        auto* r = new QRadioButton(textos[i]);
        r->setObjectName(QStringLiteral("%1:Radio%2").arg(QString::fromLatin1(campo)).arg(i + 1));
        grupo->addButton(r, i);
        capa->addWidget(r);
    }
    const int n = int(textos.size());
    enlaces_.push_back({[grupo, valor] {
                            // An exclusive group refuses to uncheck its checked button; lifting
                            // that for the moment lets a stored number with no button, such as 7
                            // among four, show no choice.
                            grupo->setExclusive(false);
                            for (QAbstractButton* b : grupo->buttons())
                                b->setChecked(grupo->id(b) == *valor);
                            grupo->setExclusive(true);
                        },
                        [grupo, valor, n] {
                            // Takes an id just when it is the position of one of the captions;
                            // with no choice the stored number stays as it was.
                            if (grupo->checkedId() >= 0 && grupo->checkedId() < n)
                                *valor = grupo->checkedId();
                        }});
    connect(grupo, &QButtonGroup::idToggled, this, [this, valor](int id, bool on) {
        if (!cargando_ && on)
            *valor = id;
    });
    return g;
}

// ---- layout ----

void wnConfiguracion::construir() {
    hoja_ = new QTabWidget;
    hoja_->setObjectName("SHEET1");
    // The pages are kept in members because aplicarPestanas later finds their tabs by page, not by
    // a fixed index.
    tabEPins_ = construirEPins();
    tabConexion3_ = construirConexion("CON:IP3", "CON:PUERTO3", "logokolbi.jpg", "TABCONEXION3");
    tabConexion2_ = construirConexion("CON:IP2", "CON:PUERTO2", "virtualis1.jpg", "TABCONEXION2");
    QWidget* impresora = construirImpresora();
    tabUsuarios_ = construirUsuarios();
    hoja_->addTab(tabEPins_, QStringLiteral("&e-Pins"));
    // Both connection tabs have no caption, as aplicarPestanas keeps them hidden. Their fields are
    // bound like the others, so their values are shown and taken back unchanged.
    hoja_->addTab(tabConexion3_, QString());
    hoja_->addTab(tabConexion2_, QString());
    hoja_->addTab(impresora, QStringLiteral("&Impresora"));
    hoja_->addTab(tabUsuarios_, QStringLiteral("Usuarios"));

    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"));
    cancelar->setObjectName("CLOSE");
    auto* boton4 = new QPushButton(QStringLiteral("Button 4"));
    boton4->setObjectName("BUTTON4");
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter in a text field
    // would then press one of them. With it off on the dialog's buttons, Enter neither saves nor
    // cancels by accident.
    boton4->setAutoDefault(false);
    auto* guardar = new QPushButton(QStringLiteral("Guardar"));
    guardar->setObjectName("BUTTON2");
    cancelar->setAutoDefault(false);
    guardar->setAutoDefault(false);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(boton4, &QPushButton::clicked, this, [this] {
        // The controller holds whether the technical tabs are shown; the button flips that and the
        // tabs are then set from it.
        controlador_.alternarPestanasTecnicas();
        aplicarPestanas();
    });
    connect(guardar, &QPushButton::clicked, this, &wnConfiguracion::guardar);

    auto* pie = new QHBoxLayout;
    pie->addWidget(cancelar);
    pie->addStretch();
    pie->addWidget(boton4);
    pie->addWidget(guardar);
    // Giving the layout the dialog as parent makes the dialog the owner of the widgets created
    // above without one.
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(hoja_);
    capa->addLayout(pie);
    // Sets the tabs from the controller's initial state; abrir repeats it after loading.
    aplicarPestanas();
}

QWidget* wnConfiguracion::construirEPins() {
    using C = storage::Configuracion;
    auto* tab = new QWidget;
    tab->setObjectName("TABEPINS");
    auto* interna = new QTabWidget;
    interna->setObjectName("SHEET2");

    auto* sockets = new QWidget;
    sockets->setObjectName("TABSOCKETS");
    auto* fs = new QFormLayout(sockets);
    fs->addRow(etiqueta("CON:IP", QStringLiteral("IP:")), textoRegistro("CON:IP", &C::IP));
    fs->addRow(etiqueta("CON:PUERTO", QStringLiteral("Puerto:")), textoRegistro("CON:PUERTO", &C::PUERTO));
    interna->addTab(sockets, QStringLiteral("Sockets"));

    auto* urls = new QWidget;
    urls->setObjectName("TABURLS");
    auto* fu = new QFormLayout(urls);
    fu->addRow(etiqueta("CON:URLINFORMACION", QStringLiteral("URL Informativo")),
               textoRegistro("CON:URLINFORMACION", &C::URLINFORMACION,
                             QStringLiteral("URL de Informacion que aparece en pantalla principal")));
    fu->addRow(etiqueta("CON:URLVENTAS", QStringLiteral("URL Ventas")),
               textoRegistro("CON:URLVENTAS", &C::URLVENTAS));
    fu->addRow(etiqueta("CON:URLCONTRATO", QStringLiteral("URL Contrato")),
               textoRegistro("CON:URLCONTRATO", &C::URLCONTRATO,
                             QStringLiteral("URL de contrato con punto de venta")));
    interna->addTab(urls, QStringLiteral("URLS"));

    auto* actualizacion = new QWidget;
    actualizacion->setObjectName("TABACTUALIZACION");
    auto* fa = new QFormLayout(actualizacion);
    fa->addRow(etiqueta("CON:ACTUALIZACIONARCHIVOXML", QStringLiteral("Archivo XML:")),
               textoRegistro("CON:ACTUALIZACIONARCHIVOXML", &C::ACTUALIZACIONARCHIVOXML,
                             QStringLiteral("URL Archivo XML para atualizacion")));
    fa->addRow(etiqueta("CON:ACTUALIZACIONARCHIVOEXE", QStringLiteral("Archivo Ejecutable:")),
               textoRegistro("CON:ACTUALIZACIONARCHIVOEXE", &C::ACTUALIZACIONARCHIVOEXE,
                             QStringLiteral("URL de archivo EXE para actualizacion")));
    interna->addTab(actualizacion, QStringLiteral("Auto Actualizacion"));

    auto* proxy = new QWidget;
    proxy->setObjectName("TABPROXY");
    auto* vp = new QVBoxLayout(proxy);
    // The change goes to cambiarUsaProxy, and the refresh that follows each click enables or greys
    // the credentials group by the controller's answer.
    vp->addWidget(casilla("CanUseProxy", QStringLiteral("Usa Proxy"), &glo_.CanUseProxy, {},
                          [this](bool on) { controlador_.cambiarUsaProxy(on); }));
    vp->addWidget(casilla("GLO:USAUSAURLVENTA", QStringLiteral("Usa URL para Ventas"), &glo_.USAUSAURLVENTA));
    auto* credenciales = new QGroupBox(QStringLiteral("Credenciales"));
    // aplicarHabilitacion finds the group by this name, and disabling it disables both fields
    // inside.
    credenciales->setObjectName("GRUPOCREDENCIALES");
    auto* fc = new QFormLayout(credenciales);
    fc->addRow(etiqueta("ProxyUsername", QStringLiteral("Usuario Proxy:")),
               texto("ProxyUsername", &glo_.ProxyUsername, 80));
    // The cast holds because texto creates a QLineEdit, though it returns it as a plain widget.
    auto* clave = static_cast<QLineEdit*>(texto("ProxyPassword", &glo_.ProxyPassword, 80));
    clave->setEchoMode(QLineEdit::Password); // masked; a password field offers no copy
    fc->addRow(etiqueta("ProxyPassword", QStringLiteral("Clave Proxy:")), clave);
    vp->addWidget(credenciales);
    vp->addStretch();
    interna->addTab(proxy, QStringLiteral("http Pro&xy"));

    auto* detallista = new QGroupBox(QStringLiteral("Datos de detallista"));
    detallista->setObjectName("GRUPODETALLISTA");
    auto* fd = new QFormLayout(detallista);
    fd->addRow(etiqueta("CON:NUMERODETALLISTA", QStringLiteral("Codigio")),
               textoRegistro("CON:NUMERODETALLISTA", &C::NUMERODETALLISTA));
    QWidget* promptMultifon = etiqueta("CON:MULTIFON", QStringLiteral("MULTIFON:"));
    // Hides just the caption; the field next to it stays in the form.
    promptMultifon->setVisible(false);
    fd->addRow(promptMultifon,
               textoRegistro("CON:MULTIFON", &C::MULTIFON, QStringLiteral("Codigo de compania")));
    fd->addRow(etiqueta("CON:NOMBREDETALLISTA", QStringLiteral("Nombre:")),
               textoRegistro("CON:NOMBREDETALLISTA", &C::NOMBREDETALLISTA));

    auto* capa = new QVBoxLayout(tab);
    capa->addWidget(interna);
    capa->addWidget(detallista);
    return tab;
}

// Builds either connection tab. The names passed in become object names and dictionary keys, and
// the name of the address field also decides which record members are bound.
QWidget* wnConfiguracion::construirConexion(const char* ip, const char* puerto, const char* imagen,
                                            const char* nombre) {
    using C = storage::Configuracion;
    auto* tab = new QWidget;
    tab->setObjectName(QString::fromLatin1(nombre));
    auto* conexion = new QGroupBox(QStringLiteral("Conexion"));
    auto* f = new QFormLayout(conexion);
    // QByteArray compares the characters; comparing two char pointers would compare addresses. Any
    // name other than CON:IP3 selects the second connection, for the port as well as for the
    // address.
    const bool tres = QByteArray(ip) == "CON:IP3";
    f->addRow(etiqueta(ip, QStringLiteral("IP:")), textoRegistro(ip, tres ? &C::IP3 : &C::IP2));
    f->addRow(etiqueta(puerto, QStringLiteral("Puerto:")),
              textoRegistro(puerto, tres ? &C::PUERTO3 : &C::PUERTO2));
    auto* figura = new QLabel; // the company's picture; none is shipped with the program
    figura->setObjectName(QString::fromLatin1(imagen));
    auto* capa = new QVBoxLayout(tab);
    capa->addWidget(figura);
    capa->addWidget(conexion);
    capa->addStretch();
    return tab;
}

QWidget* wnConfiguracion::construirImpresora() {
    using C = storage::Configuracion;
    // A reference, not a copy: the check boxes below keep the addresses of its fields.
    auto& r = controlador_.registro();
    auto* tab = new QWidget;
    tab->setObjectName("TABIMPRESORA");
    auto* capa = new QGridLayout(tab);
    // The next free grid row, advanced by whoever fills a row. The printer line takes 0, the
    // preview box 1, the type and its options share 2, the serial group 3, the login box 4, the
    // file box 5, its name 6 and the balance box 7, which leaves 8 for the stretch.
    int fila = 0;

    auto* lineaImpresora = new QHBoxLayout;
    lineaImpresora->addWidget(etiqueta("CON:NOMBREIMPRESORA", QStringLiteral("Impresora:")));
    lineaImpresora->addWidget(
        textoRegistro("CON:NOMBREIMPRESORA", &C::NOMBREIMPRESORA, QStringLiteral("Nombre de Impresora")));
    auto* boton3 = new QPushButton(QStringLiteral("..."));
    boton3->setObjectName("BUTTON3");
    boton3->setAutoDefault(false);
    connect(boton3, &QPushButton::clicked, this, &wnConfiguracion::elegirImpresora);
    lineaImpresora->addWidget(boton3);
    capa->addLayout(lineaImpresora, fila++, 0, 1, 2);

    capa->addWidget(casilla("CON:VISTAPRELIMINARDELPIN", QStringLiteral("Imprimir Pin en pantalla primero"),
                            &r.VISTAPRELIMINARDELPIN),
                    fila++, 0, 1, 2);
    // Placed in column 0 without advancing the row, because the options built next go beside it in
    // column 1.
    capa->addWidget(opcionesNumero("CON:TipoImpresora", QStringLiteral("Tipo Impresora"),
                                   {QStringLiteral("Impresora TM"), QStringLiteral("8.5 x 3.66"),
                                    QStringLiteral("Epson LX"), QStringLiteral("Star TSP100 FuturePRNT")},
                                   &C::TipoImpresora),
                    fila, 0);
    auto* casillas = new QVBoxLayout;
    casillas->addWidget(casilla("CON:GATEWAYSWITCH",
                                QStringLiteral("Abrir Cajon de efctivo (Solo para Impresora TM)"),
                                &r.GATEWAYSWITCH));
    // The change passes through cambiarRS232, and the enabled state applied afterwards covers the
    // serial group.
    casillas->addWidget(casilla("CON:RS232", QStringLiteral("RS 232"), &r.RS232, {},
                                [this](bool on) { controlador_.cambiarRS232(on); }));
    casillas->addWidget(casilla("GLO:CORTEPAPELTM", QStringLiteral("Corte Papel TM"), &glo_.CORTEPAPELTM));
    casillas->addWidget(casilla("CON:USEFTP", QStringLiteral("TM-950"), &r.USEFTP,
                                QStringLiteral("Use FTP para transferencia de archivo de reconciliacion")));
    auto* lf = new QSpinBox;
    lf->setObjectName("GLO:LFTM");
    lf->setRange(0, 99); // line feeds before the cut
    // A spin box holds an int from 0 to 99, so the stored 64-bit number is brought into that range
    // before the conversion: 120 shows as 99 and -3 as 0. What is shown is also what tomar writes
    // back.
    enlaces_.push_back({[this, lf] { lf->setValue(int(qBound(qint64(0), glo_.LFTM, qint64(99)))); },
                        [this, lf] { glo_.LFTM = lf->value(); }});
    connect(lf, &QSpinBox::valueChanged, this, [this](int v) {
        if (!cargando_)
            glo_.LFTM = v;
    });
    auto* lineaLF = new QHBoxLayout;
    lineaLF->addWidget(etiqueta("GLO:LFTM", QStringLiteral("LF:")));
    lineaLF->addWidget(lf);
    lineaLF->addStretch();
    casillas->addLayout(lineaLF);
    // Fills column 1 of the row begun by the printer type and then moves on to the next row.
    capa->addLayout(casillas, fila++, 1);

    auto* serial = new QGroupBox;
    serial->setObjectName("GRUPOSERIAL");
    auto* fs = new QHBoxLayout(serial);
    // The captions and the stored values differ in case for the last two ports: the button "Com6"
    // stores "com6".
    fs->addWidget(opciones("CON:PuertoSerial", QStringLiteral("Puerto Serial"),
                           {"com1", "com2", "com3", "com4", "com5", "Com6", "Com7"},
                           {"com1", "com2", "com3", "com4", "com5", "com6", "com7"}, &C::PuertoSerial));
    fs->addWidget(opciones("CON:Paridad", QStringLiteral("Paridad"), {"N", "Y"}, {"N", "Y"}, &C::Paridad));
    fs->addWidget(
        opciones("CON:DataBits", QStringLiteral("Data Bits"), {"8", "7"}, {"8", "7"}, &C::DataBits));
    fs->addWidget(opciones("CON:StopBit", QStringLiteral("Stop Bit"), {"0", "1"}, {"0", "1"}, &C::StopBit));
    capa->addWidget(serial, fila++, 0, 1, 2);

    capa->addWidget(casilla("CON:NOUSARLOGINENVENTAPORTARJETA",
                            QStringLiteral("No usar LOGIN al vender el PIN"), &r.NOUSARLOGINENVENTAPORTARJETA,
                            QStringLiteral("No pedir usuario y clave por venta de tarjeta")),
                    fila++, 0, 1, 2);
    // This box can itself be disabled by the controller, as can the file name below and its
    // caption, each through its own flag in aplicarHabilitacion.
    capa->addWidget(casilla("GLO:IMPRIMIRARCHIVO", QStringLiteral("Imprimir archivo o puerto"),
                            &glo_.IMPRIMIRARCHIVO, {},
                            [this](bool on) { controlador_.cambiarImprimirArchivo(on); }),
                    fila++, 0, 1, 2);
    auto* lineaArchivo = new QHBoxLayout;
    lineaArchivo->addWidget(etiqueta("GLO:NOMBREARCIVO", QStringLiteral("Archivo:")));
    lineaArchivo->addWidget(texto("GLO:NOMBREARCIVO", &glo_.NOMBREARCIVO, 255));
    capa->addLayout(lineaArchivo, fila++, 0, 1, 2);
    capa->addWidget(
        casilla("GLO:MOSTRARSALDO", QStringLiteral("Mostrar Saldo a Operadores"), &glo_.MOSTRARSALDO), fila++,
        0, 1, 2);
    // After the last increment fila is the first unused row; giving it the stretch keeps the rows
    // above packed at the top.
    capa->setRowStretch(fila, 1);
    return tab;
}

QWidget* wnConfiguracion::construirUsuarios() {
    // The sharing flag and the path live in the controller's user data, apart from the
    // configuration record, and are bound by address in the same way.
    auto& u = controlador_.usuarios();
    auto* tab = new QWidget;
    tab->setObjectName("TABUSUARIOS");
    auto* capa = new QVBoxLayout(tab);
    capa->addWidget(casilla("LOC:COMPARTIRUSUARIOS", QStringLiteral("Compartir Usuarios"), &u.Compartidos));
    auto* linea = new QHBoxLayout;
    linea->addWidget(etiqueta("LOC:PATHUSUARIOS", QStringLiteral("Ruta Archivo Usuarios:")));
    linea->addWidget(texto("LOC:PATHUSUARIOS", &u.direccion, 255));
    auto* buscar = new QPushButton(QStringLiteral("..."));
    buscar->setObjectName("LOOKUPFILE");
    buscar->setAutoDefault(false);
    connect(buscar, &QPushButton::clicked, this, &wnConfiguracion::elegirCarpeta);
    linea->addWidget(buscar);
    capa->addLayout(linea);
    for (const char* nota : {"El archivo de usuarios se llama DWSS2.TPS.",
                             "Si se va compartir hay que hacer un folder compartido",
                             "y escoger en todos los vexas de la red el folder compartido.",
                             "que contiene el archivo de usuarios."})
        capa->addWidget(new QLabel(QString::fromLatin1(nota)));
    capa->addStretch();
    return tab;
}

// ---- state ----

void wnConfiguracion::mostrarValores() {
    // Setting a widget's value emits the same signals as a user's edit. The flag mutes the
    // handlers until all widgets are filled, so no variable is rewritten and no controller rule
    // runs halfway through.
    cargando_ = true;
    for (const Enlace& e : enlaces_)
        e.mostrar();
    cargando_ = false;
}

// Reads every bound widget into its variable in the order they were built. A radio group with no
// choice and an unchecked box over a number other than 1 leave their variable alone.
void wnConfiguracion::tomarValores() {
    for (const Enlace& e : enlaces_)
        e.tomar();
}

void wnConfiguracion::aplicarHabilitacion() {
    // The controller decides what is enabled and this method just carries it out, so a new rule
    // belongs in the controller, with a line here for its widget.
    const config::Habilitacion& h = controlador_.habilitacion();
    auto poner = [this](const char* nombre, bool on) {
        // Widgets are found by object name, and a name not found is passed over in silence;
        // renaming a widget in a builder means changing it here too.
        if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(nombre)))
            w->setEnabled(on);
    };
    poner("GRUPOCREDENCIALES", h.credenciales);
    poner("GRUPOSERIAL", h.grupoSerial);
    poner("GLO:IMPRIMIRARCHIVO", h.imprimirArchivo);
    poner("GLO:NOMBREARCIVO:Prompt", h.etiquetaArchivo);
    poner("GLO:NOMBREARCIVO", h.entradaArchivo);
}

void wnConfiguracion::aplicarPestanas() {
    // Shows or hides the e-Pins and users tabs together. The printer tab is not touched here, so
    // the dialog has a tab to show even when the technical ones are hidden.
    const bool visibles = controlador_.pestanasTecnicasVisibles();
    hoja_->setTabVisible(hoja_->indexOf(tabEPins_), visibles);
    hoja_->setTabVisible(hoja_->indexOf(tabUsuarios_), visibles);
    // The connection tabs stay hidden whatever the controller says about the technical ones.
    hoja_->setTabVisible(hoja_->indexOf(tabConexion3_), false);
    hoja_->setTabVisible(hoja_->indexOf(tabConexion2_), false);
}

void wnConfiguracion::elegirImpresora() {
    const QStringList impresoras = entorno_.impresoras();
    // With nothing to choose from, the user gets a notice and the configured name stays.
    if (impresoras.isEmpty()) {
        avisar(QStringLiteral("No hay impresoras instaladas en este equipo."), TituloImpresoras);
        return;
    }
    const std::optional<QString> elegida =
        entorno_.elegirImpresora(this, impresoras, controlador_.registro().NOMBREIMPRESORA);
    if (!elegida)
        return;
    // The choice goes through the controller and the widgets are then filled again from the
    // variables. Edits made so far are not lost by that, since the handlers have already stored
    // them.
    controlador_.elegirImpresora(*elegida);
    mostrarValores();
}

void wnConfiguracion::elegirCarpeta() {
    const QString carpeta =
        entorno_.elegirCarpeta(this, config::ControladorConfiguracion::carpetaInicialUsuarios(),
                               config::ControladorConfiguracion::tituloCarpetaUsuarios());
    // An empty path means the folder dialog was cancelled, so the users' path stays as it was.
    if (carpeta.isEmpty())
        return;
    controlador_.elegirCarpetaUsuarios(carpeta);
    mostrarValores();
}

void wnConfiguracion::guardar() {
    // Has to come before the save, so the controller works with what the widgets hold at this
    // moment.
    tomarValores();
    controlador_.guardar();
    // Closes the dialog as accepted, which is the result Ejecutar returns to its caller.
    accept();
}

} // namespace vexa
