#pragma once

#include "utils/hooktable.h"
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class QNetworkReply;
class ZTUser;

// Pages of the platform site inside the client: the first page after a log-in opens through
// a one-time sign-in address. Also the platform account's static duties: the own profile
// reloaded when a page closes, the friendship requests, the friends check after log-in and
// the diagnostic record the host page asks for. The panel view exists only in "web_stage".
class WebStagePanel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)
    Q_PROPERTY(bool hasWebEngine READ hasWebEngine CONSTANT)
public:
    static WebStagePanel* instance();
    static WebStagePanel* create(QQmlEngine*, QJSEngine*);

    // Static fields.
    static QString oldState;
    static QString tokenUrl; // empty: not known; "!": used
    static bool tokenKnown; // tokenUrl holds a value (the address or "!")
    static QPointer<QNetworkReply> tokenLoader;
    static int tries;
    static bool isBirthDayAlertShowed;

    static QString title();
    static QUrl url();
    static bool hasWebEngine();

    static void goToUrlPage(const QString& address);
    static void goPenaltyPage();
    static void OpenSettings();
    static void OpenProfile(const QString& platformId);
    static void goTipsPage(const QString& platformId);
    static void goToMailPage(const QString& platformId);
    Q_INVOKABLE void Close();
    Q_INVOKABLE void openInBrowser();

    static void LoadAuthData();
    static void Initialize();
    static void updateFriendLists();
    static void UpdateUserProfile(const QVariant& unused = {});
    static QVariantMap supportInfo();
    static void addFriendship(ZTUser* user);
    static void askFriendship(ZTUser* user);
    static void removeFriend(ZTUser* user);

    // An address handed over by the server or a reply opens only with https (http for
    // loopback) and a host on the allow-list.
    static bool isAllowedAddress(const QUrl& url);
    // The classic URL escape: letters, digits and @*_+-./ stay, the rest is %XX.
    static QString escape(const QString& text);
    static QString cameraPermissionText(int code);

    // What the panel needs of the features; harmless defaults, installed by the composition root.
    struct Hooks
    {
        std::function<void(const QString& userId, const QString& roomId)> banLine;
        std::function<void(ZTUser* friendUser, bool today)> birthDayLine; // false when there is no room
        std::function<int()> cameraPermission; // DisplayBoxLive's code
        std::function<int()> cameraCount;
        std::function<QDate()> today;

        ZT_HOOK_TABLE(Hooks, banLine, birthDayLine, cameraPermission, cameraCount, today)
    };
    static Hooks& hooks();

    static void reset(); // tests

signals:
    void titleChanged();
    void urlChanged();
    // Every page open request, as the shell would get it.
    void pageOpened(const QUrl& url, int y);

private:
    WebStagePanel() = default;
    static void openPage(const QString& address, const QString& titleKey, bool wholeStage);
    static void sendTokenRequest();
    static QString lang();
};
