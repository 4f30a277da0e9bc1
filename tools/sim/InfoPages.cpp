/*
 * Serves fixed demo pages and builds the addresses that lead to them. The path constants feed both
 * the route registration and the address builders, so a page and its address change together. The
 * page bodies are constants, so a sale made in the simulator leaves the sales page as it is.
 */
#include "InfoPages.h"

namespace vexa::sim {

namespace {

// The style sheet's path is also written out in the link element of both pages; a new path must be
// changed there too.
const char* const InformationPath = "/informacion";
const char* const StylePath = "/informacion/estilo.css";
const char* const SalesPath = "/ventas";

// A raw string ends at the first closing parenthesis followed by a double quote, so none of these
// texts may contain that pair.
const QByteArray Style = R"(body { margin: 0; font-family: sans-serif; background: #f4f6f8; color: #1d2b36; }
header { background: #0b4f8a; color: #ffffff; padding: 16px 24px; }
header h1 { margin: 0; font-size: 26px; }
header p { margin: 4px 0 0 0; color: #cfe3f5; }
main { padding: 16px 24px; }
.aviso { background: #ffffff; border-left: 6px solid #f2a900; padding: 8px 16px; margin-bottom: 12px; }
.aviso h2 { margin: 4px 0; font-size: 18px; color: #0b4f8a; }
#hoy { color: #5b6b78; font-style: italic; }
table { border-collapse: collapse; background: #ffffff; }
th, td { border: 1px solid #c9d3dc; padding: 4px 12px; }
th { background: #0b4f8a; color: #ffffff; }
)";

// The browser fills the empty "hoy" paragraph, so the date is that of the viewing machine and the
// served bytes stay constant.
const QByteArray Information = R"(<!DOCTYPE html>
<html lang="es"><head><meta charset="utf-8"><title>Informacion de la red</title>
<link rel="stylesheet" href="/informacion/estilo.css"></head>
<body>
<header><h1>Red de recargas</h1><p>Informacion para el detallista</p></header>
<main>
<section class="aviso"><h2>Avisos</h2><ul>
<li>Las recargas Kolbi, Full Movil y Tuyo se aplican al instante.</li>
<li>Revise su saldo antes de vender PINES.</li>
<li>Ante cualquier duda llame al centro de atencion.</li>
</ul></section>
<p id="hoy"></p>
</main>
<script>
document.getElementById('hoy').textContent = 'Pagina de demostracion del simulador, ' +
    new Date().toLocaleDateString('es-CR');
</script>
</body></html>
)";

const QByteArray Sales = R"(<!DOCTYPE html>
<html lang="es"><head><meta charset="utf-8"><title>Ventas del dia</title>
<link rel="stylesheet" href="/informacion/estilo.css"></head>
<body>
<header><h1>Ventas del dia</h1><p>Detallista de demostracion</p></header>
<main><table>
<tr><th>Producto</th><th>Ventas</th><th>Monto</th></tr>
<tr><td>Recargas Kolbi</td><td>0</td><td>0</td></tr>
<tr><td>PINES ICE</td><td>0</td><td>0</td></tr>
</table></main>
</body></html>
)";

} // namespace

void serveInfoPages(fakes::HttpDouble& web) {
    web.route(QLatin1String(InformationPath), fakes::HttpResponse::ok(Information, "text/html; charset=utf-8"));
    web.route(QLatin1String(StylePath), fakes::HttpResponse::ok(Style, "text/css"));
    web.route(QLatin1String(SalesPath), fakes::HttpResponse::ok(Sales, "text/html; charset=utf-8"));
}

QString informationUrl(quint16 port) {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QLatin1String(InformationPath));
}

QString salesUrl(quint16 port) {
    return QStringLiteral("http://127.0.0.1:%1%2?detallista=").arg(port).arg(QLatin1String(SalesPath));
}

} // namespace vexa::sim
