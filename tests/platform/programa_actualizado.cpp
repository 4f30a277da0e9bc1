// The program of the next version in the update tests (and, built as platform_programa_anterior, the one of
// the version before): at its start it ends an install a crash left half done, as the terminal does, then,
// started again by the installer in the working folder, it loads the web-engine module from where the
// terminal looks for it and notes in ran.txt how that went ("nueva: modulo cargado", or why the module could
// not be used); with --buscar, what the module search found before that.
#include "platform/ui/BrowserModule.h"
#include "platform/update/InstallJournal.h"

#include <QApplication>
#include <QFile>

#ifndef PROGRAM_LABEL
#define PROGRAM_LABEL "nueva"
#endif

int main(int argc, char** argv) {
    vexa::update::recoverAtProgramStart(argv);
    QApplication app(argc, argv);
    vexa::ui::browsermodule::install();
    const QString result = vexa::ui::browsermodule::module() ? QStringLiteral("modulo cargado")
                                                             : vexa::ui::browsermodule::lastError();
    QFile ran(QStringLiteral("ran.txt"));
    if (!ran.open(QIODevice::WriteOnly | QIODevice::Append))
        return 1;
    // --buscar: first what the module search finds (where the update would put the next module, and a module of
    // another version found in place of the program's).
    if (QCoreApplication::arguments().contains(QStringLiteral("--buscar"))) {
        const auto other = vexa::ui::browsermodule::moduleOfAnotherVersion();
        ran.write(("instalado: " + vexa::ui::browsermodule::installedPath() + '\n').toUtf8());
        ran.write(("otra version: " + (other ? other->version + ' ' + other->path : QStringLiteral("ninguna")) + '\n')
                      .toUtf8());
    }
    ran.write((PROGRAM_LABEL ": " + result + '\n').toUtf8());
    return 0;
}
