#pragma once

// The client's main window on screen as zt-main shows it, for the screenshot tests:
//
//   QQmlApplicationEngine engine;
//   QQuickWindow* window = showMainWindow(engine, zt);
//   QVERIFY(window);
//   QVERIFY(windowShows(window, "cardNick"));
//   const QImage shot = pictured(window, {"cardPhoto"}); // once the photo is drawn

#include "app/layout/popup/ztpopuper.h"
#include "app/zt.h"
#include "support/quickitems.h"
#include "support/screengrab.h"
#include "support/standinprocess.h"
#include "ui/uisetup.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QDebug>
#include <QElapsedTimer>
#include <QSize>
#include <QStringList>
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

// True once the item of that name is shown with a width, false when the time is up.
inline bool windowShows(QQuickWindow* window, const QString& name, int timeoutMs)
{
    return waitUntil(
        [&] {
        QQuickItem* i = firstItem(window->contentItem(), name);
        return i && i->isVisible() && i->width() > 0;
        },
        timeoutMs);
}

// The window once every named picture box holds a picture (`minColours` colours or more);
// the last shot, with a warning, when the time is up.
inline QImage pictured(QQuickWindow* window, const QStringList& boxes, int minColours = 6, int timeoutMs = 15000)
{
    QImage shot;
    const bool ok = waitUntil(
        [&] {
        shot = window->grabWindow();
        for (const QString& b : boxes) {
            QQuickItem* box = firstItem(window->contentItem(), b);
            if (!box || colourCount(shot, box) < minColours)
                return false;
        }
        return true;
        },
        timeoutMs);
    if (!ok)
        qWarning() << "no picture in" << boxes;
    return shot;
}

// Clicks the item's middle until `opened(currentPopup)` holds (a test of which popup it is, not
// of its content, as a loading popup is not clicked away), for links that open a popup in
// a client against the demo world: the demo's own popups (a friendship request, a notice) can
// come on top of it or take the click, so they are put away and the link clicked again every
// few seconds. `onTop` gets the class (and view state) of what was on top last, for the
// failure message.
template<typename Opened>
bool clickUntilPopup(QQuickWindow* window, ZT* zt, QQuickItem* link, Opened opened, QString* onTop = nullptr,
                     int timeoutMs = 60000)
{
    QElapsedTimer sinceClick;
    const auto click = [&] {
        zt->popuper->hideAll();
        QTest::mouseClick(window, Qt::LeftButton, {},
                          link->mapToScene(QPointF(link->width() / 2, link->height() / 2)).toPoint());
        sinceClick.start();
    };
    click();
    return waitUntil(
        [&] {
        ZTPopup* current = zt->popuper->currentPopup();
        if (onTop) {
            *onTop = current ? QString::fromLatin1(current->metaObject()->className()) : QStringLiteral("none");
            const QVariant state = current ? current->property("viewState") : QVariant();
            if (state.isValid())
                *onTop += " in state " + state.toString();
        }
        if (current && opened(current))
            return true;
        if (sinceClick.elapsed() > 3000)
            click();
        return false;
        },
        timeoutMs);
}

} // namespace zt::test
