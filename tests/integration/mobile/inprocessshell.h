#pragma once

// The shell in the test's own process, as zt-shell makes it: its set-up, the platform site it
// asks for the module, the starter, and every line it logs.
//
//   InProcessShell in(m_home.path() + "/data", m_home.path(), m_settings, m_standin.settingsFile());
//   in.shell.start(window->findChild<QQuickItem*>("hostSlot"));
//   QVERIFY2(waitUntil(...), qPrintable(in.log.join('\n')));

#include "mobile/shell/app.h"
#include "mobile/shell/modulesite.h"
#include "mobile/shell/modulestarter.h"
#include "mobile/shell/shellsettings.h"
#include "standinprocess.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QStringList>
#include <QUrl>

struct InProcessShell
{
    // `home` holds no module file ("none.ztm"), so the shell downloads one.
    InProcessShell(const QString& dataDir, const QString& home, const ShellSettings& settings, const QString& settingsFile)
        : setup{"1.0", "en-US", dataDir, home + "/none.ztm", settings.publicKey, settingsFile}
        , site(settings.platformSite, settings.caFile, settings.maxModuleBytes)
        , shell(setup, &site, &starter)
    {
        QObject::connect(&shell, &App::logged, &shell, [this](const QString& l) { log << l; });
    }

    App::Setup setup;
    NetworkModuleSite site;
    LibraryModuleStarter starter;
    App shell;
    QStringList log;
};

// A module-signing key made under `home` by the project's script, the stand-in started to serve
// the client module signed with it (`more` goes before its own arguments), and the shell's
// settings read from what the stand-in wrote. An empty answer means all went well.
inline QString startModuleStandin(zt::test::StandinProcess& standin, const QString& home, ShellSettings* settings,
                                  const QStringList& more = {})
{
    QProcess keygen;
    keygen.start("bash", {ZT_SOURCE_DIR "/scripts/make-module-key", home + "/keys"});
    if (!keygen.waitForFinished(30000) || keygen.exitCode() != 0)
        return "make-module-key: " + QString::fromUtf8(keygen.readAllStandardError());
    if (!standin.start(more + QStringList{"--module", ZT_MODULE_FILE, "--module-key", home + "/keys/module-signing.pem"}, 120000))
        return standin.errorString();
    QString error;
    return ShellSettings::load(standin.settingsFile(), settings, &error) ? QString() : error;
}

// Saves the shot as $ZT_SCREENS_DIR/<name>.png (in the temporary folder when that is unset).
inline bool saveScreen(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("ZT_SCREENS_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    return !image.isNull() && image.save(dir + "/" + name + ".png");
}

// A form body as a browser sends it.
inline QByteArray form(const QList<QPair<QString, QString>>& fields)
{
    QByteArray body;
    for (const auto& [k, v] : fields)
        body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(k) + '=' + QUrl::toPercentEncoding(v);
    return body;
}

// Whether the stand-in's chat server has a connection of that user.
inline bool hasChatUser(zt::test::StandinProcess& standin, const char* id)
{
    for (const auto& c : standin.connections("chat"))
        if (c.toObject().value("user").toString() == QLatin1String(id))
            return true;
    return false;
}
