/*
 * Puts a charge or an activation before the clerk and reduces the answer to a bool. The activacion
 * flag of the data picks the title, the object names, the warning lines and whether the contract
 * row appears. Both buttons write respuesta_ before they end the dialog, and confirmar reads it
 * once exec returns, so a window closed in another way keeps the initial 0 and counts as a
 * refusal.
 */
#include "services/ui/ConfirmacionTelePlus.h"

#include "platform/TextForms.h"
#include "platform/ui/TeclaBoton.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa {

namespace {
// The object name lets a label be found with findChild, and the parent owns it. The mouse flag
// lets the clerk select and copy the text.
QLabel* etiqueta(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}
} // namespace

ConfirmacionTelePlus::ConfirmacionTelePlus(const teleplus::Confirmacion& d, QWidget* parent) : QDialog(parent) {
    setObjectName(d.activacion ? QStringLiteral("ConfirmarActivacionTelePlus")
                               : QStringLiteral("ConfirmarRecaudacionTelePlus"));
    setWindowTitle(d.activacion ? QStringLiteral("Confimacion de solicitud de ACTIVACION")
                                : QStringLiteral("Confimacion de recaudacion Teleplus Digital"));
    setModal(true);

    auto* form = new QFormLayout;
    if (!d.activacion)
        form->addRow(QStringLiteral("Contrato:"), etiqueta(QStringLiteral("LOC:CONTRATO"), d.contrato, this));
    // A name longer than 20 characters is cut to its first 20.
    form->addRow(QStringLiteral("NOMBRE:"), etiqueta(QStringLiteral("LOC:NOMBRE"), d.nombre.left(20), this));
    // The amount is divided by 100 before it is grouped: a monto of 1250000 reaches groupedNumber
    // as 12500.
    form->addRow(QStringLiteral("MONTO:"),
                 etiqueta(d.activacion ? QStringLiteral("LOC:VALORACOBRAR") : QStringLiteral("LOC:VALOR"),
                          textforms::groupedNumber(d.monto / 100), this));
    const QStringList lineas =
        d.activacion
            ? QStringList{QStringLiteral("POR FAVOR VERIFIQUE CON EL CLIENTE QUE LOS DATOS ESTAN CORRECTOS. "),
                          QStringLiteral("ACTIVACIONES SOLO EN EL GAM Y GUAPILES CENTRO."),
                          QStringLiteral("NO HAY REVERSIONES DE LA ACTIVACION A MENOS QUE NO EXISTA "),
                          QStringLiteral("SEÑAL DE TELE-PLUS EN EL SITIO DE INSTALACION.")}
            : QStringList{QStringLiteral("POR FAVOR VERIFIQUE CON EL CLIENTE QUE LOS DATOS ESTAN CORRECTOS. "),
                          QStringLiteral("NO HAY REVERSION DE LA TRANSACCION DE ACTIVACION CON EXCEPCION"),
                          QStringLiteral("DE QUE NO HAY SEÑAL DONDE EL CLIENTE DESEA INSTALAR EL SERVICIO")};
    // The names count from 1: AVISO1 to AVISO4 for an activation, AVISO1 to AVISO3 for a
    // collection.
    for (int i = 0; i < lineas.size(); ++i)
        form->addRow(etiqueta(QStringLiteral("AVISO%1").arg(i + 1), lineas[i], this));

    auto* cancelar = new QPushButton(QStringLiteral("Cancela&r"), this);
    cancelar->setObjectName(QStringLiteral("BTNCANCELAR"));
    auto* aceptar = new QPushButton(QStringLiteral("F4 = Acceptar"), this);
    aceptar->setObjectName(QStringLiteral("BTNACCEPTAR"));
    ui::fijarTecla(aceptar, QKeySequence(Qt::Key_F4));
    // Push buttons inside a QDialog are auto-default unless told otherwise, which would let Enter
    // in the window press one of them as the default.
    for (QPushButton* b : {cancelar, aceptar})
        b->setAutoDefault(false);
    connect(cancelar, &QPushButton::clicked, this, [this] {
        respuesta_ = 0;
        reject();
    });
    connect(aceptar, &QPushButton::clicked, this, [this] {
        respuesta_ = 1;
        accept();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelar);
    buttons->addWidget(aceptar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The focus starts on the accept button, so the space bar accepts as soon as the window opens.
    aceptar->setFocus();
}

bool ConfirmacionTelePlus::confirmar(QWidget* parent, const teleplus::Confirmacion& datos) {
    ConfirmacionTelePlus w(datos, parent);
    w.exec();
    return w.respuesta() == 1;
}

} // namespace vexa
