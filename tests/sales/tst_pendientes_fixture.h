#pragma once

// A shop for the tests of an operation in flight: a fresh terminal with configuration record 1 (retailer
// 1234567, counter 815), the counter as saved, and a table of pending records that refuses every new record,
// as a full disk would.

#include "core/OperacionPendiente.h"
#include "fakes/TestTerminal.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace vexa::prueba {

inline void abrirTienda(std::unique_ptr<fakes::TestTerminal>& terminal) {
    terminal = std::make_unique<fakes::TestTerminal>();
    QString why;
    QVERIFY2(terminal->openTables(&why), qPrintable(why));
    storage::Configuracion c;
    c.CODIGO = 1;
    c.NUMERODETALLISTA = QStringLiteral("1234567   ");
    c.CORRELATIVOACTUAL = 815;
    QVERIFY2(fakes::replaceConfig(c, &why), qPrintable(why));
}

inline qint64 contador() {
    return fakes::configRecord1OrEmpty().CORRELATIVOACTUAL;
}

inline void rehusarRegistros() {
    QVERIFY(pendientes::todas().isEmpty()); // the table exists
    QSqlQuery q(storage::Database::connection());
    QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER rehusar BEFORE INSERT ON OperacionPendiente "
                                  "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END")));
}

} // namespace vexa::prueba
