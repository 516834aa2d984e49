/*
 * Decides which layers lie over the video and when the stickers show. Entering "web" creates both
 * layers, from a factory if one is installed, else as the plain classes; pointer reports then
 * switch the stickers' visibility. Layers are handled as plain QObjects through the property name
 * "visible", so a layer from a factory needs no common base class.
 */
#include "layout/display/ztdisplayinteraction.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/staticreset.h"

std::function<QObject*(QObject*)> ZTDisplayInteraction::stickersFactory;
std::function<QObject*(QObject*)> ZTDisplayInteraction::petsFactory;

ZTDisplayInteraction::ZTDisplayInteraction(QObject* parent)
    : QObject(parent)
{
    // m_state is still empty, so this counts as a change and creates the layers at once.
    setCurrentState(WEB);
}

void ZTDisplayInteraction::setCurrentState(const QString& state)
{
    // Unknown names are ignored, and the state keeps its last valid value.
    if ((state != WEB && state != MOBILE) || m_state == state)
        return;
    m_state = state;
    if (state == WEB && !m_stickers) {
        m_stickers = stickersFactory ? stickersFactory(this) : new StickersLayer(this);
        m_pets = petsFactory ? petsFactory(this) : new PetsLayer(this);
        emit layersChanged();
    }
    emit currentStateChanged();
}

void ZTDisplayInteraction::useFactories()
{
    if (!m_stickers)
        return;
    if (stickersFactory) {
        // The visibility is carried over, because the new layer would otherwise start with its own
        // default until the next pointer report.
        const bool shown = m_stickers->property("visible").toBool();
        delete m_stickers;
        m_stickers = stickersFactory(this);
        m_stickers->setProperty("visible", shown);
    }
    if (petsFactory) {
        delete m_pets;
        m_pets = petsFactory(this);
    }
    emit layersChanged();
}

bool ZTDisplayInteraction::isInside(double x, double y, double width, double height)
{
    return x > 0 && x < width && y > 0 && y < height;
}

void ZTDisplayInteraction::setStickersVisible(bool on)
{
    if (m_stickers)
        m_stickers->setProperty("visible", on);
}

void ZTDisplayInteraction::pointerMoved(double x, double y, double width, double height)
{
    if (!m_stickers)
        return;
    AppContext* app = AppContext::get();
    // Returning early leaves the visibility untouched, neither shown nor hidden.
    if (app && app->popuper && app->popuper->currentPopup())
        return;
    setStickersVisible(isInside(x, y, width, height));
}

void ZTDisplayInteraction::pointerLeftWindow() { setStickersVisible(false); }

void ZTDisplayInteraction::reset()
{
    // Only the factories are cleared; layers already made stay with their owner.
    stickersFactory = nullptr;
    petsFactory = nullptr;
}

ZT_STATIC_RESET(ZTDisplayInteraction::reset)
