// The requests of the PIN sale window against hand-written goldens: the company list, the types of a company
// and the sale of a type with its "<pin_tipo>"; values escaped.
#include "sales/link/RequestsPines.h"

#include <QFile>
#include <QtTest>

using namespace vexa;

namespace {
QByteArray golden(const QString& name) {
    QFile f(QStringLiteral(VEXA_TEST_DATA "/pines/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing golden %s", qPrintable(name));
    return f.readAll();
}
} // namespace

class TestLinkRequestsPines : public QObject {
    Q_OBJECT
  private slots:
    void pinDisCarriesNoIdentity() { QCOMPARE(link::pinDis(), golden("pin_dis.xml")); }

    void tipoPin_data() {
        QTest::addColumn<QString>("cia");
        QTest::addColumn<QString>("golden");
        QTest::newRow("TITI") << "TITI" << "tipo_pin_titi.xml";
        QTest::newRow("trailing blanks dropped") << "TITI      " << "tipo_pin_titi.xml";
        QTest::newRow("escaped") << "A&B<C" << "tipo_pin_escapado.xml";
    }
    void tipoPin() {
        QFETCH(QString, cia);
        QFETCH(QString, golden);
        QCOMPARE(link::tipoPin(cia), ::golden(golden));
    }

    void venderWithTheTypeCode() {
        link::Identity id{QStringLiteral("cajero1  "), QStringLiteral("Ana Mora"), QStringLiteral("1234567"),
                          QStringLiteral("XYZ"), QStringLiteral("201.200.10.7")};
        QByteArray expected = golden("vender_titi_20.xml");
        expected.replace("{chksm}", "XYZ");
        QCOMPARE(link::venderTipoPin(id, 250000, QStringLiteral("TITI"), QStringLiteral("20")), expected);
        // A code with markup characters goes escaped.
        QVERIFY(link::venderTipoPin(id, 250000, QStringLiteral("TITI"), QStringLiteral("2<&"))
                    .contains("\r\n    <pin_tipo>2&lt;&amp;</pin_tipo>\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestLinkRequestsPines)
#include "tst_link_requests_pines.moc"
