#pragma once

// Items of a Qt Quick scene by object name, through the visual tree (the items a Loader or a
// Repeater makes are not QObject children of their parents).

#include <QColor>
#include <QDeadlineTimer>
#include <QImage>
#include <QList>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QTest>

namespace zt::test {

// Every item below root (root too) whose object name is `name`, or starts with it when
// `prefix` is set.
inline QList<QQuickItem*> findItems(QQuickItem* root, const QString& name, bool prefix = false)
{
    QList<QQuickItem*> out;
    if (prefix ? root->objectName().startsWith(name) : root->objectName() == name)
        out << root;
    for (QQuickItem* c : root->childItems())
        out << findItems(c, name, prefix);
    return out;
}

// The first item of that name below root (root too); null when there is none.
inline QQuickItem* firstItem(QQuickItem* root, const QString& name) { return findItems(root, name).value(0); }

// Every visible item of that name below root (root too), in the tree's order.
inline QList<QQuickItem*> visibleItems(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> out;
    for (QQuickItem* i : findItems(root, name))
        if (i->isVisible())
            out << i;
    return out;
}

// The text of every visible item of that name below root.
inline QStringList visibleTexts(QQuickItem* root, const QString& name)
{
    QStringList out;
    for (QQuickItem* i : visibleItems(root, name))
        out << i->property("text").toString();
    return out;
}

// The text of the first visible item of that name below root; empty when none is shown.
inline QString visibleText(QQuickItem* root, const QString& name) { return visibleTexts(root, name).value(0); }

// The words an item shows: a button's label, else its text; empty for no item.
inline QString labelOrText(QQuickItem* i)
{
    return i ? i->property(i->property("label").isValid() ? "label" : "text").toString() : QString();
}

// The item's text (or another property) as a string, "<none>" for no item, so that a failed
// comparison names the miss.
inline QString itemText(QQuickItem* i, const char* property = "text")
{
    return i ? i->property(property).toString() : QStringLiteral("<none>");
}

// True when the item's area of the window holds a drawn picture: pixels unlike the colour at
// its corner (the ground it stands on). False for no item.
inline bool showsPicture(QQuickWindow* window, QQuickItem* i)
{
    if (!i)
        return false;
    const QImage all = window->grabWindow();
    const qreal dpr = window->effectiveDevicePixelRatio();
    const QRectF r = i->mapRectToScene(QRectF(0, 0, qMax<qreal>(i->width(), 1), qMax<qreal>(i->height(), 1)));
    const QImage part = all.copy(QRectF(r.topLeft() * dpr, r.size() * dpr).toRect());
    if (part.isNull())
        return false;
    const QColor ground = part.pixelColor(0, 0);
    int unlike = 0;
    for (int y = 0; y < part.height(); y += 2)
        for (int x = 0; x < part.width(); x += 2) {
            const QColor c = part.pixelColor(x, y);
            unlike += qAbs(c.red() - ground.red()) + qAbs(c.green() - ground.green()) + qAbs(c.blue() - ground.blue()) > 60;
        }
    return unlike * 4 > part.width() * part.height() / 200;
}

// Whether every picture of that name below root has loaded (Image.Ready); *count is how many
// there are. With `shownOnly`, hidden ones are passed over.
inline bool picturesReady(QQuickItem* root, const QString& name, int* count, bool shownOnly)
{
    *count = 0;
    bool ok = true;
    for (QQuickItem* i : findItems(root, name)) {
        if (shownOnly && !i->isVisible())
            continue;
        ++*count;
        ok = ok && i->property("status").toInt() == 1;
    }
    return ok;
}

// The first item of that name the user sees (visible, with a size); null when there is none.
inline QQuickItem* shownItem(QQuickWindow* w, const QString& name)
{
    for (QQuickItem* i : findItems(w->contentItem(), name))
        if (i->isVisible() && i->width() > 0 && i->height() > 0)
            return i;
    return nullptr;
}

// Clicks the centre of the shown item of that name once it has stood still for `stillMs`:
// menus and popups slide in, and a click during the slide lands on what was there before.
inline bool clickWhenStill(QQuickWindow* w, const QString& name, int timeoutMs = 30000, int stillMs = 300)
{
    QDeadlineTimer deadline(timeoutMs);
    QPoint last(-1, -1);
    QDeadlineTimer still(stillMs);
    while (!deadline.hasExpired()) {
        QQuickItem* item = shownItem(w, name);
        const QPoint at = item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint()
                               : QPoint(-1, -1);
        if (!item || at != last) {
            last = at;
            still.setRemainingTime(stillMs);
        } else if (still.hasExpired() && item->isEnabled()) {
            QTest::mouseClick(w, Qt::LeftButton, {}, at);
            return true;
        }
        QTest::qWait(10);
    }
    return false;
}

} // namespace zt::test
