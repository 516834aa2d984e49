#include "layout/chat/panel/ztchatpanel.h"

ZTChatPanel::ZTChatPanel(QObject* parent)
    : QObject(parent)
{}

void ZTChatPanel::setCurrentState(const QString& s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit currentStateChanged();
}

ZTChatTabBar::ZTChatTabBar(QObject* parent)
    : QObject(parent)
{}

void ZTChatTabBar::setCurrentState(const QString& s)
{
    if (m_state == s)
        return;
    m_state = s;
    ++m_entries;
    emit currentStateChanged();
}

void ZTChatTabBar::showLedNewMessage(const QString&) {}

BoxChatUsers::BoxChatUsers(QObject* parent)
    : QObject(parent)
{}

void BoxChatUsers::setCurrentState(const QString& s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit changed();
}

void BoxChatUsers::setShowed(bool on)
{
    if (m_showed == on)
        return;
    m_showed = on;
    emit changed();
}
