/*
 * Offers three fixed tips for one user and opens the matching payment page in the browser. The
 * user's platform id decides whether paying is possible, and pay() turns a button index into an
 * item, then into an address. Item and id are checked again when the address is built, so pay()
 * doesn't rely on canPay().
 */
#include "programme/tips.h"

#include "core/preloaderconfig.h"
#include "core/sharedpopups.h"
#include "platform/web/webplatform.h"
#include "user/ztuser.h"
#include "utils/str.h"

#include <QRegularExpression>
#include <QUrlQuery>

PopUpSendTips::PopUpSendTips(QObject* parent)
    : ZTPopup(parent)
{
    setTitle(Str::getBase(QStringLiteral("tips_title")));
}

void PopUpSendTips::setUser(ZTUser* user)
{
    if (m_user == user)
        return;
    // The former user's watch ends first; otherwise a change of that user's id would still emit
    // userChanged here.
    disconnect(m_idWatch);
    m_user = user;
    if (user)
        m_idWatch = connect(user, &ZTUser::zelvara_idChanged, this, &PopUpSendTips::userChanged);
    emit userChanged();
}

QStringList PopUpSendTips::items() { return {QStringLiteral("i4"), QStringLiteral("i5"), QStringLiteral("i6")}; }

QVariantList PopUpSendTips::buttons()
{
    const QStringList labels{Str::getBase(QStringLiteral("tips_item_i4")), Str::getBase(QStringLiteral("tips_item_i5")),
                             Str::getBase(QStringLiteral("tips_item_i6"))};
    QVariantList out;
    // Labels are matched to items by position, so a new item needs its label at the same index;
    // without one the label is empty.
    for (int i = 0; i < items().size(); ++i)
        out.append(QVariantMap{{QStringLiteral("item"), items().at(i)}, {QStringLiteral("label"), labels.value(i)}});
    return out;
}

bool PopUpSendTips::isPlatformId(const QString& id)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,20}\\z"));
    return digits.match(id).hasMatch();
}

bool PopUpSendTips::canPay() const { return m_user && isPlatformId(m_user->zelvara_id()); }

QString PopUpSendTips::blockedReason() const
{
    return canPay() ? QString() : Str::getBase(QStringLiteral("tips_no_platform_id"));
}

QUrl PopUpSendTips::paymentAddress(const QString& item, const QString& platformId)
{
    // The item goes into the path as it is, so only the listed ones pass. Item "i5" and id "42"
    // give a path ending in "i5" and the query "to-userid=42".
    if (!items().contains(item) || !isPlatformId(platformId))
        return {};
    // "wq" is the application's code at the platform; the "*" stands in the path as it is.
    QUrl url(PreloaderConfig::ZELVARA_SITE_URL() + QStringLiteral("payments/dialogbox/wq/*/") + item);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("to-userid"), platformId);
    url.setQuery(query);
    return url;
}

void PopUpSendTips::pay(int index)
{
    if (!m_user || index < 0 || index >= items().size())
        return;
    const QUrl url = paymentAddress(items().at(index), m_user->zelvara_id());
    // A user without a numeric id ends here silently; blockedReason() holds the text for that
    // case.
    if (!url.isValid())
        return;
    if (!WebPlatform::openInBrowser(url))
        SharedPopups::system(QStringLiteral("tips_browser_failed"));
}
