#include "zt_main.h"
#include "zt_qml_imports.h"

#include "app/preloader/citypreloader.h"
#include "app/wiring/bridges.h"
#include "core/appsettings.h"
#include "core/launchparams.h"
#include "core/preloaderconfig.h"
#include "app/wiring/wiring.h"
#include "app/zt.h"
#include "ui/rendererchoice.h"
#include "ui/uisetup.h"
#include "utils/str.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <cstdio>
#include <exception>

namespace {
// Nothing may throw across the event loop: an uncaught error is kept and the client goes on.
class ZTApplication : public QGuiApplication
{
public:
    using QGuiApplication::QGuiApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QGuiApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            ZT::uncaughtError(QString::fromUtf8(e.what()));
        } catch (...) {
            ZT::uncaughtError(QStringLiteral("unknown error"));
        }
        return false;
    }
};

void loadOwnTexts(const LaunchParams& params)
{
    for (const char* lang : {"en", "ru"}) {
        QString error;
        const QString l = QString::fromLatin1(lang);
        if (!Str::loadBundleFile(l, QStringLiteral(":/ZT/texts/") + l + QStringLiteral(".json"), &error))
            ZT::setLastError(QStringLiteral("Str: ") + error);
    }
    const QString wanted = params.has(QStringLiteral("lang")) ? params.value(QStringLiteral("lang"))
                                                              : QLocale::system().name().section(QLatin1Char('_'), 0, 0);
    PreloaderConfig::setLANG(wanted.isEmpty() ? QStringLiteral("en") : wanted);
    const QString lang = PreloaderConfig::LANG();
    Str::setLocaleChain(lang == QLatin1String("en") ? QStringList{lang} : QStringList{lang, QStringLiteral("en")});
}
} // namespace

extern "C" int zt_main(int argc, char** argv, QObject* host)
{
    Bridges::beforeApplication();
    ZTApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("zt"));
    app.setApplicationName(QStringLiteral("zt-client"));

    LaunchParams params;
    QString paramsError;
    if (!LaunchParams::fromCommandLine(app.arguments().mid(1), &params, &paramsError)) {
        std::fprintf(stderr, "zt-client: %s\n", qPrintable(paramsError));
        return 2;
    }
    if (!params.settingsFile.isEmpty()) {
        QString error;
        if (!AppSettings::load(params.settingsFile, &error)) {
            std::fprintf(stderr, "zt-client: %s\n", qPrintable(error));
            return 2;
        }
    }
    if (Bridges::handOver(params))
        return 0; // the running client opens the fragment
    loadOwnTexts(params);
    RendererChoice::apply(AppSettings::get().renderer); // before the first window

    ZT zt(params, host);
    Bridges::install(&zt, host);
    Wiring::install(&zt);
    QQmlApplicationEngine engine;
    // The modules' files live under qrc:/<uri as path>/; their qmldir files are found from here.
    engine.addImportPath(QStringLiteral("qrc:/"));
    installUiKit(&engine); // fonts, pictures and the import path of the client's QML modules
    QObject::connect(&engine, &QQmlEngine::warnings, &zt, [](const QList<QQmlError>& warnings) {
        if (!warnings.isEmpty())
            ZT::uncaughtError(warnings.last().toString()); // a script error nothing caught
    });
    engine.load(QUrl(QStringLiteral("qrc:/ZT/App/Main.qml")));
    if (engine.rootObjects().isEmpty()) {
        std::fprintf(stderr, "zt-client: the main window could not be loaded\n");
        return 1;
    }
    emit zt.stageEvent(QStringLiteral("addToStageApp"));
    // The start-up connects only once the preloader has the texts in.
    CityPreloader::whenComplete(&zt, [&zt] { zt.start(); });
    return app.exec();
}

extern "C" int zt_module_start(int argc, char** argv, QQuickItem* slot)
{
    if (!QGuiApplication::instance() || !slot)
        return 1;
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    LaunchParams params;
    QString error;
    if (!LaunchParams::fromCommandLine(args, &params, &error)) {
        std::fprintf(stderr, "zt-main: %s\n", qPrintable(error));
        return 2;
    }
    if (!params.settingsFile.isEmpty() && !AppSettings::load(params.settingsFile, &error)) {
        std::fprintf(stderr, "zt-main: %s\n", qPrintable(error));
        return 2;
    }
    loadOwnTexts(params);

    // The module is never unloaded (its QML types stay registered): what it makes lives as
    // long as the process and is never deleted, since the application it would go with
    // tears down the font and window services the client's objects still use.
    auto* zt = new ZT(params, nullptr);
    Bridges::install(zt, nullptr);
    Wiring::install(zt);
    auto* engine = new QQmlEngine(zt);
    engine->addImportPath(QStringLiteral("qrc:/"));
    installUiKit(engine);
    QObject::connect(engine, &QQmlEngine::warnings, zt, [](const QList<QQmlError>& warnings) {
        if (!warnings.isEmpty())
            ZT::uncaughtError(warnings.last().toString());
    });
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/ZT/App/AppStage.qml")));
    auto* stage = qobject_cast<QQuickItem*>(component.create());
    if (!stage) {
        std::fprintf(stderr, "zt-main: the stage could not be loaded: %s\n", qPrintable(component.errorString()));
        delete zt;
        return 1;
    }
    stage->setParent(zt);
    stage->setParentItem(slot);
    const auto fit = [stage, slot] { stage->setSize(slot->size()); };
    fit();
    QObject::connect(slot, &QQuickItem::widthChanged, stage, fit);
    QObject::connect(slot, &QQuickItem::heightChanged, stage, fit);
    emit zt->stageEvent(QStringLiteral("addToStageApp"));
    CityPreloader::whenComplete(zt, [zt] { zt->start(); });
    return 0;
}
