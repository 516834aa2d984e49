#include "zt_main.h"
#include "zt_qml_imports.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

extern "C" int zt_main(int argc, char** argv, QObject* host)
{
    Q_UNUSED(host);
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    return app.exec();
}
