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

#include <QStringList>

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
