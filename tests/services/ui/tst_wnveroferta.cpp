// "Detalles de oferta Yuplon" offscreen, through its controls' object names, against the HTTP double: the
// title, the map tab hidden without coordinates, the map and picture addresses the double receives, Enter in
// a path entry, and the "..." file lookup.
#include "fakes/HttpDouble.h"
#include "fakes/TestTerminal.h"
#include "platform/ui/BrowserPane.h"
#include "services/ui/wnVerOferta.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace vexa;
using fakes::HttpDouble;
using fakes::HttpResponse;

// The HTTP double and its routes serve the whole class, while init() renews the offer, the
// settings and the records. A test adjusts the offer in glo_ first and then calls abrir(), because
// opening the window is what starts the fetches.
class TestWnVerOferta : public QObject {
    Q_OBJECT

    fakes::TestTerminal dir_;
    // Its port is known only once listen() has succeeded, so base() and the settings built from
    // the port depend on initTestCase having run.
    HttpDouble web_;
    ProcessState glo_;
    DeploymentSettings deployment_;
    QStringList elegidos_; // title and filter of each file dialog
    // An empty text stands for a cancelled dialog.
    QString archivo_;      // what the file dialog answers
    std::unique_ptr<ui::wnVerOferta> w_;

    // The file dialog is replaced by a callback that reads archivo_ when it is called, not when
    // the window opens, so a test can change the answer between two clicks. The reference returned
    // is valid until cleanup() or the next abrir().
    ui::wnVerOferta& abrir() {
        ui::EntornoVerOferta e;
        e.elegirArchivo = [this](QWidget*, const QString& title, const QString&, const QString& filter) {
            elegidos_ << title + " | " + filter;
            return archivo_;
        };
        w_ = std::make_unique<ui::wnVerOferta>(glo_, deployment_, e);
        w_->show();
        return *w_;
    }
    // The warning gives the object name that was not found, which the null pointer returned would
    // not reveal.
    template <typename T> T* control(const QString& name) {
        T* c = w_->findChild<T*>(name);
        if (!c)
            qWarning("no control %s", qPrintable(name));
        return c;
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(web_.port()); }
    // Sorted because the two panes load independently and their requests may arrive in either
    // order. Expected lists must therefore be sorted as well, with "/maps" before "/yuplon".
    QStringList targets() const {
        QStringList t;
        for (const auto& r : web_.requests())
            t << QString::fromLatin1(r.target);
        t.sort();
        return t;
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(web_.listen());
        // The route is the bare path, and it also answers requests that carry a query, such as
        // "/maps?q=...".
        web_.route("/maps", HttpResponse::ok("<html><body><p>Mapa de la promocion</p></body></html>", "text/html"));
        web_.route("/yuplon/YU1002.html",
                   HttpResponse::ok("<html><body><p>Foto de la cena</p></body></html>", "text/html"));
        web_.route("/otra", HttpResponse::ok("<html><body><p>Otra pagina</p></body></html>", "text/html"));
    }
    void init() {
        // Drops only the recorded requests. The routes set in initTestCase are needed by each
        // later test.
        web_.clearRecords();
        elegidos_.clear();
        archivo_.clear();
        deployment_ = DeploymentSettings(dir_.filePath("vexa-deployment.ini"));
        // Points the map server at the double as host and port, so the map request stays on this
        // machine.
        deployment_.setValue("ServidorMapas", QStringLiteral("127.0.0.1:%1").arg(web_.port()));
        glo_ = ProcessState();
        glo_.QMOActual.CODIGO = "YU1002";
        glo_.QMOActual.TITULO = "Cena para dos, entrada y postre";
        glo_.QMOActual.PRECIO = "15000";
        glo_.QMOActual.DESCRIPCION = "Cena completa para dos personas";
        glo_.QMOActual.YOUMUSTKNOW1 = "Valido de lunes a jueves";
        glo_.QMOActual.YOUMUSTKNOW2 = "No acumulable";
        glo_.QMOActual.DIRECCIONES = "Escazu, San Jose";
        glo_.QMOActual.IMAGENURL = base() + "/yuplon/YU1002.html";
    }
    // The window goes first, before the next init() assigns new values to the state and settings
    // it was opened with.
    void cleanup() { w_.reset(); }

