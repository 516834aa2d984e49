/*
 * Drives one RTMP session from a test and keeps what the server sends, so that assertions can look
 * back at it later. Remote calls and connection statuses arrive while the test waits, and each
 * goes into a list of its own. The waiting methods poll those lists or a reply flag through
 * waitUntil, so a test reads as a straight sequence: open, call, wait, compare. The call log lasts
 * as long as the client, while the status list starts afresh with every open.
 */
#pragma once

// A bare RTMP client of the project's library for driving zt-standin in tests: it records
// every call the server makes on it and answers the bandwidth probe.

#include "platform/rtmp/connection.h"
#include "support/standinprocess.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariant>

#include <memory>

// A call is logged only through a method declared here, so waiting for a name that has none runs
// to its time-out. A new server call needs a method whose string passed to record() is spelled as
// tests will look it up.
class Callbacks : public QObject
{
    Q_OBJECT

public:
    // The whole argument list stays together, so tests compare it as one QVariantList or pick
    // values by position.
    struct Call
    {
        QString name;
        QVariantList args;
    };
    // In order of arrival, oldest first. Nothing here clears it, not even a reconnect, so counts
    // add up over the life of the object.
    QList<Call> calls;

    // Exact, case-sensitive match over the whole log; 0 when the name never came.
    int count(const QString& name) const
    {
        int n = 0;
        // The comparison adds 1 or 0: a log of logIn, init, logIn gives 2 for "logIn".
        for (const auto& c : calls)
            n += c.name == name;
        return n;
    }
    // The arguments of the last call of that name (empty when none).
    QVariantList last(const QString& name) const
    {
        // Walks back from the newest entry, so the first match is the latest call. A call that
        // came without arguments also gives an empty list; count() tells the two apart.
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->name == name)
                return it->args;
        }
        return {};
    }
    // One inner list per call, oldest first. A call without arguments still adds an empty list, so
    // the size equals count(name) and the positions match the order of the calls.
    QList<QVariantList> all(const QString& name) const
    {
        QList<QVariantList> out;
        for (const auto& c : calls) {
            if (c.name == name)
                out << c.args;
        }
        return out;
    }

    // Logged like the others, but the only method here that returns a value: the 0 is the answer
    // to the probe.
    Q_INVOKABLE QVariant onBWCheck(const QVariantList& a)
    {
        record("onBWCheck", a);
        return 0;
    }
    Q_INVOKABLE void init(const QVariantList& a) { record("init", a); }
    Q_INVOKABLE void logIn(const QVariantList& a) { record("logIn", a); }
    Q_INVOKABLE void onLogIn(const QVariantList& a) { record("onLogIn", a); }
    Q_INVOKABLE void addChatRoom(const QVariantList& a) { record("addChatRoom", a); }
    Q_INVOKABLE void removeChatRoom(const QVariantList& a) { record("removeChatRoom", a); }
    Q_INVOKABLE void chatUserIn(const QVariantList& a) { record("chatUserIn", a); }
    Q_INVOKABLE void chatUserOut(const QVariantList& a) { record("chatUserOut", a); }
    Q_INVOKABLE void onlineUpdate(const QVariantList& a) { record("onlineUpdate", a); }
    Q_INVOKABLE void addMessage(const QVariantList& a) { record("addMessage", a); }
    Q_INVOKABLE void removeMessage(const QVariantList& a) { record("removeMessage", a); }
    Q_INVOKABLE void remall(const QVariantList& a) { record("remall", a); }
    Q_INVOKABLE void editMes(const QVariantList& a) { record("editMes", a); }
    Q_INVOKABLE void clearChatHistory(const QVariantList& a) { record("clearChatHistory", a); }
    Q_INVOKABLE void blockClient(const QVariantList& a) { record("blockClient", a); }
    Q_INVOKABLE void noSeats(const QVariantList& a) { record("noSeats", a); }
    Q_INVOKABLE void banClient(const QVariantList& a) { record("banClient", a); }
    Q_INVOKABLE void setPenalty(const QVariantList& a) { record("setPenalty", a); }
    Q_INVOKABLE void updateMoney(const QVariantList& a) { record("updateMoney", a); }
    Q_INVOKABLE void updateMoneyAndFame(const QVariantList& a) { record("updateMoneyAndFame", a); }
    Q_INVOKABLE void appendRec(const QVariantList& a) { record("appendRec", a); }
    Q_INVOKABLE void addRec(const QVariantList& a) { record("addRec", a); }
    Q_INVOKABLE void onBWDone(const QVariantList& a) { record("onBWDone", a); }
    Q_INVOKABLE void updateBanTime(const QVariantList& a) { record("updateBanTime", a); }
    Q_INVOKABLE void onBanUser(const QVariantList& a) { record("onBanUser", a); }
    Q_INVOKABLE void onPublishBroadcast(const QVariantList& a) { record("onPublishBroadcast", a); }
    Q_INVOKABLE void cameraOff(const QVariantList& a) { record("cameraOff", a); }
    Q_INVOKABLE void onUnpublishBroadcast(const QVariantList& a) { record("onUnpublishBroadcast", a); }
    Q_INVOKABLE void promo(const QVariantList& a) { record("promo", a); }
    Q_INVOKABLE void onAllowEnterRoom(const QVariantList& a) { record("onAllowEnterRoom", a); }
    Q_INVOKABLE void onQuestSubCam(const QVariantList& a) { record("onQuestSubCam", a); }
    Q_INVOKABLE void onMeQuestSubCam(const QVariantList& a) { record("onMeQuestSubCam", a); }
    Q_INVOKABLE void onUnquestSubCam(const QVariantList& a) { record("onUnquestSubCam", a); }
    Q_INVOKABLE void onMeUnquestSubCam(const QVariantList& a) { record("onMeUnquestSubCam", a); }
    Q_INVOKABLE void onAddMeInvite(const QVariantList& a) { record("onAddMeInvite", a); }
    Q_INVOKABLE void onRemoveMeInvite(const QVariantList& a) { record("onRemoveMeInvite", a); }
    Q_INVOKABLE void onChangeNick(const QVariantList& a) { record("onChangeNick", a); }
    Q_INVOKABLE void onAskFriendship(const QVariantList& a) { record("onAskFriendship", a); }
    Q_INVOKABLE void removeFriend(const QVariantList& a) { record("removeFriend", a); }
    Q_INVOKABLE void onAddFan(const QVariantList& a) { record("onAddFan", a); }
    Q_INVOKABLE void onRemoveFan(const QVariantList& a) { record("onRemoveFan", a); }
    Q_INVOKABLE void onLoadUsers(const QVariantList& a) { record("onLoadUsers", a); }
    Q_INVOKABLE void onErrorLoadUsers(const QVariantList& a) { record("onErrorLoadUsers", a); }
    Q_INVOKABLE void u(const QVariantList& a) { record("u", a); }
    Q_INVOKABLE void onInit(const QVariantList& a) { record("onInit", a); }
    Q_INVOKABLE void onPublish(const QVariantList& a) { record("onPublish", a); }
    Q_INVOKABLE void onUnpublish(const QVariantList& a) { record("onUnpublish", a); }
    Q_INVOKABLE void close(const QVariantList& a) { record("close", a); }
    Q_INVOKABLE void money_bought(const QVariantList& a) { record("money_bought", a); }
    Q_INVOKABLE void closePWWindow(const QVariantList& a) { record("closePWWindow", a); }
    Q_INVOKABLE void onEnablePro(const QVariantList& a) { record("onEnablePro", a); }
    Q_INVOKABLE void onReceivedLetter(const QVariantList& a) { record("onReceivedLetter", a); }
    Q_INVOKABLE void onBuyGame(const QVariantList& a) { record("onBuyGame", a); }
    Q_INVOKABLE void onStartGame(const QVariantList& a) { record("onStartGame", a); }
    Q_INVOKABLE void updateGame(const QVariantList& a) { record("updateGame", a); }
    Q_INVOKABLE void onRemoveGame(const QVariantList& a) { record("onRemoveGame", a); }
    Q_INVOKABLE void RightCity(const QVariantList& a) { record("RightCity", a); }
    Q_INVOKABLE void DublicateCity(const QVariantList& a) { record("DublicateCity", a); }
    Q_INVOKABLE void CityGameWinner(const QVariantList& a) { record("CityGameWinner", a); }
    Q_INVOKABLE void noMoneyForCity(const QVariantList& a) { record("noMoneyForCity", a); }
    Q_INVOKABLE void onAddQueenStake(const QVariantList& a) { record("onAddQueenStake", a); }
    Q_INVOKABLE void onRemoveQueenCandidate(const QVariantList& a) { record("onRemoveQueenCandidate", a); }

