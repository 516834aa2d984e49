/*
 * Turns clicks on the casino control and its settings popup into server calls, and the reply codes
 * into message popups or statistics events. Who is clicking decides the call: the bank's owner
 * runs the game, a viewer with a stake withdraws it, any other viewer places one. No reply handler
 * here changes the bound game record; the texts are computed from that record each time they are
 * read. The GameReplies helpers sort out guests and malformed replies first, so that the handlers
 * can work with plain numbers.
 */
#include "game/casinobut.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "game/ztgamemodel.h"
#include "translator/qntallymere.h"
#include "user/ztuserme.h"
#include "utils/str.h"

namespace GameReplies {
int code(const QVariant& reply)
{
    // Text is refused before the conversion, because toInt would read the string "3" as code 3.
    if (reply.typeId() == QMetaType::QString)
        return -1;
    bool ok = false;
    const int c = reply.toInt(&ok);
    return ok ? c : -1;
}

bool isGuest(const QVariant& reply)
{
    return reply.typeId() == QMetaType::QString && reply.toString() == QLatin1String("guest");
}

// On true the prompt has already been shown, so the caller only has to return.
bool stopGuest()
{
    AppContext* app = AppContext::get();
    if (app && app->me && !app->me->isGuest())
        return false;
    SharedPopups::guest();
    return true;
}
} // namespace GameReplies

namespace {
QString myId()
{
    AppContext* app = AppContext::get();
    return app && app->me ? app->me->id() : QString();
}
} // namespace

CasinoBut::CasinoBut(QObject* parent)
    : QObject(parent)
{}

QObject* CasinoBut::gameObject() const { return m_game.data(); }

void CasinoBut::setGame(QObject* game)
{
    // An object of another type casts to null and therefore unbinds the control, just as a null
    // game does.
    auto* casino = qobject_cast<ZTGameModelCasino*>(game);
    if (m_game == casino)
        return;
    // Has to come before m_game is overwritten; otherwise the old record's destruction would still
    // signal a text change here.
    if (m_game)
        m_game->disconnect(this);
    m_game = casino;
    // QPointers are cleared before destroyed is emitted, so texts read again on this signal
    // already see no game: the state text is empty and the main text is the betting one.
    if (casino)
        connect(casino, &QObject::destroyed, this, [this] { emit textsChanged(); });
    emit gameChanged();
    emit textsChanged();
}

void CasinoBut::setShowed(bool on)
{
    if (m_showed == on)
        return;
    m_showed = on;
    emit showedChanged();
}

void CasinoBut::setPointerState(const QString& state)
{
    if (m_pointerState == state)
        return;
    m_pointerState = state;
    emit pointerStateChanged();
}

bool CasinoBut::isOwner() const
{
    const QString me = myId();
    // The empty test keeps a missing own user from matching a game whose owner id is empty too.
    return m_game && !me.isEmpty() && m_game->ownerId() == me;
}

QString CasinoBut::getMainText() const
{
    // Ownership is tested before the stake, in the same order as in onMainClick, so the label
    // agrees with what a click does.
    if (isOwner())
        return Str::getBase(QStringLiteral("play_bank_in"));
    if (m_game && m_game->isMeStake())
        return Str::getBase(QStringLiteral("cancel_bet"));
    return Str::getBase(QStringLiteral("make_bet_p"));
}

QString CasinoBut::getStateText() const
{
    if (!m_game)
        return {};
    const QString bank = Str::getBase(QStringLiteral("at_bank_prefix_p"), {m_game->money()});
    if (!m_game->isJackpot())
        return bank;
    // With a jackpot both texts are shown, the jackpot first, parted by " | ".
    return Str::getBase(QStringLiteral("jackpot_p"), {m_game->jackpot()}) + QStringLiteral(" | ") + bank;
}