    // Each pane fetches its own address once the window has opened; the map's q is percent-encoded.
    void addressesFetched_data() {
        QTest::addColumn<QString>("coordenadas");
        QTest::addColumn<QString>("imagen");
        QTest::addColumn<QString>("mapa");
        QTest::addColumn<QStringList>("recibidas");
        QTest::newRow("map and picture") << "9.9281,-84.1399" << "/yuplon/YU1002.html" << "/maps?q=9.9281%2C-84.1399"
                                         << QStringList{"/maps?q=9.9281%2C-84.1399", "/yuplon/YU1002.html"};
        // In "9.9&x=1 #y" the & becomes %26, the = becomes %3D, the space %20 and the # %23. Left
        // as they are, the & would start a second parameter and the # would cut off the rest.
        QTest::newRow("hostile coordinates stay the query's value")
            << "9.9&x=1 #y" << "/yuplon/YU1002.html" << "/maps?q=9.9%26x%3D1%20%23y"
            << QStringList{"/maps?q=9.9%26x%3D1%20%23y", "/yuplon/YU1002.html"};
        // Three spaces count as no coordinates: the tab is hidden, its path entry stays empty and
        // only the picture is requested.
        QTest::newRow("no coordinates: no map") << "   " << "/yuplon/YU1002.html" << ""
                                                << QStringList{"/yuplon/YU1002.html"};
    }
    void addressesFetched() {
        QFETCH(QString, coordenadas);
        QFETCH(QString, imagen);
        QFETCH(QString, mapa);
        QFETCH(QStringList, recibidas);
        glo_.QMOActual.COORDENADAS = coordenadas;
        abrir();
        QCOMPARE(w_->windowTitle(), QString("Oferta Yuplon: (YU1002)   Cena para dos, entrada y postre"));
        auto* hoja = control<QTabWidget>("SHEET1");
        // Finds the tab through its page widget, so the check does not depend on the order of the
        // tabs.
        const int tab = hoja->indexOf(control<QWidget>("TAB2"));
        QCOMPARE(hoja->tabText(tab), QString("Direccion de la promocion"));
        QCOMPARE(hoja->isTabVisible(tab), !mapa.isEmpty());
        // A request is recorded before its page has finished loading, so a second wait follows
        // until both panes are idle. Reading pageText() any earlier could find an empty page.
        QVERIFY(QTest::qWaitFor([&] { return web_.requests().size() == recibidas.size(); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return !w_->imagen()->isLoading() && !w_->mapa()->isLoading(); }, 10000));
        QCOMPARE(targets(), recibidas);
        QCOMPARE(control<QLineEdit>("FEPATH:2")->text(), base() + imagen);
        QCOMPARE(control<QLineEdit>("FEPATH")->text(), mapa.isEmpty() ? QString() : base() + mapa);
        QVERIFY(w_->imagen()->pageText().contains("Foto de la cena"));
        if (!mapa.isEmpty())
            QVERIFY(w_->mapa()->pageText().contains("Mapa de la promocion"));
        QCOMPARE(control<QLabel>("QMO:DIRECCIONES")->text(), QString("Escazu, San Jose"));
        QCOMPARE(control<QLabel>("QMO:IMAGENURL")->text(), base() + imagen);
    }

    // Only web addresses are fetched.
    void pictureAddressNotWebIsNotFetched() {
        glo_.QMOActual.COORDENADAS = "";
        glo_.QMOActual.IMAGENURL = "file:///etc/passwd";
        abrir();
        // Navigates at once instead of waiting for the window to do it. Without this call the
        // checks below could pass merely because nothing had been attempted yet.
        w_->navegar();
        QVERIFY(!w_->imagen()->isLoading());
        QVERIFY(w_->imagen()->url().isEmpty() || !w_->imagen()->url().isLocalFile());
        // "root:" is text to be expected in that file, so its absence shows that the contents did
        // not reach the pane.
        QVERIFY(!w_->imagen()->pageText().contains("root:"));
        QVERIFY(web_.requests().isEmpty());
    }

    void enterInAPathEntryNavigates() {
        glo_.QMOActual.COORDENADAS = "";
        abrir();
        // Waits for the picture's own fetch first, so that the second request can only come from
        // pressing Enter.
        QVERIFY(QTest::qWaitFor([&] { return web_.requests().size() == 1; }, 10000));
        auto* path = control<QLineEdit>("FEPATH:2");
        path->setText(QStringLiteral("127.0.0.1:%1/otra").arg(web_.port()));
        QTest::keyClick(path, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return web_.requests().size() == 2; }, 10000));
        QCOMPARE(QString::fromLatin1(web_.requests()[1].target), QString("/otra"));
        QVERIFY(QTest::qWaitFor([&] { return w_->imagen()->pageText().contains("Otra pagina"); }, 10000));
    }

    // "..." asks for a file in "Choose File to View"; a chosen file is shown, a cancelled choice keeps the
    // address.
    void fileLookup() {
        // With coordinates both panes load, hence the wait for two requests before the address is
        // noted down.
        glo_.QMOActual.COORDENADAS = "1,2";
        abrir();
        QVERIFY(QTest::qWaitFor([&] { return web_.requests().size() == 2; }, 10000));
        const QString antes = control<QLineEdit>("FEPATH")->text();
        auto* buscar = control<QAbstractButton>("FEFILELOOKUP");
        // init() left archivo_ empty, so this first click is the cancelled choice: the dialog was
        // asked for once and the address stays the same.
        QTest::mouseClick(buscar, Qt::LeftButton);
        QCOMPARE(elegidos_.size(), 1);
        QCOMPARE(elegidos_[0], QString("Choose File to View | ") + QString::fromLatin1(ui::FiltroVerArchivo));
        QCOMPARE(control<QLineEdit>("FEPATH")->text(), antes);
        const QString local = dir_.filePath("nota.txt");
        QFile f(local);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Nota de la oferta\n");
        // Closing writes the buffered text to disk, so the pane finds the full note when it opens
        // the file.
        f.close();
        archivo_ = local;
        // The same button now gets a real path. It belongs to the map pane, so that pane's entry
        // and page change. A local file is accepted here because the user chose it, unlike one
        // named in the offer's picture address.
        QTest::mouseClick(buscar, Qt::LeftButton);
        QCOMPARE(control<QLineEdit>("FEPATH")->text(), local);
        QVERIFY(QTest::qWaitFor([&] { return w_->mapa()->pageText().contains("Nota de la oferta"); }, 10000));
        QCOMPARE(control<QLineEdit>("FEPATH:2")->text(), base() + "/yuplon/YU1002.html"); // the other pane's own
    }
};

// The panes and windows need the QApplication that this macro's main() creates, and the moc output
// follows because the class is declared in this source file.
QTEST_MAIN(TestWnVerOferta)
#include "tst_wnveroferta.moc"
