#pragma once

// A terminal for the top-up window's tests: a fresh vexa.db in a temporary working folder with configuration
// record 1 (retailer 1234567, counter 815), the authorisation server double on one loopback port per pool,
// the HTTP double for the top-up by HTTP, the process state with the hosts and pools pointing at them, and a
// deployment with the test scramble key. Replies are built the way the server writes them.

#include "core/ProcessState.h"
#include "fakes/AuthServerDouble.h"
#include "fakes/HttpDouble.h"
#include "platform/DeploymentSettings.h"
#include "platform/SecretBox.h"
#include "platform/WorkFolder.h"
#include "platform/storage/Clock.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "sales/link/Hosts.h"
#include "sales/link/Requests.h"
#include "sales/telemas/TeleMasController.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace vexa::telemas::testing {

using fakes::AuthServerDouble;
using fakes::ScriptedReply;

inline constexpr const char* Detallista = "1234567";
inline constexpr qint64 CorrelativoInicial = 815;
// The date every request of these tests carries.
inline QDate hoy() {
    return QDate(2024, 3, 5);
}

// A hand-written golden of tests/data/telemas, as its exact bytes.
inline QByteArray golden(const QString& name) {
    QFile f(QStringLiteral(VEXA_TEST_DATA "/telemas/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing golden %s", qPrintable(name));
    return f.readAll();
}

// A golden with {name} placeholders for values no hand can compute (the scrambled terminal identity).
inline QByteArray golden(const QString& name, const QHash<QByteArray, QByteArray>& values) {
    QByteArray g = golden(name);
    for (auto it = values.begin(); it != values.end(); ++it)
        g.replace("{" + it.key() + "}", it.value());
    return g;
}

// The receipt operations, recorded: which was called with what, and what the operation does to the window.
class RecordingRecibos : public TeleMasRecibos {
  public:
    struct Llamada {
        QString operacion; // "respuesta" for a PIN, else the top-up's operation
        QString pin;
        QString correlativo;
        DatosVenta datos;
    };
    enum class Accion { Nada, Limpiar, Cerrar };

    void ImprimirReciboICEMovil(const xml::ReplyDocument& r, const QString& pinClaro,
                                const DatosVenta& d) override {
        llamadas.push_back({QStringLiteral("respuesta"), pinClaro, r.text(QStringLiteral("correlativo")), d});
    }
    void ImprimirReciboRecarga(const QString& op, const xml::ReplyDocument& r, const DatosVenta& d,
                               VentanaRecarga& v) override {
        llamadas.push_back({op, QString(), r.text(QStringLiteral("correlativo")), d});
        if (accion == Accion::Limpiar) {
            v.limpiarParaOtra();
            v.esperaEnCero();
        } else if (accion == Accion::Cerrar) {
            v.cerrarVentana();
        }
    }
    QVector<Llamada> llamadas;
    Accion accion = Accion::Nada;
};

struct Terminal {
    QTemporaryDir dir;
    AuthServerDouble server;
    fakes::HttpDouble web;
    quint16 pines = 0, kolbi = 0, fullmovil = 0, tuyo = 0;
    ProcessState glo;
    DeploymentSettings deployment;
    QList<link::LinkMessage> mensajes;
    QList<Confirmacion> confirmaciones;
    bool respuestaConfirmacion = true;
    RecordingRecibos recibos;

    Terminal() {
        workfolder::set(dir.path());
        QString error;
        if (!SecretBox::isSetUp() &&
            !SecretBox::setUpInstallation(dir.filePath(QStringLiteral("vexa.key")), &error))
            qFatal("secret box: %s", qPrintable(error));
        storage::Error e;
        if (!storage::AbrirTablas(dir.path(), &e))
            qFatal("tables: %s", qPrintable(e.message));
        configuracion(CorrelativoInicial);

        pines = server.listen();
        kolbi = server.listen();
        fullmovil = server.listen();
        tuyo = server.listen();
        web.listen();
        link::LinkSettings s;
        s.ServidorPredeterminado = QStringLiteral("127.0.0.1");
        s.ServidorSistema = QStringLiteral("127.0.0.1");
        s.ServidorWeb = QStringLiteral("127.0.0.1");
        s.PuertosPINES = {QString::number(pines)};
        s.PuertosKOLBI = {QString::number(kolbi)};
        s.PuertosFULLMOVIL = {QString::number(fullmovil)};
        s.PuertosTUYO = {QString::number(tuyo)};
        s.PuertoWeb = web.port();
        link::CargarServidoresPorDefecto(glo, s);
        glo.IP_PUBLICA = QStringLiteral("201.200.10.7");

        deployment = DeploymentSettings(dir.filePath(QStringLiteral("vexa-deployment.ini")));
        deployment.setValue(QStringLiteral("ClaveMezcla"), QString::fromLatin1(fakes::TestScrambleKey));
        deployment.setValue(QStringLiteral("IdentidadTerminal"), QStringLiteral("3000000000"));
    }
    ~Terminal() { storage::CerrarTablas(); }

    // Writes configuration record 1 anew.
    void configuracion(qint64 correlativo, qint64 tipoImpresora = 0) {
        storage::TypedTable<storage::Configuracion> t;
        if (!t.open())
            qFatal("configuracion");
        for (const auto& row : t.all())
            t.remove(row);
        storage::Configuracion c;
        c.CODIGO = 1;
        c.NUMERODETALLISTA = QString::fromLatin1(Detallista);
        c.NOMBREDETALLISTA = QStringLiteral("PULPERIA LA ESQUINA");
        c.CORRELATIVOACTUAL = correlativo;
        c.TipoImpresora = tipoImpresora;
        c.NOMBREIMPRESORA = QStringLiteral("TM220");
        c.PuertoSerial = QStringLiteral("com1");
        c.Paridad = QStringLiteral("N");
        c.DataBits = QStringLiteral("8");
        c.StopBit = QStringLiteral("1");
        if (!t.add(c))
            qFatal("configuracion: %s", qPrintable(t.error().message));
    }
    void sinConfiguracion() {
        storage::TypedTable<storage::Configuracion> t;
        t.open();
        for (const auto& row : t.all())
            t.remove(row);
    }
    qint64 correlativo() {
        storage::TypedTable<storage::Configuracion> t;
        t.open();
        const auto c = t.get(QStringLiteral("CON:XCONCODIGO"), {1});
        return c ? c->CORRELATIVOACTUAL : -1;
    }

    EntornoTeleMas entorno(TeleMasRecibos* r = nullptr) {
        EntornoTeleMas e;
        e.mostrar = [this](const link::LinkMessage& m) { mensajes << m; };
        e.confirmar = [this](const Confirmacion& c) {
            confirmaciones << c;
            return respuestaConfirmacion;
        };
        e.recibos = r ? r : &recibos;
        e.loginVendedor = [] { return QStringLiteral("cajero1"); };
        e.nombreVendedor = [] { return QStringLiteral("Ana Mora"); };
        e.hoy = hoy;
        e.openTimeoutMs = 2000;
        return e;
    }

    QStringList textos() const {
        QStringList out;
        for (const auto& m : mensajes)
            out << m.text;
        return out;
    }
    // The scrambled terminal identity the requests carry.
    QByteArray chksm() const { return link::terminalChecksum(dir.path(), deployment).toLatin1(); }
    // The requests of one operation the double received, raw.
    QList<QByteArray> recibidas(const QString& operacion) const {
        QList<QByteArray> out;
        for (const auto& r : server.requests())
            if (r.operation == operacion)
                out << r.raw;
        return out;
    }
};

// A top-up reply as the server writes it.
inline QByteArray respuestaRecarga(const QString& operacion, const QString& telefono,
                                   const QString& errorcode = QStringLiteral("00"),
                                   const QString& transid = QStringLiteral("12345678")) {
    return AuthServerDouble::replyXml(
        {{"operacion", operacion},
         {"correlativo", "700123"},
         {"fecha", QString::number(storage::clock::dayNumber(QDate(2024, 3, 5)))},
         {"hora", QString::number(storage::clock::timeNumber(QTime(14, 5)))},
         {"saldobajo", "0"},
         {"dias_exp", "30"},
         {"ice_transid", transid},
         {"telefono", telefono},
         {"valor", "1000"},
         {"errorcode", errorcode},
         {"errordes", errorcode == "00" ? "Recarga exitosa" : "Numero no valido"},
         {"estadorecarga", "1"},
         {"detallerecarga", "Aplicada"}});
}

// A PIN reply as the server writes it: the PIN scrambled with the test key.
inline QByteArray respuestaPin(const AuthServerDouble& server, const QString& pinClaro,
                               const QString& saldobajo = QStringLiteral("0")) {
    return AuthServerDouble::replyXml(
        {{"operacion", "respuesta"},
         {"pin", server.scramble(pinClaro)},
         {"valor", "2500"},
         {"correlativo", "900555"},
         {"num_serie", "SN0011223344"},
         {"fecha", QString::number(storage::clock::dayNumber(QDate(2024, 3, 5)))},
         {"hora", QString::number(storage::clock::timeNumber(QTime(9, 30)))},
         {"saldobajo", saldobajo},
         {"dias_exp", "5"},
         {"msg", "PIN vendido   "},
         {"pinmsg1", "Marque *888# para consultar"},
         {"pinmsg2", "Gracias por su compra"}});
}

} // namespace vexa::telemas::testing
