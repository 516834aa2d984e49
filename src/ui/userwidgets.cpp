/*
 * Drives the avatar, the nick line and the friend row that QML draws. Each accepts a user object
 * or works from a user id, for which UiContext delivers the record; the avatar and the row then
 * ask BitmapLoaderManager for the picture. Answers can arrive after the widget has moved on to
 * another user, so the callbacks compare the id or address they were started for with the current
 * one. The avatar and the nick line also watch fields of their user and recompute in
 * userFieldChanged.
 */
#include "ui/userwidgets.h"

#include "core/serverstate.h"
#include "ui/bitmaploadermanager.h"
#include "ui/icons.h"
#include "ui/uicontext.h"
#include "utils/str.h"
#include "utils/strqml.h"

// --- Avatar ---------------------------------------------------------------------------------

AvatarLogic::AvatarLogic(QObject* parent)
    : QObject(parent)
{}

// Pairs with the load in setUrl. Every change of address unloads the former one, so only the
// current address is left to give up here.
AvatarLogic::~AvatarLogic() { BitmapLoaderManager::unload(m_url, this); }

void AvatarLogic::setLook(const QString& look)
{
    if (m_look == look)
        return;
    m_look = look;
    emit lookChanged();
}

void AvatarLogic::setUrl(const QString& url)
{
    // Setting the same address again does nothing, so a picture that failed is not asked for again
    // until the address has changed in between.
    if (url == m_url)
        return;
    // The loading look is the plain fill: the previous picture goes at once.
    setLook(QStringLiteral("loading"));
    // Has to come before m_url is overwritten, because the old address tells the loader which
    // request to give up.
    BitmapLoaderManager::unload(m_url, this);
    m_url = url;
    emit urlChanged();
    if (!m_source.isNull()) {
        m_source = QImage();
        emit sourceChanged();
    }
    // With an empty address the look stays "loading" until someone calls setSource, as the
    // anonymous branch of userFieldChanged does.
    if (url.isEmpty())
        return;
    // The lambda keeps its own copy of the address, so picture() can tell which request is being
    // answered.
    BitmapLoaderManager::load(
        url, this, [this, url](const QImage& img) { picture(url, img); }, true);
}

void AvatarLogic::picture(const QString& forUrl, const QImage& img)
{
    // If the address went from A to B before A's picture came, forUrl is A and m_url is B, and A's
    // picture is dropped.
    if (forUrl != m_url)
        return;
    QImage shown = img;
    // A photo that could not be had: the letter picture of the nick, when there is one.
    if (shown.isNull() && !UserFields::flag(m_user, "isAnonim")) {
        const QString nick = UserFields::text(m_user, "nick");
        if (!nick.isEmpty())
            shown = AvatarGenerator::generate(nick, BitmapLoaderManager::AVATAR_SIZE, BitmapLoaderManager::AVATAR_SIZE);
    }
    // Reached with a null image too, for instance when the nick is empty, so a failed load still
    // ends the "loading" look.
    setSource(shown);
}

// Takes only the avatar address from the loaded record. m_user is not touched, so an avatar that
// was given just an id does not become clickable.
void AvatarLogic::setUserId(const QString& id)
{
    if (id == m_userId)
        return;
    m_userId = id;
    emit userIdChanged();
    if (id.isEmpty())
        return;
    UiContext::loadUser(id, this, [this](QObject* user) {
        // m_userId is read when the answer comes, not when the load starts, so an answer for an
        // earlier id fails this comparison.
        if (!user || UserFields::text(user, "id") != m_userId)
            return;
        setUrl(UserFields::text(user, "avatar"));
    });
}

void AvatarLogic::setUser(QObject* user)
{
    if (user == m_user)
        return;
    // Connections to the former user must go first, or its changes would still trigger updates
    // here.
    for (const auto& c : std::as_const(m_watch))
        disconnect(c);
    m_watch.clear();
    m_user = user;
    emit userChanged();
    if (!user)
        return;
    m_watch = UserFields::watch(user, this, {"avatar", "isAnonim"});
    // The connections only report later changes, so the current values are applied by hand once.
    userFieldChanged();
}

