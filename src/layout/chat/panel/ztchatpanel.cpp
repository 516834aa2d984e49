/*
 * Joins the chat's line list and its input bar, and supplies the texts and clicks of the ban and
 * enchantment bars. The panel makes both parts, introduces them to each other and forwards the
 * registry's showRoom signal to the list. For the soft keyboard it asks the host repeatedly
 * through a static hook until onSoftKeyboardSize brings a height, which goes into ZTChat and is
 * saved there for later requests. ChatBanInfo loads the banner's record when his nick is unknown,
 * then raises a revision so that the text can be built again.
 */
#include "layout/chat/panel/ztchatpanel.h"

#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "core/staticreset.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QPointer>
#include <cmath>

// Shared by every panel. While they are empty, no keyboard question goes out and the scale counts
// as 1.
std::function<void()> ZTChatPanel::askHostKeyboard;
std::function<double()> ZTChatPanel::scaleFactor;

namespace {
void resetPanelHooks()
{
    ZTChatPanel::askHostKeyboard = nullptr;
    ZTChatPanel::scaleFactor = nullptr;
}
} // namespace
ZT_STATIC_RESET(resetPanelHooks)

ZTChatPanel::ZTChatPanel(QObject* parent)
    : QObject(parent)
    , render(new ChatRender(this))
    , input(new ZTChatInput(this))
{
    // Each side holds the other by a weak pointer, so the order in which Qt deletes these two
    // children does not matter.
    render->setInput(input);
    input->setRender(render);
    connect(ZTChat::notifier(), &ZTChat::showRoom, render, [this](ChatRoom* room) { render->showRoom(room); });
    // A room that became current before this panel existed has already sent its signal, so it is
    // fetched here.
    if (ZTChat::currentRoom())
        render->showRoom(ZTChat::currentRoom());
}

void ZTChatPanel::newestLineClicked() { render->goDown(true, true); }

QObject* ZTChatPanel::meObject() const
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

QString ZTChatPanel::effectTitle() const
{
    AppContext* app = AppContext::get();
    if (!app || !app->me)
        return {};
    // The record the enchantments subsystem made: its caster and kind.
    QString caster;
    QString name;
    // The record is read through named properties. A missing record, caster or slot leaves its
    // text empty, and getTitle then picks the wording without a caster.
    if (QObject* record = app->me->currentEffect()) {
        if (QObject* from = record->property("from").value<QObject*>())
            caster = from->property("nick").toString();
        if (QObject* slot = record->property("slot").value<QObject*>())
            name = slot->property("rodTitle").toString();
    }
    return ChatEffectInfo::getTitle(caster, name, app->me->effectTime());
}

// The poll calls back into this object and must end with it.
ZTChatPanel::~ZTChatPanel() { Timers::cancel(m_poll); }

QString ZTChatPanel::getInRoomKey(int count)
{
    return count > 0 ? QStringLiteral("in_prison") : QStringLiteral("in_room");
}

bool ZTChatPanel::getBarVisible()
{
    const auto& nav = RoomNavigator::services();
    const QString state = nav.layoutState ? nav.layoutState() : QString();
    // Without a navigator hook the state is empty, and the bar stays hidden.
    return state == QLatin1String("scene") || state == QLatin1String("my") || state == QLatin1String("myScene");
}

void ZTChatPanel::AskKeyBoardSize()
{
    if (ZTChat::softKeyboardHeight() != 0)
        return;
    // A height learnt earlier is used at once, without asking the host again.
    if (ZTChat::softKeyboardSavedHeight() != 0) {
        ZTChat::setSoftKeyboardHeight(ZTChat::softKeyboardSavedHeight());
        return;
    }
    // A second request replaces a running poll, so two never run side by side and the count starts
    // afresh.
    Timers::cancel(m_poll);
    m_asks = 0;
    m_poll = Timers::every(
        KEYBOARD_ASK_MS,
        [this] {
        // Counted before asking: the run that reaches KEYBOARD_ASKS stops the timer but still
        // asks, so the host gets exactly that many questions if no height arrives.
        if (++m_asks >= KEYBOARD_ASKS)
            Timers::cancel(m_poll);
        if (askHostKeyboard)
            askHostKeyboard();
        },
        this);
}

