#include "layout/display/views/displayviews.h"

#include "core/staticreset.h"

qint64 ZTDisplaySelectCam::lastRealodTime = 0;
QPointer<QObject> ZTDisplayStream::currentBroadcast;
QPointer<QObject> ZTDisplayStream::ownerUser;
bool ZTDisplayStream::isLock = false;

ZTDisplaySelectCam::ZTDisplaySelectCam(QObject* parent)
    : QObject(parent)
{}

void ZTDisplaySelectCam::setCurrentState(const QString& s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit changed();
}

void ZTDisplaySelectCam::clear() { ++m_clears; }
void ZTDisplaySelectCam::reload(bool) {}

ZTDisplayStream::ZTDisplayStream(QObject* parent)
    : QObject(parent)
{}

void ZTDisplayStream::disconnect()
{
    ++m_disconnects;
    currentBroadcast = nullptr;
    ownerUser = nullptr;
}

void ZTDisplayStream::reset()
{
    currentBroadcast = nullptr;
    ownerUser = nullptr;
    isLock = false;
}

ZT_STATIC_RESET(ZTDisplayStream::reset)