void CasinoBut::onMainClick()
{
    // Comes before the game test, so a guest gets the log-in prompt even when no game is bound.
    if (GameReplies::stopGuest())
        return;
    AppContext* app = AppContext::get();
    if (!m_game || !app)
        return;
    const QString owner = m_game->ownerId();
    if (isOwner()) {
        app->call(
            QStringLiteral("callGame"),
            [](const QVariant& reply) {
            // Tested before the code, which would be -1 for "guest" and pass without any message.
            if (GameReplies::isGuest(reply))
                return SharedPopups::guest();
            const int c = GameReplies::code(reply);
            if (c == 1)
                SharedPopups::system(QStringLiteral("too_little_money_in_bank"));
            else if (c == 3)
                Statistic::trackEvent(QStringLiteral("game_action"), QStringLiteral("casino_run"));
            },
            {QStringLiteral("run"), owner});
        return;
    }
    // Copied at the click and captured by value, so the reply books this price even if the record
    // has changed or gone by then.
    const double price = m_game->stakePrice();
    if (m_game->isMeStake()) {
        app->call(
            QStringLiteral("callGame"),
            [price](const QVariant& reply) {
            if (GameReplies::isGuest(reply))
                return SharedPopups::guest();
            const int c = GameReplies::code(reply);
            // Code 2 is the stake given back. It is booked as negative spending: a stake of 50
            // counted as 50 is cancelled by -50.
            if (c == 1)
                SharedPopups::system(QStringLiteral("you_didt_make_bet"));
            else if (c == 2)
                Statistic::trackCoinsSpent(QStringLiteral("game_casino"), -price, QStringLiteral("remove_stake"));
            },
            {QStringLiteral("removeStake"), owner});
        return;
    }
    app->call(
        QStringLiteral("callGame"),
        [price](const QVariant& reply) {
        if (GameReplies::isGuest(reply))
            return SharedPopups::guest();
        // Code 4 is the accepted stake and the only one booked as spending. The other listed codes
        // open a popup, and an unknown code or -1 does nothing.
        switch (GameReplies::code(reply)) {
        case 1:
            return SharedPopups::system(QStringLiteral("you_already_made_bet"));
        case 2:
            return SharedPopups::noMoney();
        case 3:
            return SharedPopups::system(QStringLiteral("you_banned_and_cant_bet"));
        case 5:
            return SharedPopups::system(QStringLiteral("you_arent_invited"));
        case 4:
            return Statistic::trackCoinsSpent(QStringLiteral("game_casino"), price, QStringLiteral("stake"));
        default:
            return;
        }
        },
        {QStringLiteral("addStake"), owner});
}

void CasinoBut::onEndClick()
{
    AppContext* app = AppContext::get();
    if (!m_game || !app)
        return;
    if (m_game->isJackpot()) {
        app->call(QStringLiteral("stopGame"));
        return;
    }
    if (app->popuper) {
        // The popup gets its game before it is shown, so its view starts with the record in place.
        auto* settings = new PopUpCasinoSettings(app->popuper);
        settings->setGame(m_game);
        app->popuper->show(settings);
    }
}

PopUpCasinoSettings::PopUpCasinoSettings(QObject* parent)
    : ZTPopup(parent)
{}

QObject* PopUpCasinoSettings::gameObject() const { return m_game.data(); }

void PopUpCasinoSettings::setGame(QObject* game)
{
    m_game = qobject_cast<ZTGameModelCasino*>(game);
    emit gameChanged();
}

void PopUpCasinoSettings::buyJackpot()
{
    AppContext* app = AppContext::get();
    if (!app)
        return;
    // The reply may come after the popup has been closed and deleted. The guarded pointer skips
    // hide() then, while the result is still reported, as that needs no popup.
    QPointer<PopUpCasinoSettings> self(this);
    app->call(QStringLiteral("buyJackpot"), [self](const QVariant& reply) {
        // Closes on whatever reply comes, before a message popup is opened for codes 1 to 4.
        if (self)
            self->hide();
        switch (GameReplies::code(reply)) {
        case 1:
            return SharedPopups::system(QStringLiteral("you_didt_start_game"));
        case 2:
            return SharedPopups::system(QStringLiteral("you_didt_start_casino"));
        case 3:
            return SharedPopups::system(QStringLiteral("you_already_buught_jackpot"));
        case 4:
            return SharedPopups::noMoney();
        default:
            return;
        }
    });
}

void PopUpCasinoSettings::endGame()
{
    // Closes at once without waiting for the server, and the reply to "stopGame" is not looked at.
    hide();
    if (AppContext* app = AppContext::get())
        app->call(QStringLiteral("stopGame"));
}
