/*
 * Places and times the tooltip. The manager starts a timer when the pointer enters a component,
 * then makes or reuses one QML tooltip item and drives its ToolTipLogic. The logic watches the
 * window's mouse events through an event filter, adds an offset to the pointer and keeps the
 * result on the screen.
 */
#include "ui/tooltip.h"

#include <QEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

ToolTipLogic::ToolTipLogic(QObject* parent)
    : QObject(parent)
{}

ToolTipLogic::~ToolTipLogic()
{
    // The window may be destroyed first; the QPointer then reads null and there is no filter to
    // remove.
    if (m_window)
        m_window->removeEventFilter(this);
}

// The bottom edge is treated apart from the right one: the extra 20 px apply only once the tip
// would cross it. On a screen 600 high from 0, a tip 30 high may stand at y 570, but 571 moves it
// up to 550.
QPointF ToolTipLogic::clamp(double x, double y, double w, double h, const QRectF& s)
{
    if (x < s.left())
        x = s.left();
    else if (x > s.left() + s.width() - w)
        x = s.left() + s.width() - w;
    if (y < s.top())
        y = s.top();
    else if (y > s.top() + s.height() - h)
        y = s.top() + s.height() - h - 20;
    return {x, y};
}

void ToolTipLogic::setText(const QString& t)
{
    if (t == m_text)
        return;
    m_text = t;
    emit textChanged();
}

void ToolTipLogic::setWidth(double w)
{
    if (w == m_w)
        return;
    m_w = w;
    emit sizeChanged();
    // A tip that grows may now cross an edge, so its present position is clamped again with the
    // new size.
    move(m_pos.x(), m_pos.y());
}

void ToolTipLogic::setHeight(double h)
{
    if (h == m_h)
        return;
    m_h = h;
    emit sizeChanged();
    move(m_pos.x(), m_pos.y());
}

void ToolTipLogic::setScreen(const QRectF& r)
{
    if (r == m_screen)
        return;
    m_screen = r;
    emit sizeChanged();
}

void ToolTipLogic::setInitialized(bool on)
{
    if (on == m_initialized)
        return;
    m_initialized = on;
    emit sizeChanged();
    move(m_pos.x(), m_pos.y());
}

void ToolTipLogic::setWindow(QQuickWindow* w)
{
    if (w == m_window)
        return;
    // Only one window at a time may feed the pointer, so the old one is let go before the new one
    // is taken.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = w;
    if (w)
        w->installEventFilter(this);
    emit windowChanged();
}

void ToolTipLogic::setPointer(const QPointF& p)
{
    // Kept even while the tip is hidden, so the next showing starts from the latest known pointer.
    m_pointer = p;
    if (m_following) {
        follow();
        if (m_window)
            m_window->update(); // at once, not at the next frame
    }
}

bool ToolTipLogic::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            setPointer(static_cast<QMouseEvent*>(event)->position());
            break;
        case QEvent::HoverMove:
        case QEvent::HoverEnter:
            setPointer(static_cast<QHoverEvent*>(event)->position());
            break;
        default:
            break;
        }
    }
    // The filter only listens; returning false lets the window handle the event as usual.
    return false;
}

void ToolTipLogic::setShown(bool on)
{
    if (on == m_visible)
        return;
    m_visible = on;
    emit visibleChanged();
}

void ToolTipLogic::setVisible(bool on)
{
    // Only showing is refused for an extended target; hiding goes through. show() does not check
    // the flag, so such a target can still use it with its own offsets.
    if (on && m_extendedTarget)
        return;
    if (on) {
        // Puts back the standard offsets, which an earlier show() may have changed.
        m_dx = 10;
        m_dy = 2;
        m_following = true;
        setShown(true);
        follow();
    } else {
        m_following = false;
        setShown(false);
    }
}

void ToolTipLogic::show(int dx, int dy)
{
    if (m_visible)
        return;
    m_dx = dx;
    m_dy = dy;
    m_following = true;
    setShown(true);
    follow();
}

