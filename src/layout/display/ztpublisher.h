#pragma once

#include <QObject>
#include <functional>

class Broadcast;

// The publisher of the own camera and microphone.
class ZTPublisher : public QObject
{
    Q_OBJECT
public:
    explicit ZTPublisher(QObject* parent = nullptr);

    static QObject* currentCamera;

    virtual void publish(Broadcast* broadcast, std::function<void()> onStart = {});
    virtual void unpublish(Broadcast* broadcast);
    void unpublishAll();
    void updateCamAndMic(bool flip = false);
    static void updateQuality();
};
