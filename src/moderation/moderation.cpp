/*
 * Checks and sends a chat ban, turns the server's reply into messages, and fills the list of
 * moderators. Moderation::ban prices the ban through PopupBan::getPrice, compares it with the own
 * money, sends the request and hides the current popup without waiting for the answer.
 * PopupPoliceList asks once for the records of the ids in ServerState, keeps the pending load in
 * m_pack until onLoaded, and then offers its rows to selectRow.
 */
#include "moderation/moderation.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "core/serverstate.h"
#include "layout/chat/ztchat.h"
#include "moderation/moderationcallbacks.h"
#include "user/userloadergae.h"
#include "translator/qntallymere.h"
#include "user/achievementmodel.h"
#include "user/ztuserme.h"

#include <QPointer>

void Moderation::ban(int basePrice, ZTUser* user, int kind, bool anonymous)
{
    AppContext* app = AppContext::get();
    if (!app || !user)
        return;
    ZTUserMe* me = app->me;
    const int price = PopupBan::getPrice(basePrice, user, me->id(), anonymous);
    // Exactly enough money passes. Too little ends here, with no request sent and the current
    // popup not hidden by this method.
    if (price > me->money()) {
        SharedPopups::noMoney();
        return;
    }
    const QString room = ZTChat::currentRoomId();
    if (!room.isEmpty()) {
        app->call(
            QStringLiteral("ban"),
            [price](const QVariant& reply) {
            AppContext* app = AppContext::get();
            // Only code 1 earns points and counts coins as spent, with the price fixed at the
            // click; codes without a case, such as 0 or 9, pass in silence.
            switch (reply.toInt()) {
            case 1:
                if (app && app->me->achievements())
                    app->me->achievements()->addAchievPoints(AchievementModel::BAN_MONEY, price);
                Statistic::trackCoinsSpent(QStringLiteral("ban"), price);
                break;
            case 2:
                SharedPopups::system(QStringLiteral("this_user_banned_already"));
                break;
            case 3:
                SharedPopups::noMoney();
                break;
            case 4:
                SharedPopups::system(QStringLiteral("sorry_an_error_happened"));
                break;
            case 5:
                SharedPopups::system(QStringLiteral("cant_ban_yourself"));
                break;
            case 6:
                SharedPopups::system(QStringLiteral("cant_ban_admin"));
                break;
            case 7:
                SharedPopups::system(QStringLiteral("you_are_banned_and_cant_ban"));
                break;
            case 8:
                SharedPopups::guest();
                break;
            case 10:
                SharedPopups::system(QStringLiteral("ban_more_than_two_days_not_allowed"));
                break;
            case 12:
                SharedPopups::system(QStringLiteral("member_is_not_in_chat_now"));
                break;
            default:
                break;
            }
            },
            {user->id(), kind, room, anonymous, me->nick(), me->id()});
    }
    if (ZTPopup* p = app->popuper->currentPopup())
        p->hide();
    // Told only after the hide above, which is meant for the popup that was open and not for this
    // message.
    if (room.isEmpty())
        SharedPopups::system(QStringLiteral("ban_needs_open_room"));
}

PopUpModeratorRemoveByRec::PopUpModeratorRemoveByRec(QObject* parent)
    : ZTPopup(parent)
{}

void PopUpModeratorRemoveByRec::setUserObject(QObject* u)
{
    auto* record = qobject_cast<ZTUser*>(u);
    if (user == record)
        return;
    user = record;
    emit userChanged();
}

PopupPoliceList::PopupPoliceList(QObject* parent)
    : ZTPopup(parent)
{}

PopupPoliceList::~PopupPoliceList()
{
    // onLoaded clears m_pack, so a load is stopped here only while it is still pending.
    if (m_pack)
        UserLoaderGAE::stopLoadUsers(m_pack);
}

void PopupPoliceList::contentReady()
{
    if (m_asked)
        return;
    m_asked = true;
    QVariantMap ids;
    const QMap<QString, int>& map = ServerState::instance()->moderators();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        ids.insert(it.key(), it.value());
    if (ids.isEmpty()) {
        // With no ids there is nothing to load; the usual path is taken with an empty result, so
        // the state still becomes "empty".
        onLoaded({});
        return;
    }
    QPointer<PopupPoliceList> self(this);
    m_pack = UserLoaderGAE::loadUsers(ids, [self](const QMap<QString, ZTUser*>& users) {
        if (self)
            self->onLoaded(users);
    });
}

void PopupPoliceList::onLoaded(const QMap<QString, ZTUser*>& users)
{
    m_pack.reset();
    // Ids whose record came back null get no row; the rest stand in the order of their ids, as
    // QMap iterates by key.
    QList<ZTUser*> rows;
    for (auto it = users.constBegin(); it != users.constEnd(); ++it)
        if (it.value())
            rows.append(it.value());
    m_users.assign(rows);
    m_state = rows.isEmpty() ? QStringLiteral("empty") : QStringLiteral("normal");
    emit stateChanged();
}

void PopupPoliceList::selectRow(int index)
{
    ZTUser* u = m_users.at(index);
    // A second click on the selected row is ignored and does not call the hook again.
    if (!u || index == m_selected)
        return;
    m_selected = index;
    emit selectedIndexChanged();
    ModerationHooks::get().showUserActions(u);
}
