// A terminal in a process of its own for the crash tests: it makes one money-moving operation of the kind it is
// told (a pending-operation class) against the doubles on loopback and kills itself at the step it is told, or
// starts again and runs the start-up check of what was left pending, each notice read at once and written as
// "aviso <kind>: <text>".
//   venta_hijo <folder> <key file> <auth port>:<SANAA port>:<HTTP port> vender <kind> <step>
//     step: registro (the pending record is committed) | respuesta (a confirming reply is handed to the
//           recording) | fila (the operation's rows are committed) | recibo (the receipt is written) |
//           mensaje (the first message to the clerk once the request is out: a reply that confirms
//           nothing has been read and dealt with) | ninguno;
//           the test kills the process itself when its double receives the request ("enviada")
//   venta_hijo <folder> <key file> <ports> reiniciar
// Exit code 0 when the run ended by itself; a killed run ends by SIGKILL.
#include "KolbiRig.h"

#include "platform/SecretBox.h"
#include "receipts/recibos/ReciboRegistroUnico.h"
#include "receipts/recibos/ReciboYuplon.h"
#include "receipts/recibos/RecibosMacrotel.h"
#include "receipts/recibos/RecibosTelePlus.h"
#include "receipts/recibos/RecibosVenderPines.h"
#include "receipts/recibos/RecibosVentasZun.h"
#include "sales/link/OperacionEnVuelo.h"
#include "sales/pines/MacrotelController.h"
#include "sales/pines/VenderPinesController.h"
#include "sales/pines/VentasZunController.h"
#include "sales/telemas/Correlativo.h"
#include "services/jps/JpsController.h"
#include "services/jps/RegistroUnico.h"
#include "services/pendientes/RevisionPendientes.h"
#include "services/sanaa/AuditoriaSanaa.h"
#include "services/sanaa/PagoSanaa.h"
#include "services/sanaa/ReversionSanaa.h"
#include "services/teleplus/TelePlusController.h"
#include "services/yuplon/CompraYuplon.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <csignal>
#include <cstdio>

using namespace vexa;

namespace {

[[noreturn]] void morir() {
    std::raise(SIGKILL);
    std::abort();
}

// Set once the request is out when the run is to die at the clerk's next message.
bool morirAlDecir = false;

void decir(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    if (morirAlDecir)
        morir();
}

// The operation's steps after its send, wherever the kind has them.
struct Pasos {
    QString paso;
    QString recibo; // the receipt file
    bool filas = false;

    // The operation's rows are committed: the first seam after them (the print question, the printer, the
    // service's own print).
    void alFilas() {
        if (!filas && paso == QLatin1String("fila"))
            morir();
        filas = true;
    }
    // The receipt is written.
    void alRecibo(const QByteArray& texto) {
        QFile f(recibo);
        if (f.open(QIODevice::WriteOnly))
            f.write(texto);
        f.close();
        if (paso == QLatin1String("recibo"))
            morir();
    }
    // The pending records of a controller: committed, or handed to the recording with a confirming reply.
    void vigilar(QObject* controller) {
        // A window that shows its request before it goes (TelePlus) has said nothing of the reply yet: over
        // a server link the run dies at the first message once the request is out.
        const auto enlaces = controller->findChildren<link::ServerLink*>();
        for (auto* l : enlaces)
            QObject::connect(l, &link::ServerLink::requestSent, [this] {
                if (paso == QLatin1String("mensaje"))
                    morirAlDecir = true;
            });
        const bool sinEnlace = enlaces.isEmpty();
        for (auto* o : controller->findChildren<link::OperacionEnVuelo*>()) {
            QObject::connect(o, &link::OperacionEnVuelo::guardada, [this, sinEnlace] {
                if (paso == QLatin1String("registro"))
                    morir();
                if (paso == QLatin1String("mensaje") && sinEnlace)
                    morirAlDecir = true;
            });
            QObject::connect(o, &link::OperacionEnVuelo::entregada, [this] {
                if (paso == QLatin1String("respuesta"))
                    morir();
            });
        }
    }
};

// A printer that writes its receipt to the file.
class Impresora : public PrinterDriver {
  public:
    explicit Impresora(Pasos& p) : p_(p) {}
    bool initialise(const QString&) override {
        p_.alFilas();
        texto_.clear();
        return true;
    }
    void writeText(const QByteArray& piece, int flag) override { texto_ += printedBytes(piece, flag); }
    bool finalise() override {
        p_.alRecibo(texto_);
        return true;
    }
    QString errorString() const override { return {}; }