void AvatarLogic::userFieldChanged()
{
    if (!m_user)
        return;
    // The order matters in this branch: clearing the address gives up any photo under way and sets
    // "loading", then setSource shows the anonymous picture and sets "normal".
    if (UserFields::flag(m_user, "isAnonim")) {
        // Behind the anonymous nick nobody shows their photo or letter.
        setUrl(QString());
        setSource(AvatarGenerator::anonymous(BitmapLoaderManager::AVATAR_SIZE, BitmapLoaderManager::AVATAR_SIZE));
        m_anonymousShown = true;
        return;
    }
    // The anonymous picture is shown with an empty m_url. If the user's avatar is empty too,
    // setUrl below returns early, so without this step the anonymous picture would stay.
    if (std::exchange(m_anonymousShown, false)) {
        // The anonymous picture goes; the user's own loads in its place.
        m_source = QImage();
        emit sourceChanged();
        setLook(QStringLiteral("loading"));
    }
    setUrl(UserFields::text(m_user, "avatar"));
}

// Also the write path of the QML property. Any picture set, even the same one again, emits
// sourceChanged and turns "loading" or "over" into "normal".
void AvatarLogic::setSource(const QImage& img)
{
    m_source = img;
    emit sourceChanged();
    setLook(QStringLiteral("normal"));
}

void AvatarLogic::pointerOver()
{
    // Hovering counts only once a picture is settled. During "loading" it is ignored, so the look
    // cannot become "over" before setSource has run.
    if (m_look == QLatin1String("normal"))
        setLook(QStringLiteral("over"));
}

void AvatarLogic::pointerOut()
{
    if (m_look == QLatin1String("over"))
        setLook(QStringLiteral("normal"));
}

bool AvatarLogic::click()
{
    if (!m_user)
        return false;
    UiContext::showUserActions(m_user);
    return true;
}

// --- Nick -----------------------------------------------------------------------------------

UserNickLogic::UserNickLogic(QObject* parent)
    : QObject(parent)
{
    // The anonymous nick is a text of the bundle: follow language changes.
    connect(StrQml::instance(), &StrQml::revisionChanged, this, &UserNickLogic::userFieldChanged);
    // Badges follow the crowns and moderators without any field of the user changing.
    connect(ServerState::instance(), &ServerState::rolesChanged, this, &UserNickLogic::userFieldChanged);
}

QString UserNickLogic::getIcon(const QString& defaultIcon, const QString& queenId, const QString& kingId,
                               const QString& userId, bool anonymous)
{
    // The order of the tests is the precedence. Anonymity comes first so that no role badge gives
    // the user away, and a moderator who also holds a crown shows the moderator badge.
    if (anonymous)
        return QStringLiteral("question_white");
    if (ServerState::instance()->isSherif(userId))
        return QStringLiteral("chat_moder_sherif");
    if (ServerState::instance()->isPermModerator(userId))
        return QStringLiteral("chat_moder_perm");
    // Without the empty check, a user with no id would match a queen id that is not set, since
    // both are empty strings.
    if (!userId.isEmpty() && userId == queenId)
        return QStringLiteral("crown_18x16");
    if (!userId.isEmpty() && userId == kingId)
        return QStringLiteral("king_18x16");
    return defaultIcon;
}

QString UserNickLogic::getNick(const QString& nick, bool anonymous)
{
    if (anonymous)
        return Str::getBase(QStringLiteral("somebody"));
    return nick.isEmpty() ? QStringLiteral(" ") : nick;
}

QColor UserNickLogic::getColor(bool online, const QColor& offline, const QColor& onlineColor)
{
    return online ? onlineColor : offline;
}

void UserNickLogic::setUser(QObject* user)
{
    if (user == m_user)
        return;
    for (const auto& c : std::as_const(m_watch))
        disconnect(c);
    m_watch.clear();
    m_user = user;
    m_watch = UserFields::watch(user, this, {"id", "nick", "online", "isAnonim", "icon", "isPro"});
    emit userChanged();
    userFieldChanged();
}

void UserNickLogic::setUserId(const QString& id)
{
    if (id == m_userId)
        return;
    m_userId = id;
    emit userIdChanged();
    // An empty id clears the line at once. A late answer for the former id is then ignored,
    // because it no longer equals m_userId.
    if (id.isEmpty()) {
        setUser(nullptr);
        return;
    }
    UiContext::loadUser(id, this, [this](QObject* user) {
        if (user && UserFields::text(user, "id") == m_userId)
            setUser(user);
    });
}

