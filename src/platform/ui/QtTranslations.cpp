#include "platform/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtDebug>

namespace vexa {

bool cargarTraduccionesQt(QCoreApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale spanish(QLocale::Spanish);
    bool any = false;
    // qtbase: standard buttons, message boxes, print, page set-up and file dialogs; the others for the
    // modules the terminal uses that carry texts of their own.
    for (const char* catalog : {"qtbase", "qtserialport", "qtwebengine"}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(spanish, QString::fromLatin1(catalog), QStringLiteral("_"), folder)) {
            app.installTranslator(translator);
            any = true;
        } else {
            delete translator;
            if (qstrcmp(catalog, "qtbase") == 0)
                qWarning("No se encontraron las traducciones de Qt al espanol en %s", qPrintable(folder));
        }
    }
    return any;
}

} // namespace vexa
