#pragma once

// The tops popup: the queen and king elections, the weekly tops of users and the legions
// rating, one page per tab of the class-wide bar "BarKings".
//
//   PopUpNavigator::open("PopUpTopUsers", {});   // opens on the tab picked last ("queen" first)
//   tops->bar()->setSelected("users");           // the page is made on first entry and loads
//   tops->addQueenStake(150, id, {});            // a push, for the queen box when it exists
//
// Leaving an election tab stops that box's countdown; coming back reloads it. Closing the
// popup stops both; parking it under another popup does not. Pages load only once my own id
// is known.

#include "app/layout/popup/ztpopup.h"
#include "layout/legions/legionmodel.h"
#include "layout/queen/queen.h"
#include "user/ztuser.h"
#include "ui/tablinebar.h"
#include "utils/objectlistmodel.h"
#include "utils/property.h"

#include <QDateTime>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QUrl>
#include <QtQml/qqmlregistration.h>


// One row of a weekly top: the user's value for the week, its text and the user.
class WeeklyTopRow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("rows come from the weekly tops")
    Q_PROPERTY(double idx MEMBER idx CONSTANT)
    Q_PROPERTY(QString value MEMBER value CONSTANT)
    Q_PROPERTY(ZTUser* user READ user CONSTANT)
public:
    WeeklyTopRow(double idx, QString value, ZTUser* user, QObject* parent = nullptr);
    ZTUser* user() const { return m_user; }

    double idx = 0;
    QString value;

private:
    QPointer<ZTUser> m_user;
};

using WeeklyTopRows = ObjectListModel<WeeklyTopRow>;

// The weekly tops page: eight lists, one per achievement kind, and the time left until the
// week closes (Monday 00:00 in the service's time zone, by the server's clock).
class RatingUsers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the tops popup")
    ZT_PROPERTY(QString, state, setState, QStringLiteral("loading"))
    ZT_PROPERTY(QString, txtTimeLeft, setTxtTimeLeft)
    Q_PROPERTY(QStringList kinds READ kinds CONSTANT)
public:
    static constexpr int MIN_SECONDS_LEFT = 3600;

    explicit RatingUsers(QObject* parent = nullptr);

    // The eight kinds in the page's order.
    static QStringList kinds();
    // The rows of a kind ("punish_money", ...): `<kind>Provider` of the page.
    Q_INVOKABLE QObject* providerOf(const QString& kind) const;
    WeeklyTopRows* rows(const QString& kind) const { return m_rows.value(kind); }

    Q_INVOKABLE void loadData();
    // The reply of "get_weekly_top".
    void fill(const QVariantMap& reply);

    // Seconds from `now` (in the service's zone) to the next Monday 00:00 there, at least an hour.
    static int secondsToClose(const QDateTime& now);
    // The same from the server's clock in the zone of the setting.
    static int secondsToClose();

private:
    QHash<QString, WeeklyTopRows*> m_rows;
};

// The legions by fame, highest first; a record whose figures arrive late moves when they do.
class RatingLegions : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the tops popup")
    ZT_PROPERTY(QString, state, setState, QStringLiteral("loading"))
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit RatingLegions(QObject* parent = nullptr);

    int count() const { return rowCount(); }
    Q_INVOKABLE LegionModel* legionAt(int row) const;

    Q_INVOKABLE void loadData();
    // The reply of "getLegions": legion objects.
    void fill(const QVariant& reply);

signals:
    void countChanged();

private:
    ObjectListModel<LegionModel>* m_source;
};

class PopUpTopUsers : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Layout/Queen/PopUpTopUsers.qml")
    Q_PROPERTY(TabLineState* bar READ bar CONSTANT)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(BoxQueen* queen READ queenBox NOTIFY pagesChanged)
    Q_PROPERTY(BoxQueen* king READ kingBox NOTIFY pagesChanged)
    Q_PROPERTY(RatingUsers* user READ userPage NOTIFY pagesChanged)
    Q_PROPERTY(RatingLegions* legion READ legionPage NOTIFY pagesChanged)
    Q_PROPERTY(bool helpVisible READ helpVisible NOTIFY stateChanged)
public:
    static constexpr int WIDTH = 800;
    static constexpr int HEIGHT = 600;
    static inline const QString BAR_NAME = QStringLiteral("BarKings");
    static inline const QString HELP_PATH = QStringLiteral("support/solutions/articles/1000176216--");

    explicit PopUpTopUsers(QObject* parent = nullptr);
    ~PopUpTopUsers() override;

    static TabLineState* bar();
    QString state() const { return m_state; }
    BoxQueen* queenBox() const { return m_queen; }
    BoxQueen* kingBox() const { return m_king; }
    RatingUsers* userPage() const { return m_user; }
    RatingLegions* legionPage() const { return m_legion; }
    bool helpVisible() const;

    // Loads the page of the current state, if it exists.
    Q_INVOKABLE void UpdateData();
    Q_INVOKABLE void openHelp();
    // The help article, when its address may be opened (http(s) on an allowed host).
    static QUrl helpUrl();

    void addKingStake(int bank, const QString& userId, const QVariant& newUser);
    void addQueenStake(int bank, const QString& userId, const QVariant& newUser);
    void removeKingCandidate(const QString& userId);
    void removeQueenCandidate(const QString& userId);

signals:
    void stateChanged();
    void pagesChanged();

protected:
    void cleanUp() override;

private:
    void enter(const QString& state);
    void makePage(const QString& state);

    QString m_state;
    QPointer<BoxQueen> m_queen;
    QPointer<BoxQueen> m_king;
    QPointer<RatingUsers> m_user;
    QPointer<RatingLegions> m_legion;
    QMetaObject::Connection m_waitForId;
};
