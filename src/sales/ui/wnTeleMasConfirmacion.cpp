/*
 * Builds a modal dialog from one Confirmacion record and turns the clerk's choice into a yes or
 * no. The flag recarga decides the layout: a PIN sale gets a cash entry with its change, a top-up
 * gets a notice to check the data with the customer. Amounts stay in whole cents throughout; monto
 * writes them as text and centimos reads the typed cash back. The static confirmar wraps the whole
 * run for callers.
 */
#include "sales/ui/wnTeleMasConfirmacion.h"

#include "platform/ui/TeclaBoton.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace vexa {

namespace {
QLabel* campo(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Cents from the text of the cash entry ("3000", "3,000.50"); 0 when it is no amount.
qint64 centimos(QString text) {
    // "3,000.50" becomes "3000.50", then whole "3000" and fraction "50", which gives 300050 cents.
    // The fraction is padded or cut to two digits, so ".5" counts as 50 cents and a missing
    // fraction as none.
    text.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    if (text.isEmpty())
        return 0;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? text : text.left(dot);
    QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    fraction = (fraction + QStringLiteral("00")).left(2);
    bool ok1 = false, ok2 = false;
    const qint64 w = whole.isEmpty() ? 0 : whole.toLongLong(&ok1);
    const qint64 f = fraction.toLongLong(&ok2);
    // An empty whole part is allowed and counts as zero, so ok1 matters only when there were
    // digits to read.
    if ((!whole.isEmpty() && !ok1) || !ok2)
        return 0;
    return w * 100 + f;
}
} // namespace

QString wnTeleMasConfirmacion::monto(qint64 c) {
    // The sign is taken off first, so that the division, the remainder and the comma positions
    // work on a positive number: -5050 gives "-50.50".
    const bool negative = c < 0;
    const qint64 m = negative ? -c : c;
    QString whole = QString::number(m / 100);
    // Commas go in from the right, which keeps the positions still to come valid: 1234567890 cents
    // has the whole part "12345678", then "12345,678", then "12,345,678".
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') +
           QString::number(m % 100).rightJustified(2, QLatin1Char('0'));
}

wnTeleMasConfirmacion::wnTeleMasConfirmacion(const telemas::Confirmacion& datos, QWidget* parent)
    : QDialog(parent), datos_(datos) {
    setObjectName(QStringLiteral("ConfirmarVenta"));
    setWindowTitle(QStringLiteral("Confimacion de venta de PIN"));
    setModal(true);

    auto* form = new QFormLayout;
    // A PIN sale shows its type, currency and value; a top-up its operator, telephone and amount.
    if (datos.recarga)
        form->addRow(campo(QStringLiteral("ROU:TIPOTARJETA"), datos.TIPOTARJETA, this));
    else
        form->addRow(QStringLiteral("TIPO:"), campo(QStringLiteral("ROU:TIPOTARJETA"), datos.TIPOTARJETA, this));
    form->addRow(datos.recarga ? QStringLiteral("Telefono:") : QStringLiteral("MONEDA:"),
                 campo(QStringLiteral("ROU:MONEDA"), datos.MONEDA, this));
    form->addRow(datos.recarga ? QStringLiteral("Valor:") : QStringLiteral("Valor del PIN:"),
                 campo(QStringLiteral("ROU:VALORPIN"), monto(datos.VALORPIN), this));

    // Created for both kinds of sale because the button row below always includes it; a top-up
    // only hides it.
    auto* calcular = new QPushButton(QStringLiteral("Enter = Calcular Vuelto"), this);
    calcular->setObjectName(QStringLiteral("BTNCALCULAR"));
    if (!datos.recarga) {
        efectivo_ = new QLineEdit(monto(datos.MONTO), this);
        efectivo_->setObjectName(QStringLiteral("ROU:MONTO"));
        // At most 12 digits and commas before the point and two digits after it, so the cents
        // centimos computes stay well within a qint64.
        efectivo_->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9,]{0,12}(\\.[0-9]{0,2})?")), this));
        form->addRow(QStringLiteral("Efectivo:"), efectivo_);
        vueltoLabel_ = campo(QStringLiteral("ROU:VUELTO"), monto(0), this);
        form->addRow(QStringLiteral("Vuelto:"), vueltoLabel_);
        connect(calcular, &QPushButton::clicked, this, &wnTeleMasConfirmacion::calcularVuelto);
        connect(efectivo_, &QLineEdit::returnPressed, this, &wnTeleMasConfirmacion::calcularVuelto);
    } else {
        calcular->hide();
        auto* aviso = new QLabel(
            QStringLiteral("POR FAVOR VERIFIQUE CON EL CLIENTE QUE LOS DATOS ESTAN CORRECTOS. "), this);
        aviso->setObjectName(QStringLiteral("AVISO"));
        aviso->setWordWrap(true);
        form->addRow(aviso);
    }

    auto* cancelar = new QPushButton(QStringLiteral("Cancela&r"), this);
    cancelar->setObjectName(QStringLiteral("BTNCANCELAR"));
    auto* aceptar = new QPushButton(QStringLiteral("F4 = Acceptar"), this);
    aceptar->setObjectName(QStringLiteral("BTNACCEPTAR"));
    ui::fijarTecla(aceptar, QKeySequence(Qt::Key_F4));
    // Without this QDialog could make one of these buttons its default, and Enter in the cash
    // entry would press it as well as work out the change.
    for (QPushButton* b : {calcular, cancelar, aceptar})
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
    buttons->addWidget(calcular);
    buttons->addStretch();
    buttons->addWidget(cancelar);
    buttons->addWidget(aceptar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The prefilled cash is selected so that the first key typed replaces it.
    if (efectivo_) {
        efectivo_->setFocus();
        efectivo_->selectAll();
    } else {
        aceptar->setFocus();
    }
}

void wnTeleMasConfirmacion::calcularVuelto() {
    // Cash of 3,000.00 for a 2,500.00 PIN gives 300000 - 250000 = 50000, shown as "500.00"; less
    // cash than the value gives a negative change. Only the PIN layout connects this slot, since a
    // top-up has neither the entry nor the label.
    vuelto_ = centimos(efectivo_->text()) - datos_.VALORPIN;
    vueltoLabel_->setText(monto(vuelto_));
    efectivo_->setFocus();
    efectivo_->selectAll();
}

bool wnTeleMasConfirmacion::confirmar(QWidget* parent, const telemas::Confirmacion& datos) {
    wnTeleMasConfirmacion w(datos, parent);
    w.exec();
    // The answer comes from respuesta_, not from the result of exec.
    return w.respuesta() == 1;
}

} // namespace vexa