void ToolTipLogic::hide()
{
    if (!m_visible)
        return;
    m_following = false;
    setShown(false);
}

// With the standard offsets 10 and 2, a pointer at (100, 50) puts the tip at (110, 72) before
// clamping.
void ToolTipLogic::follow() { move(m_pointer.x() + m_dx, m_pointer.y() + 20 + m_dy); }

void ToolTipLogic::move(double x, double y)
{
    // Before initialization the size and screen may still be zero, and clamping to an empty screen
    // would pull the tip into its corner.
    const QPointF p = m_initialized ? clamp(x, y, m_w, m_h, m_screen) : QPointF(x, y);
    if (p == m_pos)
        return;
    m_pos = p;
    emit positionChanged();
}

void ToolTipLogic::setTarget(QObject* target)
{
    if (target)
        setText(target->property("toolTip").toString());
}

// --- Manager --------------------------------------------------------------------------------

ToolTipManager* ToolTipManager::instance()
{
    static ToolTipManager* m = [] {
        auto* t = new ToolTipManager;
        // Without C++ ownership a QML engine could delete the object on its own end, while the
        // static pointer here still refers to it.
        QJSEngine::setObjectOwnership(t, QJSEngine::CppOwnership);
        return t;
    }();
    return m;
}

ToolTipLogic* ToolTipManager::tipFor(QQuickItem* target)
{
    if (!target || !target->window())
        return nullptr;
    QQuickItem* root = target->window()->contentItem();
    // The item is reused only within the same window; for a target in another window it is deleted
    // and made anew.
    if (m_tipItem && m_tipItem->parentItem() == root && m_logic)
        return m_logic;
    QQmlEngine* engine = qmlEngine(target);
    if (!engine)
        return nullptr;
    delete m_tipItem;
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/ZT/Ui/ToolTip.qml")));
    QObject* obj = component.createWithInitialProperties(
        {{QStringLiteral("hostWindow"), QVariant::fromValue(target->window())}});
    auto* item = qobject_cast<QQuickItem*>(obj);
    if (!item) {
        delete obj;
        return nullptr;
    }
    item->setParentItem(root);
    // The visual parent does not own the item. This QObject parent does, so the tip goes with the
    // window's content and the QPointers turn null.
    item->setParent(root);
    m_tipItem = item;
    m_logic = item->property("logic").value<ToolTipLogic*>();
    return m_logic;
}

void ToolTipManager::enter(QQuickItem* target, const QString& text, QPointF pointer)
{
    Timers::cancel(m_timer);
    if (m_logic)
        m_logic->setVisible(false);
    // Set even for an empty text, so that a late leave() from the previous component no longer
    // matches and is ignored.
    m_target = target;
    if (text.isEmpty())
        return;
    // The component may be destroyed during the delay; the guarded pointer then reads null and
    // nothing is shown.
    QPointer<QQuickItem> t = target;
    m_pointer = pointer;
    m_timer = Timers::after(
        showDelay,
        [this, t, text] {
        m_timer = 0;
        if (!t || t != m_target)
            return;
        // Must be read before tipFor(), which fills m_logic.
        const bool fresh = !m_logic;
        if (ToolTipLogic* tip = tipFor(t)) {
            // A new tooltip has seen no pointer move yet.
            if (fresh || m_logic != tip)
                tip->setPointer(m_pointer);
            tip->setText(text);
            // Must come before setVisible(), which reads this flag. Having a toolTipType property
            // at all marks the target as extended, whatever its value.
            tip->setExtendedTarget(t->metaObject()->indexOfProperty("toolTipType") >= 0);
            tip->setVisible(true);
        }
        },
        this);
}

void ToolTipManager::leave(QQuickItem* target)
{
    if (target != m_target)
        return;
    Timers::cancel(m_timer);
    m_target = nullptr;
    if (m_logic)
        m_logic->setVisible(false);
}

void ToolTipManager::reset()
{
    Timers::cancel(m_timer);
    m_target = nullptr;
    delete m_tipItem;
    m_logic = nullptr;
}
