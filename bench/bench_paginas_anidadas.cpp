// A page whose records nest inside each other, read record by record: a 2 MB Yuplon offers page in which every
// offer holds the next one (the largest page the web sales log accepts), cut, loaded and read into offers with
// their fix-ups. Each offer's fields are looked up inside it but outside the offers nested in it, so the read is
// linear in the page. Prints the median time, the floor (loading the same cut text alone) and their ratio.
// Goal: well under a second (under 500 ms).
#include "platform/xml/ReplyDocument.h"
#include "sales/link/WebLink.h"
#include "services/yuplon/OfertasYuplon.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vexa;

namespace {

// Offers nested to the depth of the page, each missing its wide image (so a lookup that walked the offers
// inside it would walk the rest of the page) until the page is 2 MB.
QByteArray pagina(qsizetype* ofertas) {
    const QByteArray head = "<html><body><?xml version=\"1.0\" encoding=\"UTF-8\"?><ConsultaOfertasOutput>";
    const QByteArray tail = "</ConsultaOfertasOutput></body></html>";
    const qsizetype target = 2 * 1024 * 1024;
    QByteArray open;
    QByteArray close;
    qsizetype n = 0;
    while (head.size() + open.size() + close.size() + tail.size() < target - 200) {
        open += "<offers><identifier>YU" + QByteArray::number(n * 7919 % 100000) +
                "</identifier><short_title>Cena (2)</short_title><price>" + QByteArray::number(5000 + n) +
                "</price><location><description>Escaz&amp;uacute;</description></location><discount>50"
                "</discount><title>Jos&amp;eacute;</title>";
        close += "</offers>";
        ++n;
    }
    *ofertas = n;
    return head + open + close + tail;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qsizetype esperadas = 0;
    const QByteArray bytes = pagina(&esperadas);
    std::vector<double> full, floor;
    qsizetype rows = 0;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer t;
        t.start();
        const QByteArray cut = link::cutReply(link::cleanPage(bytes), QByteArray(yuplon::CierreOfertas));
        xml::ReplyDocument doc;
        if (!doc.load(cut))
            return 1;
        rows = yuplon::CargarOfertasYuplon(doc).size();
        full.push_back(double(t.nsecsElapsed()) / 1e6);

        QElapsedTimer f;
        f.start();
        xml::ReplyDocument plain;
        plain.load(cut);
        floor.push_back(double(f.nsecsElapsed()) / 1e6);
    }
    const double m = median(full), fl = median(floor);
    std::printf("pagina anidada: %lld bytes, %lld ofertas una dentro de otra\n", qlonglong(bytes.size()),
                qlonglong(rows));
    std::printf("mediana %.2f ms, piso (solo cargar el XML) %.2f ms, razon %.2f; meta < 500 ms\n", m, fl, m / fl);
    return rows == esperadas && m < 500.0 ? 0 : 2;
}
