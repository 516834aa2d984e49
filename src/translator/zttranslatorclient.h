#pragma once

#include <QObject>
#include <QVariant>

// The chat server's calls that start, restore and end the session: one method per server
// call, spelled as the server knows it, arguments in the server's order (missing ones come as
// invalid values). It keeps no state; each callback acts on the application context. What
// the features do at those moments they do from the signals, connected by the composition
// root; the other server calls have handler objects of their own features (CallbackRouter).
class ZTTranslatorClient : public QObject
{
    Q_OBJECT
public:
    explicit ZTTranslatorClient(QObject* parent = nullptr);

    Q_INVOKABLE void init(const QVariant& fameTable, const QVariant& version, const QVariant& presentPrices,
                          const QVariant& pageUrl, const QVariant& queenId, const QVariant& kingId, const QVariant& moderators,
                          const QVariant& effects, const QVariant& serverTime, const QVariant& settings);
    Q_INVOKABLE void logIn(const QVariant& user, const QVariant& second, const QVariant& superadmin, const QVariant& compUid);
    Q_INVOKABLE void onLogIn(const QVariant& code);
    Q_INVOKABLE void updateInitData(const QVariant& queenId, const QVariant& kingId, const QVariant& moderators);
    Q_INVOKABLE void close();
    Q_INVOKABLE void noSeats();
    Q_INVOKABLE void banClient();
    Q_INVOKABLE void blockClient();
    Q_INVOKABLE void setPenalty(const QVariant& info);
    Q_INVOKABLE void onRedirectURL(const QVariant& url);
    Q_INVOKABLE void closePWWindow(const QVariant& info);
    // The bandwidth probe of the connection, and stream data that reaches the connection.
    Q_INVOKABLE QVariant onBWCheck(const QVariantList& args);
    Q_INVOKABLE void onBWDone(const QVariantList& args);
    Q_INVOKABLE void onMetaData(const QVariant& info);
    Q_INVOKABLE void onCuePoint(const QVariant& info);

    // The launch parameter "broadcast_id" enters its room once per run.
    static bool broadcastIdUsed;
    static void reset();

signals:
    // init: the tables the features keep (presents, pet levels, enchantments).
    void tablesReceived(const QVariantList& fameTable, const QVariantMap& presentPrices, const QVariantMap& effects);
    // init with a settings object (the running broadcasts, their viewers and room locks).
    void settingsReceived(const QVariantMap& settings);
    // logIn, in its order: the own record is filled (deep links start); the session id is in
    // (the web stage starts); a registered user's own record was asked for (the unread
    // letters); the idols were asked for (the show programme, the sale promotion); the end (the
    // ban room, then the room display announces the own broadcast again).
    void ownRecordFilled();
    void sessionStarted();
    void registeredLoggedIn();
    void idolsRequested();
    void loggedIn();
    // The own friends came from the cloud.
    void friendsLoaded();
    void penaltyPageRequested();
    void urlPageRequested(const QString& url);
};
