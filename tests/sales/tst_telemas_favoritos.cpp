// The favourite numbers of the top-up window in the table NumeroFavorito: the two orders, the incremental
// locators, insert with its duplicate refusal, change, delete, and what "Seleccionar" hands to the form.
#include "tst_telemas_fixture.h"

#include "sales/telemas/Favoritos.h"

using namespace vexa;
using namespace vexa::telemas;
using namespace vexa::telemas::testing;

namespace {
// Sets just the two fields these tests read; the rest of the row stays as its default constructor
// leaves it.
storage::NumeroFavorito fav(const QString& numero, const QString& nombre) {
    storage::NumeroFavorito f;
    f.NUMERO = numero;
    f.NOMBRE = nombre;
    return f;
}

// Keeps the order of the rows, so one comparison checks both which favourites came back and how
// they were sorted.
QStringList numeros(const QVector<storage::NumeroFavorito>& filas) {
    QStringList out;
    for (const auto& f : filas)
        out << f.NUMERO;
    return out;
}

// Needs a live Terminal, since the rows go into its open tables. The rows are inserted as 8888…,
// 2222…, 6000…, which is neither number nor name order, so a listing in insertion order would not
// pass. The loop copies each element because agregarFavorito takes a pointer to a row it may write
// to.
void tresFavoritos() {
    for (auto f :
         {fav("88887777", "MARIA PEREZ"), fav("22223333", "ANA MORA"), fav("60001111", "JOSE LOPEZ")}) {
        QString error;
        QVERIFY2(agregarFavorito(&f, &error), qPrintable(error));
    }
}
} // namespace

class TestFavoritos : public QObject {
    Q_OBJECT
  private slots:
    void listedByNumberOrByName() {
        Terminal t;
        tresFavoritos();
        QVector<storage::NumeroFavorito> filas;
        QVERIFY(listarFavoritos(OrdenFavoritos::PorNumero, &filas));
        QCOMPARE(numeros(filas), (QStringList{"22223333", "60001111", "88887777"}));
        QVERIFY(listarFavoritos(OrdenFavoritos::PorNombre, &filas));
        QCOMPARE(numeros(filas), (QStringList{"22223333", "60001111", "88887777"}) /* ANA, JOSE, MARIA */);
    }

    void locator_data() {
        QTest::addColumn<int>("orden");
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("numero");
        // Lower case "mar" finds MARIA PEREZ, so the case typed does not matter.
        QTest::newRow("name prefix") << int(OrdenFavoritos::PorNombre) << "mar"
                                     << "88887777";
        // No name starts with "B". The locator then lands on the next name in the order, JOSE
        // LOPEZ, as "7" below lands on 88887777.
        QTest::newRow("name between") << int(OrdenFavoritos::PorNombre) << "B"
                                      << "60001111";
        // Nothing follows "ZZ", so the locator stays on the last row instead of failing.
        QTest::newRow("name past the end") << int(OrdenFavoritos::PorNombre) << "ZZ"
                                           << "88887777";
        QTest::newRow("empty") << int(OrdenFavoritos::PorNombre) << ""
                               << "22223333";
        QTest::newRow("number prefix") << int(OrdenFavoritos::PorNumero) << "600"
                                       << "60001111";
        QTest::newRow("number between") << int(OrdenFavoritos::PorNumero) << "7"
                                        << "88887777";
    }
    void locator() {
        QFETCH(int, orden);
        QFETCH(QString, tecleado);
        Terminal t;
        tresFavoritos();
        QVector<storage::NumeroFavorito> filas;
        QVERIFY(listarFavoritos(OrdenFavoritos(orden), &filas));
        const int i = localizar(filas, OrdenFavoritos(orden), tecleado);
        QVERIFY(i >= 0);
        QTEST(filas[i].NUMERO, "numero");
        // With no rows there is nothing to stand on: -1 comes back whatever was typed, and a
        // caller must test for it before indexing.
        QCOMPARE(localizar({}, OrdenFavoritos(orden), tecleado), -1);
    }

    void aNumberIsStoredOnce() {
        Terminal t;
        tresFavoritos();
        // Same number, different name: the refusal depends on the number alone.
        auto otra = fav("88887777", "OTRA PERSONA");
        QString error;
        QVERIFY(!agregarFavorito(&otra, &error));
        QVERIFY2(error.contains("ya existe"), qPrintable(error));
        QVector<storage::NumeroFavorito> filas;
        QVERIFY(listarFavoritos(OrdenFavoritos::PorNumero, &filas));
        QCOMPARE(filas.size(), 3);
        // In number order index 2 is 88887777, and its first name shows that the refused insert
        // did not overwrite the row.
        QCOMPARE(filas[2].NOMBRE, QString("MARIA PEREZ"));
    }

    void changeAndDelete() {
        Terminal t;
        tresFavoritos();
        QVector<storage::NumeroFavorito> filas;
        QVERIFY(listarFavoritos(OrdenFavoritos::PorNumero, &filas));
        // A copy of a listed row, not one built by fav(), so it keeps whatever the listing filled
        // in besides the name being changed.
        auto ana = filas[0];
        ana.NOMBRE = "ANA MORA SOLIS";
        QString error;
        QVERIFY2(cambiarFavorito(ana, &error), qPrintable(error));
        // filas still holds the listing made before the change, where index 1 is 60001111.
        QVERIFY(borrarFavorito(filas[1], &error));
        QVERIFY(listarFavoritos(OrdenFavoritos::PorNumero, &filas));
        QCOMPARE(numeros(filas), (QStringList{"22223333", "88887777"}));
        QCOMPARE(filas[0].NOMBRE, QString("ANA MORA SOLIS"));
    }

    void selectionIsCutToTheFormsWidths() {
        // The number has 20 digits and keeps its first 15, ending in 1234; the name goes from 40
        // characters to 30. Both are cut from the right without an error.
        const SeleccionFavorito s = seleccionar(fav("50688887777123456789", QString(40, 'x')));
        QCOMPARE(s.numero, QString("506888877771234"));
        QCOMPARE(s.nombre, QString(30, 'x'));
    }

    void actionLines() {
        QCOMPARE(mensajeAccion(Solicitud::Insertar), QString("Agregar Numero Favorito"));
        QCOMPARE(mensajeAccion(Solicitud::Cambiar), QString("Cambiar Numero Favorito"));
        QCOMPARE(mensajeAccion(Solicitud::Ver), QString("View Record"));
    }
};

QTEST_GUILESS_MAIN(TestFavoritos)
#include "tst_telemas_favoritos.moc"
