/*
 * Proposes, keeps and stores broadcast titles for the popups that ask for one. A popup's
 * constructor fills its class-wide title from the store, the field shows what getTitle() makes of
 * it, and a click puts the trimmed text into the class-wide title, sends the broadcast, hides the
 * popup and stores the text last. The live start and the title change hold separate titles in
 * memory and meet only through the store. The description popup takes no part in this and just
 * holds a user and a text.
 */
#include "broadcast-kinds/titlepopups.h"

#include "broadcast-kinds/broadcastkinds.h"
#include "broadcast-kinds/kindhooks.h"
#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "layout/display/broadcast.h"
#include "layout/display/displaycalls.h"
#include "layout/display/ztdisplaystream.h"
#include "platform/storage/localstore.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"
#include "utils/str.h"

namespace {
const QString kKey = QStringLiteral("lastBroadcastTitle");

// Null when there is no app context or it has no user; the callers test for that and fall back to
// texts that need no user.
ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

// The code becomes part of a text key: 7 is looked up as "co7".
QString countryName(int code) { return Str::getBase(QStringLiteral("co") + QString::number(code)); }
} // namespace

QString BroadcastTitles::storeName()
{
    // Built anew on each call, so a title is read and written under the id that is current at that
    // moment. Without a config the instance part is empty.
    AppContext* app = AppContext::get();
    const QString inst = app && app->config ? app->config->instId() : QString();
    return QStringLiteral("zt/") + inst + BroadcastKinds::myId();
}

QString BroadcastTitles::getDefaultTitle()
{
    ZTUserMe* m = me();
    if (!m)
        return Str::getBase(QStringLiteral("my_first_show"));
    const QString sexAge = ZTUser::getSexAgeStr(m->sex(), m->dob());
    if (!m->cityName().isEmpty())
        return sexAge + QStringLiteral(" – ") + m->cityName();
    // Country 0 counts as not set. The sex and age are never used alone, without a place after
    // them.
    if (m->country() != 0)
        return sexAge + QStringLiteral(" – ") + countryName(m->country());
    return Str::getBase(QStringLiteral("my_first_show"));
}

QString BroadcastTitles::getTitle(const QString& remembered)
{
    // The first-show text counts as no title, so a user whose city is known is offered the city
    // instead of it.
    if (!remembered.isEmpty() && remembered != Str::getBase(QStringLiteral("my_first_show")))
        return remembered;
    ZTUserMe* m = me();
    if (m && !m->cityName().isEmpty())
        return m->cityName();
    if (m && m->country() != 0)
        return countryName(m->country());
    return Str::getBase(QStringLiteral("my_first_show"));
}

void BroadcastTitles::restore(QString& title, const QString& errorPrefix)
{
    QString error;
    const QVariant stored = LocalStore::get(storeName())->value(kKey, &error);
    // A read error replaces even a title already held in memory, unlike an unusable stored value
    // below.
    if (!error.isEmpty()) {
        ZTUserMe* m = me();
        title = m ? m->nick() : QString();
        AppContext::setLastError(errorPrefix + error);
        return;
    }
    const QString text = stored.toString();
    // The test is case-sensitive and looks anywhere in the text: "null show" is skipped, "Null
    // show" is taken.
    if (!text.isEmpty() && !text.contains(QStringLiteral("null")))
        title = text;
}

void BroadcastTitles::remember(const QString& title, const QString& errorPrefix)
{
    // A stored default would freeze the age and city of that day. Skipping it leaves an earlier
    // stored title in place.
    if (title.isEmpty() || title == getDefaultTitle())
        return;
    QString error;
    if (!LocalStore::get(storeName())->setValue(kKey, title, &error))
        AppContext::setLastError(errorPrefix + error);
}

void SharedTitle::setValue(const QString& v)
{
    // An equal value emits nothing, so a listener that writes the title back cannot set off an
    // endless round of changes.
    if (v == m_value)
        return;
    m_value = v;
    emit changed();
}

namespace {
// The class-wide titles last for the run; tests start each one empty.
void resetTitles()
{
    PopUpStartLiveBroadcast::shared()->setValue({});
    PopupChangeBroadcastTitle::shared()->setValue({});
}
} // namespace
ZT_STATIC_RESET(resetTitles)

// --- the live start ----------------------------------------------------------------------

