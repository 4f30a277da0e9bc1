// Qt's own dialogs speak Spanish once the start-up has loaded Qt's translations.
#include "platform/ui/QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace vexa;

class TestQtTranslations : public QObject {
    Q_OBJECT
  private slots:
    void standardButtonsAreInSpanish() {
        // Built before the translations load, to show that the Spanish captions come from that
        // call. The order matters: once loaded, they serve the whole application.
        QDialogButtonBox before(QDialogButtonBox::Cancel);
        QCOMPARE(before.button(QDialogButtonBox::Cancel)->text(), QString("Cancel"));

        QVERIFY(cargarTraduccionesQt(*qApp));
        // A fresh box, since the captions are looked up when the standard buttons are created.
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save | QDialogButtonBox::Close);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QString("Cancelar"));
        QCOMPARE(box.button(QDialogButtonBox::Save)->text(), QString("Guardar"));
        QCOMPARE(box.button(QDialogButtonBox::Close)->text(), QString("Cerrar"));
        QMessageBox question(QMessageBox::Question, "Pregunta", "Texto", QMessageBox::Yes | QMessageBox::No);
        // The "&" marking the shortcut letter is removed, so that only the word is compared.
        QCOMPARE(question.button(QMessageBox::Yes)->text().remove('&'), QString::fromUtf8("Sí"));
        QCOMPARE(question.button(QMessageBox::No)->text().remove('&'), QString("No"));
    }
};

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
