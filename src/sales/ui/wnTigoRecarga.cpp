/*
 * Builds the Tigo recharge form and runs its one action. The clerk types a number and picks an
 * amount; recargar has both checked, asks for confirmation and, on a yes, shows the
 * MensajeTigoNoDisponible message. The amount travels as the index of its radio button, not as a
 * sum of money. Messages and the question go through the EntornoTigoRecarga passed in, with
 * message boxes standing in for what it leaves out.
 */
#include "sales/ui/wnTigoRecarga.h"

#include "platform/ui/Boton.h"
#include "platform/ui/ClerkDialogs.h"
#include "sales/telefonia/TigoRecarga.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vexa {

namespace {
using ui::boton;

QLabel* etiqueta(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}
} // namespace

wnTigoRecarga::wnTigoRecarga(const DeploymentSettings& deployment, EntornoTigoRecarga entorno, QWidget* parent)
    : QWidget(parent), entorno_(std::move(entorno)) {
    setObjectName(QStringLiteral("wnTigoRecarga"));
    setWindowTitle(QStringLiteral("TIGO RECARGA"));
    // After this entorno_.pregunta is never null, so recargar can call it without a check. The
    // window owns only the default question; one passed in belongs to the caller and must live as
    // long as the window.
    if (!entorno_.pregunta) {
        preguntaPropia_ = std::make_unique<clerk::MessageBoxQuestion>(this);
        entorno_.pregunta = preguntaPropia_.get();
    }

    numero_ = new QLineEdit(this);
    numero_->setObjectName(QStringLiteral("LOC:NUMEROARECARGAR"));
    numero_->setMaxLength(8);
    auto* dueno = new QLineEdit(this);
    dueno->setObjectName(QStringLiteral("NOMBREDELDUENODELTELEFONO"));
    dueno->setMaxLength(40);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Numero a Recargar:"), numero_);
    form->addRow(QString::fromUtf8("Nombre Due\u00f1o:"), dueno);

    // The amount starts with no choice.
    auto* grupo = new QGroupBox(QStringLiteral("Monto A Recargar"), this);
    grupo->setObjectName(QStringLiteral("MONTOARECARGAR"));
    montos_ = new QButtonGroup(this);
    auto* opciones = new QHBoxLayout(grupo);
    // The position in this list is the button's id and the index handed to telefonia, so the order
    // must match the amounts there: "10 Lps" is 0 and "100 Lps" is 3. Object names count from 1,
    // so MONTOARECARGAR:RADIO1 has id 0.
    const char* const textos[] = {"10 Lps", "25 Lps", "50 Lps", "100 Lps", "150 Lps", "250 Lps"};
    for (int i = 0; i < 6; ++i) {
        auto* r = new QRadioButton(QString::fromLatin1(textos[i]), grupo);
        r->setObjectName(QStringLiteral("MONTOARECARGAR:RADIO%1").arg(i + 1));
        // Only the first three amounts, 10, 25 and 50 Lps, carry the 30-day validity tip.
        if (i < 3)
            r->setToolTip(telefonia::montoTigo(i) + QStringLiteral(" Lempiras tiene 30 dias de vigencia"));
        // The explicit id matters: left to itself QButtonGroup hands out negative ids, which monto
        // would take for no choice.
        montos_->addButton(r, i);
        opciones->addWidget(r);
    }

    auto* recargar = boton(QStringLiteral("BUTTON1"), QStringLiteral("RECARGAR"), this);
    connect(recargar, &QPushButton::clicked, this, &wnTigoRecarga::recargar);
    auto* cancelar = boton(QStringLiteral("CANCEL"), QStringLiteral("Cancelar"), this);
    connect(cancelar, &QPushButton::clicked, this, &QWidget::close);
    // Not wired to anything yet.
    auto* reversiones = boton(QStringLiteral("REVERSIONES"), QStringLiteral("Reversiones"), this);
    auto* historial = boton(QStringLiteral("HISTORIAL"), QStringLiteral("Historial"), this);

    auto* instrucciones = new QGroupBox(QStringLiteral("INSTRUCCIONES"), this);
    instrucciones->setObjectName(QStringLiteral("INSTRUCCIONES"));
    auto* lineas = new QVBoxLayout(instrucciones);
    const QStringList textosInstrucciones = {
        QStringLiteral("1. Digite el numero telefonico para recargar"),
        QString::fromUtf8("2. (Opcional) Digite el nombre del due\u00f1o del Telefono "),
        QStringLiteral("3. Seleccione la denominacion que el cliente desea"),
        QStringLiteral("4. Dele CLICK al boton de \"RECARGAR\"")};
    for (int i = 0; i < textosInstrucciones.size(); ++i)
        lineas->addWidget(etiqueta(QStringLiteral("INSTRUCCION%1").arg(i + 1), textosInstrucciones[i], instrucciones));
    auto* imagen = etiqueta(QStringLiteral("IMAGE1"), QString(), this);
    imagen->setPixmap(QPixmap(QStringLiteral(":/vouchers/tigo.png")));

    // Who sells the service, as the deployment names it.
    auto* contacto = new QVBoxLayout;
    const QList<QPair<QString, QString>> contactos = {{QStringLiteral("TelefonoTigo"), QStringLiteral("Telefono: ")},
                                                      {QStringLiteral("CorreoTigo"), QStringLiteral("Correo: ")},
                                                      {QStringLiteral("WebTigo"), QStringLiteral("Web: ")}};
    // Each key supplies both the setting to read and, in capitals, the label's object name, such
    // as TELEFONOTIGO. A setting that is missing or only spaces hides its label, so no caption
    // stands without a value.
    for (const auto& [clave, rotulo] : contactos) {
        const QString valor = deployment.value(clave).trimmed();
        auto* l = etiqueta(clave.toUpper(), valor.isEmpty() ? QString() : rotulo + valor, this);
        l->setVisible(!valor.isEmpty());
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        contacto->addWidget(l);
    }

    auto* botones = new QHBoxLayout;
    botones->addWidget(recargar);
    botones->addWidget(reversiones);
    botones->addWidget(historial);
    botones->addStretch();
    botones->addWidget(cancelar);
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(imagen);
    derecha->addLayout(contacto);
    derecha->addStretch();
    auto* izquierda = new QVBoxLayout;
    izquierda->addLayout(form);
    izquierda->addWidget(grupo);
    izquierda->addWidget(instrucciones);
    auto* arriba = new QHBoxLayout;
    // The stretch of 1 gives extra width to the form column; the picture and contacts keep their
    // own size.
    arriba->addLayout(izquierda, 1);
    arriba->addLayout(derecha);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(arriba);
    layout->addLayout(botones);
    numero_->setFocus();
}

