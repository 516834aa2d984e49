#include "layout/display/ztdisplayselectcam.h"

#include "core/staticreset.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"

qint64 ZTDisplaySelectCam::lastRealodTime = 0;

ZTDisplaySelectCam::ZTDisplaySelectCam(QObject* parent)
    : QObject(parent)
{
    Broadcasts* r = Broadcasts::instance();
    connect(r, &Broadcasts::started, this, &ZTDisplaySelectCam::addCam);
    connect(r, &Broadcasts::ended, this, &ZTDisplaySelectCam::removeCam);
    connect(r, &Broadcasts::loading, this, [this] { setCurrentState(QStringLiteral("loading")); });
    connect(r, &Broadcasts::reloaded, this, [this] { reload(); });
    connect(r, &Broadcasts::reloadRequested, this, &ZTDisplaySelectCam::reload);
}

void ZTDisplaySelectCam::setCurrentState(const QString& s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit changed();
}

void ZTDisplaySelectCam::clear() { ++m_clears; }
void ZTDisplaySelectCam::reload(bool) { ++m_reloads; }
void ZTDisplaySelectCam::addCam(Broadcast*) {}
void ZTDisplaySelectCam::removeCam(Broadcast*) {}

namespace {
void resetGrid() { ZTDisplaySelectCam::lastRealodTime = 0; }
} // namespace
ZT_STATIC_RESET(resetGrid)
