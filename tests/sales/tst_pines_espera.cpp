// The wait for a PIN sale's reply in the three PIN windows (ICE cards, internet PINs, PINs by company) counts
// from the send: ticks given while the window's link is still opening its connection, or while the link's
// "No se pudo conectar" message is on screen, do not count, so a sale that never went out is never reported
// as one whose outcome is unknown, and the window does not close under its own message box.
#include "sales/tst_telemas_fixture.h"

#include "fakes/InternetPinReplies.h"
#include "fakes/StalledPort.h"
#include "sales/pines/MacrotelController.h"
#include "sales/pines/VenderPinesController.h"
#include "sales/pines/VentasZunController.h"

#include <QSignalSpy>

#include <memory>

using namespace vexa;
using namespace vexa::pines;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;
namespace tt = vexa::telemas::testing;

namespace {

// One of the three windows' logic, driven the same way: opened against the double until it can sell, then
// one sale.
class Ventana {
  public:
    virtual ~Ventana() = default;
    // Opens the window's logic; true once its stock or its lists have come and it can sell.
    virtual bool abrir(tt::Terminal& t, link::MessageSink mostrar, int openTimeoutMs) = 0;
    virtual void vender() = 0;
    virtual void tick() = 0;
    virtual bool puedeCerrar() const = 0;
    virtual link::ServerLink& servidor() = 0;
    QSignalSpy& cerrar() { return *cerrar_; }

  protected:
    std::unique_ptr<QSignalSpy> cerrar_;
};

// What the three share: the controller C, its environment E with the clerk and the time-out, every question
// answered Yes.
template <typename C, typename E> class VentanaDe : public Ventana {
  public:
    void tick() override { c_->tick(); }
    bool puedeCerrar() const override { return c_->puedeCerrar(); }
    link::ServerLink& servidor() override { return c_->servidor(); }

  protected:
    static E entorno(link::MessageSink mostrar, int openTimeoutMs) {
        E e;
        e.mostrar = std::move(mostrar);
        if constexpr (requires { e.confirmar; })
            e.confirmar = [](const telemas::Confirmacion&) { return true; };
        if constexpr (requires { e.preguntar; })
            e.preguntar = [](const QString&, const QString&) { return true; };
        e.loginVendedor = [] { return QStringLiteral("cajero1"); };
        e.nombreVendedor = [] { return QStringLiteral("Ana Mora"); };
        e.openTimeoutMs = openTimeoutMs;
        return e;
    }
    void abrirCon(std::unique_ptr<C> c) {
        c_ = std::move(c);
        cerrar_ = std::make_unique<QSignalSpy>(c_.get(), &C::cerrar);
        c_->abrir();
    }
    std::unique_ptr<C> c_;
};

class Tarjetas : public VentanaDe<VentasZunController, EntornoVentasZun> {
  public:
    bool abrir(tt::Terminal& t, link::MessageSink mostrar, int openTimeoutMs) override {
        t.server.setReply("existencia",
                          ScriptedReply::whole(AuthServerDouble::replyXml({{"operacion", "existencia"}})));
        abrirCon(std::make_unique<VentasZunController>(t.glo, t.deployment, entorno(mostrar, openTimeoutMs)));
        return QTest::qWaitFor([this] { return !c_->vista().procesando; }, 5000);
    }
    void vender() override {
        for (int i = 0; i < NumeroTarjetas; ++i)
            if (qstrcmp(botonesTarjeta()[i].control, "BTNVIAJERA1000") == 0)
                c_->vender(i);
    }
};

class Internet : public VentanaDe<MacrotelController, EntornoMacrotel> {
  public:
    bool abrir(tt::Terminal& t, link::MessageSink mostrar, int openTimeoutMs) override {
        t.server.setReply("existencia", ScriptedReply::whole(fakes::existenciaRAC()));
        abrirCon(std::make_unique<MacrotelController>(t.glo, t.deployment, entorno(mostrar, openTimeoutMs)));
        return QTest::qWaitFor([this] { return c_->vista().existencia; }, 5000);
    }
    void vender() override {
        for (int i = 0; i < NumeroInternet; ++i)
            if (qstrcmp(botonesInternet()[i].control, "BTNRACSA1800") == 0)
                c_->vender(i);
    }
};

class PinesPorEmpresa : public VentanaDe<VenderPinesController, EntornoVenderPines> {
  public:
    bool abrir(tt::Terminal& t, link::MessageSink mostrar, int openTimeoutMs) override {
        t.server.setReply("pin_dis",
                          ScriptedReply::whole(AuthServerDouble::replyXml(
                              {{"operacion", "pin_dis"}, {"codigo", "CLE"}, {"nombre", "Consulta Legal"}})));
        t.server.setReply("tipo_pin", ScriptedReply::whole(AuthServerDouble::replyXmlWithAttributes(
                                          {{"operacion", "tipo_pin", {}},
                                           {"tipo", "20", {{"nombre", "Plan Basico"}, {"valor", "2500"}}}})));
        abrirCon(std::make_unique<VenderPinesController>(t.glo, t.deployment, QStringLiteral("0"),
                                                         entorno(mostrar, openTimeoutMs)));
        if (!QTest::qWaitFor([this] { return c_->vista().empresas.size() == 1; }, 5000))
            return false;
        c_->elegirEmpresa(0);
        if (!QTest::qWaitFor([this] { return c_->vista().tipos.size() == 1; }, 5000))
            return false;
        c_->elegirTipo(0);
        return c_->vista().vender;
    }
    void vender() override { c_->vender(); }
};

enum class Cual { Tarjetas, Internet, PinesPorEmpresa };

std::unique_ptr<Ventana> ventana(Cual cual) {
    switch (cual) {
    case Cual::Tarjetas:
        return std::make_unique<Tarjetas>();
    case Cual::Internet:
        return std::make_unique<Internet>();
    case Cual::PinesPorEmpresa:
        break;
    }
    return std::make_unique<PinesPorEmpresa>();
}

void ticks(Ventana& v, int n) {
    for (int i = 0; i < n; ++i)
        v.tick();
}

// A seed whose generator draws entry 0, then entry 1, of a pool of two.
quint32 semillaPrimeroLuegoSegundo() {
    for (quint32 s = 1;; ++s) {
        QRandomGenerator g(s);
        if (g.bounded(2u) == 0 && g.bounded(2u) == 1)
            return s;
    }
}

} // namespace

