#pragma once

#include "core/GrupoSanaa.h"
#include "platform/Clerk.h"
#include "platform/storage/Rows.h"
#include "core/ProcessState.h"
#include "sales/link/ContextoVenta.h"
#include "services/sanaa/EnlaceSanaa.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

// The logic of the SANAA reversal window ReversarPagoSANAA: the "21" request for a notice and, when the
// service answers "REVERSO EXITOSO", the payment's audit row marked as reversed.
namespace vexa::sanaa {

struct EntornoReversionSanaa {
    clerk::MessageSink* mensajes = nullptr;
    std::function<QString()> loginSupervisor; // the user signed in to this window (default: GLO's APPNUM)
    std::function<QString()> nombreSupervisor;
    std::function<QDateTime()> reloj;
    int openTimeoutMs = 15000;
};

class ReversionSanaaController : public QObject {
    Q_OBJECT
  public:
    ReversionSanaaController(ProcessState& glo, EntornoReversionSanaa entorno, QObject* parent = nullptr);

    // Configuration record 1; false (after its message) when it cannot be read.
    bool abrir();
    void setNumeroDeAviso(const QString& t) { numero_ = t.left(10); }
    void reversar(); // "Reversar pago"
    void tick();
    bool puedeCerrar() const { return !enlace_.ocupado(); }
    void cerrando();
    bool ocupado() const { return enlace_.ocupado(); }
    const GrupoSanaa& dta() const { return dta_; }
    EnlaceSanaa& enlace() { return enlace_; }

  signals:
    void cambio();
    void cerrar();

  private:
    void ProcesarRespuestaReversion(const QByteArray& r);
    void alFallar(EnlaceSanaa::Fallo f, net::TcpClient::Error e, const QString& texto);
    void mostrar(const QString& texto, const QString& titulo = {}, clerk::Icon icono = clerk::Icon::Exclamation);

    EntornoReversionSanaa entorno_;
    EnlaceSanaa enlace_;
    link::ContextoVenta* contexto_ = nullptr; // the supervisor, the messages, the reversal in flight
    storage::Configuracion config_;
    GrupoSanaa dta_;
    QString numero_;
    qint64 aviso_ = 0; // the notice sent
};

} // namespace vexa::sanaa
