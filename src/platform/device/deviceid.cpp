/*
 * Returns the stored id when the file holds 32 lowercase hex digits; otherwise makes a new random
 * one and returns it only once it is written.
 */
#include "platform/device/deviceid.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

namespace DeviceId {

QString get(const QString& dir)
{
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return {};
    const QString path = QDir(dir).filePath(QStringLiteral("device-id"));
    static const QRegularExpression kId(QStringLiteral("^[0-9a-f]{32}$"));
    QFile in(path);
    if (in.open(QIODevice::ReadOnly)) {
        const QString id = QString::fromLatin1(in.read(64)).trimmed();
        if (kId.match(id).hasMatch())
            return id;
    }
    QString id;
    // Each 64-bit half is padded to 16 digits, so 255 becomes 00000000000000ff and the id keeps
    // its length.
    for (int i = 0; i < 2; ++i)
        id += QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(id.toLatin1()) != id.size() || !out.commit())
        return {};
    return id;
}

} // namespace DeviceId