  private:
    Pasos& p_;
    QByteArray texto_;
};

class Pregunta : public clerk::YesNoQuestion {
  public:
    explicit Pregunta(Pasos& p) : p_(p) {}
    bool ask(const QString&, const QString&, clerk::Icon) override {
        p_.alFilas();
        return true;
    }

  private:
    Pasos& p_;
};

class Mensajes : public clerk::MessageSink {
  public:
    void show(const QString& text, const QString&, clerk::Icon) override { decir(text); }
};

// The window a top-up-like recording acts on: it closes, and the run ends.
class Ventana : public receipts::TopUpWindow {
  public:
    void clearForAnother() override {}
    void resetWaiting() override {}
    void close() override { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }
};

// Everything a recording needs, printing through the driver above.
struct Recepcion {
    Pasos& pasos;
    ProcessState& glo;
    const DeploymentSettings& deployment;
    storage::Configuracion config;
    Scrambler scrambler;
    Impresora driver{pasos};
    Mensajes mensajes;
    Pregunta pregunta{pasos};
    receipts::TableVentasStore ventas;
    receipts::ReceiptPrinter printer{driver, deployment, mensajes};
    receipts::UnavailableVouchers vouchers{mensajes};
    Ventana ventana;

    Recepcion(Pasos& p, ProcessState& g, const DeploymentSettings& d)
        : pasos(p), glo(g), deployment(d), scrambler(link::deploymentScrambler(d)) {
        telemas::LeerConfiguracion(&config);
    }
    receipts::SaleContext contexto() {
        return receipts::SaleContext{config,  glo,     deployment, QStringLiteral("cajero1"), QStringLiteral("Ana Mora"),
                                     scrambler, ventas, printer,   mensajes,                  pregunta,
                                     vouchers};
    }
    receipts::PartesRecibo partes() {
        return receipts::PartesRecibo{[this]() -> const storage::Configuracion& { return config; },
                                      glo,
                                      deployment,
                                      [] { return QStringLiteral("cajero1"); },
                                      [] { return QStringLiteral("Ana Mora"); },
                                      scrambler,
                                      ventas,
                                      printer,
                                      mensajes,
                                      pregunta,
                                      vouchers};
    }
};

class RecibosTelePlus : public teleplus::RecibosTelePlus {
  public:
    explicit RecibosTelePlus(Recepcion& r) : r_(r) {}
    void ImprimirReciboTelePlus(const receipts::ResultadoVenta& v, receipts::TopUpWindow& w) override {
        receipts::SaleContext ctx = r_.contexto();
        receipts::ImprimirReciboTelePlus(v, ctx, w);
    }
    void ImprimirReciboActivacionTelePlus(const receipts::ResultadoVenta& v, receipts::TopUpWindow& w) override {
        receipts::SaleContext ctx = r_.contexto();
        receipts::ImprimirReciboActivacionTelePlus(v, ctx, w);
    }

