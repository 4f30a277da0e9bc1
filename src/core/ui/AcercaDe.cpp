/*
 * Builds the "Acerca de..." dialog in two steps. leer() gathers the values from the process state
 * and the configuration table into a Datos, and the constructor only lays out what it is given.
 * The dialog itself therefore needs no open table, and the data can be prepared separately.
 */
#include "core/ui/AcercaDe.h"

#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa::ui {

namespace {
// The parent owns the label. The object name lets other code find the widget or style it.
QLabel* label(const QString& text, const QString& name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QFrame* line(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// A value clipped to its picture's width (s7, s20) without trailing blanks.
QString clip(const QString& text, int width) {
    // The cut comes before the trimming, so blanks that end up last after the cut go too: "ABC
    // XYZ" at width 5 becomes "ABC".
    QString t = text.left(width);
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}
} // namespace

AcercaDe::Datos AcercaDe::leer(const ProcessState& glo) {
    Datos d;
    d.numeroBNCR = glo.NUMEROBNCR.isEmpty() ? QStringLiteral("0") : glo.NUMEROBNCR;
    d.ipPublica = glo.IP_PUBLICA;
    storage::TypedTable<storage::Configuracion> table;
    // If the table does not open or has no rows, the code and name stay empty and the dialog can
    // still be shown.
    if (table.open()) {
        const QVector<storage::Configuracion> rows = table.all();
        if (!rows.isEmpty()) {
            // Takes the first row that all() returns, without looking for a particular code.
            d.codigo = rows.first().NUMERODETALLISTA;
            d.nombre = rows.first().NOMBREDETALLISTA;
        }
    }
    return d;
}

AcercaDe::AcercaDe(const Datos& datos, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AcercaDe"));
    setWindowTitle(QStringLiteral("Acerca de..."));
    setWindowIcon(QIcon(QStringLiteral(":/main/b2b.png")));

    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("BOX1"));
    box->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(box);

    auto* title = label(QStringLiteral("Vexa"), QStringLiteral("TITULO"), box);
    QFont big = title->font();
    // The size is relative to the label's own font, so the title stays larger than the other texts
    // when the application font changes.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    inner->addWidget(title);
    auto* subtitle =
        label(QStringLiteral("Sistema de recargas electronica"), QStringLiteral("SUBTITULO"), box);
    subtitle->setAlignment(Qt::AlignCenter);
    inner->addWidget(subtitle);
    auto* logo = label(QString(), QStringLiteral("LOGO"), box);
    // If the image resource cannot be loaded the pixmap is null, and the label simply shows
    // nothing.
    logo->setPixmap(QPixmap(QStringLiteral(":/main/logo.png")));
    logo->setAlignment(Qt::AlignCenter);
    inner->addWidget(logo);
    inner->addWidget(line(box));

    auto* grid = new QGridLayout;
    // Each entry gives the prompt, the object name of the value label and the text already
    // prepared for display. The BNCR number is checked for blanks again here because leer()
    // replaces only an empty text: "  " passes there and becomes "0" here.
    const struct {
        const char* prompt;
        const char* name;
        QString value;
    } rows[] = {
        {"C\u00f3digo:", "CON:NUMERODETALLISTA", clip(datos.codigo, 7)},
        {"Nombre:", "CON:NOMBREDETALLISTA", clip(datos.nombre, 20)},
        {"Numero BNCR:", "GLO:NUMEROBNCR",
         datos.numeroBNCR.trimmed().isEmpty() ? QStringLiteral("0") : datos.numeroBNCR.trimmed()},
        {"IP:", "GLO:IP_PUBLICA", clip(datos.ipPublica, 20)},
    };
    int r = 0;
    for (const auto& row : rows) {
        // The prompt is decoded as UTF-8 because "Código:" has an accented letter; the object
        // names are plain ASCII, so Latin-1 is enough for them. Only the value label gets an
        // object name.
        grid->addWidget(new QLabel(QString::fromUtf8(row.prompt), box), r, 0);
        grid->addWidget(label(row.value, QString::fromLatin1(row.name), box), r, 1);
        ++r;
    }
    inner->addLayout(grid);
    inner->addWidget(line(box));
    auto* closing = label(QStringLiteral("Terminal de venta de tiempo aire, PINES y servicios"),
                          QStringLiteral("CIERRE"), box);
    closing->setAlignment(Qt::AlignCenter);
    inner->addWidget(closing);
    auto* version = label(QString::fromLatin1(Version), QStringLiteral("VERSION"), box);
    version->setAlignment(Qt::AlignCenter);
    inner->addWidget(version);

    auto* cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("BUTTON1"));
    // As the default button it also answers Enter, so the dialog can be closed from the keyboard.
    cerrar->setDefault(true);
    // Closing this way ends the dialog with the Accepted result; nothing is stored, as the dialog
    // only shows values.
    connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
    auto* country = label(QStringLiteral("Costa Rica"), QStringLiteral("PAIS"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    auto* foot = new QHBoxLayout;
    foot->addWidget(country);
    // The stretch takes the free width and keeps the country and the button at opposite ends of
    // the row.
    foot->addStretch();
    foot->addWidget(cerrar);
    layout->addLayout(foot);
}

} // namespace vexa::ui
