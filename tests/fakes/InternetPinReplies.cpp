/*
 * Builds the XML replies for internet PIN stock and sales by listing elements in their fixed order
 * and leaving the encoding to AuthServerDouble.
 */
#include "fakes/InternetPinReplies.h"

namespace vexa::fakes {

QByteArray existenciaRAC(const ExistenciaRAC& e) {
    using E = AuthServerDouble::ReplyElement;
    return AuthServerDouble::replyXmlWithAttributes({
        E{"operacion", "existencia", {}},
        E{"rac1800", e.rac1800, {}},
        E{"rac3550", e.rac3550, {}},
        E{"rac5330", e.rac5330, {}},
        E{"gmx795", e.gmx795, {{"tasa", e.tasaKids}}},
        E{"gmx1495", e.gmx1495, {{"tasa", e.tasaPremium}}},
    });
}

QByteArray respuestaInternet(const AuthServerDouble& server, const VentaInternet& v) {
    QList<QPair<QString, QString>> e = {
        {"operacion", "respuesta"},
        {"cia", v.cia},
        {"racLogin", server.scramble(v.racLogin)},
    };
    // An empty value drops the element altogether; other fields, such as msg, are sent even when
    // empty.
    if (!v.racZip.isEmpty())
        e.append({"racZip", v.racZip});
    e.append({{"racHora", v.racHora},
              {"valor", v.valor},
              {"correlativo", v.correlativo},
              {"num_serie", v.num_serie}});
    // Zero means absent here, so a reply can't carry a fecha of 0, nor an hora of 0.
    if (v.fecha != 0)
        e.append({"fecha", QString::number(v.fecha)});
    if (v.hora != 0)
        e.append({"hora", QString::number(v.hora)});
    e.append({{"saldobajo", v.saldobajo}, {"dias_exp", v.dias_exp}, {"msg", v.msg}});
    if (!v.pinmsg1.isEmpty())
        e.append({"pinmsg1", v.pinmsg1});
    if (!v.pinmsg2.isEmpty())
        e.append({"pinmsg2", v.pinmsg2});
    return AuthServerDouble::replyXml(e);
}

} // namespace vexa::fakes
