#pragma once

#include "app/layout/popup/ztpopup.h"
#include "layout/display/broadcast.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>


// The panel where a user chooses what to broadcast: eight kind buttons (live camera, YouTube,
// console game, desktop studio, radio, slide show, TV, VK video) and three links (advertising
// kit, own paid services, own time table). It starts only the camera itself; every other
// control opens a fresh popup of its kind. On the own-room page it has no parent broadcast;
// inside the kind choice its parent is the public broadcast of the room being joined, and what
// starts there goes into that room as a guest camera.
//
// Every control first sends a guest to log in. The kind buttons that take the parent
// (live, YouTube, radio, slide show, TV, VK) then hide a shown kind choice before opening
// anything; the others leave it parked under the popup they open.
class PageMyControlPanel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the main layout and the kind choice make their panel")
    Q_PROPERTY(Broadcast* parentBroadcast READ parentBroadcast WRITE setParentBroadcast NOTIFY parentBroadcastChanged)
    // The controls whose popups this client has ("live", "youtube", "game", "studio", "radio",
    // "slideshow", "tv", "vk", "ads", "services", "timetable").
    Q_PROPERTY(QStringList available READ available NOTIFY parentBroadcastChanged)
public:
    explicit PageMyControlPanel(QObject* parent = nullptr);

    Broadcast* parentBroadcast() const { return m_parent; }
    void setParentBroadcast(Broadcast* b);
    QStringList available() const;

    // Whether the user may still add a broadcast of the type to the parent's room: always
    // without a parent, else unless one of the user's own broadcasts there has that type.
    static bool checkWorkBroadcasts(Broadcast* parent, const QString& type);
    Q_INVOKABLE bool canStart(const QString& type) const { return checkWorkBroadcasts(m_parent, type); }

    Q_INVOKABLE void onLiveClick();
    Q_INVOKABLE void onYoutubeClick();
    Q_INVOKABLE void onGameClick();
    Q_INVOKABLE void onStudioClick();
    Q_INVOKABLE void onRadioClick();
    Q_INVOKABLE void onSlideShowClick();
    Q_INVOKABLE void onTVClick();
    Q_INVOKABLE void onVKClick();
    Q_INVOKABLE void onAdsClick();
    Q_INVOKABLE void onServicesClick();
    Q_INVOKABLE void onTimeTableClick();

signals:
    void parentBroadcastChanged();

private:
    // False for a guest (sent to log in); hides a shown kind choice when asked.
    bool begin(bool hidesChoice) const;
    void openOther(const QString& className, bool withParent) const;

    QPointer<Broadcast> m_parent;
};

// The kind choice over another user's room: its content is one panel whose parent is the
// popup's parent broadcast.
class PopUpSelectBroadcastType : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_CLASSINFO("component", "qrc:/ZT/BroadcastKinds/PopUpSelectBroadcastType.qml")
    Q_PROPERTY(Broadcast* parentBroadcast READ parentBroadcast WRITE setParentBroadcast NOTIFY parentBroadcastChanged)
    Q_PROPERTY(PageMyControlPanel* panel READ panel CONSTANT)
public:
    explicit PopUpSelectBroadcastType(QObject* parent = nullptr);
    Broadcast* parentBroadcast() const { return m_panel->parentBroadcast(); }
    void setParentBroadcast(Broadcast* b);
    PageMyControlPanel* panel() const { return m_panel; }

signals:
    void parentBroadcastChanged();

private:
    PageMyControlPanel* m_panel;
};
