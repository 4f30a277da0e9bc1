// The files the terminal creates in its working and users' folders are its user's only from the start: a
// first start, the settings saved and a Kolbi top-up printed to a file, then every file's mode is listed.
// A file an older version left readable by others is tightened at the next start, with a line in the log.
#include "KolbiRig.h"

#include "core/Inicio.h"
#include "core/SignIn.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vexa;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;

namespace {
// Every regular file under `folder`, with its mode's permission bits ("vexa.db 600").
QStringList modes(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            out << QDir(folder).relativeFilePath(path) + QStringLiteral(" ") +
                       QString::number(st.st_mode & 07777, 8);
    }
    out.sort();
    return out;
}

QStringList messages;
void capture(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (context.category && QByteArray(context.category) == "vexa.inicio")
        messages << message;
}
} // namespace

class TestFileModes : public QObject {
    Q_OBJECT

  private slots:
    void init() { ::umask(022); } // the usual mask of a desktop session: files 0644
    void cleanup() { ::umask(022); }

    void firstStartAndASaleCreateOnlyPrivateFiles() {
        QTemporaryDir dir;
        AuthServerDouble server;
        const quint16 port = server.listen();
        QVERIFY(port != 0);
        server.setReply("ta_ice_rec", ScriptedReply::whole(testing::rigRespuestaKolbi("88887777", 1000, "555")));

        ProcessState glo;
        Inicio inicio(glo);
        inicio.setLoginHooks(signInKitHooks());
        QString error;
        QVERIFY2(inicio.iniciar(dir.path(), {}, &error), qPrintable(error));
        QVERIFY2(testing::rigConfiguracion(815, &error), qPrintable(error));
        // The configuration window's "Guardar" and the deployment's first save.
        IniFile quorest(dir.filePath("quorest.ini"));
        quorest.setValue("TM", "LF", "3");
        QVERIFY(quorest.save());
        testing::rigDeployment(inicio.deployment());
        QVERIFY(inicio.deployment().save(&error));
        {
            testing::KolbiRig rig(glo, inicio.deployment(), port);
            rig.vender("88887777", 1000);
            QTRY_COMPARE(rig.terminadas(), 1);
            QVERIFY2(rig.mensajesRecibo().shown.isEmpty(), qPrintable(rig.mensajesRecibo().texts().join('|')));
        }
        QVERIFY(QFile::exists(dir.filePath(testing::RigRecibo)));
        QVERIFY(QFile::exists(dir.filePath("vexa.db-wal")));
        const QStringList listed = modes(dir.path());
        for (const QString name : {"vexa.db", "vexa.db-wal", "vexa.db-shm", "vexa-usuarios.db", "quorest.ini",
                                    "vexa-deployment.ini", "vexa.key", "recibo.txt"})
            QVERIFY2(listed.contains(name + " 600"), qPrintable(listed.join(", ")));
        for (const QString& entry : listed)
            QVERIFY2(entry.endsWith(" 600"), qPrintable(listed.join(", ")));
        inicio.terminar();
    }

    void widerFilesAreTightenedAtStart() {
        QTemporaryDir dir;
        for (const char* name : {"quorest.ini", "vexa.INI", "vexa-deployment.ini"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[a]\r\nb=1\r\n");
            f.close();
            QVERIFY(QFile::setPermissions(dir.filePath(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        ProcessState glo;
        {
            Inicio inicio(glo);
            messages.clear();
            const QtMessageHandler previous = qInstallMessageHandler(capture);
            QString error;
            const bool started = inicio.iniciar(dir.path(), {}, &error);
            qInstallMessageHandler(previous);
            QVERIFY2(started, qPrintable(error));
        }
        const QStringList listed = modes(dir.path());
        for (const QString& entry : listed)
            QVERIFY2(entry.endsWith(" 600"), qPrintable(listed.join(", ")));
        QCOMPARE(messages.filter("0600").size(), 3);
        QVERIFY(messages.join('\n').contains("quorest.ini"));
    }
};

QTEST_GUILESS_MAIN(TestFileModes)
#include "tst_filemodes.moc"
