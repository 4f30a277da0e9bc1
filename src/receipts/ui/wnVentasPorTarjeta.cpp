#include "receipts/ui/wnVentasPorTarjeta.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLinearGradient>
#include <QPushButton>
#include <QTabWidget>
#include <QValueAxis>

#include <cmath>

namespace vexa {

namespace {
// The room a graph leaves beside its columns (the value axis, its labels and the margins), in pixels.
constexpr int MargenGrafico = 140;
// Padding a label needs on each side within its column.
constexpr int MargenEtiqueta = 8;

// The labels under the columns read across when each fits its column, and upright when one does not, so a
// company code or a login is never cut short (codes like "TVPLUS" and "TVPACT" differ only at the end).
void etiquetasEnteras(QChartView* view) {
    auto* eje = qobject_cast<QBarCategoryAxis*>(view->chart()->axes(Qt::Horizontal).value(0));
    if (!eje || eje->count() == 0)
        return;
    const QFontMetrics fm(eje->labelsFont());
    int ancho = 0;
    for (const QString& etiqueta : eje->categories())
        ancho = qMax(ancho, fm.horizontalAdvance(etiqueta));
    const int columna = (view->width() - MargenGrafico) / eje->count();
    eje->setLabelsAngle(ancho + 2 * MargenEtiqueta > columna ? -90 : 0);
}

// The value axis counts in whole steps (1, 2 or 5 times a power of ten) from 0 to a whole step above the highest
// column, a tick at every step: counts and colones show as whole numbers, each label once ("0, 1" on a day
// without sales, never "0, 0, 1, 1, 1").
void ejeEntero(QValueAxis* eje, qreal maximo) {
    constexpr int Marcas = 5; // steps at most
    qint64 paso = 1;
    for (qint64 base = 1; paso * Marcas < maximo; base *= 10)
        for (qint64 m : {1, 2, 5})
            if (paso * Marcas < maximo)
                paso = m * base;
    qint64 pasos = qint64(std::ceil(maximo / qreal(paso)));
    if (pasos * paso <= maximo || pasos == 0)
        ++pasos; // room above the highest column
    eje->setTickType(QValueAxis::TicksFixed);
    eje->setRange(0, qreal(pasos * paso));
    eje->setTickCount(int(pasos) + 1);
    eje->setMinorTickCount(0);
    eje->setLabelFormat(QStringLiteral("%.0f"));
}

// Looks again at the labels whenever a graph changes size.
class AlCambiarDeTamano : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            if (auto* view = qobject_cast<QChartView*>(watched))
                etiquetasEnteras(view);
        return QObject::eventFilter(watched, event);
    }
};

// A column chart of one series named `nombre`, titled `titulo`, on our own background.
QChartView* grafico(QWidget* parent, const char* name, const QString& titulo, const QString& nombre) {
    auto* chart = new QChart;
    chart->setTitle(titulo);
    QLinearGradient fondo(0, 0, 0, 1);
    fondo.setCoordinateMode(QGradient::ObjectBoundingMode);
    fondo.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
    fondo.setColorAt(1, QColor(0xd9, 0xe4, 0xf0));
    chart->setBackgroundBrush(fondo);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* series = new QBarSeries;
    series->setName(nombre);
    series->append(new QBarSet(nombre));
    chart->addSeries(series);
    auto* categorias = new QBarCategoryAxis;
    categorias->setTitleText(nombre);
    chart->addAxis(categorias, Qt::AlignBottom);
    series->attachAxis(categorias);
    auto* valores = new QValueAxis;
    valores->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(valores, Qt::AlignLeft);
    series->attachAxis(valores);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->installEventFilter(new AlCambiarDeTamano(view));
    return view;
}

// Puts the points into the chart's one series: labels on a new category axis, values as columns. The axis is
// made anew each time: one whose categories are all taken away would go on drawing its old labels.
void llenar(QChartView* view, const QVector<bitacora::PuntoGrafico>& puntos, qint64 escala) {
    QChart* chart = view->chart();
    auto* series = static_cast<QBarSeries*>(chart->series().at(0));
    QBarSet* set = series->barSets().at(0);
    set->remove(0, set->count());
    QStringList etiquetas;
    qreal maximo = 0;
    for (const auto& p : puntos) {
        etiquetas << p.etiqueta;
        const qreal v = qreal(p.valor) / qreal(escala); // drawing only: the sums themselves stay exact
        set->append(v);
        maximo = qMax(maximo, v);
    }
    QAbstractAxis* anterior = chart->axes(Qt::Horizontal).value(0);
    auto* categorias = new QBarCategoryAxis;
    categorias->setTitleText(anterior ? anterior->titleText() : series->name());
    if (anterior) {
        chart->removeAxis(anterior);
        delete anterior;
    }
    categorias->append(etiquetas);
    // An axis without categories has no place under the plot: its title would stand alone in the chart's
    // corner.
    categorias->setTitleVisible(!etiquetas.isEmpty());
    chart->addAxis(categorias, Qt::AlignBottom);
    series->attachAxis(categorias);
    ejeEntero(static_cast<QValueAxis*>(chart->axes(Qt::Vertical).at(0)), maximo);
    etiquetasEnteras(view);
}

