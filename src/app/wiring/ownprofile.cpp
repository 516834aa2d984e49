// The own profile: the popup with its pages, the navigator's page switch, and the log-out
// and log reading the pages ask of the application.
#include "app/wiring/wiring_p.h"

#include "app/deeplinks/deeplinks.h"
#include "layout/chat/messagerender.h"
#include "layout/user/meuserinfo.h"
#include "layout/user/pagemeuserinfo.h"
#include "layout/user/sociallinks.h"
#include "layout/user/userlists.h"
#include "log/pagelogmoney.h"
#include "mobile/shellevents.h"
#include "user/ztuserme.h"
#include "utils/str.h"

namespace Wiring {

namespace {
// One view serves the three user lists; they differ only in the page object behind it.
const QUrl kUsersView(QStringLiteral("qrc:/ZT/Layout/User/PageUsersView.qml"));

// Builds the page entry from the class alone. No third function is given, so these pages have
// nothing to save, unlike "edit_links" below.
template<class Page>
MeUserInfoPages::Page usersPage()
{
    return {kUsersView, [](PopUpMeUserInfo* popup) -> QObject* { return new Page(popup); }};
}
} // namespace

// The application argument is unused: hooks that need it get it through withApp when they are
// called, not when they are installed.
void installOwnProfile(ZT*)
{
    AppHooks& h = AppHooks::get();
    // Two separate hooks: this one only sends the log-out event to the shell, while logOut below
    // ends the session in the application. Neither calls the other here.
    h.shellLogOut = [] { ShellEvents::sendAuth(ShellEvents::AUTH_LOG_OUT); };
    h.logOut = [] { withApp([](ZT* a) { a->logOut(); }); };
    h.getLog = [](const QString& id, const QString& type, AppHooks::LogHandler handler, const QString& cursor) {
        DeepLinks::getLog(id, type, std::move(handler), cursor);
    };

    registerPopup<PopUpMeUserInfo>("PopUpMeUserInfo");
    // The page is set through a static call, so the popup argument is ignored. The name is the key
    // a page was added under, for example "fans" or "activity".
    PopUpNavigator::setOwnProfilePage = [](ZTPopup*, const QString& page) { PopUpMeUserInfo::setCurrentPage(page); };

    MeUserInfoPages::add(QStringLiteral("info"),
                         {QUrl(QStringLiteral("qrc:/ZT/Layout/User/PageMeUserInfo.qml")),
                          [](PopUpMeUserInfo* popup) -> QObject* { return new PageMeUserInfo(popup); }});
    MeUserInfoPages::add(QStringLiteral("activity"),
                         {QUrl(QStringLiteral("qrc:/ZT/Log/PageLogMoney.qml")), [](PopUpMeUserInfo* popup) -> QObject* {
                              auto* page = new PageLogMoney(popup);
                              // The user and the title are set before start(), so the page has
                              // both when it begins its work. The user is read when the page is
                              // made, so each new page gets the current own record.
                              page->setUser(withApp([](ZT* a) { return a->me; }));
                              page->setTitle(Str::getBase(QStringLiteral("me_info_activity")));
                              page->start();
                              return page;
                          }});
    // The log's present pictures are the chat's: the presents catalogue answers both.
    PageLogMoney::services().presentIcon = [](const QString& kind) {
        // Read at each call, not copied at installation, so it does not matter whether the
        // presents wiring ran before this one. Until it is set, the test below avoids calling an
        // empty function, which would throw, and uses a default kind instead.
        const auto& presentKind = MessageRender::services().presentKind;
        // The second argument, the symbol, stays empty because the log passes only a kind. A kind
        // that was not found gives an empty picture.
        const MessageRender::PresentKind k = presentKind ? presentKind(kind, {}) : MessageRender::PresentKind{};
        return k.found ? k.icon : SmartPicture{};
    };
    MeUserInfoPages::add(QStringLiteral("subscriptions"), usersPage<PageSubscriptions>());
    MeUserInfoPages::add(QStringLiteral("fans"), usersPage<PageFans>());
    MeUserInfoPages::add(QStringLiteral("friends"), usersPage<PageFriends>());
    MeUserInfoPages::add(QStringLiteral("edit_links"), {QUrl(QStringLiteral("qrc:/ZT/Layout/User/PageLinksView.qml")),
                                                        [](PopUpMeUserInfo* popup) -> QObject* {
                                                            // The page starts from the links the popup holds at
                                                            // this moment. Edits go back through the third
                                                            // function, which receives the page as a plain
                                                            // QObject and so casts it before saving; any other
                                                            // object is ignored.
                                                            auto* page = new PageEditSocialLinks(popup);
                                                            page->setLinks(popup->socialLinks());
                                                            return page;
                                                        },
                                                        [](QObject* page) {
        if (auto* links = qobject_cast<PageEditSocialLinks*>(page))
            links->save();
                                                        }});
}

} // namespace Wiring
