// A confirmed prize claim whose page fills the lottery window's page buffer (99,999 bytes, the largest page it
// takes): short receipt lines, some empty, cleaned, cut, loaded and read into the receipt's lines as the window
// does. Prints the median time, the floor (loading the same cut text alone) and their ratio. Goal: under 50 ms.
// For comparison, the same lines read once index by index (count, then the text of each index), which walks
// the reply from its start for every line.
#include "platform/xml/ReplyDocument.h"
#include "receipts/ReceiptFormat.h"
#include "sales/link/WebLink.h"
#include "services/jps/ReciboJps.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vexa;

namespace {

constexpr qsizetype Pagina = 99999; // one byte short of the window's 100,000-byte buffer
const QByteArray Cierre = "</cambiopremio>";

QByteArray page(int* lineas) {
    const QByteArray head = "<html><body><?xml version=\"1.0\"?><cambiopremio><errorcode>00</errorcode>"
                            "<error>Premio pagado</error><numerorecibo>880002</numerorecibo><recibo>";
    const QByteArray tail = "</recibo>" + Cierre + "</body></html>";
    QByteArray p = head;
    int n = 0;
    while (true) {
        const QByteArray linea = n % 9 == 4 ? QByteArray("<linea/>")
                                            : "<linea>L" + QByteArray::number(n) + ";" + "</linea>";
        if (p.size() + linea.size() + tail.size() > Pagina)
            break;
        p += linea;
        ++n;
    }
    p += QByteArray(Pagina - p.size() - tail.size(), ' ');
    *lineas = n;
    return p + tail;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int esperadas = 0;
    const QByteArray bytes = page(&esperadas);

    std::vector<double> full, floor;
    QStringList lineas;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer t;
        t.start();
        const QByteArray cut = link::cutReply(link::cleanPage(bytes), Cierre);
        xml::ReplyDocument doc;
        if (!doc.load(cut)) {
            std::printf("la pagina no carga: %s\n", qPrintable(doc.errorText()));
            return 1;
        }
        lineas = jps::lineasCambioPremio(doc);
        full.push_back(double(t.nsecsElapsed()) / 1e6);

        QElapsedTimer l;
        l.start();
        xml::ReplyDocument plain;
        plain.load(cut);
        floor.push_back(double(l.nsecsElapsed()) / 1e6);
    }
    const double m = median(full), f = median(floor);

    // Index by index, once.
    xml::ReplyDocument doc;
    doc.load(link::cutReply(link::cleanPage(bytes), Cierre));
    QElapsedTimer t;
    t.start();
    QStringList porIndice;
    const int n = doc.count(QStringLiteral("linea"));
    for (int i = 0; i < n; ++i)
        porIndice.append(receipts::present(doc.item(QStringLiteral("linea"), i)).left(999));
    const double indice = double(t.nsecsElapsed()) / 1e6;

    std::printf("cambio de premio: pagina de %lld bytes, %lld lineas\n", qlonglong(bytes.size()),
                qlonglong(lineas.size()));
    std::printf("mediana %.2f ms, piso (solo cargar el XML) %.2f ms, razon %.2f; meta < 50 ms\n", m, f, m / f);
    std::printf("leidas indice por indice: %.1f ms (%s)\n", indice,
                porIndice == lineas ? "las mismas lineas" : "OTRAS LINEAS");
    const bool ok = lineas.size() == esperadas && porIndice == lineas && m < 50.0;
    std::printf(ok ? "  OK\n" : "  LENTO O DISTINTO\n");
    return ok ? 0 : 2;
}
