// vexa-sign-update: writes the signed version file of an update.
//   vexa-sign-update --new-key SECRET_KEY_FILE      makes a key pair: the secret key (hex) goes to the file
//                                                    (mode 0600), the public key (hex) to standard output
//   vexa-sign-update SECRET_KEY_FILE PROGRAM VERSION FILE [OTHER_FILE...]
//                                                    prints the version file of version VERSION: FILE is the
//                                                    program, each OTHER_FILE another file of the installation
//                                                    that the version changes (the web-engine module, the
//                                                    installer), named in the feed by its file name and served
//                                                    beside the program under that name
#include "platform/update/Handoff.h"
#include "platform/update/UpdateFeed.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sodium.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    if (sodium_init() < 0)
        return 1;
    if (a.size() == 3 && a[1] == QLatin1String("--new-key")) {
        unsigned char pk[crypto_sign_PUBLICKEYBYTES];
        unsigned char sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        QString error;
        const QByteArray hex = QByteArray(reinterpret_cast<const char*>(sk), sizeof sk).toHex() + '\n';
        sodium_memzero(sk, sizeof sk);
        if (!vexa::update::writePrivateFile(a[2], hex, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("%s\n", QByteArray(reinterpret_cast<const char*>(pk), sizeof pk).toHex().constData());
        return 0;
    }
    if (a.size() < 5) {
        std::fprintf(stderr, "uso: vexa-sign-update --new-key CLAVE | vexa-sign-update CLAVE PROGRAMA VERSION "
                             "ARCHIVO [OTRO_ARCHIVO...]\n");
        return 64;
    }
    QFile keyFile(a[1]);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no se puede leer la clave %s\n", qPrintable(a[1]));
        return 1;
    }
    const QByteArray secret = QByteArray::fromHex(keyFile.readAll().trimmed());
    if (secret.size() != crypto_sign_SECRETKEYBYTES) {
        std::fprintf(stderr, "la clave no es valida\n");
        return 1;
    }
    vexa::update::UpdateFeed feed;
    feed.programa = a[2];
    feed.version = a[3];
    feed.tamano = QString::number(QFileInfo(a[4]).size());
    feed.sha256 = vexa::update::sha256OfFile(a[4]);
    if (feed.sha256.isEmpty()) {
        std::fprintf(stderr, "no se puede leer %s\n", qPrintable(a[4]));
        return 1;
    }
    for (const QString& path : a.mid(5)) {
        vexa::update::FeedFile file;
        file.nombre = QFileInfo(path).fileName();
        file.tamano = QString::number(QFileInfo(path).size());
        file.sha256 = vexa::update::sha256OfFile(path);
        if (file.sha256.isEmpty()) {
            std::fprintf(stderr, "no se puede leer %s\n", qPrintable(path));
            return 1;
        }
        if (!vexa::update::isPlainFileName(file.nombre)) {
            std::fprintf(stderr, "el nombre de %s no sirve en una actualizacion (solo letras, cifras, \".\", \"_\", "
                                 "\"+\" y \"-\", sin \".\" al comienzo)\n",
                         qPrintable(path));
            return 1;
        }
        for (const vexa::update::FeedFile& other : feed.archivos)
            if (other.nombre == file.nombre) {
                std::fprintf(stderr, "%s se nombra dos veces\n", qPrintable(file.nombre));
                return 1;
            }
        feed.archivos.append(file);
    }
    // A field with a line end, a tab or another control character would not read back as it is signed (XML
    // reads a carriage return as a line feed): every terminal would refuse the feed.
    const QString unwritable = feed.unwritableField();
    if (!unwritable.isEmpty()) {
        std::fprintf(stderr, "el campo %s lleva un caracter de control (fin de linea, tabulador...): no se firma\n",
                     qPrintable(unwritable));
        return 1;
    }
    if (feed.version != feed.version.trimmed() || !vexa::update::parseVersion(feed.version)) {
        std::fprintf(stderr, "la version no es valida (numeros separados por \".\")\n");
        return 1;
    }
    feed.firma = vexa::update::signFeed(feed, secret);
    // What a terminal will read must be what was signed.
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_ed25519_sk_to_pk(publicKey, reinterpret_cast<const unsigned char*>(secret.constData()));
    const QByteArray xml = feed.toXml();
    const auto read = vexa::update::readFeed(xml);
    if (!read || !(*read == feed) ||
        !read->verify(QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey))) {
        std::fprintf(stderr, "el archivo de version no se lee como se firmo: no se firma\n");
        return 1;
    }
    std::fwrite(xml.constData(), 1, size_t(xml.size()), stdout);
    return 0;
}
