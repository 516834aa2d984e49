#pragma once

#include <QObject>
#include <QString>

class QMediaDevices;

// The device's audio route: where sound goes now, and a notice when that changes.
class AudioRoute : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QString currentRoute() const = 0;

signals:
    void changed();
};

// The desktop form: the default audio output, by its description; a change of the outputs
// (a headset plugged in, another default) is a route change.
class MediaDevicesAudioRoute : public AudioRoute
{
    Q_OBJECT
public:
    explicit MediaDevicesAudioRoute(QObject* parent = nullptr);
    QString currentRoute() const override;

private:
    QMediaDevices* m_devices;
};
