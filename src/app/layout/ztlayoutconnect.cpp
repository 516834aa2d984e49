#include "app/layout/ztlayoutconnect.h"
#include "utils/screendensity.h"

ZTLayoutConnect::ZTLayoutConnect(QObject* parent)
    : QObject(parent)
{}

void ZTLayoutConnect::setTitle(const QString& title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}

double ZTLayoutConnect::scaleFactor() const { return ScreenDensity::scaleFactor(ScreenDensity::screenDpi()); }

double ZTLayoutConnect::scaleFactorForDpi(double dpi) { return ScreenDensity::scaleFactor(dpi); }
