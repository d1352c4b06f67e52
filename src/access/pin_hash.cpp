#include "pin_hash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

QString hashPin(const QString &pin, const QString &salt)
{
    const QByteArray input = (salt + QLatin1Char(':') + pin).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}

bool verifyPinAgainst(const QString &pin, const QString &hash, const QString &salt)
{
    if (hash.isEmpty())
        return false;
    return hashPin(pin, salt) == hash;
}

QString generateSalt()
{
    // QRandomGenerator::system() reads the operating system's source (getrandom, /dev/urandom,
    // the Windows crypto API), never the seeded generator.
    QByteArray bytes(16, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}
