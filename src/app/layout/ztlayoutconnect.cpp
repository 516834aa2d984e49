#include "app/layout/ztlayoutconnect.h"

#include <QGuiApplication>
#include <QScreen>

ZTLayoutConnect::ZTLayoutConnect(QObject* parent)
    : QObject(parent)
{
}

void ZTLayoutConnect::setTitle(const QString& title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}

double ZTLayoutConnect::scaleFactor() const
{
    QScreen* s = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return scaleFactorForDpi(s ? s->physicalDotsPerInch() : 96.0);
}

double ZTLayoutConnect::scaleFactorForDpi(double dpi)
{
    if (dpi <= 200)
        return 1;
    if (dpi <= 280)
        return 1.5;
    if (dpi <= 400)
        return 2;
    if (dpi <= 560)
        return 3;
    return 4;
}
