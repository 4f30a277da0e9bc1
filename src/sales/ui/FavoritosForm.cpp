/*
 * Adds, changes, shows or deletes one favourite. Through ejecutar a delete only asks and deletes,
 * while the other requests open the dialog modally. The dialog works on its own copy of the row:
 * ok() fills a second copy from the entries, has it stored, and puts it in fila_ only on success,
 * where the opener can read it. A refusal goes to the sink, so setMessageSink has to be called
 * before exec.
 */
#include "sales/ui/FavoritosForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include "platform/ui/ClerkDialogs.h"
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vexa {

namespace {
// The last value of each entry, recalled by the history key.
QString& historia(const QString& entrada) {
    // The values last as long as the process and are shared by every form opened. Indexing adds an
    // empty value for an unknown entry, so the returned reference can be both read and assigned;
    // use it at once, as a later insertion may move it.
    static QHash<QString, QString> valores;
    return valores[entrada];
}

void mostrarError(const link::MessageSink& sink, QWidget* parent, const QString& texto) {
    const link::LinkMessage m{QStringLiteral("Error"), texto, link::LinkMessage::Icon::Exclamation};
    if (sink) {
        sink(m);
        return;
    }
    clerk::MessageBoxSink(parent).show(m);
}
} // namespace

// An insert ignores the row passed in and starts from a blank one, so callers may pass the
// highlighted row whatever the request.
actFavoritos::actFavoritos(telemas::Solicitud solicitud, const storage::NumeroFavorito& fila, QWidget* parent)
    : QDialog(parent), solicitud_(solicitud),
      fila_(solicitud == telemas::Solicitud::Insertar ? storage::NumeroFavorito{} : fila) {
    setObjectName(QStringLiteral("actFavoritos"));
    setWindowTitle(QStringLiteral("Numero Favorito Para Recargar"));
    setModal(true);

    auto* sheet = new QTabWidget(this);
    sheet->setObjectName(QStringLiteral("CurrentTab"));
    auto* tab = new QWidget(sheet);
    tab->setObjectName(QStringLiteral("TAB1"));
    auto* form = new QFormLayout(tab);
    numero_ = new QLineEdit(fila_.NUMERO, tab);
    // The object name is also the key under which historia keeps this entry's value.
    numero_->setObjectName(QStringLiteral("NUNF:NUMERO"));
    numero_->setMaxLength(20);
    nombre_ = new QLineEdit(fila_.NOMBRE, tab);
    nombre_->setObjectName(QStringLiteral("NUNF:NOMBRE"));
    nombre_->setMaxLength(50);
    form->addRow(QStringLiteral("Numero:"), numero_);
    form->addRow(QStringLiteral("Nombre:"), nombre_);
    sheet->addTab(tab, QStringLiteral("Favorito"));
    const bool ver = solicitud == telemas::Solicitud::Ver;
    numero_->setReadOnly(ver);
    nombre_->setReadOnly(ver);

    auto* accion = new QLabel(telemas::mensajeAccion(solicitud), this);
    accion->setObjectName(QStringLiteral("ACTIONMESSAGE"));
    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("OK"));
    okButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("CANCEL"));
    connect(okButton, &QPushButton::clicked, this, &actFavoritos::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(accion);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sheet);
    layout->addLayout(buttons);
    numero_->setFocus();
}

void actFavoritos::keyPressEvent(QKeyEvent* event) {
    // Ctrl must be the only modifier. Other keys go on to QDialog, which closes on Esc and presses
    // the default button on Enter.
    if (event->key() == Qt::Key_H && event->modifiers() == Qt::ControlModifier) {
        if (auto* entry = qobject_cast<QLineEdit*>(focusWidget()); entry && !entry->isReadOnly()) {
            // Before the first successful save there is no stored value, so the key empties the
            // entry.
            entry->setText(historia(entry->objectName()));
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void actFavoritos::ok() {
    if (solicitud_ == telemas::Solicitud::Ver) {
        accept();
        return;
    }
    // Working on a copy leaves fila_ unchanged if the save is refused, and carries over the fields
    // the form does not show.
    storage::NumeroFavorito fila = fila_;
    fila.NUMERO = numero_->text();
    fila.NOMBRE = nombre_->text();
    QString error;
    // The insert takes the row by address so that it can be completed with its position in the
    // table; a change needs nothing back.
    const bool saved = solicitud_ == telemas::Solicitud::Insertar ? telemas::agregarFavorito(&fila, &error)
                                                                  : telemas::cambiarFavorito(fila, &error);
    if (!saved) {
        mostrarError(sink_, this, error); // the form stays open
        return;
    }
    // Only values that were stored are remembered, so a refused number is not recalled later.
    historia(numero_->objectName()) = fila.NUMERO;
    historia(nombre_->objectName()) = fila.NOMBRE;
    // Must come before accept(), because the opener reads fila() once exec has returned.
    fila_ = fila;
    accept();
}

bool actFavoritos::ejecutar(telemas::Solicitud solicitud, const storage::NumeroFavorito& fila,
                            QWidget* parent, const link::MessageSink& sink,
                            const std::function<bool(QWidget*, const QString&)>& confirmarBorrar) {
    if (solicitud == telemas::Solicitud::Borrar) {
        // Without a callback the same question is asked in a message box.
        const bool si = confirmarBorrar ? confirmarBorrar(parent, telemas::confirmacionBorrar())
                                        : clerk::MessageBoxQuestion(parent).ask(telemas::confirmacionBorrar(),
                                                                                QStringLiteral("Confirmar"),
                                                                                clerk::Icon::Question);
        if (!si)
            return false;
        QString error;
        if (!telemas::borrarFavorito(fila, &error)) {
            mostrarError(sink, parent, error);
            return false;
        }
        return true;
    }
    actFavoritos form(solicitud, fila, parent);
    form.setMessageSink(sink);
    // OK on a view also ends as Accepted, but nothing was saved, so it counts as false.
    return form.exec() == QDialog::Accepted && solicitud != telemas::Solicitud::Ver;
}

} // namespace vexa