private:
    void record(const QString& name, const QVariantList& a) { calls.append({name, a}); }
};

class RawClient : public QObject
{
    Q_OBJECT

public:
    rtmp::Connection conn;
    Callbacks cb;
    QList<rtmp::Status> statuses;

    // The callback object and the status handler are in place before any open(), so even the first
    // events of a session are recorded.
    explicit RawClient(const QString& caFile = {})
    {
        rtmp::Options o;
        o.caFile = caFile;
        // Two limits of 5 s come to 10 s, well within the 30 s that open() waits by default.
        o.connectTimeoutMs = 5000;
        o.handshakeTimeoutMs = 5000;
        conn.setOptions(o);
        conn.setClient(&cb);
        connect(&conn, &rtmp::Connection::status, this, [this](const rtmp::Status& s) { statuses << s; });
    }

    // Looks at everything since the last open(), not at the present state: a success followed by a
    // close still answers true for the success code.
    bool hasStatus(const QString& code) const
    {
        for (const auto& s : statuses) {
            if (s.code == code)
                return true;
        }
        return false;
    }
    // The newest status, or a default-constructed one when none has come since open().
    rtmp::Status lastStatus() const { return statuses.isEmpty() ? rtmp::Status{} : statuses.last(); }

    // Connects and waits for the outcome; true on success.
    bool open(const QUrl& url, const QVariantList& args = {}, int timeoutMs = 30000)
    {
        // Must come before conn.open: a success left from an earlier session would end the wait at
        // once and be returned as this one's result.
        statuses.clear();
        conn.open(url, args);
        // Failure codes end the wait too, so a rejected connect returns false straight away
        // instead of after the full time-out.
        zt::test::waitUntil(
            [this] {
            return hasStatus("NetConnection.Connect.Success") || hasStatus("NetConnection.Connect.Rejected")
                   || hasStatus("NetConnection.Connect.Failed") || hasStatus("NetConnection.Connect.Closed");
            },
            timeoutMs);
        return hasStatus("NetConnection.Connect.Success");
    }