void UserNickLogic::setTextColor(const QColor& c)
{
    // There is no equality check: each write recomputes the line, and the shownChanged emitted
    // there is also this property's notify signal.
    m_textColor = c;
    userFieldChanged();
}

void UserNickLogic::setTextOnlineColor(const QColor& c)
{
    m_textOnlineColor = c;
    userFieldChanged();
}

QString UserNickLogic::iconUrl() const { return Icons::url(m_icon); }

void UserNickLogic::setHovered(bool on)
{
    if (m_hovered == on)
        return;
    m_hovered = on;
    emit hoveredChanged();
}

// Sets icon, nick, colour and PRO mark before the single shownChanged, so bindings do not see a
// mix of old and new values. Without a user the line falls back to a blank nick in the offline
// colour.
void UserNickLogic::userFieldChanged()
{
    const QObject* u = m_user;
    if (!u) {
        m_icon.clear();
        m_nick = QStringLiteral(" ");
        m_color = m_textColor;
        m_isPro = false;
    } else {
        const bool anonim = UserFields::flag(u, "isAnonim");
        QString fameIcon = UserFields::text(u, "icon");
        if (fameIcon.isEmpty())
            fameIcon = QStringLiteral("fame_0");
        const ServerState* state = ServerState::instance();
        m_icon = getIcon(fameIcon, state->queenId(), state->kingId(), UserFields::text(u, "id"), anonim);
        m_nick = getNick(UserFields::text(u, "nick"), anonim);
        // Presence still colours the nick of an anonymous user, while the PRO mark below is
        // withheld.
        m_color = getColor(UserFields::flag(u, "online"), m_textColor, m_textOnlineColor);
        m_isPro = !anonim && UserFields::flag(u, "isPro");
    }
    emit shownChanged();
}

void UserNickLogic::showMenu()
{
    if (!m_user)
        return;
    if (UserFields::flag(m_user, "isAnonim"))
        UiContext::showAnonim(m_user);
    else
        UiContext::showUserActions(m_user);
}

// --- Friend row -----------------------------------------------------------------------------

FriendItemLogic::FriendItemLogic(QObject* parent)
    : QObject(parent)
{}

QString FriendItemLogic::currentId() const { return UserFields::text(m_data, "id"); }

void FriendItemLogic::setData(QObject* user)
{
    // Gives up the former picture while its address is still known. There is no check for the same
    // user, so setting it again restarts the loading.
    BitmapLoaderManager::unload(m_pendingAddress, this);
    m_pendingAddress.clear();
    m_data = user;
    emit dataChanged();
    m_look = QStringLiteral("loading");
    m_source = QImage();
    // Look and source share this notify signal, so both are assigned before it is emitted.
    emit lookChanged();
    if (!user)
        return;
    // The id is copied for the callbacks, because m_data may point to another user by the time
    // they run.
    const QString id = UserFields::text(user, "id");
    UiContext::loadUser(id, this, [this, id](QObject* loaded) {
        if (!m_data || currentId() != id || !loaded)
            return;
        const QString avatar = UserFields::text(loaded, "avatar");
        if (avatar.isEmpty())
            return;
        // Stored before the load call, so that even an answer given within that call finds it and
        // clears it. It is non-empty only while a picture is awaited.
        m_pendingAddress = avatar;
        BitmapLoaderManager::load(
            avatar, this,
            [this, id](const QImage& img) {
            // The row may have been reused between the record's arrival and the picture's, so the
            // id is compared a second time.
            if (!m_data || currentId() != id)
                return;
            m_pendingAddress.clear();
            QImage shown = img;
            // A photo that could not be had: the letter picture of the nick.
            if (shown.isNull()) {
                const QString nick = UserFields::text(m_data, "nick");
                if (nick.isEmpty())
                    return;
                shown = AvatarGenerator::generate(nick, BitmapLoaderManager::AVATAR_SIZE, BitmapLoaderManager::AVATAR_SIZE);
            }
            m_source = shown;
            m_look = QStringLiteral("normal");
            emit lookChanged();
            },
            true);
    });
}
