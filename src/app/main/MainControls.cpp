/*
 * Describes the main window's menus, menu items and buttons as one constant table, and answers
 * questions about it. Small builders fill one MainControl per row, buildControls() lists the rows,
 * and mainControls() builds that list once and shares it. An item is tied to its menu by name
 * alone, and rightsNeeded() follows that name to add the menu's right to the item's own. Nothing
 * here opens a window or checks a user: the rows carry the action, parameter, opening, refresh and
 * right for the callers to apply.
 */
#include "app/main/MainControls.h"

#include <QSet>

namespace vexa::principal {

// The order counts: the refusal to open the window names the first item. The fourth place, between
// "Menu Supervisor" and "Re-Impresion ", is empty and keeps the latter fifth, and that item's
// trailing blank is part of its text.
QString itemsMain() {
    // The five items of the area, then three empty ones (the area's right bits fill one byte).
    return QStringLiteral("Access|Reporte Ventas|Menu Supervisor||Re-Impresion |||");
}

namespace {

// With the default right of 0 the menu asks for nothing, and neither do its items unless they
// carry a right of their own.
MainControl menu(const char* name, const QString& caption, qint64 right = 0) {
    MainControl c;
    c.name = QString::fromLatin1(name);
    c.caption = caption;
    c.kind = ControlKind::Menu;
    c.right = right;
    return c;
}

// menuName must equal the name of a menu row, or rightsNeeded() finds no menu and its right is not
// asked for. An item without an action keeps an empty one and stays out of actionNames().
MainControl item(const char* menuName, const char* name, const QString& caption, const char* action = "",
                 const char* parameter = "", Opening opening = Opening::None, Refresh refresh = Refresh::None,
                 qint64 right = 0) {
    MainControl c;
    c.name = QString::fromLatin1(name);
    c.caption = caption;
    c.kind = ControlKind::MenuItem;
    c.menu = QString::fromLatin1(menuName);
    c.action = QString::fromLatin1(action);
    c.parameter = QString::fromLatin1(parameter);
    c.opening = opening;
    c.refresh = refresh;
    c.right = right;
    return c;
}

// Opening and refresh follow from the action. "wnYuplon" with no refresh given yields Modal and
// LocalLog; BTNWEBREDZUN has no action, so both become None even though the refresh argument
// defaults to LocalLog.
MainControl product(const char* name, const QString& caption, const char* picture, const char* action = "",
                    const char* parameter = "", Refresh refresh = Refresh::LocalLog) {
    MainControl c;
    c.name = QString::fromLatin1(name);
    c.caption = caption;
    c.kind = ControlKind::ProductButton;
    c.picture = QString::fromLatin1(picture);
    c.action = QString::fromLatin1(action);
    c.parameter = QString::fromLatin1(parameter);
    c.opening = c.action.isEmpty() ? Opening::None : Opening::Modal;
    c.refresh = c.action.isEmpty() ? Refresh::None : refresh;
    return c;
}

MainControl button(const char* name, const QString& caption, const char* action = "",
                   Opening opening = Opening::None, Refresh refresh = Refresh::None,
                   const char* shortcut = "") {
    MainControl c;
    c.name = QString::fromLatin1(name);
    c.caption = caption;
    c.kind = ControlKind::Button;
    c.action = QString::fromLatin1(action);
    c.opening = opening;
    c.refresh = refresh;
    c.shortcut = QString::fromLatin1(shortcut);
    return c;
}

QVector<MainControl> buildControls() {
    using O = Opening;
    using R = Refresh;
    const char* sup = "SUPERVISOR";
    // Menu names and captions differ: this one is captioned "&Acciones". The menu argument decides
    // the right, not the prefix of the item's name: SUPERVISORCAMBIARCLAVE sits in this menu,
    // which has right 0, and so needs no supervisor right.
    const char* acc = "REPORTES";
    const char* pub = "SERVICIOSPUBLICOS";
    // Several rows may share an action and differ by parameter: wnTeleMas is opened with "0", "3"
    // or "1", and wnVenderPines with "0" or "1". Changing a parameter therefore changes what the
    // button asks of the same window.
    return {
        menu(sup, QStringLiteral("Supervisor"), derecho::MenuSupervisor),
        item(sup, "SUPERVISORAGREGARUSUARIOS", QStringLiteral("Agregar Usuarios")),
        item(sup, "SUPERVISORIMPORTARUSUARIOS", QStringLiteral("Importar Usuarios"), accion::ImportarUsuarios,
             "", O::Modal),
        item(sup, "SUPERVISORCONFIG", QStringLiteral("Impresora"), accion::Configuracion, "", O::Modal),
        item(sup, "SUPERVISOROPERACIONESPENDIENTES", QStringLiteral("Operaciones pendientes"),
             "wnRevisionPendientes", "", O::Modal, R::BothLogs),

        menu(acc, QStringLiteral("&Acciones")),
        item(acc, "ACCIONESTIGORECARGA", QStringLiteral("Tigo Recarga"), "wnTigoRecarga", "", O::Modal,
             R::LocalLog),
        item(acc, "SUPERVISORREIMPRIMIRULTIMOBOLETO", QStringLiteral("Reimprimir de boletos"),
             "wnReimprimirUltimoBoleto", "0", O::Modal, R::LocalLog, derecho::Reimpresion),
        item(acc, "SUPERVISORCAMBIARCLAVE", QStringLiteral("Cambiar Clave")),
        item(acc, "ACCIONESCAMBIARDEUSUARIO", QStringLiteral("Cambiar de Usuario")),
        item(acc, "SUPERVISORVENTASPORTARJETA", QStringLiteral("Ventas por Tarjeta"), "wnVentasPorTarjeta",
             "", O::Separate),
        item(acc, "REPORTESVENTASDIARIAS", QStringLiteral("Ventas Diarias Web")),
        item(acc, "ACCIONESVENTASDIARIALOCAL", QStringLiteral("Ventas Diaria "), "rptVentasDiarias", "",
             O::Separate, R::None, derecho::ReporteVentas),
        item(acc, "SUPERVISORCONSULTARSALDO", QStringLiteral("Consultar Saldo")),
        item(acc, "ACCIONESACTUALIZARPROGRAMA", QStringLiteral("Actualizar Programa"), "SafeDownload", "",
             O::Separate),
        item(acc, "ACCIONESLLAMAGRATISCALLCENTER", QStringLiteral("Llama Gratis Call Center")),
        item(acc, "ACCIONESACERCADE", QStringLiteral("Acerca de..."), accion::AcercaDe, "", O::Modal),

        menu(pub, QStringLiteral("Servicios Publicos")),
        item(pub, "SERVICIOSPUBLICOSICETELEFONIA", QStringLiteral("ICE Telefonia"), "wn_IceTelefonia", "",
             O::Modal, R::LocalLog),
        item(pub, "SERVICIOSPUBLICOSMENU", QString()),

        product("BTNVENTAZUN", QStringLiteral("VIAJERA 1199"), "viajera.png", "wnVentasZun", "", R::BothLogs),
        product("BUTTON9", QStringLiteral("ICE PREPAGO MOVIL"), "ice_new.png", "wnTeleMas", "0", R::BothLogs),
        product("BUTTON8", QStringLiteral("RACSA Internet"), "racsa.png", "wnMacrotel", "", R::BothLogs),
        product("BTNACTIVARFM", QStringLiteral("Recargas y activaciones de fullmovil"), "fullmovil.png",
                "wnFullMovil", "", R::BothLogs),
        product("BTNVENTAMULTIFON", QStringLiteral("PINES"), "bolsazun.png", "wnVenderPines", "0",
                R::BothLogs),
        product("BTNVENTATELECARD", QStringLiteral("Activaciones Kolbi"), "sim_kolbi2.png",
                "wnActivacionesKolbi", "", R::BothLogs),
        product("BTNWEBREDZUN", QStringLiteral("Pagina WEB Red ZUN"), "redzun.png"),
        product("BUTTON36", QStringLiteral("Vender ofertas Yuplon"), "yuplon.png", "wnYuplon", ""),
        product("BUTTON40", QStringLiteral("tele-plus"), "teleplus.png", "wnTeleplus", "", R::BothLogs),
        product("BUTTON38", QStringLiteral("Registro Unico"), "ru.png", "wnJPS", "", R::BothLogs),
        product("BUTTON38:2", QStringLiteral("Junta de Proteccion Social"), "boton_tuyo.png", "wnTeleMas",
                "3"),
        product("BUTTON39", QStringLiteral("TITI ONLINE"), "titi_online.png", "wnVenderPines", "1"),
        product("BTNVENTATIGO", QStringLiteral("ICE K\u00f6lbi Tiempo Aire"), "kolbi.png", "wnTeleMas", "1",
                R::BothLogs),

        button("BTNPAGOSANAA", QStringLiteral("SANAA"), "wnPagoSANAA", O::Modal, R::LocalLog),
        button("BUTTON6", QStringLiteral("Esconder")),
        button("BUTTON34", QStringLiteral("Button 34")),
        button("BUTTON5", QStringLiteral("F10 = Salir"), "", O::None, R::None, "F10"),
        button("BUTTON41", QStringLiteral("IPs y Puertos"), accion::IPyPuestos, O::Modal),
    };
}

} // namespace

// Built on the first call and constant afterwards, so the reference, and the pointers
// findControl() returns into it, stay valid while the program runs.
const QVector<MainControl>& mainControls() {
    static const QVector<MainControl> controls = buildControls();
    return controls;
}

// The comparison is exact and case-sensitive, and the first match wins, so names must stay unique:
// "BUTTON38" and "BUTTON38:2" are two controls. An unknown name gives nullptr.
const MainControl* findControl(const QString& name) {
    for (const MainControl& c : mainControls())
        if (c.name == name)
            return &c;
    return nullptr;
}

// Joins the control's own right with its menu's. SUPERVISORCONFIG has 0 of its own and gets
// MenuSupervisor from its menu; SUPERVISORREIMPRIMIRULTIMOBOLETO has Reimpresion and its menu adds
// 0. Only one level is followed, and a control without a menu keeps just its own bits.
qint64 rightsNeeded(const MainControl& control) {
    qint64 bits = control.right;
    if (!control.menu.isEmpty())
        if (const MainControl* m = findControl(control.menu))
            bits |= m->right;
    return bits;
}

// The set removes repeats, so wnTeleMas, used by three buttons, appears once. A QSet has no fixed
// order, hence the sort, which puts capitals before small letters: "SafeDownload" comes before
// "rptVentasDiarias".
QStringList actionNames() {
    QSet<QString> names;
    for (const MainControl& c : mainControls())
        if (!c.action.isEmpty())
            names.insert(c.action);
    QStringList out(names.begin(), names.end());
    out.sort();
    return out;
}

} // namespace vexa::principal
