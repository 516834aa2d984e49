#pragma once

// A user's achievement cards: the card model, the ordered card list of a user, the list's
// state behind its view, and the two popups (a user's achievements, a new level reached).
//
//   auto* card = new achieveRendererData("buy_money", 2, 600000, false, user);
//   card->getTitle(card->state(), card->lvl());        // the text of "ach_buy_money2"
//   achieveRendererData::picture(card->look(), achieveRendererData::FullCard); // "gifts_2"
//   QList<achieveRendererData*> cards = ShowAchievements(*counters, user, true, true, owner);
//
// Cards are made once and not changed afterwards; a list builds them again only when it is
// initialised, when the counters it asked for arrive, and when its user changes.

#include "app/layout/popup/ztpopup.h"
#include "user/ztuser.h"
#include "utils/objectlistmodel.h"
#include "utils/property.h"

#include <QList>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class AchievementModel;

// One card: a level of a kind (reached or in progress), a weekly-top card ("top_" + kind,
// level 0), the level card ("lvl") or the divider ("etc"). `value`, `maxVal` and `reward`
// are null when unset.
class achieveRendererData : public QObject
{
    Q_OBJECT
    // QML type names begin with a capital.
    QML_NAMED_ELEMENT(AchieveRendererData)
    QML_UNCREATABLE("cards are built by the achievements list and the reward push")
    ZT_PROPERTY(QString, state, setState)
    ZT_PROPERTY(int, lvl, setLvl, 1)
    ZT_PROPERTY(QVariant, value, setValue)
    ZT_PROPERTY(QVariant, maxVal, setMaxVal)
    ZT_PROPERTY(QVariant, reward, setReward)
    ZT_PROPERTY(bool, showDescription, setShowDescription, false)
    Q_PROPERTY(ZTUser* user READ user NOTIFY userChanged)
    Q_PROPERTY(QString look READ look NOTIFY lookChanged)
    // The picture's address in each view; empty where the view has no look for it.
    Q_PROPERTY(QString fullPicture READ fullPicture NOTIFY lookChanged)
    Q_PROPERTY(QString miniPicture READ miniPicture NOTIFY lookChanged)
    Q_PROPERTY(QString popupPicture READ popupPicture NOTIFY lookChanged)
public:
    // A `maxVal` asking for the limit of the card's own level in its kind's table.
    static constexpr qint64 FROM_TABLE = -1;
    enum View {
        FullCard, // AchievementRenderer: has the divider's look
        MiniIcon, // AchievementMiniRenderer
        RewardPopup, // NewAchievPopup: no level card, no divider
    };
    Q_ENUM(View)
    static constexpr int MINI_SIZE = 45; // the small icon's picture at rest
    static constexpr int MINI_SIZE_OVER = 50; // under the pointer

    explicit achieveRendererData(const QString& state, int lvl = 1, const QVariant& value = {}, bool showDescription = false,
                                 ZTUser* user = nullptr, const QVariant& maxVal = {}, QObject* parent = nullptr);

    ZTUser* user() const;
    // The state followed by the level in decimal ("buy_money3", "top_ban_out0", "lvl1").
    QString look() const;
    QString fullPicture() const { return pictureSource(look(), FullCard); }
    QString miniPicture() const { return pictureSource(look(), MiniIcon); }
    QString popupPicture() const { return pictureSource(look(), RewardPopup); }
    bool isWeeklyTop() const { return state().startsWith(QLatin1String("top")); }

    Q_INVOKABLE static QString getTitle(const QString& state, int lvl);
    Q_INVOKABLE QString getText(const QString& state, const QVariant& value) const;
    // The counted word after a number of weekly-top wins, beginning with a blank.
    static QString countedWord(qint64 n);
    // The picture of a look in a view, by name ("gifts_2"); empty when the view has none.
    Q_INVOKABLE static QString picture(const QString& look, int view);
    // The picture's address in the embedded assets; empty without one.
    Q_INVOKABLE static QString pictureSource(const QString& look, int view);

    // The user's achievements, scrolled to this card: a card without a user opens nothing.
    Q_INVOKABLE void openPopup();

signals:
    void userChanged();
    void lookChanged();

private:
    QPointer<ZTUser> m_user;
};

// The cards of a user in the order the list shows them: the level card (show-all, or when
// nothing else is there), the weekly-top cards, the reached cards by kind, then the divider
// and the in-progress cards (description mode only). The cards are children of `parent`.
QList<achieveRendererData*> ShowAchievements(const AchievementModel& counters, ZTUser* user, bool showDescriptions,
                                             bool showAllAchivs, QObject* parent);

