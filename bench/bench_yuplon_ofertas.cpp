// The Yuplon offer list: a 499,000-byte page of 1,000 offers full of accent entities, cleaned, cut, loaded,
// read into QMO entries with their fix-ups and sorted by code. Prints the median time, the floor (loading the
// same cut text alone) and their ratio. Goal: under 200 ms.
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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray bytes = page();
    std::vector<double> full, floor;
    qsizetype rows = 0;
    for (int run = 0; run < 15; ++run) {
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
    std::printf("ofertas yuplon: pagina de %lld bytes, %lld ofertas\n", qlonglong(bytes.size()), qlonglong(rows));
    std::printf("mediana %.2f ms, piso (solo cargar el XML) %.2f ms, razon %.2f; meta < 200 ms\n", m, fl, m / fl);
    return rows == 1000 && m < 200.0 ? 0 : 2;
}
