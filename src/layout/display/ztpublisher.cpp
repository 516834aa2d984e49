#include "layout/display/ztpublisher.h"

QObject* ZTPublisher::currentCamera = nullptr;

ZTPublisher::ZTPublisher(QObject* parent)
    : QObject(parent)
{}

void ZTPublisher::publish(Broadcast*, std::function<void()>) {}
void ZTPublisher::unpublish(Broadcast*) {}
void ZTPublisher::unpublishAll() {}
void ZTPublisher::updateCamAndMic(bool) {}
void ZTPublisher::updateQuality() {}
