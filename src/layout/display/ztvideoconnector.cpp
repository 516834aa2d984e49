#include "layout/display/ztvideoconnector.h"

ZTVideoConnector::ZTVideoConnector(QObject* parent)
    : QObject(parent)
{}

void ZTVideoConnector::start()
{
    m_started = true;
    emit started();
}

void ZTVideoConnector::stop()
{
    m_started = false;
    emit stopped();
}

void ZTVideoConnector::connect(const QString& host, const QString& appPath, bool tunnel)
{
    Q_UNUSED(tunnel);
    m_host = host;
    m_appPath = appPath;
}
