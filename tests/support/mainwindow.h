#pragma once

// The client's main window on screen as zt-main shows it, for the screenshot tests:
//
//   QQmlApplicationEngine engine;
//   QQuickWindow* window = showMainWindow(engine, zt);
//   QVERIFY(window);

#include "app/zt.h"
#include "ui/uisetup.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSize>
#include <QTest>
#include <QUrl>

namespace zt::test {

// Loads the main view, starts the client and waits until the window is exposed; null when
// any of it fails.
inline QQuickWindow* showMainWindow(QQmlApplicationEngine& engine, ZT* zt, QSize size = {1280, 720})
{
    engine.addImportPath("qrc:/");
    installUiKit(&engine);
    engine.load(QUrl("qrc:/ZT/App/Main.qml"));
    if (engine.rootObjects().size() != 1)
        return nullptr;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return nullptr;
    window->resize(size);
    zt->start();
    return QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

} // namespace zt::test
