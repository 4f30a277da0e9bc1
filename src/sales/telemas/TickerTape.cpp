/*
 * Moves a start and an end position over a fixed text, at most one step per call, and cuts the
 * visible piece out between them.
 */
#include "sales/telemas/TickerTape.h"

namespace vexa::telemas {

const QString& TickerTape::texto() {
    static const QString t = QStringLiteral(
        "NO SE DEJE ESTAFAR NUESTRA EMPRESA NUNCA PIDE HACER RECARGAS DE PRUEBAS...KOLBI NUNCA PIDE HACER "
        "RECARGAS DE PRUEBAS... CUALQUIER PETICION DE PRUEBA ES UNA ESTAFA NO SE DEJE ENGA\u00d1AR");
    return t;
}

bool TickerTape::avanzar(qint64 ahora) {
    if (ultimo_ < 0 || ahora < ultimo_) {
        ultimo_ = ahora;
        return false;
    }
    if (ahora - ultimo_ < Paso)
        return false;
    ultimo_ = ahora;
    ++fin_;
    // With 181 characters, fin_ 214 pairs with inicio_ 181, the last character; the next step,
    // 215, starts again at 1.
    if (fin_ > texto().size() + Ancho) {
        inicio_ = 1;
        fin_ = 1;
    }
    if (fin_ - inicio_ > Ancho)
        ++inicio_;
    return true;
}

QString TickerTape::mostrado() const {
    if (fin_ < inicio_)
        return QString();
    return texto().mid(inicio_ - 1, fin_ - inicio_ + 1);
}

} // namespace vexa::telemas
