/*
 * Shows one popup at a time and parks the others in a queue used as a stack. show() parks the
 * current popup and places the new one; hide() dismisses the current one and places the most
 * recently parked. Popups are held by guarded pointers, so one deleted elsewhere is skipped.
 * Dismissal runs a popup's clean-up, while parking only clears its holder.
 */
#include "app/layout/popup/ztpopuper.h"
#include "ui/buts/uisound.h"
#include "utils/screendensity.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace {
// Screen values set by hand; while set is true they replace the real screen's.
struct Metrics
{
    bool set = false;
    double hres = 0, vres = 0, dpi = 0;
};
Metrics& metrics()
{
    static Metrics m;
    return m;
}
const QString kOpenSound = QStringLiteral("qrc:/ZT/Layout/Popup/open_window.wav");
} // namespace

ZTPopuper::ZTPopuper(QObject* parent)
    : QObject(parent)
{}

ZTPopuper::~ZTPopuper()
{
    // The popups go with the manager; their clean-up still runs.
    QList<QPointer<ZTPopup>> all = m_queue;
    all.append(m_current);
    // Both are emptied before dismissing, so a clean-up that calls back finds nothing left to
    // close.
    m_queue.clear();
    m_current = nullptr;
    for (const auto& p : all)
        if (p)
            p->dismiss();
}

QList<ZTPopup*> ZTPopuper::queue() const
{
    QList<ZTPopup*> out;
    for (const auto& p : m_queue)
        if (p)
            out.append(p);
    return out;
}

// Compares the diagonal in inches with 7: 1920 by 1200 at 320 dpi is 6 by 3.75 inches, about 7.08,
// so a tablet. An unknown density counts as a tablet.
bool ZTPopuper::isTablet(double hres, double vres, double dpi)
{
    if (dpi <= 0)
        return true;
    return std::sqrt(std::pow(hres / dpi, 2) + std::pow(vres / dpi, 2)) >= 7.0;
}

void ZTPopuper::setScreenMetrics(double hres, double vres, double dpi) { metrics() = {true, hres, vres, dpi}; }
void ZTPopuper::resetScreenMetrics() { metrics() = {}; }

bool ZTPopuper::deviceIsTablet() const
{
    if (metrics().set)
        return isTablet(metrics().hres, metrics().vres, metrics().dpi);
    QScreen* s = ScreenDensity::primaryScreen();
    if (!s)
        return true;
    const QSize px = s->size() * s->devicePixelRatio();
    return isTablet(px.width(), px.height(), s->physicalDotsPerInch());
}

void ZTPopuper::setLayerSize(double width, double height)
{
    m_layerWidth = width;
    m_layerHeight = height;
}

void ZTPopuper::place(ZTPopup* popup)
{
    m_current = popup;
    if (!popup->parent())
        popup->setParent(this);
    popup->setHolder(this);
    // On anything smaller than a tablet the popup is told to fill the layer.
    popup->placed(m_layerWidth, m_layerHeight, !deviceIsTablet());
    UiSound::play(kOpenSound);
    emit currentPopupChanged();
    emit urlUpdateRequested();
}

void ZTPopuper::take(ZTPopup* popup)
{
    // Also drops entries whose popup has been deleted.
    m_queue.removeIf([popup](const QPointer<ZTPopup>& p) { return !p || p == popup; });
}

void ZTPopuper::show(ZTPopup* popup)
{
    if (!popup || popup->isCleanedUp())
        return;
    if (!m_layerVisible)
        hideAll();
    if (popup == m_current)
        return; // a popup shown twice stands once
    take(popup);
    if (m_current) {
        // Without a holder, a parked popup is not shown and its own hide() does nothing.
        m_current->setHolder(nullptr);
        m_queue.append(m_current);
    }
    place(popup);
}

void ZTPopuper::hide()
{
    if (ZTPopup* gone = m_current) {
        // Cleared before dismiss, so a hide() called from the popup's clean-up does not close it
        // again.
        m_current = nullptr;
        emit currentPopupChanged();
        gone->dismiss();
        ZTPopup* next = nullptr;
        // Takes from the end and passes over deleted popups: with A then B parked, B returns
        // first.
        while (!m_queue.isEmpty() && !next)
            next = m_queue.takeLast();
        if (next)
            place(next);
    }
    emit urlUpdateRequested();
}

void ZTPopuper::hideAll()
{
    if (!m_current)
        return;
    QList<QPointer<ZTPopup>> gone = m_queue;
    gone.prepend(m_current);
    m_queue.clear();
    m_current = nullptr;
    emit currentPopupChanged();
    for (const auto& p : gone)
        if (p)
            p->dismiss();
}

void ZTPopuper::hideByClass(const QMetaObject* kind)
{
    hideIf([kind](const ZTPopup* p) { return p->metaObject()->inherits(kind); });
}

// Parked matches go first, so the hide() at the end cannot bring one of them back. They are
// collected before being dismissed, because a clean-up may change the queue.
void ZTPopuper::hideIf(const std::function<bool(const ZTPopup*)>& match)
{
    QList<ZTPopup*> gone;
    m_queue.removeIf([&match, &gone](const QPointer<ZTPopup>& p) {
        if (!p)
            return true;
        if (match(p)) {
            gone.append(p);
            return true;
        }
        return false;
    });
    for (ZTPopup* p : gone)
        p->dismiss();
    if (m_current && match(m_current))
        hide();
}

// Parks the popup without showing it; being last in the queue, it is the next one hide() places.
void ZTPopuper::addQueue(ZTPopup* popup)
{
    if (!popup || popup->isCleanedUp() || popup == m_current)
        return;
    take(popup);
    if (!popup->parent())
        popup->setParent(this);
    m_queue.append(popup);
    emit currentPopupChanged();
}

// A hard popup ignores clicks outside it.
void ZTPopuper::backdropClick()
{
    if (m_current && !m_current->hard())
        hide();
}
