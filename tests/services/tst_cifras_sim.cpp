// The amounts vexa-sim gives and lists, as the demo runs it: a card sold in dollars counts in the web log and
// in the day's figures at its colones, as the terminal's own log records it, so the day's total is the
// terminal's; and a request whose amount the simulator cannot hold is refused, nothing sold, the balance as it
// was, no number used up.
#include "SimDemo.h"

#include "fakes/SimulatorProcess.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace vexa;
using vexa::testing::Demo;

namespace {

// `request` with the text of its `valor` element replaced.
QByteArray withValor(QByteArray request, const QByteArray& valor) {
    static const QRegularExpression element(QStringLiteral("<valor>[^<]*</valor>"));
    return QString::fromLatin1(request)
        .replace(element, QStringLiteral("<valor>%1</valor>").arg(QString::fromLatin1(valor)))
        .toLatin1();
}

QByteArray raiz(const QList<QPair<QString, QString>>& elements) {
    QByteArray out = "<raiz>";
    for (const auto& [name, value] : elements)
        out += "<" + name.toLatin1() + ">" + value.toLatin1() + "</" + name.toLatin1() + ">";
    return out + "</raiz>";
}

} // namespace

class TestCifrasSim : public QObject {
    Q_OBJECT

  private slots:
    void aCardCountsAtItsColones_data() {
        QTest::addColumn<QString>("cia");
        QTest::addColumn<qint64>("centimos"); // the card's value as the window sends it
        QTest::addColumn<qint64>("colones");  // as the terminal's log records it (the rate is 540.1234)
        QTest::newRow("Viajera $5") << "VIA" << qint64(500) << qint64(2701);
        QTest::newRow("Viajera $10") << "VIA" << qint64(1000) << qint64(5401);
        QTest::newRow("Viajera $20") << "VIA" << qint64(2000) << qint64(10802);
        QTest::newRow("Viajera 1000 colones") << "VIA" << qint64(100000) << qint64(1000);
        QTest::newRow("Movistar 2500 colones") << "MOV" << qint64(250000) << qint64(2500);
    }
    void aCardCountsAtItsColones() {
        QFETCH(QString, cia);
        QFETCH(qint64, centimos);
        QFETCH(qint64, colones);
        QTemporaryDir dir;
        fakes::SimulatorProcess sim;
        QString why;
        QVERIFY2(sim.start(dir.path(), &why), qPrintable(why));
        Demo demo(dir.path());
        QVERIFY(demo.load());

        QVERIFY(demo.pin(centimos, cia));
        QVERIFY(demo.reply().has("correlativo"));
        const qint64 trx = demo.reply().integer("correlativo");
        const QString serial = demo.reply().text("num_serie");
        QCOMPARE(demo.webLog(), (QMap<qint64, QString>{{trx, QStringLiteral("%1 %2 %3 maria")
                                                                  .arg(cia, serial)
                                                                  .arg(colones)}}));
        const auto day = demo.dailyReport();
        QVERIFY(day);
        QCOMPARE(reporte::totalizar(*day).total, colones * 100);
        QVERIFY(sim.stop());
    }

    void aValorItCannotHoldIsRefused_data() {
        QTest::addColumn<QByteArray>("request"); // to the authorisation server; empty: the HTTP top-up
        QTest::addColumn<QByteArray>("valor");
        const link::Identity id{"maria", "Maria Rojas", "1234567", "", ""};
        link::TopUp t;
        t.kind = link::TopUpKind::Kolbi;
        t.monto = 1000;
        t.telefono = "88881234";
        t.fecha = QDate::currentDate();
        t.correlativo = 900;
        const QByteArray pin = link::vender(id, 250000, "MOV");
        const QByteArray kolbi = link::recarga(id, t);
        // Past 64 bits as it is; in 64 bits, but not its cents.
        for (const QByteArray& valor : {QByteArray("99999999999999999999"), QByteArray("92233720368547759")}) {
            QTest::addRow("PIN %s", valor.constData()) << withValor(pin, valor) << valor;
            QTest::addRow("top-up %s", valor.constData()) << withValor(kolbi, valor) << valor;
            QTest::addRow("HTTP top-up %s", valor.constData()) << QByteArray() << valor;
            QTest::addRow("TelePlus %s", valor.constData())
                << raiz({{"operacion", "teleplus"}, {"valor", valor}, {"tp_contrato", "4455"}, {"vendedor", "maria"}})
                << valor;
            QTest::addRow("Registro Unico %s", valor.constData())
                << raiz({{"operacion", "ru_pago"}, {"valor", valor}, {"telefono", "7001-1"}, {"vendedor", "maria"}})
                << valor;
            QTest::addRow("Yuplon %s", valor.constData())
                << raiz({{"operacion", "venta_yuplon"}, {"valor", valor}, {"yup_cedula", "101"}, {"vendedor", "maria"}})
                << valor;
        }
        // Its cents in 64 bits, its colones at the Gamex rate not.
        QTest::newRow("Gamex dollars") << withValor(link::vender(id, 795, "GAM"), "1000000000000000")
                                       << QByteArray("1000000000000000");
    }
    void aValorItCannotHoldIsRefused() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, valor);
        QTemporaryDir dir;
        fakes::SimulatorProcess sim;
        QString why;
        QVERIFY2(sim.start(dir.path(), &why), qPrintable(why));
        Demo demo(dir.path());
        QVERIFY(demo.load());
        QVERIFY(demo.balance());
        const qint64 balance = demo.reply().integer("saldo");

        QString number; // the reply's transaction number, when it has one
        if (request.isEmpty()) {
            link::TopUp t;
            t.kind = link::TopUpKind::Kolbi;
            t.monto = 1000;
            t.telefono = "88881234";
            t.fecha = QDate::currentDate();
            t.correlativo = 901;
            QUrl url = QUrl::fromEncoded(link::recargaUrl(QStringLiteral("127.0.0.1"), demo.settings().PuertoWeb,
                                                           demo.identity(), t));
            QUrlQuery query(url);
            query.removeQueryItem("valor");
            query.addQueryItem("valor", QString::fromLatin1(valor));
            url.setQuery(query);
            xml::ReplyDocument reply;
            QVERIFY(reply.load(demo.get(url.toEncoded())));
            QCOMPARE(reply.text("errorcode"), QString("05"));
            if (reply.has("correlativo"))
                number = reply.text("correlativo");
        } else {
            QVERIFY(demo.exchange(link::Route::ConectarPinesMain(), request));
            if (demo.reply().has("correlativo"))
                number = demo.reply().text("correlativo");
        }
        QVERIFY2(number.isEmpty(), qPrintable(number));
        QVERIFY(demo.balance());
        QCOMPARE(demo.reply().integer("saldo"), balance);
        QVERIFY(demo.webLog().isEmpty());

        // The next sale gets the first number: the refused one used none.
        QVERIFY(demo.topUp(902));
        QCOMPARE(demo.reply().integer("correlativo"), 5001);
        QVERIFY(sim.stop());
    }
};

QTEST_MAIN(TestCifrasSim)
#include "tst_cifras_sim.moc"
