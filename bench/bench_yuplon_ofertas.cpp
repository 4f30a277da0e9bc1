// The Yuplon offer list: a 499,000-byte page of 1,000 offers full of accent entities, cleaned, cut, loaded,
// read into QMO entries with their fix-ups and sorted by code. Prints the median time, the floor (loading the
// same cut text alone) and their ratio. Goal: under 200 ms.
// Then a page whose offers nest inside each other, 2 MB (the largest page the web sales log accepts): each
// offer's fields are looked up inside it but outside the offers nested in it, so the read stays linear in the
// page. Goal: well under a second (under 500 ms).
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

QByteArray page() {
    const QByteArray head = "<html><body><?xml version=\"1.0\" encoding=\"UTF-8\"?><ConsultaOfertasOutput>";
    const QByteArray tail = "</ConsultaOfertasOutput></body></html>";
    QByteArray p = head;
    const int ofertas = 1000;
    const qsizetype each = (499000 - head.size() - tail.size()) / ofertas;
    for (int i = 0; i < ofertas; ++i) {
        QByteArray o = "<offers><identifier>YU" + QByteArray::number(i * 7919 % 100000) +
                       "</identifier><short_title>Cena, caf&amp;eacute; (2) &amp;#039;A&amp;#039;"
                       "</short_title><price>" + QByteArray::number(5000 + i) +
                       "</price><wideImageURL>http://img.test/" + QByteArray::number(i) +
                       ".png</wideImageURL><location><description>Escaz&amp;uacute;</description><coordinates>9.92,-84.13"
                       "</coordinates></location><discount>50</discount>"
                       "<youMustKnow><youMustKnow_1>&amp;reg;, ni&amp;ntilde;o</youMustKnow_1>"
                       "<youMustKnow_2>&amp;iquest;</youMustKnow_2></youMustKnow><title>&amp;iexcl;Jos&amp;eacute;! ";
        const QByteArray close = "</title></offers>";
        o += QByteArray(std::max<qsizetype>(0, each - o.size() - close.size()), 'x') + close;
        p += o;
    }
    return p + tail;
}

// Offers nested to the depth of the page, every one holding the next, each without its wide image (so a
// lookup that walked the offers inside it would walk the rest of the page), up to 2 MB.
QByteArray nestedPage(qsizetype* offers) {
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
    *offers = n;
    return head + open + close + tail;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double median = 0, floor = 0;
    qsizetype rows = -1; // -1: the page did not load
};

// The page read `runs` times as the window reads it, and loaded alone.
Figures measure(const QByteArray& bytes, int runs) {
    std::vector<double> full, floor;
    Figures f;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        const QByteArray cut = link::cutReply(link::cleanPage(bytes), QByteArray(yuplon::CierreOfertas));
        xml::ReplyDocument doc;
        if (!doc.load(cut))
            return {};
        f.rows = yuplon::CargarOfertasYuplon(doc).size();
        full.push_back(double(t.nsecsElapsed()) / 1e6);

        QElapsedTimer l;
        l.start();
        xml::ReplyDocument plain;
        plain.load(cut);
        floor.push_back(double(l.nsecsElapsed()) / 1e6);
    }
    f.median = median(full);
    f.floor = median(floor);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray bytes = page();
    const Figures flat = measure(bytes, 15);
    if (flat.rows < 0)
        return 1;
    std::printf("ofertas yuplon: pagina de %lld bytes, %lld ofertas\n", qlonglong(bytes.size()), qlonglong(flat.rows));
    std::printf("mediana %.2f ms, piso (solo cargar el XML) %.2f ms, razon %.2f; meta < 200 ms\n", flat.median,
                flat.floor, flat.median / flat.floor);

    qsizetype expected = 0;
    const QByteArray nested = nestedPage(&expected);
    const Figures deep = measure(nested, 7);
    if (deep.rows < 0)
        return 1;
    std::printf("pagina anidada: %lld bytes, %lld ofertas una dentro de otra\n", qlonglong(nested.size()),
                qlonglong(deep.rows));
    std::printf("mediana %.2f ms, piso (solo cargar el XML) %.2f ms, razon %.2f; meta < 500 ms\n", deep.median,
                deep.floor, deep.median / deep.floor);
    return flat.rows == 1000 && flat.median < 200.0 && deep.rows == expected && deep.median < 500.0 ? 0 : 2;
}
