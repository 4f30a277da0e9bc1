/*
 * Converts between numbers or texts and fixed-width byte fields. Reading cuts the bytes of a field
 * and then interprets them; writing first makes a value of the exact width with textoFijo or
 * cerosFijos and then places it with poner. The functions hold no state, and the numeric readers
 * answer 0 for bad input, so 0 alone does not prove that a zero was there.
 */
#include "services/sanaa/CamposFijos.h"

#include "platform/Text1252.h"

namespace vexa::sanaa {

QByteArray cortar(const QByteArray& registro, CampoFijo campo) {
    const int desde = campo.desde - 1;
    // Positions count from 1, so a field at 1 starts at byte 0.
    if (desde < 0 || desde >= registro.size())
        return {};
    return registro.mid(desde, campo.ancho);
}

qint64 numeroDe(const QByteArray& bytes) {
    const QByteArray t = bytes.trimmed();
    if (t.isEmpty())
        return 0;
    int i = 0;
    const bool negativo = t.at(0) == '-';
    if (negativo)
        i = 1;
    // Eighteen digits always fit in a qint64, so the loop below cannot overflow. A lone "-" also
    // ends here.
    if (i >= t.size() || t.size() - i > 18)
        return 0;
    qint64 n = 0;
    for (; i < t.size(); ++i) {
        const char c = t.at(i);
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return negativo ? -n : n;
}

// Blanks inside the digits fail: " 12 " passes, "1 2" does not.
bool soloDigitos(const QByteArray& bytes) {
    qsizetype desde = 0, hasta = bytes.size();
    while (desde < hasta && bytes.at(desde) == ' ')
        ++desde;
    while (hasta > desde && bytes.at(hasta - 1) == ' ')
        --hasta;
    for (qsizetype i = desde; i < hasta; ++i)
        if (bytes.at(i) < '0' || bytes.at(i) > '9')
            return false;
    return true;
}

QString textoDe(const QByteArray& bytes) {
    return text1252::decode(bytes);
}

QByteArray textoFijo(const QString& texto, int ancho) {
    QByteArray b = text1252::encode(texto).left(ancho);
    // Blanking control bytes keeps a CR or LF inside a text from breaking the record in two.
    for (char& c : b)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return b.leftJustified(ancho, ' ', true);
}

bool cerosFijos(qint64 numero, int ancho, QByteArray* salida) {
    if (numero < 0)
        return false;
    const QByteArray digitos = QByteArray::number(numero);
    if (digitos.size() > ancho)
        return false;
    *salida = digitos.rightJustified(ancho, '0');
    return true;
}

void poner(QByteArray& registro, CampoFijo campo, const QByteArray& valor) {
    // The field {2, 10} ends at byte 11 and is written from index 1. A shorter record is first
    // extended with blanks.
    const int fin = campo.desde - 1 + campo.ancho;
    if (registro.size() < fin)
        registro = registro.leftJustified(fin, ' ');
    registro.replace(campo.desde - 1, campo.ancho, valor.leftJustified(campo.ancho, ' ', true));
}

// Unlike numeroDe, it takes no sign: "-5" gives 0.
qint64 numeroDeTexto(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty() || t.size() > 18)
        return 0;
    qint64 n = 0;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

// Leading blanks stay, which trimmed() would remove.
QString recortado(const QString& texto) {
    int n = texto.size();
    while (n > 0 && texto.at(n - 1) == QLatin1Char(' '))
        --n;
    return texto.left(n);
}

} // namespace vexa::sanaa
