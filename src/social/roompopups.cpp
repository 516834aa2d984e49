/*
 * Shares a user's room through links and copied text, and carries out the clicks of the room menu.
 * The share popup keeps link, user, preview and title, and puts them together when a network is
 * chosen. The menu takes the room's owner from ZTDisplayStream for sharing but its own user for
 * tips, and passes game and join clicks to the main display area.
 */
#include "social/roompopups.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/ztdisplaystream.h"
#include "social/socialhooks.h"
#include "utils/str.h"

PopUpSharing::PopUpSharing(QObject* parent)
    : ZTPopup(parent)
{}

void PopUpSharing::setLink(const QString& link)
{
    m_link = link;
    emit fieldsChanged();
}

void PopUpSharing::setUser(ZTUser* user)
{
    m_user = user;
    emit fieldsChanged();
}

QString PopUpSharing::previewURL() const
{
    // A preview set from outside wins. Otherwise the user's broadcast is looked up at each read,
    // so the result can change without a setter call.
    if (!m_previewURL.isEmpty())
        return m_previewURL;
    Broadcast* any = m_user ? Broadcasts::getAnyBroadcastByUid(m_user->id()) : nullptr;
    return any ? any->previewURL() : QString();
}

void PopUpSharing::setPreviewURL(const QString& url)
{
    m_previewURL = url;
    emit fieldsChanged();
}

void PopUpSharing::setVkTitle(const QString& title)
{
    m_vkTitle = title;
    emit fieldsChanged();
}

QString PopUpSharing::shareTitle() const
{
    if (!m_vkTitle.isEmpty())
        return m_vkTitle;
    return Str::getBase(QStringLiteral("watch_user_own_show_on_zelvara"), {m_user ? m_user->nick() : QString()});
}

ShareLinks::ShareFields PopUpSharing::fields() const
{
    // One context serves both links, so they agree with each other. Without a user the uid is
    // empty, which share() rules out beforehand.
    const ShareContext c = ShareContext::current();
    const QString uid = m_user ? m_user->id() : QString();
    ShareLinks::ShareFields f;
    f.link = m_link;
    f.siteLink = ShareLinks::getLinkKostip(c, uid);
    f.pageLink = ShareLinks::getLink(c, uid);
    f.picture = previewURL();
    f.title = shareTitle();
    f.description = Str::getBase(QStringLiteral("zelvara_is_service_for_creating_your_own_reality_shows"));
    f.hashtags = Str::getBase(QStringLiteral("zelvara_twitter_hashtags"));
    return f;
}

void PopUpSharing::share(int network)
{
    // The number arrives as a plain int, so it is checked before the cast. Facebook and Twitter
    // are the bounds, so a network added outside them would be refused.
    if (!m_user || network < ShareLinks::Facebook || network > ShareLinks::Twitter)
        return;
    SocialHooks::get().openUrl(ShareLinks::networkUrl(ShareLinks::Network(network), fields()));
}

void PopUpSharing::copySiteLink()
{
    if (m_user)
        SocialHooks::get().copyText(ShareLinks::getLinkKostip(ShareContext::current(), m_user->id()));
}

void PopUpSharing::copyBlogCode()
{
    if (m_user)
        SocialHooks::get().copyText(ShareLinks::getBlogCode(ShareContext::current(), m_user->id()));
}

void PopUpSharing::openPartner()
{
    // The slash is added if missing, so "site" and "site/" both give "site/ru/partner".
    QString site = ShareContext::current().platformSite;
    if (!site.endsWith(QLatin1Char('/')))
        site += QLatin1Char('/');
    SocialHooks::get().openUrl(QUrl(site + QStringLiteral("ru/partner")));
}

PopUpSharing* PopUpSharing::forRoom(ZTUser* owner, QObject* parent)
{
    auto* popup = new PopUpSharing(parent);
    popup->setUser(owner);
    // Without an owner the link stays empty and share() does nothing.
    popup->setLink(owner ? ShareLinks::getRefLink(owner->id()) : QString());
    return popup;
}

PopUpRoomActions::PopUpRoomActions(QObject* parent)
    : ZTPopup(parent)
{}

void PopUpRoomActions::setUser(ZTUser* user)
{
    m_user = user;
    emit fieldsChanged();
}

void PopUpRoomActions::shareClick()
{
    AppContext* app = AppContext::get();
    // The owner is read before the menu closes. The new popup gets the popuper as its parent, not
    // this menu, so it does not depend on the menu's lifetime.
    ZTUser* owner = ZTDisplayStream::ownerUser;
    hide();
    if (!app || !app->popuper || !owner)
        return;
    app->popuper->show(PopUpSharing::forRoom(owner, app->popuper));
}

void PopUpRoomActions::tipsClick()
{
    // The weak copy avoids reading a member after hide(), and it turns null if the user is
    // destroyed meanwhile, so no tips open then.
    QPointer<ZTUser> user = m_user;
    hide();
    if (user)
        SocialHooks::get().showTips(user);
}

bool PopUpRoomActions::gamesAvailable() const { return ZTDisplayStream::gamesAvailable(); }

void PopUpRoomActions::gameClick()
{
    // Without a main display area the click is dropped. The menu is not hidden here, unlike in
    // shareClick() and tipsClick().
    if (ZTDisplayStream* area = ZTDisplayStream::main())
        area->onGameClick();
}

void PopUpRoomActions::joinClick()
{
    if (ZTDisplayStream* area = ZTDisplayStream::main())
        area->onJoinClick();
}
