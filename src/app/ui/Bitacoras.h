#pragma once

#include "core/ProcessState.h"
#include "platform/storage/Rows.h"
#include "receipts/bitacora/BitacoraWeb.h"
#include "receipts/bitacora/RegistroLocal.h"
#include "sales/link/LinkTypes.h"

#include <QDate>
#include <QObject>

#include <functional>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace vexa::ui {

// What the two sales logs need from the main window.
struct EntornoBitacoras {
    std::function<QString()> login;      // the signed-in login
    std::function<QString()> detallista; // CON:NUMERODETALLISTA
    QString proxyServidor;               // the deployment's "ProxyServidor"
    link::MessageSink mostrar;           // failures of a clerk's "Actualizar"
    QDate* fechaBitacora = nullptr;      // kept equal to the day the clerk chose (LOC:FechaBitacora)
    // "Revisar Recarga" of each log (the status queries of the server link).
    std::function<void(const storage::Ventas&)> consultarLocal;
    std::function<void(const principal::RegistroBitacoraWeb&, const QDate&)> consultarWeb;
    std::function<void()> saldoSilencioso; // after a page was read
    // The reprint window with the transaction number as its text, modal; unset while there is none.
    std::function<bool()> puedeReimprimir;
    std::function<void(const QString&)> reimprimir;
    // A calendar titled `title` starting at `start`: the chosen day, or nothing (default: a dialog).
    std::function<std::optional<QDate>(QWidget* parent, const QString& title, const QDate& start)> elegirFecha;
};

// The local log (inside tab TAB3) and the web log (inside tab TAB6) of the main window, with their
// controls named as the clerk's controls: SHEET2/TAB4/TAB5, LIST, LOC:FECHAFILTRO, CALENDAR, BUTTON27,
// VENT:NUMEROSERIETARJETA; LIST2, LOC:FECHABITACORA, CALENDAR:2, LOC:NUMEROBUSQUEDA,
// LOC:FILTROUSUARIOBITACORA, BUTTON29, BUTTON33, BUTTON32, BUTTON42, STATUS.
class Bitacoras : public QObject {
    Q_OBJECT
  public:
    Bitacoras(ProcessState& glo, EntornoBitacoras entorno, QWidget* tabLocal, QWidget* tabWeb,
              QObject* parent = nullptr);

    bitacora::RegistroLocal& local() { return *local_; }
    bitacora::BitacoraWeb& web() { return *web_; }

    // registroLocalRefrescar: the local log is read again.
    void refrescarLocal();
    // registroWebRefrescar (program) or "Actualizar" (clerk): the web log of `day` is downloaded.
    void refrescarWeb(const QDate& day, bool porClerk);
    // The enabling rules of both logs, applied again (each change of the current row does it too).
    void habilitar();

  private:
    void construirLocal(QWidget* tab);
    void construirWeb(QWidget* tab);
    void mostrarFilasWeb();
    std::optional<principal::RegistroBitacoraWeb> filaWeb() const;
    std::optional<QDate> elegir(QWidget* parent, const QString& title, const QDate& start);

    ProcessState& glo_;
    EntornoBitacoras entorno_;
    bitacora::RegistroLocal* local_ = nullptr;
    bitacora::BitacoraWeb* web_ = nullptr;
    QTabWidget* sheet2_ = nullptr;
    QTableView* list_ = nullptr;
    QDateEdit* fechaFiltro_ = nullptr;
    QLineEdit* localizador_ = nullptr;
    QPushButton* button27_ = nullptr;
    QTableWidget* list2_ = nullptr;
    QDateEdit* fechaBitacora_ = nullptr;
    QLineEdit* numeroBusqueda_ = nullptr;
    QCheckBox* filtroUsuario_ = nullptr;
    QPushButton* button32_ = nullptr;
    QPushButton* button42_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace vexa::ui
