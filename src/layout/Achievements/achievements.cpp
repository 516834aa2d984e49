/*
 * Turns a user's achievement counters into an ordered list of cards, and shows those cards in a
 * list, in a popup with all of a user's achievements and in a popup for a newly reached level. A
 * card is identified by its state and level, and the two joined give its look, which selects the
 * picture. The list asks the user to load the counters when they are absent and builds once they
 * arrive. Clicking a card that has a user opens the achievements popup scrolled to that card. The
 * server push takes a separate path and makes its single card from the name it receives.
 */
#include "layout/Achievements/achievements.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "translator/qntallymere.h"
#include "user/achievementmodel.h"
#include "user/ztuser.h"
#include "utils/functionutils.h"
#include "utils/str.h"
#include "utils/wordutils.h"

#include <QHash>
#include <optional>

namespace {

// kTop is matched as a prefix, so every "top_..." state takes the weekly branch; kLvl and kEtc are
// compared whole.
const QString kTop = QStringLiteral("top");
const QString kLvl = QStringLiteral("lvl");
const QString kEtc = QStringLiteral("etc");
constexpr int kContain = 4; // ListView.Contain / GridView.Contain

// Takes over the popup: without a popuper it is deleted here, so a caller must fill it beforehand
// and not touch it afterwards.
void show(ZTPopup* popup)
{
    if (AppContext* a = AppContext::get(); a && a->popuper)
        a->popuper->show(popup);
    else
        delete popup;
}

// Null when there is no context or no popuper. The popup then has no parent to free it, and show()
// deletes it.
QObject* popupParent()
{
    AppContext* a = AppContext::get();
    return a ? static_cast<QObject*>(a->popuper) : nullptr;
}

// Look name to picture, for every view; the full card alone has the divider ("etc1", no
// picture but a look of its own, the icon area collapsed).
const QHash<QString, QString>& pictures()
{
    // Filled on the first call and only read after that.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        t.insert(QStringLiteral("lvl1"), QStringLiteral("leaf"));
        const QList<QPair<QString, QString>> kinds{
            {AchievementModel::SENDED_LIKES, QStringLiteral("thumb_%1")},
            {AchievementModel::RECEIVED_LIKES, QStringLiteral("like_%1")},
            {AchievementModel::MINUTES_TRANSLATED, QStringLiteral("time_%1")},
            {AchievementModel::BUY_MONEY, QStringLiteral("gifts_%1")},
            {AchievementModel::BAN_MONEY, QStringLiteral("ban_%1")},
            {AchievementModel::BAN_OUT, QStringLiteral("prison_break_0%1")},
            {AchievementModel::RECEIVE_PRESENTS, QStringLiteral("gift_collector_0%1")},
        };
        for (const auto& [kind, pattern] : kinds)
            for (int n = 1; n <= 4; ++n)
                t.insert(kind + QString::number(n), pattern.arg(n));
        // This kind has five levels and its pictures count from 0, so level 1 takes punish_0 and
        // level 5 takes punish_4.
        for (int n = 1; n <= 5; ++n)
            t.insert(AchievementModel::PUNISH_MONEY + QString::number(n), QStringLiteral("punish_%1").arg(n - 1));
        const QList<QPair<QString, QString>> tops{
            {AchievementModel::RECEIVED_LIKES, QStringLiteral("wt_06")},
            {AchievementModel::SENDED_LIKES, QStringLiteral("wt_07")},
            {AchievementModel::BUY_MONEY, QStringLiteral("wt_04")},
            {AchievementModel::MINUTES_TRANSLATED, QStringLiteral("wt_03")},
            {AchievementModel::PUNISH_MONEY, QStringLiteral("wt_01")},
            {AchievementModel::BAN_MONEY, QStringLiteral("wt_05")},
            {AchievementModel::BAN_OUT, QStringLiteral("prison_break_05")},
            {AchievementModel::RECEIVE_PRESENTS, QStringLiteral("gift_collector_05")},
        };
        // The keys end in 0 because weekly cards are made with level 0, so their look() ends in
        // that digit.
        for (const auto& [kind, picture] : tops)
            t.insert(QStringLiteral("top_") + kind + QLatin1Char('0'), picture);
        return t;
    }();
    return table;
}

// The limit of a level (from 1) of a kind; none beyond the table or for a state without one.
std::optional<qint64> limitOf(const QString& kind, int lvl)
{
    const QList<qint64> limits = AchievementModel::table(kind + QStringLiteral("Limits"));
    // Levels count from 1 and the list from 0. With four limits, level 4 reads index 3, while
    // levels 0, 5 and the -1 of an unreadable push give none.
    if (lvl < 1 || lvl > limits.size())
        return std::nullopt;
    return limits.at(lvl - 1);
}

} // namespace

