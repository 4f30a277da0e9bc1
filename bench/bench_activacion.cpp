// The activation list: a page of the service near its 500,000-byte limit, cleaned, cut, loaded and listed.
// Prints the median time, the floor (loading the same cut text alone) and their ratio. Goal: under 200 ms.
#include "platform/xml/ReplyDocument.h"
#include "sales/link/WebLink.h"
#include "services/activacion/ActivacionController.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vexa;

namespace {

// Records are appended while the page is under 497,000 bytes. The size is tested before each
// append, so the last record, some 250 bytes, and the 40-byte tail still leave the page below
// 500,000.
QByteArray page() {
    QByteArray p = "<html><body><?xml version=\"1.0\" encoding=\"UTF-8\"?><ListadoActivacionOutput>";
    // The multiplier shares no factor with 100,000, so ids do not repeat within the page and
    // arrive unsorted: 0, 7919, 15838.
    for (int i = 0; p.size() < 497000; ++i)
        p += "<datos><id>" + QByteArray::number(i * 7919 % 100000) + "</id><serie>89506010000" +
             QByteArray::number(10000000 + i) + "</serie><identificacion>1" + QByteArray::number(100000000 + i) +
             "</identificacion><Nombredelcliente>Cliente (" + QByteArray::number(i) +
             "), San Jose</Nombredelcliente><NumeroTelefono>8" + QByteArray::number(8000000 + i) +
             "</NumeroTelefono><FechaActivacion>20/05/2015</FechaActivacion></datos>";
    return p + "</ListadoActivacionOutput></body></html>";
}

// Sorts its own copy, so the caller's samples keep their order. Needs at least one sample; 15 runs
// give index 7, the eighth smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray bytes = page();
    const QList<QByteArray> tags = activacion::cierresActivacion();
    std::vector<double> full, floor;
    qsizetype rows = 0;
    for (int run = 0; run < 15; ++run) {
        QElapsedTimer t;
        t.start();
        const QByteArray cut = link::cutReply(link::cleanPage(bytes), tags);
        xml::ReplyDocument doc;
        if (!doc.load(cut))
            return 1;
        rows = activacion::leerActivaciones(doc).size();
        full.push_back(double(t.nsecsElapsed()) / 1e6);

        // Starts only after the full figure is stored, and loads the same cut bytes into a fresh
        // document, so the two figures differ by cleaning, cutting and reading.
        QElapsedTimer f;
        f.start();
        xml::ReplyDocument plain;
        plain.load(cut);
        floor.push_back(double(f.nsecsElapsed()) / 1e6);
    }
    const double m = median(full), fl = median(floor);
    std::printf("activaciones: pagina de %lld bytes, %lld filas\n", qlonglong(bytes.size()), qlonglong(rows));
    std::printf("mediana %.2f ms, piso (solo cargar el XML) %.2f ms, razon %.2f; meta < 200 ms\n", m, fl, m / fl);
    // 2 means the median missed the goal; 1, returned above, means the cut page did not load.
    return m < 200.0 ? 0 : 2;
}
