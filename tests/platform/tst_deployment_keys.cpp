// The README's table of deployment keys is the program's: every key of [Despliegue] the program reads, with
// its default and whether it is secret, and every field of the configuration record under [Configuracion].
#include "platform/DeploymentKeys.h"
#include "platform/DeploymentSettings.h"
#include "platform/storage/Dictionary.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

using namespace vexa;

namespace {

// One README row without its key, which is the key of the hash. Looking up a missing key gives a
// default-built Row with secret false, so presence must be established before the fields are
// compared.
struct Row {
    QString meaning;
    QString defaultValue; // empty for "(none)"
    bool secret = false;
};

// The rows of the README table that follows the line naming the section.
QHash<QString, Row> readmeTable(const QString& section, QStringList* order) {
    QFile f(QStringLiteral(VEXA_SOURCE_DIR "/README.md"));
    // An unreadable README gives no rows and leaves the order empty, so both tests fail on their
    // first comparison instead of passing with nothing to check.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    QHash<QString, Row> rows;
    bool inSection = false;
    // The first cell must be in backticks and the last must be yes or no, so a plain heading row
    // and the dashes under it do not match.
    static const QRegularExpression row(QStringLiteral("^\\| `([^`]+)` \\| (.*) \\| (.*) \\| (yes|no) \\|$"));
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("Section `[%1]`").arg(section))) {
            inSection = true;
            continue;
        }
        if (!inSection)
            continue;
        // The next section line or second-level heading ends the table; without this stop, rows of
        // later tables would be counted in this section.
        if (line.startsWith(QLatin1String("Section `[")) || line.startsWith(QLatin1String("## ")))
            break;
        const auto m = row.match(line);
        if (!m.hasMatch())
            continue;
        QString def = m.captured(3);
        // The first and last characters are the cell's quoting: a six-character cell with 8080
        // between two marks gives mid(1, 4), which is 8080.
        def = def == QLatin1String("(none)") ? QString() : def.mid(1, def.size() - 2);
        // A repeated key overwrites its row here but is still added twice to the order, so the
        // order comparison catches the duplicate.
        rows.insert(m.captured(1), {m.captured(2), def, m.captured(4) == QLatin1String("yes")});
        *order << m.captured(1);
    }
    return rows;
}

} // namespace

class TestDeploymentKeys : public QObject {
    Q_OBJECT
  private slots:
    void despliegueMatchesTheProgramsTable() {
        QStringList order;
        const QHash<QString, Row> readme = readmeTable("Despliegue", &order);
        QVERIFY(!readme.isEmpty());
        QStringList program;
        for (const DeploymentKey& k : deploymentKeys()) {
            const QString key = QString::fromLatin1(k.key);
            program << key;
            QVERIFY2(readme.contains(key), qPrintable(key + " is not in the README"));
            const Row& r = readme[key];
            QCOMPARE(r.defaultValue, QString::fromLatin1(k.defaultValue));
            QCOMPARE(r.secret, DeploymentSettings::isSecretKey(key));
            QVERIFY2(!r.meaning.trimmed().isEmpty(), qPrintable(key));
        }
        QCOMPARE(order, program); // nothing more, in the same order
        // Two keys are pinned by name, because the comparison above would also pass if the README
        // and isSecretKey were wrong in the same way.
        QVERIFY(readme["ClaveMezcla"].secret && readme["JpsClave"].secret);
    }

    void configuracionListsEveryFieldOfTheRecord() {
        QStringList order;
        const QHash<QString, Row> readme = readmeTable("Configuracion", &order);
        const storage::TableDef* table = storage::findTable(QStringLiteral("Configuracion"));
        QVERIFY(table);
        QStringList fields;
        for (const storage::FieldDef& f : table->fields)
            if (f.name.compare(QLatin1String("CODIGO"), Qt::CaseInsensitive) != 0)
                fields << f.name;
        QCOMPARE(order, fields);
        // The equal lists above guarantee that these lookups find a row.
        for (const QString& key : fields)
            QCOMPARE(readme[key].secret, DeploymentSettings::isSecretKey(key));
        QVERIFY(readme["FTPCLAVE"].secret);
    }
};

QTEST_GUILESS_MAIN(TestDeploymentKeys)
#include "tst_deployment_keys.moc"