// --- the card ----------------------------------------------------------------------------

achieveRendererData::achieveRendererData(const QString& state, int lvl, const QVariant& value, bool showDescription,
                                         ZTUser* user, const QVariant& maxVal, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_lvl(lvl)
    , m_value(value)
    , m_showDescription(showDescription)
    , m_user(user)
{
    // FROM_TABLE is swapped for the level's limit, and if the table has none maxVal stays null.
    // Any other value is stored as given, null included.
    if (maxVal.isValid() && !maxVal.isNull() && maxVal.toLongLong() == FROM_TABLE) {
        if (const auto limit = limitOf(state, lvl))
            m_maxVal = *limit;
    } else {
        m_maxVal = maxVal;
    }
    // Only a card with a non-zero maxVal gets a reward, so the reached and weekly cards, built
    // without one, have none.
    if (m_maxVal.isValid() && m_maxVal.toDouble() != 0) {
        const QList<qint64> rewards = AchievementModel::table(state + QStringLiteral("Rewards"));
        if (lvl >= 1 && lvl <= rewards.size())
            m_reward = rewards.at(lvl - 1);
    }
    // The look and the three picture addresses are computed on each read from state and level, so
    // a change of either has to be announced through lookChanged.
    connect(this, &achieveRendererData::stateChanged, this, &achieveRendererData::lookChanged);
    connect(this, &achieveRendererData::lvlChanged, this, &achieveRendererData::lookChanged);
}

ZTUser* achieveRendererData::user() const { return m_user; }

QString achieveRendererData::look() const { return state() + QString::number(lvl()); }

// Weekly titles drop the four characters of "top_" and ignore the level: "top_ban_out" reads
// "wt_ban_out". The other states keep it, as in "ach_lvl1" or "ach_buy_money2".
QString achieveRendererData::getTitle(const QString& state, int lvl)
{
    if (state.startsWith(kTop))
        return Str::getBase(QStringLiteral("wt_") + state.mid(4));
    if (state == kLvl)
        return Str::getBase(QStringLiteral("ach_lvl") + QString::number(lvl));
    return Str::getBase(QStringLiteral("ach_") + state + QString::number(lvl));
}

QString achieveRendererData::countedWord(qint64 n)
{
    if (Str::isEN())
        return n == 1 ? QStringLiteral(" time") : QStringLiteral(" times");
    // The remainder keeps the value within int while leaving the last six digits as they were:
    // 1000021 becomes 21.
    return WordUtils::getCorrectWord(int(n % 1000000), {Str::getBase(QStringLiteral("ach_times_one")),
                                                        Str::getBase(QStringLiteral("ach_times_few")),
                                                        Str::getBase(QStringLiteral("ach_times_many"))});
}

// The state comes from the caller, but the level, maxVal and description mode are this card's own.
// The value appears only in the weekly and level texts; the other kinds name a limit instead.
QString achieveRendererData::getText(const QString& state, const QVariant& value) const
{
    if (state.startsWith(kTop)) {
        const qint64 n = value.toLongLong();
        return Str::getBase(state + QStringLiteral("_descr"), {QString::number(n) + countedWord(n)});
    }
    if (state == kLvl)
        return Str::getBase(QStringLiteral("descr_lvl"), {value});
    if (state == kEtc)
        return {};
    // A reached card names its level's threshold, an in-progress one the threshold to reach.
    const QVariant limit = limitOf(state, lvl()).has_value() ? QVariant(*limitOf(state, lvl())) : QVariant();
    // Having a description is not enough to count as in progress: reached cards may show one too,
    // but ShowAchievements gives them no maxVal, so they take the "achiev_" text.
    const bool inProgress = maxVal().isValid() && maxVal().toDouble() != 0 && showDescription();
    return Str::getBase((inProgress ? QStringLiteral("need_") : QStringLiteral("achiev_")) + state,
                        {limit.isValid() ? QVariant(Str::formNum(limit.toDouble())) : QVariant()});
}

// A look that is not in the table, such as the divider's or one with an unknown level, yields an
// empty name, not an error.
QString achieveRendererData::picture(const QString& look, int view)
{
    if (view == RewardPopup && look == QLatin1String("lvl1"))
        return {};
    return pictures().value(look);
}

QString achieveRendererData::pictureSource(const QString& look, int view)
{
    const QString name = picture(look, view);
    // An empty name must stay an empty address, or the view would be sent to a file called ".png".
    // "buy_money2" gives gifts_2.png.
    return name.isEmpty() ? QString() : QStringLiteral("qrc:/zt/achievements/%1.png").arg(name);
}

void achieveRendererData::openPopup()
{
    if (!m_user)
        return;
    // User and card are set before show(), which may delete the popup.
    auto* popup = new PopUpAchievements(popupParent());
    popup->setUser(m_user);
    popup->setRollTo(this);
    show(popup);
}

// --- the builder -------------------------------------------------------------------------

QList<achieveRendererData*> ShowAchievements(const AchievementModel& counters, ZTUser* user, bool showDescriptions,
                                             bool showAllAchivs, QObject* parent)
{
    using A = AchievementModel;
    // Reached and in-progress cards are collected apart, since one pass over a kind can yield both
    // and the divider has to stand between the two groups.
    QList<achieveRendererData*> received, inProgress;
    static const QStringList topOrder{A::RECEIVED_LIKES, A::SENDED_LIKES, A::BUY_MONEY, A::MINUTES_TRANSLATED,
                                      A::PUNISH_MONEY,   A::BAN_MONEY,    A::BAN_OUT,   A::RECEIVE_PRESENTS};
    for (const QString& kind : topOrder) {
        const QString state = QStringLiteral("top_") + kind;
        // A kind without weekly wins gets no card. Level 0 matches the picture keys, and the
        // missing maxVal leaves the card without a reward.
        if (const double wins = counters.value(state); wins != 0)
            received << new achieveRendererData(state, 0, wins, true, user, {}, parent);
    }
    static const QStringList kindOrder{A::BUY_MONEY, A::RECEIVED_LIKES, A::SENDED_LIKES, A::MINUTES_TRANSLATED,
                                       A::BAN_MONEY, A::PUNISH_MONEY,   A::BAN_OUT,      A::RECEIVE_PRESENTS};
    for (const QString& kind : kindOrder) {
        const double counter = counters.value(kind);
        const QList<qint64> limits = A::table(kind + QStringLiteral("Limits"));
        int reached = 0;
        for (int n = 1; n <= limits.size(); ++n) {
            const qint64 limit = limits.at(n - 1);
            // The limits must ascend, because the first one not reached ends the kind. With limits
            // 10, 100 and 1000, a counter of 150 reaches levels 1 and 2 and has level 3 in
            // progress. A counter equal to a limit has reached it.
            if (counter < double(limit)) {
                // At most one in-progress card per kind, for the next level. Its limit goes in as
                // maxVal, which brings the reward and the "need_" text.
                if (showDescriptions)
                    inProgress << new achieveRendererData(kind, n, counter, true, user, limit, parent);
                break;
            }
            reached = n;
            if (showAllAchivs) {
                // Lower levels show their own limit and only the last level of the table shows the
                // real counter: with limits 10, 100 and 1000, a counter of 5000 gives 10, 100 and
                // 5000.
                const QVariant value = n == limits.size() ? QVariant(counter) : QVariant(limit);
                // No user is passed, so a click on one of these cards opens nothing.
                received << new achieveRendererData(kind, n, value, showDescriptions, nullptr, {}, parent);
            }
        }
        // Outside show-all mode a kind is represented by its highest reached level alone, with the
        // real counter and a user to open the popup for.
        if (!showAllAchivs && reached >= 1)
            received << new achieveRendererData(kind, reached, counter, showDescriptions, user, {}, parent);
    }
    QList<achieveRendererData*> cards = received;
    if (!inProgress.isEmpty()) {
        // Level 1 makes the divider's look "etc1".
        cards << new achieveRendererData(kEtc, 1, {}, false, nullptr, {}, parent);
        cards << inProgress;
    }
    // In-progress cards count as content: a user who has reached nothing gets no level card in
    // description mode unless show-all is on.
    if (cards.isEmpty() || showAllAchivs)
        cards.prepend(new achieveRendererData(kLvl, 1, 1, showDescriptions, user, {}, parent));
    return cards;
}

// --- the list ----------------------------------------------------------------------------

AchievementsList::AchievementsList(QObject* parent)
    : QObject(parent)
    , m_cards(new ObjectListModel<achieveRendererData>(ObjectListModelBase::OwnsItems, this))
{}

AchievementsList::~AchievementsList() = default;

ZTUser* AchievementsList::user() const { return m_user; }

void AchievementsList::setUser(ZTUser* user)
{
    // Setting the same user again does not rebuild the cards.
    if (m_user == user)
        return;
    m_user = user;
    emit userChanged();
    // Another user's cards must not stay on screen.
    if (m_initialized)
        build();
}

void AchievementsList::setLayout(QObject* layout)
{
    if (m_layout == layout)
        return;
    m_layout = layout;
    emit layoutChanged();
}

// There is no check for an unchanged card, so setting the same one again scrolls again. The scroll
// is deferred and finds its card by then through a guarded pointer.
void AchievementsList::setRollTo(achieveRendererData* card)
{
    m_rollTo = card;
    emit rollToChanged();
    FunctionUtils::callLater(this, &AchievementsList::scrollToRollTo);
}

QObject* AchievementsList::achievementsDataObject() const { return m_cards; }

// QML calls this once the initial properties are set, so user and modes are in place whatever
// order they were written in. The flag goes up first, and from then on setUser() rebuilds by
// itself.
void AchievementsList::componentComplete()
{
    m_initialized = true;
    build();
}

void AchievementsList::build()
{
    m_cards->clear();
    // Makes replies to earlier requests stale. If the user changes while request 1 is pending,
    // this build becomes 2 and the late reply no longer matches.
    ++m_request;
    if (!m_user) {
        emit built();
        return;
    }
    // The list stays empty and built() is not emitted until the reply calls build() again. That
    // reply also checks that the counters are there, so a load that brought none does not start
    // another request in a loop.
    if (!m_user->achievements()) {
        QPointer<AchievementsList> self(this);
        const int request = m_request;
        QPointer<ZTUser> asked(m_user);
        m_user->loadAchievements([self, request, asked] {
            // Only the latest request of this list builds, and only for the user it asked about.
            if (self && self->m_request == request && self->m_user == asked && asked && asked->achievements())
                self->build();
        });
        return;
    }
    // The cards become children of the model, itself a child of the list, so none outlives the
    // list. The two modes are read at this moment.
    m_cards->assign(ShowAchievements(*m_user->achievements(), m_user, showDescriptions(), showAllAchivs(), m_cards));
    emit built();
}

void AchievementsList::scrollToRollTo()
{
    if (!m_rollTo)
        return;
    const QList<achieveRendererData*>& cards = m_cards->list();
    for (int i = 0; i < cards.size(); ++i) {
        // Compared by state and level, not by pointer, because rollTo is usually a copy or a card
        // from another view. Without a match the view stays where it is.
        if (cards.at(i)->state() == m_rollTo->state() && cards.at(i)->lvl() == m_rollTo->lvl()) {
            ensureIndexIsVisible(i);
            return;
        }
    }
}

void AchievementsList::ensureIndexIsVisible(int index)
{
    if (!m_layout)
        return;
    // Called by name, so the layout can be either kind of view. Contain moves it only if the item
    // is not fully visible.
    QMetaObject::invokeMethod(m_layout, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, kContain));
}

