#include "mobile/shell/shellsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

bool ShellSettings::load(const QString& file, ShellSettings* out, QString* error)
{
    if (!QFileInfo(file).isReadable()) {
        *error = QStringLiteral("cannot read the settings file %1").arg(file);
        return false;
    }
    QSettings ini(file, QSettings::IniFormat);
    if (ini.contains(QStringLiteral("urls/platform_site")))
        out->platformSite = QUrl(ini.value(QStringLiteral("urls/platform_site")).toString());
    out->caFile = ini.value(QStringLiteral("misc/ca_file")).toString();
    out->publicKey = QByteArray::fromBase64(ini.value(QStringLiteral("shell/module_public_key")).toString().toLatin1());
    bool ok = true;
    const qint64 cap = ini.value(QStringLiteral("shell/module_max_bytes"), kDefaultMaxModuleBytes).toLongLong(&ok);
    if (!ok || cap <= 0) {
        *error = QStringLiteral("shell/module_max_bytes must be a positive number");
        return false;
    }
    out->maxModuleBytes = cap;
    if (!out->platformSite.isValid() || out->platformSite.host().isEmpty()) {
        *error = QStringLiteral("urls/platform_site is not an address");
        return false;
    }
    return true;
}

bool ShellSettings::takeCarriedKey(const QString& dir)
{
    if (publicKey.isEmpty()) {
        QFile f(QDir(dir).filePath(QStringLiteral("kite7.pub")));
        if (f.open(QIODevice::ReadOnly) && f.size() < 1024)
            publicKey = QByteArray::fromBase64(f.readAll().trimmed());
    }
    return publicKey.size() == 32;
}
