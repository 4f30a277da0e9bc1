// A Kolbi top-up killed at each of its steps, in a terminal process of its own, then started again against the
// same authorisation double: every sale the double confirmed has exactly one row, no sale has two, nothing is
// left pending, and the table file is sound.
#include "KolbiRig.h"

#include "platform/SecretBox.h"
#include "sales/telemas/Correlativo.h"
#include "core/OperacionPendiente.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace vexa;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;

namespace {
const QString Hijo = QStringLiteral(VEXA_BINARY_DIR "/tests/receipts_venta_hijo");

QString documentoDe(const QByteArray& raw) {
    return QRegularExpression(QStringLiteral("<documento>([^<]*)</documento>")).match(QString::fromLatin1(raw)).captured(1);
}
} // namespace

class TestVentaInterrumpida : public QObject {
    Q_OBJECT

    QTemporaryDir keyFolder_;
    QString keyPath_;

    // Runs the terminal process and waits (with the event loop turning, so the double answers) until it ends.
    bool correr(QProcess& hijo, const QStringList& args) {
        hijo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QSignalSpy finished(&hijo, &QProcess::finished);
        hijo.start(Hijo, args);
        if (!hijo.waitForStarted(10000))
            return false;
        return QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000);
    }

  private slots:
    void initTestCase() {
        QVERIFY(QFile::exists(Hijo));
        keyPath_ = keyFolder_.filePath("vexa.key");
        QString error;
        QVERIFY2(SecretBox::setUpInstallation(keyPath_, &error), qPrintable(error));
    }

    void killedAtEachStepLosesNoSaleAndRecordsNoneTwice_data() {
        QTest::addColumn<QString>("paso");
        QTest::addColumn<int>("filas"); // rows after the restart: the sales the double confirmed
        QTest::newRow("counter committed") << "contador" << 0;
        QTest::newRow("request sent") << "enviada" << 1;
        QTest::newRow("reply received") << "respuesta" << 1;
        QTest::newRow("row committed") << "fila" << 1;
        QTest::newRow("receipt written") << "recibo" << 1;
        QTest::newRow("not killed") << "ninguno" << 1;
    }

    void killedAtEachStepLosesNoSaleAndRecordsNoneTwice() {
        QFETCH(QString, paso);
        QFETCH(int, filas);
        QTemporaryDir dir;
        AuthServerDouble server;
        const quint16 port = server.listen();
        QVERIFY(port != 0);

        // The double sells each documento once; a re-query of a sold documento answers that sale, of any
        // other that no such transaction exists.
        QHash<QString, QString> vendidas; // documento -> transaction number
        QProcess hijo;
        connect(&server, &AuthServerDouble::requestReceived, this, [&](const fakes::ReceivedRequest& r) {
            const QString doc = documentoDe(r.raw);
            if (r.operation == "ta_ice_rec") {
                const QString transid = "9" + doc.section('-', -1);
                vendidas.insert(doc, transid);
                server.queueReply("ta_ice_rec",
                                  ScriptedReply::whole(testing::rigRespuestaKolbi("88887777", 1000, transid)));
                if (paso == "enviada")
                    hijo.kill(); // the server sold it; the terminal never reads the reply
            } else if (r.operation == "reconsulta") {
                server.queueReply("reconsulta", ScriptedReply::whole(
                                                    vendidas.contains(doc)
                                                        ? testing::rigRespuestaKolbi("88887777", 1000, vendidas[doc])
                                                        : testing::rigRespuestaKolbi("88887777", 1000, "0", "14")));
            }
        });

        const QStringList base{dir.path(), keyPath_, QString::number(port)};
        QVERIFY(correr(hijo, base + QStringList{"vender", paso}));
        if (paso == "ninguno") {
            QCOMPARE(hijo.exitStatus(), QProcess::NormalExit);
            QCOMPARE(hijo.exitCode(), 0);
        } else {
            QCOMPARE(hijo.exitStatus(), QProcess::CrashExit);
        }

        QProcess otra;
        QVERIFY(correr(otra, base + QStringList{"reiniciar"}));
        QCOMPARE(otra.exitStatus(), QProcess::NormalExit);
        QCOMPARE(otra.exitCode(), 0);

        QCOMPARE(vendidas.size(), filas);
        storage::Error e;
        QVERIFY2(storage::AbrirTablas(dir.path(), &e), qPrintable(e.message));
        const auto rows = storage::TypedTable<storage::Ventas>().all();
        const auto quedan = vexa::pendientes::todas();
        QSqlQuery check(storage::Database::connection());
        QVERIFY(check.exec("PRAGMA integrity_check") && check.next());
        const QString integrity = check.value(0).toString();
        check.finish();
        storage::Configuracion c;
        const bool leida = telemas::LeerConfiguracion(&c);
        storage::CerrarTablas();

        QCOMPARE(integrity, QString("ok"));
        QVERIFY(quedan.isEmpty());
        QVERIFY(leida);
        QCOMPARE(c.CORRELATIVOACTUAL, 816); // one sale, one number: the re-query reuses it
        QCOMPARE(rows.size(), filas);
        for (auto it = vendidas.cbegin(); it != vendidas.cend(); ++it) {
            int veces = 0;
            for (const auto& row : rows)
                veces += QString::number(row.NumeroTransaccion) == it.value() ? 1 : 0;
            QVERIFY2(veces == 1, qPrintable(it.key() + " has " + QString::number(veces) + " rows"));
        }
    }
};

QTEST_GUILESS_MAIN(TestVentaInterrumpida)
#include "tst_venta_interrumpida.moc"
