#include "layout/display/ztpublisher.h"

#include "core/appcontext.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "user/ztuserme.h"

QObject* ZTPublisher::currentCamera = nullptr;

ZTPublisher::ZTPublisher(QObject* parent)
    : QObject(parent)
{}

void ZTPublisher::publish(Broadcast*, std::function<void()>) {}
void ZTPublisher::unpublish(Broadcast*) {}

void ZTPublisher::unpublishAll()
{
    AppContext* app = AppContext::get();
    if (!app || !app->me || app->me->id().isEmpty())
        return;
    for (Broadcast* b : Broadcasts::getAllBroadcastsByUid(app->me->id()))
        unpublish(b);
}

void ZTPublisher::updateCamAndMic(bool) {}
void ZTPublisher::updateQuality() {}
