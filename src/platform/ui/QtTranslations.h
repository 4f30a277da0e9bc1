#pragma once

class QCoreApplication;

namespace vexa {

// Qt's own texts (the standard buttons, the print, page set-up, print preview and file dialogs) in Spanish:
// Debian's translations of Qt (qt6-translations-l10n), from Qt's translations folder. Installs them on the
// application; false when they are not there (the dialogs then speak English, nothing else changes).
bool cargarTraduccionesQt(QCoreApplication& app);

} // namespace vexa
