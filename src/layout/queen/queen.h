#pragma once

// The king and queen elections: a candidate record, the election box of one election, the
// rules popup and the two win popups.
//
//   auto* box = new BoxQueen(true, parent); // the queen election (false: the king's)
//   box->loadData();                        // asks "getQueenCandidates", starts the countdown
//   box->addQueenStake(150, id, {});        // a stake push: patch, re-sort, ask again
//   box->onRemove();                        // the tab was left: the countdown stops
//
// The box counts down locally once a second through Timers and asks the server again at
// every multiple of 25 seconds, and every second while votes are counted (0 or less) or no
// reply has come yet. Every reply replaces the list, the bank, the limit and the seconds;
// pushes patch the list in between. The server checks every stake; the box only maps its
// result codes to popups.

#include "app/layout/popup/ztpopup.h"
#include "platform/clock/timers.h"
#include "user/ztuser.h"
#include "utils/objectlistmodel.h"
#include "utils/property.h"

#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>


// One candidate of an election (or one sponsor of a winner): the user, the bank staked on him,
// my own stakes on him and his rank of 1 to 5 stars.
class ZTQueenCandidateModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("candidates come from the server's records")
    Q_PROPERTY(ZTUser* user READ user NOTIFY userChanged)
    ZT_PROPERTY(int, votes, setVotes, 0)
    ZT_PROPERTY(int, myVotes, setMyVotes, 0)
    ZT_PROPERTY(int, stars, setStars, 1)
    Q_PROPERTY(QString votesText READ votesText NOTIFY votesTextChanged)
public:
    explicit ZTQueenCandidateModel(QObject* parent = nullptr);

    // A record {user: id or user object, bank, myVotes?}.
    static ZTQueenCandidateModel* createFromFMS(const QVariant& record, QObject* parent = nullptr);
    void importFromFMS(const QVariantMap& record);

    ZTUser* user() const { return m_user; }
    void setUser(ZTUser* user);
    QString userId() const;
    QString votesText() const { return getVotesText(votes(), myVotes()); }

    // "120", or "121 / 1" with my own stakes.
    static QString getVotesText(int votes, int myVotes);

signals:
    void userChanged();
    void votesTextChanged();

private:
    QPointer<ZTUser> m_user;
};

using CandidateList = ObjectListModel<ZTQueenCandidateModel>;

// The election box of one election. States "loading" (until the first reply) and "normal".
class BoxQueen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the tops popup")
    Q_PROPERTY(bool isFemaleVotings READ isFemaleVotings CONSTANT)
    Q_PROPERTY(ZTUser* queen READ queen NOTIFY queenChanged)
    ZT_PROPERTY(int, totalMoney, setTotalMoney, 0)
    ZT_PROPERTY(int, maxStake, setMaxStake, 0)
    ZT_PROPERTY(int, seconds, setSeconds, 0)
    ZT_PROPERTY(QString, state, setState, QStringLiteral("loading"))
    Q_PROPERTY(QObject* provider READ providerObject CONSTANT)
    Q_PROPERTY(QString coronationTime READ coronationTime NOTIFY secondsChanged)
    Q_PROPERTY(QString coronationTimeDescr READ coronationTimeDescr NOTIFY secondsChanged)
public:
    static constexpr qint64 TICK_MS = 1000;
    static constexpr int RELOAD_EVERY_S = 25;
    static constexpr int STAKE_COINS = 500; // what one stake costs, for the statistics

    // The result codes of "makeRoyalStake".
    enum StakeCode {
        NO_MONEY = 1,
        CANDIDATE_FULL = 2,
        LOW_REPUTATION = 3,
        GUEST = 8,
        COUNTING = 10,
    };

    explicit BoxQueen(bool isFemaleVotings, QObject* parent = nullptr);
    ~BoxQueen() override;

    bool isFemaleVotings() const { return m_female; }
    ZTUser* queen() const { return m_queen; }
    CandidateList& provider() { return *m_provider; }
    QObject* providerObject() const;
    bool timerRunning() const { return Timers::isActive(timeSI); }
    QString coronationTime() const { return getCoronationTime(seconds()); }
    QString coronationTimeDescr() const { return getCoronationTimeDescr(seconds()); }

    Q_INVOKABLE void loadData();
    Q_INVOKABLE void onRemove();
    void addQueenStake(int bank, const QString& userId, const QVariant& newUser);
    void removeQueenCandidate(const QString& userId);
    // The reply of "getQueenCandidates".
    void fill(const QVariantMap& reply);

    // My stake on myself; a row's stake on its candidate.
    Q_INVOKABLE void participate();
    Q_INVOKABLE void vote(ZTQueenCandidateModel* candidate);

    static QString getCoronationTime(int seconds);
    static QString getCoronationTimeDescr(int seconds);
    // The stars of the candidate at `index` of `count`, highest bank first.
    static int starsAt(int index, int count);
    // The popup of a refused stake; false for a code that counts as success.
    static bool reactToStakeCode(int code);

    TimerId timeSI = 0;

signals:
    void queenChanged();

private:
    void tick();
    void requestList();
    void sortByVotes();
    void applyReply(const QVariantMap& reply);
    void stake(ZTUser* user, std::function<void()> onSuccess);

    bool m_female;
    QPointer<ZTUser> m_queen;
    CandidateList* m_provider;
};

// The election rules.
class ZTPopUpQueenRulers : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Layout/Queen/ZTPopUpQueenRulers.qml")
public:
    static constexpr int WIDTH = 400;
    using ZTPopup::ZTPopup;
};

// What both win popups share: the winner, the prize and fame of the win and the sponsors by
// stake, built once when the sponsors are set (a list or a map of candidate records).
class ZTPopUpWinBase : public ZTPopup
{
    Q_OBJECT
    Q_PROPERTY(ZTUser* queen READ queen WRITE setQueen NOTIFY fieldsChanged)
    Q_PROPERTY(QVariant sponsors READ sponsors WRITE setSponsors NOTIFY fieldsChanged)
    Q_PROPERTY(int prize MEMBER prize NOTIFY fieldsChanged)
    Q_PROPERTY(int fame MEMBER fame NOTIFY fieldsChanged)
    Q_PROPERTY(QObject* provider READ providerObject CONSTANT)
    Q_PROPERTY(bool isKing READ isKing CONSTANT)
public:
    static constexpr int WIDTH = 500;
    static constexpr int HEIGHT = 500;

    ZTUser* queen() const { return m_queen; }
    void setQueen(ZTUser* user);
    QVariant sponsors() const { return m_sponsors; }
    void setSponsors(const QVariant& sponsors);
    CandidateList& provider() { return *m_provider; }
    QObject* providerObject() const;
    virtual bool isKing() const = 0;

    Q_INVOKABLE void openRules();

    int prize = 0;
    int fame = 0;

protected:
    explicit ZTPopUpWinBase(QObject* parent);

private:
    QPointer<ZTUser> m_queen;
    QVariant m_sponsors;
    CandidateList* m_provider;
};

class ZTPopUpKingWin : public ZTPopUpWinBase
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Layout/Queen/ZTPopUpWin.qml")
public:
    explicit ZTPopUpKingWin(QObject* parent = nullptr)
        : ZTPopUpWinBase(parent)
    {}
    bool isKing() const override { return true; }
};

class ZTPopUpQueenWin : public ZTPopUpWinBase
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Layout/Queen/ZTPopUpWin.qml")
public:
    explicit ZTPopUpQueenWin(QObject* parent = nullptr)
        : ZTPopUpWinBase(parent)
    {}
    bool isKing() const override { return false; }
};
