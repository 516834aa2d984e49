#include "layout/chat/panel/ztchatpanel.h"

QPointer<QObject> ZTChat::currentRoom;
QString ZTChat::currentRoomId;
QString ZTChat::lastSelected;
int ZTChat::selectCount = 0;

ZTChat::ZTChat(QObject* parent)
    : QObject(parent)
{
}

void ZTChat::setCurrentState(const QString& s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit currentStateChanged();
}

void ZTChat::selectRoom(const QString& id)
{
    lastSelected = id;
    ++selectCount;
}

void ZTChat::reset()
{
    currentRoom = nullptr;
    currentRoomId.clear();
    lastSelected.clear();
    selectCount = 0;
}

ZTChatTabBar::ZTChatTabBar(QObject* parent)
    : QObject(parent)
{
}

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
{
}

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
