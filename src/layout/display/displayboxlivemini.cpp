#include "layout/display/displayboxlivemini.h"

#include "core/appcontext.h"
#include "core/staticreset.h"
#include "layout/display/broadcast.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztpublisher.h"
#include "platform/media/capture.h"
#include "platform/media/streamplayer.h"

int DisplayBoxLiveMini::userDeniedCamera = -1;

DisplayBoxLiveMini::DisplayBoxLiveMini(QObject* parent)
    : DisplayBoxLive(parent)
{
    // Silent whatever volume the shared stream plays at.
    player()->setMuted(true);
    connect(this, &DisplayBox::broadcastChanged, this, &DisplayBoxLiveMini::onBroadcastChanged);
    // The counterpart of the room boxes' refresh after a camera switch.
    if (AppContext* app = AppContext::get(); app && app->publisher)
        connect(app->publisher, &ZTPublisher::devicesChanged, this, &DisplayBoxLive::updateCam);
}

QUrl DisplayBoxLiveMini::view() const { return QUrl(QStringLiteral("qrc:/ZT/Display/Views/DisplayBoxLiveMini.qml")); }

QImage DisplayBoxLiveMini::getPreview() { return DisplayBox::getPreview(); }

void DisplayBoxLiveMini::setSize(double width, double height)
{
    setRect(QRect(0, 0, qMax(0, int(width)), qMax(0, int(height))));
}

QString DisplayBoxLiveMini::stateFor() const
{
    if (broadcast() && broadcast()->type() != Broadcast::LIVE)
        return QStringLiteral("preview");
    const QString s = DisplayBoxLive::stateFor();
    // No "owner" state: another user's camera is "other" in every room.
    return s == QLatin1String("owner") ? QStringLiteral("other") : s;
}

void DisplayBoxLiveMini::enterState(const QString& state)
{
    if (state == QLatin1String("preview"))
        return;
    DisplayBoxLive::enterState(state);
}

void DisplayBoxLiveMini::onBroadcastChanged()
{
    // A new broadcast in a box on show: the old one's stream and picture go, and the new
    // one's state is entered afresh, its preview asked for.
    dropSlot();
    setSource(nullptr);
    m_preview->clear();
    m_previewAsked = false;
    setCurrentState(QStringLiteral("loading"));
    if (onStage())
        addedToStage();
    else
        checkState();
}

void DisplayBoxLiveMini::reset() { userDeniedCamera = -1; }

ZT_STATIC_RESET(DisplayBoxLiveMini::reset)
