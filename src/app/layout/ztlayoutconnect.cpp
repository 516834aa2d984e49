/*
 * Holds the connect screen's title as a key that is translated on each read, and takes the display
 * scale from the screen density helper, for the current screen or a given dpi.
 */
#include "app/layout/ztlayoutconnect.h"
#include "utils/screendensity.h"
#include "utils/str.h"

ZTLayoutConnect::ZTLayoutConnect(QObject* parent)
    : QObject(parent)
{}

void ZTLayoutConnect::setTitleKey(const QString& key)
{
    if (m_titleKey == key)
        return;
    m_titleKey = key;
    emit titleChanged();
}

QString ZTLayoutConnect::title() const { return m_titleKey.isEmpty() ? QString() : Str::getBase(m_titleKey); }

double ZTLayoutConnect::scaleFactor() const { return ScreenDensity::scaleFactor(ScreenDensity::screenDpi()); }

double ZTLayoutConnect::scaleFactorForDpi(double dpi) { return ScreenDensity::scaleFactor(dpi); }