    // A chat-server connect with the client's arguments in order.
    bool openChat(const QUrl& url, const QString& sessionId, const QString& mode = QStringLiteral("test"))
    {
        // The server reads these by position; the session id is the seventh, at index 6.
        return open(url, {2, QString(), QStringLiteral("base"), mode, QString(), QString(), sessionId});
    }

    // A remote call waiting for its reply; invalid QVariant on time-out. An "_error" reply
    // comes back as {"_error": info}.
    QVariant call(const QString& name, const QVariantList& args = {}, int timeoutMs = 30000)
    {
        // Shared with the responders, which may run after a time-out.
        auto st = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
        // An empty success reply is stored as a null pointer value, which is still a valid
        // QVariant, so isValid() is false only after a time-out. An error map converts to 0 with
        // toInt().
        conn.call(
            name,
            [st](const QVariant& v) {
            *st = {true, v.isValid() ? v : QVariant::fromValue(nullptr)};
            },
            args,
            [st](const QVariant& v) {
            *st = {true, QVariantMap{{"_error", v}}};
        });
        // The flag, not the wait's result, decides what is returned.
        zt::test::waitUntil([&] { return st->first; }, timeoutMs);
        return st->first ? st->second : QVariant();
    }

    // The count is a total since the client was created, not of new calls. After one
    // "onMeUnquestSubCam", waiting for 1 returns at once; waiting for the next one needs 2. A call
    // that came before the wait began therefore isn't missed.
    bool waitFor(const QString& name, int count = 1, int timeoutMs = 30000)
    {
        return zt::test::waitUntil([&] { return cb.count(name) >= count; }, timeoutMs);
    }
};

// The demo user's chat session over TLS, once its "logIn" has come; null when it does not.
inline std::unique_ptr<RawClient> loggedInRawClient(zt::test::StandinProcess& standin, const zt::test::DemoUser& user)
{
    auto c = std::make_unique<RawClient>(standin.caFile());
    // The login wait runs only if the connect succeeded. A "logIn" that arrives while open() is
    // still waiting is already in the log and counts.
    if (!c->open(standin.muxUrl("tls", "kite7/_definst_"), {2, QVariant(), "base", "test", "", "", user.session})
        || !c->waitFor("logIn", 1, 30000))
        return nullptr;
    return c;
}