Q_DECLARE_METATYPE(Cual)

class TestPinesEspera : public QObject {
    Q_OBJECT

    static constexpr std::pair<const char*, Cual> Ventanas[] = {{"ICE cards", Cual::Tarjetas},
                                                                {"internet PINs", Cual::Internet},
                                                                {"PINs by company", Cual::PinesPorEmpresa}};

  private slots:
    // Neither attempt connects: the ticks of the opens and of the message box (the window's timer runs on
    // under it) do not count. The clerk sees only the link's message, no sale is in doubt, nothing closes.
    void unreachableHostsWithTheMessageOpen_data() {
        QTest::addColumn<Cual>("cual");
        QTest::addColumn<bool>("atascado"); // the port accepts nothing (each open runs out its time-out)
        for (const auto& [nombre, cual] : Ventanas) {
            QTest::newRow(qPrintable(QString::fromLatin1(nombre) + ", refused")) << cual << false;
            QTest::newRow(qPrintable(QString::fromLatin1(nombre) + ", stalled")) << cual << true;
        }
    }
    void unreachableHostsWithTheMessageOpen() {
        QFETCH(Cual, cual);
        QFETCH(bool, atascado);
        tt::Terminal t;
        fakes::StalledPort stalled;
        QVERIFY(!atascado || stalled.port() != 0);
        std::unique_ptr<Ventana> v = ventana(cual);
        Ventana* w = v.get();
        bool abierta = false;
        int cerrarBajoElMensaje = -1;
        const auto mostrar = [&](const link::LinkMessage& m) {
            t.mensajes << m;
            if (!abierta || m.text != QLatin1String(link::MensajeSinConexion))
                return;
            // The box is open: the window's timer goes on ticking under it.
            ticks(*w, telemas::TicksVentaPin + 20);
            cerrarBajoElMensaje = int(w->cerrar().count());
        };
        QVERIFY(v->abrir(t, mostrar, 300));
        abierta = true;
        t.glo.QPSP = {QString::number(atascado ? stalled.port() : AuthServerDouble::refusedPort())};
        v->vender();
        QVERIFY(v->servidor().isConnecting());
        if (atascado)
            ticks(*v, telemas::TicksVentaPin + 20); // the opens are under way
        // (a refused open fails at once: its row gives its ticks only under the message box)
        QTRY_COMPARE_WITH_TIMEOUT(t.textos(), QStringList{link::MensajeSinConexion}, 5000);
        QTRY_VERIFY(!v->servidor().isConnecting());
        QCOMPARE(cerrarBajoElMensaje, 0);
        ticks(*v, telemas::TicksVentaPin + 20);
        QCOMPARE(t.textos(), QStringList{link::MensajeSinConexion}); // no sale is in doubt
        QCOMPARE(v->cerrar().count(), 0);
        QVERIFY(v->puedeCerrar());
        QVERIFY(t.recibidas("vender").isEmpty());
    }

    // The first attempt runs out its open time-out, the retry connects and the server keeps silent: the wait
    // counts from the send, whatever ticks came while connecting.
    void theWaitCountsFromTheSend_data() {
        QTest::addColumn<Cual>("cual");
        for (const auto& [nombre, cual] : Ventanas)
            QTest::newRow(nombre) << cual;
    }
    void theWaitCountsFromTheSend() {
        QFETCH(Cual, cual);
        tt::Terminal t;
        fakes::StalledPort stalled;
        QVERIFY(stalled.port() != 0);
        t.server.setReply("vender", ScriptedReply::silent());
        std::unique_ptr<Ventana> v = ventana(cual);
        QVERIFY(v->abrir(
            t, [&](const link::LinkMessage& m) { t.mensajes << m; }, 300));
        // The pool's stalled port is drawn first, the double's port for the retry.
        QRandomGenerator orden(semillaPrimeroLuegoSegundo());
        v->servidor().setRandom(&orden);
        t.glo.QPSP = {QString::number(stalled.port()), QString::number(t.pines)};
        v->vender();
        QVERIFY(v->servidor().isConnecting());
        ticks(*v, 3 * telemas::TicksVentaPin);
        QTRY_COMPARE_WITH_TIMEOUT(t.recibidas("vender").size(), 1, 5000);
        QTRY_VERIFY(v->servidor().isWaiting());
        QVERIFY(t.mensajes.isEmpty());
        ticks(*v, telemas::TicksVentaPin - 1);
        QVERIFY(t.mensajes.isEmpty());
        QVERIFY(!v->puedeCerrar());
        QCOMPARE(v->cerrar().count(), 0);
        v->tick();
        QCOMPARE(t.textos(), QStringList{link::MensajeResultadoDesconocido});
        QCOMPARE(v->cerrar().count(), 1);
        QVERIFY(v->puedeCerrar());
    }
};

QTEST_GUILESS_MAIN(TestPinesEspera)
#include "tst_pines_espera.moc"
