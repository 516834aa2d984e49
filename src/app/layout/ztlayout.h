#pragma once

#include "broadcast-kinds/broadcastkinds.h"
#include "core/layoutstates.h"
#include "layout/chat/panel/ztchatpanel.h"
#include "layout/display/views/displayviews.h"
#include "layout/legions/legions.h"
#include "programme/programme.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QMap>
#include <QUrl>
#include <QtQml/qqmlregistration.h>


// The main screen: the room tab bar on top, below it the main area and, in most states,
// a divider and the room's user list. Eight named states decide what the main area holds;
// the width rule shows, narrows or hides the user list and sets the orientation flag.
class ZTLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the main layout")
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY currentStateChanged)
    Q_PROPERTY(QStringList mainArea READ mainArea NOTIFY currentStateChanged)
    Q_PROPERTY(bool hasUserList READ hasUserList NOTIFY currentStateChanged)
    Q_PROPERTY(QString userListState READ userListState NOTIFY sizeRuleChanged)
    Q_PROPERTY(bool userListShown READ userListShown NOTIFY sizeRuleChanged)
    Q_PROPERTY(bool landscape READ landscape NOTIFY sizeRuleChanged)
    Q_PROPERTY(QString chatState READ chatState NOTIFY sizeRuleChanged)
    Q_PROPERTY(QString barState READ barState NOTIFY currentStateChanged)
    Q_PROPERTY(QObject* timetable READ timetableObject NOTIFY pagesChanged)
    Q_PROPERTY(QObject* pageUserNews READ pageUserNewsObject NOTIFY pagesChanged)
    Q_PROPERTY(PageMyControlPanel* controlPanel READ controlPanel NOTIFY pagesChanged)
    Q_PROPERTY(BoxLegions* legions READ legionPage NOTIFY pagesChanged)
    // The room video area and the camera list, for their views.
    Q_PROPERTY(ZTDisplayStream* stream READ streamArea CONSTANT)
    Q_PROPERTY(ZTDisplaySelectCam* general READ camList CONSTANT)
    // The chat's parts, for their views.
    Q_PROPERTY(ZTChatTabBar* bar READ tabBar CONSTANT)
    Q_PROPERTY(ZTChatPanel* chat READ chatPanel CONSTANT)
    Q_PROPERTY(BoxChatUsers* users READ userList CONSTANT)
public:
    static inline const QString& AFISHA = LayoutStates::AFISHA;
    static inline const QString& MY = LayoutStates::MY;
    static inline const QString& MY_SCENE = LayoutStates::MY_SCENE;
    static inline const QString& SCENE = LayoutStates::SCENE;
    static inline const QString& STUDIO = LayoutStates::STUDIO;
    static inline const QString& TIMETABLE = LayoutStates::TIMETABLE;
    static inline const QString& NEWS = LayoutStates::NEWS;
    static inline const QString& CITY = LayoutStates::CITY;
    static const QStringList& stateNames();

    explicit ZTLayout(QObject* parent = nullptr);
    ~ZTLayout() override;

    QString currentState() const { return m_state; }
    void setCurrentState(const QString& state);
    // Empties the broadcast grid (the chat session calls it when it stops).
    Q_INVOKABLE void clear();

    // The width rule, on every resize of the layout.
    Q_INVOKABLE void resize(double width, double height);

    // Children of the main area in order: "general", "controlPanel", "stream", "legions",
    // "timetable", "pageUserNews", then "chat" where the state has it.
    QStringList mainArea() const;
    bool hasUserList() const;
    QString userListState() const;
    bool userListShown() const { return m_userListShown; }
    bool landscape() const { return m_landscape; }
    QString chatState() const;
    QString barState() const;
    // The fragment of the state: "main", "cam=<id>", "archived", "upcoming", "studio"; empty
    // for none, and `unchanged` true for "city".
    QString fragment(bool* unchanged = nullptr) const;

    ZTChatTabBar* const bar;
    ZTChatPanel* const chat;
    ZTDisplaySelectCam* const general;
    ZTDisplayStream* const stream;
    BoxChatUsers* const OnlineUsersList;
    ZTDisplayStream* streamArea() const { return stream; }
    ZTDisplaySelectCam* camList() const { return general; }
    ZTChatTabBar* tabBar() const { return bar; }
    ZTChatPanel* chatPanel() const { return chat; }
    BoxChatUsers* userList() const { return OnlineUsersList; }
    PageTimeTable* timetable() const { return m_timetable; }
    PageUserNews* pageUserNews() const { return m_pageUserNews; }
    PageMyControlPanel* controlPanel() const { return m_controlPanel; }
    BoxLegions* legionPage() const { return m_legions; }

    // Where the layout reads the own user id (the own room's fragment).
    static QString (*myId)();

    // The view registry: which QML view fills a slot of the main screen ("general",
    // "stream", "chat", "controlPanel", "legions", "timetable", "pageUserNews", "users", "bar";
    // inside the room's video area "gameControls"). The features' views are registered by the
    // composition root; a slot of the main screen without one shows the placeholder.
    static inline const QUrl PLACEHOLDER = QUrl(QStringLiteral("qrc:/ZT/Layout/SlotPlaceholder.qml"));
    static void registerView(const QString& slot, const QUrl& view);
    static QMap<QString, QUrl> registeredViews();
    static void resetViews();
    Q_INVOKABLE QUrl slotUrl(const QString& slot) const;
    // A view is registered for the slot (a slot inside a view stays empty without one).
    Q_INVOKABLE bool hasView(const QString& slot) const;

signals:
    void currentStateChanged();
    void sizeRuleChanged();
    void pagesChanged();
    void cleared();
    // Every run of the width rule, with its orientation (the application's flag follows).
    void orientationComputed(bool landscape);
    // After every completed state change: the URL fragment follows.
    void urlUpdateRequested();

private:
    QObject* timetableObject() const;
    QObject* pageUserNewsObject() const;

    QString m_state;
    bool m_landscape = true;
    bool m_userListShown = true;
    QString m_userListState = QStringLiteral("small");
    QPointer<PageTimeTable> m_timetable;
    QPointer<PageUserNews> m_pageUserNews;
    QPointer<PageMyControlPanel> m_controlPanel;
    QPointer<BoxLegions> m_legions;
};