wnTigoRecarga::~wnTigoRecarga() = default;

// Returns an index, not lempiras: "50 Lps" gives 2. With nothing checked checkedId is -1, which
// becomes telefonia::SinMonto for the check in recargar.
int wnTigoRecarga::monto() const {
    const int id = montos_->checkedId();
    return id < 0 ? telefonia::SinMonto : id;
}

// Uses the sink from the environment if there is one, else a message box over this window. The
// parameters come text first, but LinkMessage is filled title first.
void wnTigoRecarga::mostrar(const QString& texto, const QString& titulo, clerk::Icon icono) {
    link::showMessage(entorno_.mostrar ? entorno_.mostrar
                                       : link::MessageSink([this](const link::LinkMessage& m) {
                                             clerk::MessageBoxSink sink(this);
                                             sink.show(m.text, m.title, m.icon);
                                         }),
                      link::LinkMessage{titulo, texto, icono});
}

void wnTigoRecarga::recargar() {
    const QString numero = numero_->text();
    const QString error = telefonia::revisarTigo(numero, monto());
    // The message and the question can run their own event loop, during which the window may be
    // destroyed. The QPointer then turns null, and it is tested before any member is touched
    // again.
    QPointer<wnTigoRecarga> self(this);
    // An empty text from revisarTigo means the number and amount passed; otherwise the clerk sees
    // the text and the focus returns to the number for correction.
    if (!error.isEmpty()) {
        mostrar(error, QString::fromLatin1(telefonia::TituloTigo), clerk::Icon::Exclamation);
        if (self)
            numero_->setFocus();
        return;
    }
    const bool si = entorno_.pregunta->ask(telefonia::preguntaTigo(numero, monto()),
                                           QString::fromLatin1(telefonia::TituloTigo), clerk::Icon::Question);
    // The window's survival is tested as well as the answer, because mostrar below uses its
    // members.
    if (!self || !si)
        return;
    mostrar(QString::fromLatin1(telefonia::MensajeTigoNoDisponible), QString(), clerk::Icon::Exclamation);
}

} // namespace vexa
