/*
 * Fills the province, canton and district tables once from a text file named in the deployment
 * settings. The work runs in two passes: the first parses and checks each line into a list of
 * rows, the second adds that list inside a transaction. Keys of accepted lines are kept in a set,
 * which serves to find both repeated codes and missing parents. The outcome tells apart no file
 * configured, tables already filled, rows loaded and an error.
 */
#include "core/config/SectoresIniciales.h"

#include "platform/WorkFolder.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"

#include <QFile>
#include <QSet>

namespace vexa::config {

namespace {

// One checked line waiting to be added. codigos runs from the province inwards, with 1, 2 or 3
// entries for tipo P, C or D.
struct Fila {
    QChar tipo;
    QStringList codigos;
    QString nombre;
};

bool codigoValido(const QString& c) { return !c.isEmpty() && c.size() <= 3; }

} // namespace

// error must point to a string, since it is written without a null test. It is set only when the
// result is Error.
ResultadoSectores CargarSectoresIniciales(const DeploymentSettings& despliegue, QString* error) {
    const QString nombre = despliegue.value(QStringLiteral("ArchivoSectores")).trimmed();
    if (nombre.isEmpty())
        return ResultadoSectores::SinArchivo;
    storage::TypedTable<storage::Sector> provincias;
    storage::TypedTable<storage::Sector2> cantones;
    storage::TypedTable<storage::Sector3> distritos;
    if (!provincias.open() || !cantones.open() || !distritos.open()) {
        *error = QStringLiteral("No se pueden abrir las tablas de provincias, cantones y distritos.");
        return ResultadoSectores::Error;
    }
    // One row in one of the tables is enough to leave them all alone, so file rows are not mixed
    // with existing data.
    if (provincias.raw().count() > 0 || cantones.raw().count() > 0 || distritos.raw().count() > 0)
        return ResultadoSectores::YaCargados;

    const QString path = workfolder::resolve(nombre);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("No se puede leer el archivo de provincias, cantones y distritos %1: %2")
                     .arg(path, f.errorString());
        return ResultadoSectores::Error;
    }
    const QStringList lineas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    QVector<Fila> filas;
    QSet<QString> vistas; // "P|1", "C|1|01", "D|1|01|01"
    for (int i = 0; i < lineas.size(); ++i) {
        QString linea = lineas[i];
        if (linea.endsWith(QLatin1Char('\r')))
            linea.chop(1);
        // Skipped lines still advance i, so the number in an error message matches the line shown
        // by a text editor.
        if (linea.trimmed().isEmpty() || linea.trimmed().startsWith(QLatin1Char('#')))
            continue;
        // Returns Error itself, so each check below can set the message and leave the function in
        // one statement.
        auto mala = [&](const QString& why) {
            *error = QStringLiteral("Linea %1 del archivo de provincias, cantones y distritos: %2. No se cargo "
                                    "ninguna fila.")
                         .arg(i + 1)
                         .arg(why);
            return ResultadoSectores::Error;
        };
        // There is no quoting: a name containing a comma yields an extra field and is refused by
        // the count check below.
        QStringList campos = linea.split(QLatin1Char(','));
        for (QString& c : campos)
            c = c.trimmed();
        const QString tipo = campos.value(0).toUpper();
        // The number of codes is also the depth of the row, and 0 marks an unknown type.
        // Lower-case letters pass because of toUpper().
        const int codigos = tipo == QLatin1String("P") ? 1 : tipo == QLatin1String("C") ? 2 : tipo == QLatin1String("D") ? 3 : 0;
        if (codigos == 0)
            return mala(QStringLiteral("el tipo debe ser P, C o D"));
        // The type and the name add two fields: "C,1,01,Centro" has 2 codes and so needs 4 fields.
        // The split into codes and name below relies on this count.
        if (campos.size() != codigos + 2)
            return mala(QStringLiteral("se esperaban %1 campos").arg(codigos + 2));
        Fila fila{tipo.at(0), campos.mid(1, codigos), campos.last()};
        for (const QString& c : fila.codigos)
            if (!codigoValido(c))
                return mala(QStringLiteral("un codigo debe tener de 1 a 3 caracteres"));
        if (fila.nombre.isEmpty() || fila.nombre.size() > 30)
            return mala(QStringLiteral("el nombre debe tener de 1 a 30 caracteres"));
        // The key holds the whole path, so canton 01 may appear under several provinces: "C|1|01"
        // and "C|2|01" are different keys.
        const QString clave = QString(fila.tipo) + QLatin1Char('|') + fila.codigos.join(QLatin1Char('|'));
        if (vistas.contains(clave))
            return mala(QStringLiteral("el codigo esta repetido"));
        // vistas holds only lines already read, so a parent must stand above its children. A
        // district has both parents checked, the province first.
        if (codigos >= 2 && !vistas.contains(QStringLiteral("P|") + fila.codigos[0]))
            return mala(QStringLiteral("la provincia %1 no esta antes en el archivo").arg(fila.codigos[0]));
        if (codigos == 3 &&
            !vistas.contains(QStringLiteral("C|") + fila.codigos[0] + QLatin1Char('|') + fila.codigos[1]))
            return mala(QStringLiteral("el canton %1 no esta antes en el archivo").arg(fila.codigos[1]));
        vistas.insert(clave);
        filas.push_back(fila);
    }

    // Receives the error of the table that refused a row and is also handed to inTransaction, so
    // one message below serves both cases.
    storage::Error fallo;
    const bool ok = storage::Database::inTransaction(
        [&] {
            for (const Fila& fila : filas) {
                bool added = false;
                if (fila.tipo == QLatin1Char('P')) {
                    storage::Sector s;
                    s.CodigoSector = fila.codigos[0];
                    s.NOMBRE = fila.nombre;
                    added = provincias.add(s);
                    if (!added)
                        fallo = provincias.error();
                } else if (fila.tipo == QLatin1Char('C')) {
                    storage::Sector2 s;
                    s.CodigoSector = fila.codigos[0];
                    s.CodigoSector2 = fila.codigos[1];
                    s.NOMBRE = fila.nombre;
                    added = cantones.add(s);
                    if (!added)
                        fallo = cantones.error();
                } else {
                    storage::Sector3 s;
                    s.CodigoSector = fila.codigos[0];
                    s.CodigoSector2 = fila.codigos[1];
                    s.CODIGOSECTOR3 = fila.codigos[2];
                    s.NOMBRE = fila.nombre;
                    added = distritos.add(s);
                    if (!added)
                        fallo = distritos.error();
                }
                // The first refused row ends the loop, and false makes the transaction fail, so
                // the rows added before it are not kept.
                if (!added)
                    return false;
            }
            return true;
        },
        &fallo);
    if (!ok) {
        *error = QStringLiteral("No se pudieron cargar las provincias, cantones y distritos: %1 %2")
                     .arg(fallo.code)
                     .arg(fallo.message);
        return ResultadoSectores::Error;
    }
    return ResultadoSectores::Cargados;
}

} // namespace vexa::config