// --- the popups --------------------------------------------------------------------------

ZTUser* PopUpAchievements::user() const { return m_user; }

void PopUpAchievements::setUser(ZTUser* user)
{
    m_user = user;
    emit fieldsChanged();
}

void PopUpAchievements::setRollTo(achieveRendererData* card)
{
    // The clicked card belongs to a view that goes away when this popup parks its popup.
    delete m_rollTo;
    // The copy is owned by this popup. Its reward is not handed over, as the constructor works it
    // out again from state, level and maxVal.
    m_rollTo = card ? new achieveRendererData(card->state(), card->lvl(), card->value(), card->showDescription(),
                                              card->user(), card->maxVal(), this)
                    : nullptr;
    emit fieldsChanged();
}

NewAchievPopup::NewAchievPopup(QObject* parent)
    : ZTPopup(parent)
{
    setPadding(0, 0, paddingTop(), 24);
}

// Keeps a guarded pointer and does not take ownership; the caller gives the card a parent.
void NewAchievPopup::setAchieve(achieveRendererData* card)
{
    m_achieve = card;
    emit fieldsChanged();
}

QString NewAchievPopup::rewardText() const
{
    return Str::getBase(QStringLiteral("new_achiev_reward"), {Str::formNum(money), Str::formNum(fame)});
}

// Splits the name into kind and level: "punish_money5" becomes "punish_money" and 5. An unreadable
// level becomes -1, which has no limit, reward or picture.
void AchievementCallbacks::achieveReward(const QVariant& name, const QVariant& coins, const QVariant& fame)
{
    const QString code = name.toString();
    // The last character is the level digit; anything else there reads as no level.
    bool ok = false;
    const int level = code.right(1).toInt(&ok);
    auto* popup = new NewAchievPopup(popupParent());
    // Money and fame are plain members that announce nothing themselves, so they are set before
    // setAchieve(), whose fieldsChanged covers all the fields.
    popup->money = coins.toDouble();
    popup->fame = fame.toDouble();
    popup->setAchieve(new achieveRendererData(code.left(code.size() - 1), ok ? level : -1, 1000, true, nullptr,
                                              achieveRendererData::FROM_TABLE, popup));
    show(popup);
    // The popup may be gone by now, so the event uses the arguments. It is recorded even if
    // nothing could be shown.
    Statistic::trackEvent(QStringLiteral("rewards"), QStringLiteral("achieve_reward"), code, coins.toDouble());
}
