// vexa-sign-update: writes the signed version file of an update.
//   vexa-sign-update --new-key SECRET_KEY_FILE      makes a key pair: the secret key (hex) goes to the file
//                                                    (mode 0600), the public key (hex) to standard output
//   vexa-sign-update SECRET_KEY_FILE PROGRAM VERSION FILE
//                                                    prints the version file for FILE as version VERSION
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
    if (a.size() != 5) {
        std::fprintf(stderr, "uso: vexa-sign-update --new-key CLAVE | vexa-sign-update CLAVE PROGRAMA VERSION ARCHIVO\n");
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
    if (feed.sha256.isEmpty() || !vexa::update::parseVersion(feed.version)) {
        std::fprintf(stderr, "no se puede leer %s o la version no es valida\n", qPrintable(a[4]));
        return 1;
    }
    feed.firma = vexa::update::signFeed(feed, secret);
    std::fwrite(feed.toXml().constData(), 1, size_t(feed.toXml().size()), stdout);
    return 0;
}
