#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "payment/ztmoney.h"

class QQuickItem;

// One tab of the room tab bar: its caption (the view sets it), whether it is the bar's current tab, the
// pointer over it, the broadcasting mark, and the new-message marker, whose brightness
// (`ledOpacity`, 0 to 1) fades by 0.0003 a frame once lit.
//
//   tab->showLed();           // full, then fading; nothing on the selected tab
//   tab->look();              // "selected", else "over" while hovered, else "normal"
//
// Each showLed starts a fade of its own: fades that run together add up and dim the marker
// faster, every call setting it back to full first. Becoming selected puts the marker out at
// once; the running fades end on their next frame.
class ZTChatTab : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the tab bar makes its tabs")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(bool hovered READ hovered NOTIFY lookChanged)
    Q_PROPERTY(QString look READ look NOTIFY lookChanged)
    Q_PROPERTY(bool isBroadcast READ isBroadcast NOTIFY isBroadcastChanged)
    Q_PROPERTY(bool hasBroadcastMark READ hasBroadcastMark CONSTANT)
    Q_PROPERTY(double ledOpacity READ ledOpacity NOTIFY ledOpacityChanged)
    Q_PROPERTY(bool showed READ showed WRITE setShowed NOTIFY showedChanged)
public:
    static constexpr double LED_FADE_PER_FRAME = 0.0003;

    ZTChatTab(const QString& name, bool hasBroadcastMark, QObject* parent = nullptr);
    ~ZTChatTab() override;

    QString name() const { return m_name; }
    QString label() const { return m_label; }
    void setLabel(const QString& label);
    bool selected() const { return m_selected; }
    void setSelected(bool on);
    bool hovered() const { return m_hovered; }
    QString look() const;
    bool isBroadcast() const { return m_isBroadcast; }
    void setIsBroadcast(bool on);
    bool hasBroadcastMark() const { return m_hasMark; }
    double ledOpacity() const { return m_led; }
    int runningFades() const { return m_fades; }
    bool showed() const { return m_showed; }
    void setShowed(bool on);

    Q_INVOKABLE void setOver(bool over);
    Q_INVOKABLE void showLed();

signals:
    void labelChanged();
    void selectedChanged();
    void lookChanged();
    void isBroadcastChanged();
    void ledOpacityChanged();
    void showedChanged();

private:
    void setLed(double v);
    void fadeStep();

    QString m_name;
    QString m_label;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_isBroadcast = false;
    bool m_hasMark = false;
    bool m_showed = true;
    double m_led = 0;
    int m_fades = 0;
    QMetaObject::Connection m_tick;
};

// The bar across the top of the main layout (`bar` of ZTLayout): seven tabs (the general page,
// the own room, the scene, the legion room, the programme, the news and the city room), then
// the own-user button and the application buttons. Its state names the page shown, and
// exactly the tab of that state is selected.
//
//   bar->setCurrentState("city");          // the city tab; layout "city"; the city room
//   bar->clickTab("news");                 // a guest gets the log-in prompt instead
//   bar->showLedNewMessage("r_524901");    // lights the city tab (own city)
//
// Entering a state, whoever set it, runs that state's steps (the layout state and the room
// that go with it), then recomputes the broadcasting marks; setting the state the bar already
// has runs nothing, which ends the exchange with the layout and the room registry. The marks
// are also recomputed whenever a broadcast starts or ends.
//
// "studio" for a user without a legion selects no room and says so in the chat.
class ZTChatTabBar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the main layout makes the tab bar")
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY currentStateChanged)
    Q_PROPERTY(ZTChatTab* tabAfisha MEMBER tabAfisha CONSTANT)
    Q_PROPERTY(ZTChatTab* tabMy MEMBER tabMy CONSTANT)
    Q_PROPERTY(ZTChatTab* tabScene MEMBER tabScene CONSTANT)
    Q_PROPERTY(ZTChatTab* tabStudio MEMBER tabStudio CONSTANT)
    Q_PROPERTY(ZTChatTab* tabTimeTable MEMBER tabTimeTable CONSTANT)
    Q_PROPERTY(ZTChatTab* tabNews MEMBER tabNews CONSTANT)
    Q_PROPERTY(ZTChatTab* tabCity MEMBER tabCity CONSTANT)
    // The coin balance tab.
    Q_PROPERTY(ZTMoney* money MEMBER money CONSTANT)
    Q_PROPERTY(QList<QObject*> tabs READ tabObjects CONSTANT)
    // The own user (the own-user button and the balance), read when the bar's view is made.
    Q_PROPERTY(QObject* me READ meObject CONSTANT)
    Q_PROPERTY(QList<int> widthThresholds READ widthThresholds CONSTANT)
public:
    static inline const QString AFISHA = QStringLiteral("afisha");
    static inline const QString SCENE = QStringLiteral("scene");
    static inline const QString MY = QStringLiteral("my");
    static inline const QString STUDIO = QStringLiteral("studio");
    static inline const QString TIMETABLE = QStringLiteral("timetable");
    static inline const QString NEWS = QStringLiteral("news");
    static inline const QString CITY = QStringLiteral("city");
    // Where the bar leaves buttons out as it narrows.
    static const QList<int>& widthThresholds();

    explicit ZTChatTabBar(QObject* parent = nullptr);
    ~ZTChatTabBar() override;

    QString currentState() const { return m_state; }
    // Changes only when it differs; entering runs the state's steps.
    void setCurrentState(const QString& s);
    // How many states were entered (tests).
    int entries() const { return m_entries; }

    ZTChatTab* const tabAfisha;
    ZTChatTab* const tabMy;
    ZTChatTab* const tabScene;
    ZTChatTab* const tabStudio;
    ZTChatTab* const tabTimeTable;
    ZTChatTab* const tabNews;
    ZTChatTab* const tabCity;
    ZTMoney* const money;
    // In the bar's order.
    QList<ZTChatTab*> tabs() const;
    ZTChatTab* tab(const QString& state) const;

    // Lights the tab of a room's kind; an empty id lights nothing.
    Q_INVOKABLE void showLedNewMessage(const QString& roomId);
    // The broadcasting marks of the own room and scene tabs, from the broadcast registry.
    Q_INVOKABLE void updateBroadcastMarks();

    // Clicks.
    Q_INVOKABLE void clickTab(const QString& state);
    Q_INVOKABLE void closeScene();
    Q_INVOKABLE void clickUserInfo();
    Q_INVOKABLE void clickMoney();
    Q_INVOKABLE void clickShop();
    // The recommendations, letters and tops tabs open their popups (a guest gets the log-in
    // prompt for the letters).
    Q_INVOKABLE void clickMyRec();
    Q_INVOKABLE void clickLetters();
    Q_INVOKABLE void clickTopUsers();
    // Through the host page when allowed and reachable, else the window of `item` goes to
    // full screen or back.
    Q_INVOKABLE void toggleFullScreen(QQuickItem* item);

signals:
    void currentStateChanged();

private:
    QList<QObject*> tabObjects() const;
    QObject* meObject() const;
    void enter(const QString& state);

    QString m_state = AFISHA;
    int m_entries = 0;
};
