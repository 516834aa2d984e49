/*
 * Plays short sounds by URL, counting each request before checking whether this machine can sound
 * at all, and keeps one QSoundEffect per URL for reuse.
 */
#include "ui/buts/uisound.h"

#include <QAudioDevice>
#include <QGuiApplication>
#include <QHash>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace UiSound {

namespace {
QHash<QString, int>& counts()
{
    static QHash<QString, int> c;
    return c;
}
bool canSound()
{
    // Headless runs (offscreen rendering) have nobody to hear and often no sound service.
    if (qEnvironmentVariableIsSet("ZT_NO_SOUND") || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return false;
    // Asked once per process, so an output plugged in later goes unnoticed.
    static const bool has = !QMediaDevices::audioOutputs().isEmpty();
    return has;
}
} // namespace

void play(const QString& url)
{
    ++counts()[url];
    if (!canSound())
        return;
    static QHash<QString, QSoundEffect*> effects;
    // A reference into the hash, so the new effect is stored by the assignment below.
    QSoundEffect*& e = effects[url];
    if (!e) {
        e = new QSoundEffect();
        e->setSource(QUrl(url));
        e->setVolume(0.5);
    }
    e->play();
}

int requested(const QString& url) { return counts().value(url); }

} // namespace UiSound
