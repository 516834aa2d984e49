// Moderation: its callbacks, the police list and the moderators' tools, with the popups
// they open by class and the cloud call of the PRO grant.
#include "app/wiring/wiring_p.h"

#include "core/jsonapi.h"
#include "platform/net/replylimits.h"
#include "moderation/moderation.h"
#include "moderation/moderationcallbacks.h"
#include "layout/user/meuserinfo.h"
#include "moderation/tools/complaint.h"
#include "moderation/tools/moderactions.h"
#include "moderation/tools/pageprivs.h"
#include "moderation/tools/removedlog.h"
#include "moderation/tools/usereditor.h"
#include "user/ztuserme.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace Wiring {

namespace {
constexpr long long kComplaintTimeoutMs = 30000;
constexpr long long kComplaintReplyBytes = 64 * 1024;
} // namespace

void installModeration(ZT* app)
{
    addHandler(app, new ModerationCallbacks(app));

    registerPopup<PopupPoliceList>("PopupPoliceList");
    registerPopup<PopUpModeratorRemoveByRec>("PopUpModeratorRemoveByRec");
    registerPopup<PopupModerActions>("PopupModerActions");
    registerPopup<PopUpUserEdit>("PopUpUserEdit");
    registerPopup<PopUpRemoveMessage>("PopUpRemoveMessage");
    registerPopup<PopUpLog>("PopUpLog");
    registerPopup<PopUpComplaint>("PopUpComplaint");
    // Taken means a 2xx answer within the time and size limits; anything else failed.
    PopUpComplaint::services().post =
        [](const QNetworkRequest& request, const QByteArray& body, std::function<void(bool)> done) {
        QNetworkReply* reply = JSONAPI::network()->post(request, body);
        ReplyLimits::apply(reply, kComplaintTimeoutMs, kComplaintReplyBytes);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
            reply->deleteLater();
            if (done)
                done(ok);
        });
    };

    // The own profile's private messages, for the own user.
    MeUserInfoPages::add(QStringLiteral("privs"), {QUrl(QStringLiteral("qrc:/ZT/Moderation/Tools/PagePrivsView.qml")),
                                                   [](PopUpMeUserInfo* popup) -> QObject* {
                                                       auto* page = new PagePrivs(popup);
                                                       page->setUser(withApp([](ZT* a) -> ZTUser* { return a->me; }));
                                                       page->start();
                                                       return page;
                                                   }});

    ModerationHooks& hooks = ModerationHooks::get();
    hooks.openPopup = [](const QString& className, const QVariantMap& fields) {
        return PopUpNavigator::open(className, fields);
    };
    hooks.showUserActions = [](ZTUser* user) { PopUpNavigator::showUserActions(user); };

    PopupModerActions::Services& tools = PopupModerActions::services();
    tools.openPopup = [](const QString& className, const QVariantMap& fields) {
        PopUpNavigator::open(className, fields);
    };
    // A POST, so the session travels in the body; the reply is read as text.
    tools.enablePro = [](const QVariantMap& vars, std::function<void(const QString&)> done, std::function<void()> failed) {
        JSONAPI::POST(
            QStringLiteral("admin_enable_pro"), [done](const QVariant& reply) { done(reply.toString()); }, vars, false, failed);
    };
}

} // namespace Wiring