// The state of one achievements view: the user, the two modes, the cards and the scroll to
// a card. `layout` is the view that arranges the cards (a ListView or GridView); without one
// nothing scrolls. The cards are built when the list is initialised (componentComplete), when
// counters it asked for arrive and when its user changes; later changes of the modes do not
// rebuild it.
class AchievementsList : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(AchievementsListState)
    Q_PROPERTY(ZTUser* user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(QObject* layout READ layout WRITE setLayout NOTIFY layoutChanged)
    ZT_PROPERTY(bool, showDescriptions, setShowDescriptions, false)
    ZT_PROPERTY(bool, showAllAchivs, setShowAllAchivs, false)
    Q_PROPERTY(achieveRendererData* rollTo READ rollTo WRITE setRollTo NOTIFY rollToChanged)
    Q_PROPERTY(QObject* achievementsData READ achievementsDataObject CONSTANT)
public:
    explicit AchievementsList(QObject* parent = nullptr);
    ~AchievementsList() override;

    ZTUser* user() const;
    void setUser(ZTUser* user);
    QObject* layout() const { return m_layout; }
    void setLayout(QObject* layout);
    achieveRendererData* rollTo() const { return m_rollTo; }
    void setRollTo(achieveRendererData* card);
    ObjectListModel<achieveRendererData>& achievementsData() { return *m_cards; }
    const ObjectListModel<achieveRendererData>& achievementsData() const { return *m_cards; }
    QObject* achievementsDataObject() const;
    bool initialized() const { return m_initialized; }

    void classBegin() override {}
    void componentComplete() override;

    // Builds the cards, or asks for the counters first when the user has none.
    void build();
    // Scrolls the layout so that the card at `index` shows (positionViewAtIndex, Contain).
    Q_INVOKABLE void ensureIndexIsVisible(int index);

signals:
    void userChanged();
    void layoutChanged();
    void rollToChanged();
    // After every build.
    void built();

private:
    void scrollToRollTo();

    QPointer<ZTUser> m_user;
    QPointer<QObject> m_layout;
    QPointer<achieveRendererData> m_rollTo;
    ObjectListModel<achieveRendererData>* m_cards;
    bool m_initialized = false;
    int m_request = 0; // the counters request whose reply may build
};

// A user's achievements, every level and the ones in progress, scrolled to `rollTo` (a copy
// of the card it is given, which outlives the view the card came from).
class PopUpAchievements : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Layout/Achievements/PopUpAchievements.qml")
    Q_PROPERTY(ZTUser* user READ user WRITE setUser NOTIFY fieldsChanged)
    Q_PROPERTY(achieveRendererData* rollTo READ rollTo WRITE setRollTo NOTIFY fieldsChanged)
public:
    static constexpr int WIDTH = 460;
    static constexpr int HEIGHT = 500;
    using ZTPopup::ZTPopup;
    ZTUser* user() const;
    void setUser(ZTUser* user);
    achieveRendererData* rollTo() const { return m_rollTo; }
    void setRollTo(achieveRendererData* card);

private:
    QPointer<ZTUser> m_user;
    QPointer<achieveRendererData> m_rollTo;
};

// A level reached, with the reward the server gave for it.
class NewAchievPopup : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Layout/Achievements/NewAchievPopup.qml")
    Q_PROPERTY(achieveRendererData* achieve READ achieve WRITE setAchieve NOTIFY fieldsChanged)
    Q_PROPERTY(double money MEMBER money NOTIFY fieldsChanged)
    Q_PROPERTY(double fame MEMBER fame NOTIFY fieldsChanged)
    Q_PROPERTY(QString rewardText READ rewardText NOTIFY fieldsChanged)
public:
    static constexpr int WIDTH = 350;
    static constexpr int HEIGHT = 250;
    explicit NewAchievPopup(QObject* parent = nullptr);
    achieveRendererData* achieve() const { return m_achieve; }
    void setAchieve(achieveRendererData* card);
    QString rewardText() const;

    double money = 0;
    double fame = 0;

private:
    QPointer<achieveRendererData> m_achieve;
};

// The chat server's push of a level reached.
class AchievementCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // `name` is the kind followed by one level digit ("punish_money5").
    Q_INVOKABLE void achieveReward(const QVariant& name, const QVariant& coins, const QVariant& fame);
};
