// zt-shell: the mobile shell. It asks the platform site for the client module, checks and
// caches it, and starts it in mode "gp".
//
//   zt-shell [--settings FILE]
//
// The settings file is the client's (INI); the shell reads the platform site, the CA file and
// the module-signing public key from it (else the key it carries, kite7.pub beside it) and
// hands it to the module. A session id in
// ZT_SESSION_ID stands in for the phone's remembered social login: it reaches the module only
// as the contract's login result.

#include "mobile/contract/contractevents.h"
#include "mobile/shell/app.h"
#include "mobile/shell/keepawake.h"
#include "mobile/shell/modulesite.h"
#include "mobile/shell/modulestarter.h"
#include "mobile/shell/shellaccounts.h"
#include "mobile/shell/shellbilling.h"
#include "mobile/shell/shellservices.h"
#include "mobile/shell/shellsettings.h"
#include "platform/device/audioroute.h"
#include "platform/device/deviceid.h"
#include "platform/web/webplatform.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(ZT_ShellPlugin)

int main(int argc, char** argv)
{
    // The module's web views share the window's GL contexts; it must be said before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The shell's own web view, too.
    WebPlatform::beforeApplication();
    QGuiApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("zt"));
    app.setApplicationName(QStringLiteral("zt-shell"));

    QString settingsFile;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--settings") && i + 1 < args.size()) {
            settingsFile = QFileInfo(args[++i]).absoluteFilePath();
        } else {
            std::fprintf(stderr, "usage: zt-shell [--settings FILE]\n");
            return 2;
        }
    }
    ShellSettings settings;
    QString error;
    if (!settingsFile.isEmpty() && !ShellSettings::load(settingsFile, &settings, &error)) {
        std::fprintf(stderr, "zt-shell: %s\n", qPrintable(error));
        return 2;
    }
    if (!settings.takeCarriedKey(app.applicationDirPath()))
        std::fprintf(stderr, "zt-shell: no module-signing public key is set (shell/module_public_key, or kite7.pub "
                             "beside the program); no module will start\n");
    // Taken out of the environment before the module starts, so the module signs in only
    // through the contract.
    const QString session = QString::fromUtf8(qgetenv("ZT_SESSION_ID"));
    qunsetenv("ZT_SESSION_ID");

    App::Setup setup;
    setup.versionNumber = QStringLiteral(ZT_SHELL_VERSION);
    setup.locale = QLocale::system().uiLanguages().value(0, QStringLiteral("en"));
    setup.dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    setup.shippedModule = QDir(app.applicationDirPath()).filePath(QStringLiteral("kite7.ztm"));
    setup.publicKey = settings.publicKey;
    setup.settingsFile = settingsFile;
    NetworkModuleSite site(settings.platformSite, settings.caFile, settings.maxModuleBytes);
    LibraryModuleStarter starter;
    App shell(setup, &site, &starter);
    QObject::connect(&shell, &App::logged, &shell,
                     [](const QString& line) { std::fprintf(stderr, "zt-shell: %s\n", qPrintable(line)); });
    QObject::connect(&shell, &App::restartRequested, &app, [&app] {
        QProcess::startDetached(app.applicationFilePath(), app.arguments().mid(1));
        app.quit();
    });

    const auto tracker = ShellServices::initAnalytics(&shell, settings);
    const auto billing = ShellBilling::initBilling(&shell, settings, setup.dataDir, tracker.get());
    // The silent logins start here; one that finds no stored account says nothing, so the
    // session handed over below stays.
    const auto accounts = ShellAccounts::initAccounts(&shell, settings, QLocale::system().name().section('_', 0, 0),
                                                      setup.locale, DeviceId::get(setup.dataDir), tracker.get());
    const auto push = ShellServices::initPush(&shell, settings, DeviceId::get(setup.dataDir));
    if (WebPlatform::hasWebEngine())
        shell.setWebPages(settings.platformSite, [](const QUrl& url) { WebPlatform::openInBrowser(url); });
    MediaDevicesAudioRoute audioRoute;
    shell.setAudioRoute(&audioRoute);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&shell)}});
    engine.load(QUrl(QStringLiteral("qrc:/ZT/Shell/ShellWindow.qml")));
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    auto* slot = window ? window->findChild<QQuickItem*>(QStringLiteral("hostSlot")) : nullptr;
    if (!slot) {
        std::fprintf(stderr, "zt-shell: the window could not be loaded\n");
        return 1;
    }
    shell.start(slot);
    KeepAwake::start();
    if (!session.isEmpty())
        shell.authHandler(AccountsEvent(AccountsEvent::ON_AUTH_SUCCESS, session));
    return app.exec();
}