  private:
    Recepcion& r_;
};

// The configuration record of the rig, with the SANAA service's settings.
bool configurar(quint16 sanaa, QString* error) {
    if (!testing::rigConfiguracion(815, error))
        return false;
    storage::TypedTable<storage::Configuracion> t;
    auto c = t.get(QStringLiteral("CON:XCONCODIGO"), {1});
    if (!c)
        return false;
    c->SANAA_IP = QStringLiteral("127.0.0.1");
    c->SANAA_PUERTO = QString::number(sanaa);
    c->CODIGOBANCO = QStringLiteral("3");
    c->CODIGOCAJA = QStringLiteral("CAJA000017");
    c->CORELATIVOSANAA = 41;
    c->RS232 = 0; // the receipts go to the printer driver
    c->NOMBREIMPRESORA = QStringLiteral("POS");
    if (!t.put(*c)) {
        *error = t.error().message;
        return false;
    }
    return true;
}

const auto si = [](const QString&, const QString&) { return true; };
const auto decirLink = [](const link::LinkMessage& m) { decir(m.text); };

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 5)
        return 2;
    const QString folder = a[1];
    const QStringList puertos = a[3].split(QLatin1Char(':'));
    const quint16 auth = puertos.value(0).toUShort();
    const quint16 sanaa = puertos.value(1).toUShort();
    const quint16 http = puertos.value(2).toUShort();
    const QString modo = a[4];
    workfolder::set(folder);
    QString error;
    if (!SecretBox::setUpInstallation(a[2], &error)) {
        decir(QStringLiteral("clave: ") + error);
        return 3;
    }
    storage::Error e;
    if (!storage::AbrirTablas(folder, &e)) {
        decir(QStringLiteral("tablas: ") + e.message);
        return 4;
    }
    storage::Configuracion c;
    if (!telemas::LeerConfiguracion(&c) && !configurar(sanaa, &error)) {
        decir(QStringLiteral("configuracion: ") + error);
        return 5;
    }
    ProcessState glo;
    DeploymentSettings deployment(folder + QStringLiteral("/vexa-deployment.ini"));
    testing::rigDeployment(deployment);
    deployment.setValue(QStringLiteral("PuertoPagoRU"), QString::number(auth));
    deployment.setValue(QStringLiteral("PuertoConsultaRU"), QString::number(http));
    link::LinkSettings s; // every host on loopback, every pool on the double's port
    s.ServidorPredeterminado = s.ServidorSistema = s.ServidorWeb = QStringLiteral("127.0.0.1");
    s.PuertosPINES = s.PuertosKOLBI = s.PuertosFULLMOVIL = s.PuertosTUYO = {QString::number(auth)};
    link::CargarServidoresPorDefecto(glo, s);
    glo.ExistenciaEnCache = 1; // the mobile PINs sell without asking the stock first
    glo.URLServiciosPublicos = QStringLiteral("http://127.0.0.1:%1/integracionvexa/serviciospublicos.php").arg(http);
    glo.JpsRecaudador = QStringLiteral("300");
    glo.JpsEstablecimiento = QStringLiteral("15");
    glo.JpsUsuario = QStringLiteral("tienda1");
    glo.JpsClave = QStringLiteral("clave1");

    if (modo == QLatin1String("reiniciar")) {
        // The start-up check, with every notice read as soon as it is shown.
        testing::KolbiRig rig(glo, deployment, auth);
        pendientes::EntornoRevision entorno;
        entorno.recibos = &rig.recibos();
        entorno.openTimeoutMs = 5000;
        pendientes::RevisionPendientes r(glo, entorno);
        QObject::connect(&r, &pendientes::RevisionPendientes::cambio, [&r] {
            if (r.estado() == pendientes::RevisionPendientes::Estado::Avisando) {
                decir(QStringLiteral("aviso %1: %2").arg(r.actual().Clase, r.aviso().texto));
                r.continuar();
            }
        });
        QObject::connect(&r, &pendientes::RevisionPendientes::terminado, &app, &QCoreApplication::quit);
        r.iniciar();
        return app.exec();
    }
    if (modo != QLatin1String("vender") || a.size() < 7)
        return 2;
    const QString clase = a[5];
    Pasos pasos{a[6], folder + QStringLiteral("/") + QString::fromLatin1(testing::RigRecibo)};
    Recepcion recepcion(pasos, glo, deployment);
    QTimer::singleShot(60000, [] { std::exit(7); }); // a run that never ends is a failure of its own
    namespace clase_ = pendientes::clase;

    // Each kind: its controller, its recording through the receipts, its clerk's steps up to the send.
    std::unique_ptr<QObject> controlador;
    std::unique_ptr<QObject> otro; // a second controller some kinds need
    std::function<void()> empezar;
    std::unique_ptr<receipts::RecibosTeleMas> telemas;
    std::unique_ptr<receipts::RecibosVentasZun> tarjetas;
    std::unique_ptr<receipts::RecibosMacrotel> internet;
    std::unique_ptr<receipts::RecibosVenderPines> pines;
    RecibosTelePlus teleplus(recepcion);
    receipts::TableRUVentasStore ruVentas;
    receipts::TableVentaYuplonStore yuplon;
    clerk::ScriptedQuestion confirmarPago(true);
    bool hecho = false; // the clerk's next step is taken once

    if (clase == clase_::Recarga || clase == clase_::PinIce) {
        telemas = std::make_unique<receipts::RecibosTeleMas>(recepcion.partes());
        telemas::EntornoTeleMas en;
        en.mostrar = decirLink;
        en.confirmar = [](const telemas::Confirmacion&) { return true; };
        en.recibos = telemas.get();
        en.openTimeoutMs = 5000;
        const bool recarga = clase == clase_::Recarga;
        auto* t = new telemas::TeleMasController(recarga ? QStringLiteral("1") : QStringLiteral("0"), glo,
                                                 deployment, en);
        controlador.reset(t);
        empezar = [t, recarga] {
            t->abrir();
            if (recarga) {
                t->setRecargarDeNuevo(false);
                t->setNumero(QStringLiteral("88887777"));
                t->setMontoTA(1000);
                t->recargar();
            } else {
                t->venderPin(0); // 2,500
            }
        };
    } else if (clase == clase_::TarjetaIce) {
        tarjetas = std::make_unique<receipts::RecibosVentasZun>(recepcion.partes());
        pines::EntornoVentasZun en;
        en.mostrar = decirLink;
        en.confirmar = [](const telemas::Confirmacion&) { return true; };
        en.recibos = tarjetas.get();
        en.openTimeoutMs = 5000;
        auto* z = new pines::VentasZunController(glo, deployment, en);
        controlador.reset(z);
        empezar = [z] {
            z->abrir();
            z->vender(5); // Viajera 1,000 colones
        };
    } else if (clase == clase_::PinInternet) {
        internet = std::make_unique<receipts::RecibosMacrotel>(recepcion.partes());
        pines::EntornoMacrotel en;
        en.mostrar = decirLink;
        en.preguntar = si;
        en.recibos = internet.get();
        en.openTimeoutMs = 5000;
        auto* m = new pines::MacrotelController(glo, deployment, en);
        controlador.reset(m);
        empezar = [m] {
            m->abrir();
            m->vender(0); // RACSA 5 hours
        };
    } else if (clase == clase_::VentaPines) {
        pines = std::make_unique<receipts::RecibosVenderPines>(recepcion.partes());
        pines::EntornoVenderPines en;
        en.mostrar = decirLink;
        en.preguntar = si;
        en.confirmar = [](const telemas::Confirmacion&) { return true; };
        en.recibos = pines.get();
        en.openTimeoutMs = 5000;
        auto* v = new pines::VenderPinesController(glo, deployment, QStringLiteral("0"), en);
        controlador.reset(v);
        // The company list, then the types of Mudis, then the sale of its first type.
        QObject::connect(v, &pines::VenderPinesController::cambio, v, [v, &hecho] {
            const auto& vista = v->vista();
            if (vista.empresa < 0 && !vista.empresas.isEmpty()) {
                for (int i = 0; i < vista.empresas.size(); ++i)
                    if (vista.empresas[i].codigo.trimmed() == QLatin1String(pines::CiaMudis))
                        QTimer::singleShot(0, v, [v, i] { v->elegirEmpresa(i); });
            } else if (!hecho && !vista.tipos.isEmpty()) {
                hecho = true;
                QTimer::singleShot(0, v, [v] {
                    v->elegirTipo(0);
                    v->vender();
                });
            }
        });
        empezar = [v] { v->abrir(); };
    } else if (clase == clase_::TelePlusCobro || clase == clase_::TelePlusActivacion) {
        const bool cobro = clase == clase_::TelePlusCobro;
        teleplus::EntornoTelePlus en;
        en.mostrar = decirLink;
        en.confirmar = [](const teleplus::Confirmacion&) { return true; };
        en.recibos = &teleplus;
        en.loginVendedor = [] { return QStringLiteral("cajero1"); };
        en.nombreVendedor = [] { return QStringLiteral("Ana Mora"); };
        en.openTimeoutMs = 5000;
        auto* t = new teleplus::TelePlusController(cobro ? QStringLiteral("0") : QStringLiteral("1"), glo,
                                                   deployment, en);
        controlador.reset(t);
        if (cobro) {
            empezar = [t] {
                t->abrir();
                t->setContrato(QStringLiteral("C-100200"));
                t->setNombre(QStringLiteral("Luis Mora"));
                t->setValor(QStringLiteral("5000"));
                t->cobrar();
            };
        } else {
            // The price comes first; the activation once it enables "Activar".
            QObject::connect(t, &teleplus::TelePlusController::cambio, t, [t, &hecho] {
                if (hecho || !t->vista().activarHabilitado || t->espera() != teleplus::TelePlusController::Espera::Nada)
                    return;
                hecho = true;
                QTimer::singleShot(0, t, [t] {
                        t->setActVerificacion(true);
                        t->setActNombre(QStringLiteral("Luis Mora"));
                        t->setActTel1(QStringLiteral("88887777"));
                        t->activar();
                    });
            });
            empezar = [t] { t->abrir(); };
        }
    } else if (clase == clase_::RegistroUnico || clase == clase_::PremioJps) {
        jps::EntornoJps ej;
        ej.mostrar = decirLink;
        ej.vendedor = [] { return QStringLiteral("cajero1"); };
        ej.nombreVendedor = [] { return QStringLiteral("Ana Mora"); };
        ej.openTimeoutMs = 5000;
        ej.imprimir = [&pasos](const QString& recibo, const QStringList& lineas, bool) {
            pasos.alFilas();
            pasos.alRecibo((recibo + QLatin1Char('\n') + lineas.join(QLatin1Char('\n'))).toUtf8());
        };
        auto* j = new jps::JpsController(glo, ej);
        controlador.reset(j);
        if (clase == clase_::PremioJps) {
            empezar = [j] {
                j->abrir();
                j->seleccionarTab(jps::TabJps::CambioPremio);
                j->elegirTipo(0);
                j->setCedula(QStringLiteral("1-0234-0567"));
                j->setComprobante(QStringLiteral("77001"));
                j->cambioDePremio();
            };
        } else {
            jps::EntornoRU er;
            er.mostrar = decirLink;
            er.preguntar = si;
            er.vendedor = [] { return QStringLiteral("cajero1"); };
            er.nombreVendedor = [] { return QStringLiteral("Ana Mora"); };
            er.openTimeoutMs = 5000;
            er.registrar = [&](const jps::PagoRU& pago) {
                receipts::SaleContext ctx = recepcion.contexto();
                receipts::RegistrarPagoRU(pago.venta, {pago.recibo.EVENTO, pago.nombre, pago.id, pago.nombreEvento},
                                          ctx, ruVentas, recepcion.ventana);
            };
            auto* ru = new jps::RegistroUnico(*j, glo, deployment, er);
            otro.reset(ru);
            // The search, then the payment of its first receipt.
            QObject::connect(ru, &jps::RegistroUnico::cambio, ru, [ru, &hecho] {
                if (hecho || ru->ocupado() || ru->vista().recibos.isEmpty())
                    return;
                hecho = true;
                QTimer::singleShot(0, ru, [ru] { ru->PagarEvento(0); });
            });
            empezar = [j, ru] {
                j->abrir();
                ru->setTipo(jps::PorTiquete);
                ru->setLlave(QStringLiteral("T-1"));
                ru->Buscar();
            };
        }
    } else if (clase == clase_::Yuplon) {
        OfertaYuplon oferta;
        oferta.CODIGO = QStringLiteral("YU1002");
        oferta.TITULO = QStringLiteral("Cena para dos");
        oferta.PRECIO = QStringLiteral("15000");
        yuplon::EntornoCompra en;
        en.mostrar = decirLink;
        en.preguntar = si;
        en.vendedor = [] { return QStringLiteral("cajero1"); };
        en.nombreVendedor = [] { return QStringLiteral("Ana Mora"); };
        en.host = QStringLiteral("127.0.0.1");
        en.port = auth;
        en.openTimeoutMs = 5000;
        en.registrar = [&](const yuplon::VentaYuplonHecha& h) {
            receipts::SaleContext ctx = recepcion.contexto();
            receipts::RegistrarVentaYuplon(h.venta,
                                           {h.comprador.cedula, h.comprador.nombre, h.comprador.celular,
                                            h.comprador.correo, h.oferta},
                                           ctx, yuplon, recepcion.ventana);
        };
        auto* y = new yuplon::CompraController(glo, oferta, en);
        controlador.reset(y);
        empezar = [y] {
            y->SolicitarVentaYuplon({QStringLiteral("1-0234-0567"), QStringLiteral("Ana Solis"),
                                     QStringLiteral("88887777"), QStringLiteral("ana@example.com")});
        };
    } else if (clase == clase_::PagoSanaa) {
        sanaa::EntornoPagoSanaa en;
        en.mensajes = &recepcion.mensajes;
        en.pregunta = &confirmarPago;
        en.loginCajero = [] { return QStringLiteral("cajero1"); };
        en.nombreCajero = [] { return QStringLiteral("Ana Mora"); };
        en.imprimirRecibo = [&pasos, &glo] {
            pasos.alFilas();
            pasos.alRecibo(glo.MOD.Confirmacion.toUtf8());
        };
        en.openTimeoutMs = 5000;
        auto* p = new sanaa::PagoSanaaController(glo, en);
        controlador.reset(p);
        // The consult, then the payment once the button says "Pagar".
        QObject::connect(p, &sanaa::PagoSanaaController::cambio, p, [p, &hecho] {
            if (hecho || p->ocupado() || p->textoBoton() != QLatin1String(sanaa::TextoPagar))
                return;
            hecho = true;
            QTimer::singleShot(0, p, [p] { p->BTNCONSULTAR(); });
        });
        empezar = [p] {
            p->abrir();
            p->setValorConsulta(QStringLiteral("0012345678"));
            p->BTNCONSULTAR();
        };
    } else if (clase == clase_::ReversoSanaa) {
        // The payment of the notice this terminal made before.
        GrupoSanaa pagado;
        pagado.Aviso = 12345678;
        pagado.BCID = QStringLiteral("BC1234567890123456");
        pagado.Confirmacion = QStringLiteral("7000000001");
        pagado.TotalPagar = 1500;
        storage::SanaaAuditoria fila = sanaa::filaDePago(pagado, 5, QStringLiteral("cajero1"), QStringLiteral("Ana Mora"));
        if (!sanaa::agregarAuditoria(fila, &error)) {
            decir(error);
            return 6;
        }
        sanaa::EntornoReversionSanaa en;
        en.mensajes = &recepcion.mensajes;
        en.loginSupervisor = [] { return QStringLiteral("jefe"); };
        en.nombreSupervisor = [] { return QStringLiteral("Jefe de Tienda"); };
        en.openTimeoutMs = 5000;
        auto* r = new sanaa::ReversionSanaaController(glo, en);
        controlador.reset(r);
        // The reversal has no receipt: its rows are committed once its window closes.
        QObject::connect(r, &sanaa::ReversionSanaaController::cerrar, r, [&pasos] {
            pasos.alFilas();
            pasos.alRecibo({});
        });
        empezar = [r] {
            r->abrir();
            r->setNumeroDeAviso(QStringLiteral("12345678"));
            r->reversar();
        };
    } else {
        decir(QStringLiteral("clase desconocida: ") + clase);
        return 2;
    }
    pasos.vigilar(controlador.get());
    if (otro)
        pasos.vigilar(otro.get());
    // Every controller closes its window once the operation is recorded (a recording through the top-up flow
    // closes the window it is given).
    QObject::connect(controlador.get(), SIGNAL(cerrar()), &app, SLOT(quit()), Qt::QueuedConnection);
    QTimer::singleShot(0, &app, empezar);
    return app.exec();
}
