/*
 * Passes Qt's notice of changed audio outputs on as changed() and looks up the default output
 * afresh at each currentRoute() call.
 */
#include "platform/device/audioroute.h"

#include <QAudioDevice>
#include <QMediaDevices>

MediaDevicesAudioRoute::MediaDevicesAudioRoute(QObject* parent)
    : AudioRoute(parent)
    , m_devices(new QMediaDevices(this))
{
    connect(m_devices, &QMediaDevices::audioOutputsChanged, this, &AudioRoute::changed);
}

QString MediaDevicesAudioRoute::currentRoute() const { return QMediaDevices::defaultAudioOutput().description(); }
