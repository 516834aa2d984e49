#pragma once

// What a window shows, for the screen tests:
//
//   const QImage shot = zt::test::onScreen(window);
//   QVERIFY(zt::test::inkPixels(shot, lineRect) > 40); // the line's text is there
//
// Under a display these are the pixels the X server holds for the window, as a user sees
// them: a part the renderer left unpainted on screen shows as it is there.
// QQuickWindow::grabWindow() renders the scene once more into an image of its own, which
// hides such faults. Offscreen, where no server holds pixels, it is that rendering. A window
// of another test on the same server would show through: such tests take OWN_DISPLAY.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSet>

namespace zt::test {

inline QImage onScreen(QQuickWindow* window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->screen())
        return window->grabWindow();
    QImage image = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(window->devicePixelRatio());
    return image;
}

// Pixels of text in a part of a shot: darker than the white and light grey behind it.
inline int inkPixels(const QImage& image, const QRect& r)
{
    int n = 0;
    const QRect area = r.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) < 150 ? 1 : 0;
    }
    return n;
}

// Distinct colours inside the item's part of a shot, every second pixel: a picture, not a
// plain fill.
inline int colourCount(const QImage& shot, QQuickItem* i)
{
    const QRect r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height())).toRect().intersected(shot.rect());
    QSet<QRgb> seen;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2)
            seen.insert(shot.pixel(x, y));
    return int(seen.size());
}

// Keeps a shot in the run's screens folder (ZT_SCREENS_DIR), when the run names one.
inline bool saveShot(const QImage& shot, const QString& name)
{
    const QString dir = qEnvironmentVariable("ZT_SCREENS_DIR");
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    return shot.save(dir + "/" + name);
}

} // namespace zt::test