void ZTChatPanel::onSoftKeyboardSize(double keyboardHeight)
{
    // Zero or a non-finite number is no answer, so the poll goes on.
    if (keyboardHeight == 0 || !std::isfinite(keyboardHeight))
        return;
    // The factor never falls below 1: a height of 600 becomes 300 at scale 2 and stays 600 at
    // scale 0.5.
    const double scale = scaleFactor ? qMax(1.0, scaleFactor()) : 1.0;
    ZTChat::setSoftKeyboardSavedHeight(keyboardHeight / scale);
    ZTChat::setSoftKeyboardHeight(keyboardHeight / scale);
    Timers::cancel(m_poll);
}

ChatBanInfo::ChatBanInfo(QObject* parent)
    : QObject(parent)
{}

void ChatBanInfo::setUser(QObject* userObject)
{
    auto* user = qobject_cast<ZTUser*>(userObject);
    if (m_user == user)
        return;
    // Without this, ban changes of the previous user would go on calling askBanner.
    for (const auto& c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
    m_user = user;
    if (user) {
        m_links << connect(user, &ZTUser::banUserIdChanged, this, &ChatBanInfo::askBanner);
        m_links << connect(user, &ZTUser::banTimeChanged, this, &ChatBanInfo::askBanner);
    }
    // The user may already be banned when he is set, and then no change signal would follow.
    askBanner();
    emit userChanged();
}

void ChatBanInfo::askBanner()
{
    if (!m_user || m_user->banTime() <= 0)
        return;
    const QString id = m_user->banUserId();
    if (id.isEmpty() || m_asked.contains(id))
        return;
    // A directory entry that still has the placeholder nick does not count as known and is loaded.
    if (PoolUsers::contains(id) && PoolUsers::getUserById(id)->nick() != ZTChatMessage::UNKNOWN_NICK)
        return;
    // Once per banner: a record the directory cannot give is not asked for again.
    m_asked.insert(id);
    // The answer may come after this object is gone; the weak pointer lets the callback notice.
    QPointer<ChatBanInfo> self(this);
    UserLoaderGAE::load(id, [self](ZTUser*) {
        if (!self)
            return;
        // Raised whether or not a user was delivered, since the callback does not look at its
        // argument.
        ++self->m_revision;
        emit self->revisionChanged();
    });
}

QString ChatBanInfo::getBanText(double seconds, const QString& bannerId) const
{
    // Rounded up, so a running ban never reads 0 minutes: 1 second gives 1, 60 give 1 and 61 give
    // 2. A non-finite time gives 0.
    const qint64 minutes = std::isfinite(seconds) ? qint64(std::ceil(seconds / 60)) : 0;
    ZTUser* banner = !bannerId.isEmpty() && PoolUsers::contains(bannerId) ? PoolUsers::getUserById(bannerId) : nullptr;
    if (banner && banner->nick() != ZTChatMessage::UNKNOWN_NICK)
        return Str::getBase(QStringLiteral("ban_you_for_free_now"), {minutes, banner->nick()});
    return Str::getBase(QStringLiteral("somebody_ban_you_for_free_now"), {minutes});
}

void ChatBanInfo::click()
{
    if (ChatRoom::services().openPopup)
        ChatRoom::services().openPopup(QStringLiteral("ZTPopupOutBan"), {});
}

ChatEffectInfo::ChatEffectInfo(QObject* parent)
    : QObject(parent)
{}

QString ChatEffectInfo::getTitle(const QString& casterNick, const QString& effectName, const QVariant& time)
{
    if (casterNick.isEmpty())
        return Str::getBase(QStringLiteral("someone_has_turned_you_into"), {effectName, time});
    // Lower-cased before the nick goes in, so "Ann" keeps her capital while an effect name "Frog"
    // becomes "frog".
    QString text = Str::getBase(QStringLiteral("turn_you_to_p"), {effectName, time}).toLower();
    return text.replace(QStringLiteral("%nick%"), casterNick);
}

void ChatEffectInfo::click()
{
    if (ChatRoom::services().openPopup)
        ChatRoom::services().openPopup(QStringLiteral("PopUpClearEffect"), {});
}

void ZTChatPanel::setCurrentState(const QString& s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit currentStateChanged();
}
