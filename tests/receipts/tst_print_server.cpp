// A Kolbi receipt through the CUPS driver and a real print server: a private CUPS daemon (its own
// configuration, spool and socket in a temporary folder, CUPS_SERVER pointing at that socket, FileDevice Yes)
// with a queue whose device is a file and which passes the job's bytes through unchanged. The receipt arrives
// in that file byte for byte as the hand-written golden says; with the daemon stopped the driver reports its
// error and the sale's row stays.
#include "ReceiptTestSupport.h"

#include "receipts/ReciboRecarga.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vexa;
using namespace vexa::receipts;
using namespace vexa::receipts::testing;

namespace {
const QString Cupsd = QStringLiteral("/usr/sbin/cupsd");
const QString Queue = QStringLiteral("TM220");

bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions mode) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return QFile::setPermissions(path, mode);
}

// The bytes a job of these golden pieces puts on paper.
QByteArray printed(const QVector<RecordingPrinterDriver::Piece>& pieces) {
    QByteArray out;
    for (const auto& p : pieces)
        out += PrinterDriver::printedBytes(p.text, p.flag);
    return out;
}
} // namespace

class TestPrintServer : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QString socket_;
    QString output_;
    QProcess cupsd_;

    QString path(const QString& name) const { return root_.filePath(name); }

    bool startDaemon(QString* why) {
        const auto rx = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                        QFileDevice::ExeOther;
        QFile::setPermissions(root_.path(), rx);
        for (const char* d : {"spool", "cache", "state", "log", "tmp", "bin", "bin/filter", "out"})
            QDir().mkpath(path(d));
        // The scheduler writes the file as its own unprivileged user: the output and temporary folders are
        // open to it.
        for (const char* d : {"out", "tmp"})
            QFile::setPermissions(path(d), rx | QFileDevice::WriteGroup | QFileDevice::WriteOther);
        QFile::link(QStringLiteral("/usr/lib/cups/daemon"), path("bin/daemon"));
        const QByteArray r = root_.path().toUtf8();
        bool ok = writeFile(path("cupsd.conf"),
                            "Listen " + socket_.toUtf8() + "\nLogLevel warn\nErrorLog " + r +
                                "/log/error_log\nBrowsing No\nDefaultAuthType None\nWebInterface No\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                                "  </Limit>\n</Policy>\n",
                            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ok = ok && writeFile(path("cups-files.conf"),
                             "ServerRoot " + r + "\nServerBin " + r + "/bin\nRequestRoot " + r +
                                 "/spool\nCacheDir " + r + "/cache\nStateDir " + r + "/state\nTempDir " + r +
                                 "/tmp\nErrorLog " + r + "/log/error_log\nAccessLog " + r +
                                 "/log/access_log\nPageLog " + r + "/log/page_log\nFileDevice Yes\n"
                                 "SystemGroup root\n",
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The queue hands the job's bytes on unchanged: its one filter copies its input to its output.
        ok = ok && writeFile(path("bin/filter/vexa-paso"),
                             "#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; fi\nexec cat\n", rx);
        ok = ok && writeFile(path("paso.ppd"),
                             "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                             "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"VEXA.PPD\"\n"
                             "*Manufacturer: \"vexa\"\n*Product: \"(vexa)\"\n*ModelName: \"vexa\"\n"
                             "*ShortNickName: \"vexa\"\n*NickName: \"vexa\"\n*PSVersion: \"(3010.000) 0\"\n"
                             "*cupsFilter: \"application/vnd.cups-raw 0 vexa-paso\"\n",
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!ok) {
            *why = QStringLiteral("cannot write the daemon's files");
            return false;
        }
        cupsd_.setProcessChannelMode(QProcess::ForwardedChannels);
        cupsd_.start(Cupsd, {"-f", "-c", path("cupsd.conf"), "-s", path("cups-files.conf")});
        if (!cupsd_.waitForStarted(10000)) {
            *why = cupsd_.errorString();
            return false;
        }
        if (!QTest::qWaitFor([&] { return QFile::exists(socket_); }, 10000)) {
            *why = QStringLiteral("the daemon opened no socket");
            return false;
        }
        QProcess lpadmin;
        lpadmin.setProcessChannelMode(QProcess::MergedChannels);
        lpadmin.start(QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/bin"}),
                      {"-h", socket_, "-p", Queue, "-E", "-v", "file://" + output_, "-P", path("paso.ppd")});
        if (!lpadmin.waitForFinished(20000) || lpadmin.exitCode() != 0) {
            *why = QStringLiteral("lpadmin: ") + QString::fromUtf8(lpadmin.readAll());
            return false;
        }
        return true;
    }

  private slots:
    void initTestCase() {
        if (!QFile::exists(Cupsd))
            QSKIP("cupsd is not installed (scripts/deps.sh installs cups-daemon)");
        socket_ = path("cups.sock");
        output_ = path("out/recibo.prn");
        // Before any call of the print library: it reads the server once.
        qputenv("CUPS_SERVER", socket_.toUtf8());
        QString why;
        QVERIFY2(startDaemon(&why), qPrintable(why));
    }

    void cleanupTestCase() {
        if (cupsd_.state() != QProcess::NotRunning) {
            cupsd_.terminate();
            if (!cupsd_.waitForFinished(10000))
                cupsd_.kill();
        }
    }

    void kolbiReceiptReachesTheFileAsTheGoldenSays() {
        Terminal t;
        t.config.RS232 = 0; // the printer driver
        withFooterSwitches(t);
        CupsPrinterDriver cups;
        ReceiptPrinter printer(cups, t.deployment, t.messages);
        SaleContext ctx{t.config, t.glo,       t.deployment, QStringLiteral("mrojas"), QStringLiteral("Maria Rojas"),
                        t.scrambler, t.ventas, printer,      t.messages, t.question, t.vouchers};
        ResultadoVenta s;
        s.CiaPedida = QStringLiteral("ICETA");
        s.errorcode = QStringLiteral("00");
        s.errordes = QStringLiteral("Recarga exitosa");
        s.estadorecarga = 1;
        s.detallerecarga = QStringLiteral("Aplicada");
        s.dias_exp = 30;
        s.NombreFavorito = QStringLiteral("Ana Mora");
        s.correlativo = QStringLiteral("123456");
        s.telefono = QStringLiteral("50688887777");
        s.ice_transid = QStringLiteral("12345678");
        s.valor = 150050;
        s.fecha = day(2024, 3, 15);
        s.hora = time(14, 5);
        FakeTopUpWindow w;
        ImprimirReciboRecargaKolbi(s, ctx, w);
        QVERIFY2(t.messages.shown.isEmpty(), qPrintable(t.messages.texts().join(" / ")));
        QCOMPARE(t.rows().size(), 1);

        const QByteArray expected = printed(goldenPieces(QStringLiteral("kolbi_driver.txt")));
        QFile out(output_);
        QVERIFY(QTest::qWaitFor([&] { return out.exists() && out.size() >= expected.size(); }, 20000));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QString why;
        QVERIFY2(sameText(out.readAll(), expected, &why), qPrintable(why));

        // The print server goes away: the driver says so, and the sale stays recorded.
        cleanupTestCase();
        s.correlativo = QStringLiteral("123457");
        ImprimirReciboRecargaKolbi(s, ctx, w);
        QCOMPARE(t.rows().size(), 2);
        QCOMPARE(t.messages.texts(), QStringList{QString::fromLatin1(ReceiptPrinter::DriverNotReadyText)});
        QVERIFY(!cups.errorString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPrintServer)
#include "tst_print_server.moc"