PopUpStartLiveBroadcast::PopUpStartLiveBroadcast(QObject* parent)
    : ZTPopup(parent)
{
    connect(shared(), &SharedTitle::changed, this, &PopUpStartLiveBroadcast::broadcastTitleChanged);
    // The class-wide title goes in as the starting value, so it survives when the store offers
    // nothing. Writing the result back also tells other popups of this class.
    QString title = broadcastTitle();
    BroadcastTitles::restore(title, QStringLiteral("PopUpStartLiveBroadcast.initialize: "));
    setBroadcastTitle(title);
}

SharedTitle* PopUpStartLiveBroadcast::shared()
{
    // Made on first use and given no parent, so the title outlives the single popups.
    static SharedTitle* t = new SharedTitle;
    return t;
}

bool PopUpStartLiveBroadcast::isRecordAllow() const { return KindHooks::get().isRecordAllow(); }

void PopUpStartLiveBroadcast::setRecordAllow(bool allow)
{
    // The choice lives behind KindHooks, not in the popup, and the signal goes out even when the
    // value is the same.
    KindHooks::get().setRecordAllow(allow);
    emit recordAllowChanged();
}

QString PopUpStartLiveBroadcast::startClick(const QString& fieldText)
{
    // The trimmed text is used from here on: " Jazz " is published, remembered and returned as
    // "Jazz".
    const QString text = fieldText.trimmed();
    if (text.isEmpty()) {
        SharedPopups::system(QStringLiteral("you_forgot_to_write_name_show"));
        return text;
    }
    setBroadcastTitle(text);
    DisplayCalls::publishBroadcast(BroadcastKinds::newBroadcast(Broadcast::LIVE, BroadcastKinds::myId(), text));
    hide();
    BroadcastTitles::remember(text, QStringLiteral("PopUpStartLiveBroadcast.add_my_webcam.click: "));
    return text;
}

// --- the title change --------------------------------------------------------------------

PopupChangeBroadcastTitle::PopupChangeBroadcastTitle(QObject* parent)
    : ZTPopup(parent)
{
    connect(shared(), &SharedTitle::changed, this, &PopupChangeBroadcastTitle::broadcastTitleChanged);
    QString title = broadcastTitle();
    BroadcastTitles::restore(title, QStringLiteral("PopupChangeBroadcastTitle.initialize: "));
    setBroadcastTitle(title);
}

SharedTitle* PopupChangeBroadcastTitle::shared()
{
    // A separate object from the live start's, so a title typed there arrives here only when a new
    // popup reads the store.
    static SharedTitle* t = new SharedTitle;
    return t;
}

QString PopupChangeBroadcastTitle::proposedTitle() const { return BroadcastTitles::getTitle(broadcastTitle()); }

// The broadcast is held by a QPointer: if it is deleted while the popup is open it reads as null,
// and changeClick() then only keeps the title.
void PopupChangeBroadcastTitle::setBroadcast(Broadcast* b)
{
    if (m_broadcast == b)
        return;
    m_broadcast = b;
    emit broadcastChanged();
}

QString PopupChangeBroadcastTitle::changeClick(const QString& fieldText)
{
    const QString text = fieldText.trimmed();
    if (text.isEmpty()) {
        SharedPopups::system(QStringLiteral("you_forgot_to_write_name_show"));
        return text;
    }
    setBroadcastTitle(text);
    if (Broadcast* b = m_broadcast) {
        b->setTitle(text);
        // The current broadcast is still the same object with another title, so the change is
        // announced by hand.
        if (ZTDisplayStream::currentBroadcast == b)
            ZTDisplayStream::notifyShared();
        // The same broadcast again: the server relays the new title; the camera stays as it is.
        DisplayCalls::publishBroadcast(b, false);
    }
    hide();
    BroadcastTitles::remember(text, QStringLiteral("PopupChangeBroadcastTitle.button.click: "));
    return text;
}

// --- the description ---------------------------------------------------------------------

PopUpBroadcastDescription::PopUpBroadcastDescription(QObject* parent)
    : ZTPopup(parent)
{}

// The user is held by a QPointer too and can turn null without a userChanged signal.
void PopUpBroadcastDescription::setUser(ZTUser* u)
{
    if (m_user == u)
        return;
    m_user = u;
    emit userChanged();
}

void PopUpBroadcastDescription::setDescription(const QString& d)
{
    if (m_description == d)
        return;
    m_description = d;
    emit descriptionChanged();
}
