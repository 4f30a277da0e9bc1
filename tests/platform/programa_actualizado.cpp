// The program of the next version in the update tests: started again by the installer in the working folder,
// it loads the web-engine module from beside itself as the terminal does and notes in ran.txt how that went
// ("nueva: modulo cargado", or why the module could not be used).
#include "platform/ui/BrowserModule.h"

#include <QApplication>
#include <QFile>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vexa::ui::browsermodule::install();
    const QString result = vexa::ui::browsermodule::module() ? QStringLiteral("modulo cargado")
                                                             : vexa::ui::browsermodule::lastError();
    QFile ran(QStringLiteral("ran.txt"));
    if (!ran.open(QIODevice::WriteOnly | QIODevice::Append))
        return 1;
    ran.write(("nueva: " + result + '\n').toUtf8());
    return 0;
}