// Shows above a graph why it has no columns, or nothing when it was read.
void avisar(QLabel* aviso, const QString& error) {
    aviso->setText(error);
    aviso->setVisible(!error.isEmpty());
}
} // namespace

wnVentasPorTarjeta::wnVentasPorTarjeta(QWidget* parent, std::function<QDate()> hoy)
    : QWidget(parent), hoy_(std::move(hoy)) {
    setObjectName(QStringLiteral("wnVentasPorTarjeta"));
    setWindowTitle(QStringLiteral("Ventas de tarjetas"));
    setWindowIcon(QIcon(QStringLiteral(":/main/b2b.png")));
    auto* sheet = new QTabWidget(this);
    sheet->setObjectName(QStringLiteral("SHEET1"));
    struct Pagina {
        const char* graph;
        const char* refresh;
        const char* aviso;
        QString tab, titulo, nombre;
    };
    const Pagina paginas[] = {
        {"GRAPH", "REFRESHGRAPH", "AVISOGRAPH", QStringLiteral("Por Tarjeta"), QStringLiteral("Ventas por Tarjeta"),
         QStringLiteral("Tarjeta")},
        {"GRAPH:2", "REFRESHGRAPH:2", "AVISOGRAPH:2", QStringLiteral("Por vendedor"),
         QStringLiteral("Ventas por Vendedor"), QStringLiteral("Vendedor")},
    };
    for (const Pagina& p : paginas) {
        auto* tab = new QWidget(sheet);
        auto* layout = new QVBoxLayout(tab);
        // Why the graph shows no columns when its sales could not be summed (hidden otherwise).
        auto* aviso = new QLabel(tab);
        aviso->setObjectName(QString::fromLatin1(p.aviso));
        aviso->setWordWrap(true);
        aviso->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold;"));
        aviso->hide();
        layout->addWidget(aviso);
        layout->addWidget(grafico(tab, p.graph, p.titulo, p.nombre), 1);
        auto* refresh = new QPushButton(QStringLiteral("Refrescar"), tab);
        refresh->setObjectName(QString::fromLatin1(p.refresh));
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(refresh);
        layout->addLayout(row);
        sheet->addTab(tab, p.tab);
    }
    (new QVBoxLayout(this))->addWidget(sheet);
    resize(720, 520);
    connect(findChild<QPushButton*>(QStringLiteral("REFRESHGRAPH")), &QPushButton::clicked, this,
            &wnVentasPorTarjeta::refrescarTarjeta);
    connect(findChild<QPushButton*>(QStringLiteral("REFRESHGRAPH:2")), &QPushButton::clicked, this,
            &wnVentasPorTarjeta::refrescarVendedor);
    refrescarTarjeta();
    refrescarVendedor();
}

void wnVentasPorTarjeta::refrescarTarjeta() {
    QString error;
    porTarjeta_ = bitacora::ventasPorTarjeta(hoy(), &error);
    llenar(findChild<QChartView*>(QStringLiteral("GRAPH")), porTarjeta_, 100);
    avisar(findChild<QLabel*>(QStringLiteral("AVISOGRAPH")), error);
}

void wnVentasPorTarjeta::refrescarVendedor() {
    QString error;
    porVendedor_ = bitacora::ventasPorVendedor(hoy(), &error);
    llenar(findChild<QChartView*>(QStringLiteral("GRAPH:2")), porVendedor_, 1);
    avisar(findChild<QLabel*>(QStringLiteral("AVISOGRAPH:2")), error);
}

std::function<QWidget*(QWidget*, const QString&)> wnVentasPorTarjeta::fabrica() {
    return [](QWidget* parent, const QString&) { return new wnVentasPorTarjeta(parent); };
}

} // namespace vexa
