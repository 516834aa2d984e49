/*
 * Runs what a member or an owner can do with a legion and keeps the card's membership and wages
 * text current. The card listens to my user record and to the member list of the legion it shows,
 * and passes their changes on as its own signals. Leaving, wages, emblems, clearing and dissolving
 * are calls through AppContext answered by number codes, while title and text are posted to
 * change_studio. A reply can arrive after its card, popup or record is gone, so callbacks that
 * touch one hold a QPointer and test it first.
 */
#include "layout/legions/legioncard.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "core/sharedpopups.h"
#include "core/ztconfig.h"
#include "layout/display/prevloader.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QFile>

namespace {
AppContext* app() { return AppContext::get(); }
ZTUserMe* me()
{
    AppContext* a = app();
    return a ? a->me : nullptr;
}
// Without a context the call is dropped and `done` never runs.
void call(const QString& name, const QVariantList& args, AppContext::Responder done)
{
    if (AppContext* a = app())
        a->call(name, std::move(done), args);
}
// The system popup asking to confirm, whose OK runs `onOk`.
void confirm(const QString& text, std::function<void()> onOk, const QVariant& price = {})
{
    // With no popup hook installed nothing is asked, and `onOk` does not run either.
    if (AppHooks::get().systemPopup)
        AppHooks::get().systemPopup(text, std::move(onOk), QString(), Str::getBase(QStringLiteral("yes")), true, price);
}
// Takes the getter as a member pointer so that the session id and the instance id share one null
// check; empty without a config.
QString configValue(QString (ZTConfig::*get)() const)
{
    AppContext* a = app();
    return a && a->config ? (a->config->*get)() : QString();
}
} // namespace

// --- LegionCard -----------------------------------------------------------------------------

LegionCard::LegionCard(LegionModel* legion, QObject* parent)
    : QObject(parent)
{
    // The wages text is made from my waiting time and my stars, and membership from comparing ids
    // with mine, so these three changes are the ones to pass on.
    if (ZTUserMe* m = me()) {
        connect(m, &ZTUserMe::wagesLegionTimeChanged, this, &LegionCard::wagesTextChanged);
        connect(m, &ZTUser::starsChanged, this, &LegionCard::wagesTextChanged);
        connect(m, &ZTUser::idChanged, this, &LegionCard::membershipChanged);
    }
    setLegion(legion);
}

void LegionCard::setLegion(LegionModel* legion)
{
    if (legion == m_legion)
        return;
    // Without this the card would go on reacting to the members of the legion it showed before. On
    // the first call the connection is still empty and nothing is disconnected.
    disconnect(m_usersWatch);
    m_legion = legion;
    if (legion)
        m_usersWatch = connect(legion, &LegionModel::usersChanged, this, &LegionCard::membershipChanged);
    emit legionChanged();
    // Both isMember and isOwner depend on which legion is shown, not only on its member list.
    emit membershipChanged();
    loadOwner();
}

// The owner's record is asked once, for the first legion the card shows.
void LegionCard::loadOwner()
{
    if (m_ownerAsked || !m_legion || m_legion->id().isEmpty())
        return;
    // Set before the load starts, so that another setLegion() during the load does not ask again.
    // A legion without an id returns above and leaves the flag unset for the next one.
    m_ownerAsked = true;
    QPointer<LegionCard> self(this);
    // A legion's id is its owner's user id, so it can be used directly to load the user.
    UserLoaderGAE::load(m_legion->id(), [self](ZTUser* u) {
        if (!self || !u)
            return;
        self->user = u;
        emit self->userChanged();
    });
}

bool LegionCard::isOutLegion(LegionModel* legion)
{
    ZTUserMe* m = me();
    return legion && m && !m->id().isEmpty() && legion->isUser(m->id());
}

// Owning is a plain comparison of ids, because a legion carries its owner's user id. The empty
// check keeps a blank id from matching a user who has no id yet.
bool LegionCard::isMeLegion(const QString& id)
{
    ZTUserMe* m = me();
    return m && !id.isEmpty() && id == m->id();
}

// While time is left the text is the countdown, otherwise the wages help for the star rank. With
// 90 seconds left the text holds getTimeStr(90); with 0 it holds the title for `stars`.
QString LegionCard::getLegionWagesText(int secondsLeft, int stars)
{
    if (secondsLeft > 0)
        return Str::getBase(QStringLiteral("wages_no_time_p"), {TimeUtils::getTimeStr(secondsLeft)});
    return Str::getBase(QStringLiteral("wages_help_p"), {ZTUser::getStarTitle(stars)});
}

QString LegionCard::wagesText() const
{
    ZTUserMe* m = me();
    return m ? getLegionWagesText(m->wagesLegionTime(), m->stars()) : QString();
}

void LegionCard::updateEmblema()
{
    if (emblema)
        emblema->updateEmblem();
}

void LegionCard::edit()
{
    ZTUserMe* m = me();
    AppContext* a = app();
    if (!m || !a || !a->popuper)
        return;
    auto* editor = new PopUpChangeTitleLegion(a->popuper);
    // The editor gets the legion from my user record, not the one this card shows.
    editor->setLegionObject(m->legion());
    a->popuper->show(editor);
}

void LegionCard::leave()
{
    // The id is copied now, and the lambdas capture no card, so the confirmation still works if
    // the card is gone by the time OK is pressed.
    const QString id = m_legion ? m_legion->id() : QString();
    confirm(Str::getBase(QStringLiteral("are_you_really_want_to_leave_the_studio")), [id] {
        call(QStringLiteral("outLegion"), {id}, [](const QVariant& reply) {
            if (reply.toInt() == 1)
                SharedPopups::system(QStringLiteral("tax_gang_is_not_exist"));
            // The record and the page follow the server's push "outLegion".
            if (ZTUserMe* m = me())
                m->setLegionId(QString());
        });
    });
}

void LegionCard::wages()
{
    call(QStringLiteral("getWagesLegion"), {}, [](const QVariant& reply) {
        const QVariantMap r = reply.toMap();
        switch (r.value(QStringLiteral("code")).toInt()) {
        case 1:
            SharedPopups::system(QStringLiteral("wages_no_time_error"));
            return;
        case 2:
            SharedPopups::system(QStringLiteral("not_work_in_studio"));
            return;
        case 3:
            SharedPopups::system(QStringLiteral("not_money_in_studio"));
            return;
        case 8:
            SharedPopups::guest();
            return;
        // Any code not listed above, a missing one included (it reads as 0), counts as paid. The
        // reply's time becomes my new waiting time, and its change signal refreshes wagesText: a
        // time of 3600 turns the text into a countdown.
        default:
            if (ZTUserMe* m = me())
                m->setWagesLegionTime(r.value(QStringLiteral("time")).toInt());
        }
    });
}

// --- PopUpLegionInfo ------------------------------------------------------------------------

PopUpLegionInfo::PopUpLegionInfo(QObject* parent)
    : ZTPopup(parent)
{}

void PopUpLegionInfo::setLegionObject(QObject* object)
{
    // An object that is not a LegionModel becomes null here and clears the legion.
    auto* l = qobject_cast<LegionModel*>(object);
    if (l == legion)
        return;
    legion = l;
    if (!card)
        card = new LegionCard(l, this);
    else
        card->setLegion(l);
    // The card property is announced by this signal too, so it must come after the card is in
    // place.
    emit legionChanged();
}

// --- PopUpChangeTitleLegion -----------------------------------------------------------------

PopUpChangeTitleLegion::PopUpChangeTitleLegion(QObject* parent)
    : ZTPopup(parent)
{
    setBackgroundColor(0xFFFFFF);
}

void PopUpChangeTitleLegion::setLegionObject(QObject* object)
{
    auto* l = qobject_cast<LegionModel*>(object);
    // Setting the same legion again stops here and so keeps what the user has typed; a different
    // one replaces it with that legion's text.
    if (l == legion)
        return;
    legion = l;
    setInputText(l ? l->text() : QString());
    emit legionChanged();
}

void PopUpChangeTitleLegion::saveTitle(const QString& typed)
{
    const QString title = typed.trimmed();
    QPointer<LegionModel> l = legion;
    const QString before = l ? l->title() : QString();
    // The reply says nothing; only a request that failed every try is known, and then the
    // title shown goes back to what it was.
    JSONAPI::POST(QStringLiteral("change_studio"), {},
                  {{QStringLiteral("sid"), configValue(&ZTConfig::sessionId)},
                   {QStringLiteral("inst"), configValue(&ZTConfig::instId)},
                   {QStringLiteral("title"), title}},
                  false, [l, title, before] {
                      // Rolls back only while the title is still the one sent from here. If
                      // "Bears" became "Wolves" and the request fails, "Bears" returns; if a push
                      // has set "Foxes" meanwhile, that stays.
                      if (l && l->title() == title)
                          l->setTitle(before);
                  });
    if (l)
        l->setTitle(title);
    hide();
}

void PopUpChangeTitleLegion::saveText()
{
    // Blocks a second save while one is under way. The reply and the failure handler must both
    // switch it on again, or the button would stay off.
    setChangeTextEnabled(false);
    setTextNote(QString());
    QPointer<PopUpChangeTitleLegion> self(this);
    JSONAPI::POST(
        QStringLiteral("change_studio"),
        [self](const QVariant& reply) {
        if (!self)
            return;
        // Only the plain string "ok" means saved. Another reply leaves the record's text alone and
        // sets a note that differs from the one for a request that failed.
        if (reply.toString() == QLatin1String("ok")) {
            if (self->legion)
                self->legion->setText(self->inputText());
        } else {
            self->setTextNote(Str::getBase(QStringLiteral("legion_text_not_saved")));
        }
        self->setChangeTextEnabled(true);
        },
        {{QStringLiteral("sid"), configValue(&ZTConfig::sessionId)},
         {QStringLiteral("inst"), configValue(&ZTConfig::instId)},
         {QStringLiteral("text"), inputText()}},
        false,
        [self] {
        if (!self)
            return;
        self->setTextNote(Str::getBase(QStringLiteral("legion_text_not_sent")));
        self->setChangeTextEnabled(true);
    });
}

void PopUpChangeTitleLegion::chooseFile(const QUrl& url)
{
    setFileNote(QString());
    QFile file(url.toLocalFile());
    // Read no more than a picture may have; a larger file is not read at all.
    if (!url.isLocalFile() || !file.open(QIODevice::ReadOnly)) {
        setFileNote(Str::getBase(QStringLiteral("emblem_file_unreadable")));
        return;
    }
    // A file of exactly MAX_BYTES is accepted, one byte more is refused. After a refusal the
    // picture chosen earlier stays in the preview.
    if (file.size() > PrevLoader::MAX_BYTES) {
        setFileNote(Str::getBase(QStringLiteral("emblem_file_too_large")));
        return;
    }
    // The read is capped as well, since the file can grow after its size was checked.
    setEmblemaSource(file.read(PrevLoader::MAX_BYTES));
}

void PopUpChangeTitleLegion::buyEmblem()
{
    if (!emblemaPrev || !emblemaPrev->isLoad() || !legion)
        return;
    // What is sent is the PNG made by the preview, not the bytes of the chosen file.
    sentEmblem = emblemaPrev->getPngData();
    // The callback keeps its own copy, so the cache receives exactly the picture that was sent,
    // even if the popup has closed.
    const QByteArray png = sentEmblem;
    QPointer<PopUpChangeTitleLegion> self(this);
    call(QStringLiteral("buyEmblemaLegion"), {png, legion->id()}, [self, png](const QVariant& reply) {
        switch (reply.toInt()) {
        case 1:
            SharedPopups::system(QStringLiteral("studio_name_cant_be_shorter_than_3_symbols"));
            return;
        case 2:
            SharedPopups::noMoney();
            return;
        case 4:
            SharedPopups::system(QStringLiteral("name_is_too_long"));
            return;
        case 7:
            SharedPopups::system(QStringLiteral("tax_gang_is_not_exist"));
            return;
        case 8:
            SharedPopups::system(QStringLiteral("you_are_not_admin"));
            return;
        case 10:
            SharedPopups::system(QStringLiteral("studio_already_have_that_emblem"));
            return;
        // The codes above leave the editor open for another attempt; any other code counts as
        // bought.
        default:
            break;
        }
        AppContext* a = app();
        ZTUserMe* m = me();
        if (a && a->emblemLoader && m && !m->id().isEmpty())
            a->emblemLoader->updateCahe(m->id(), png);
        if (self)
            self->hide();
    });
}

// A success only closes the editor. The figures on the page are zeroed by the server's push,
// through LegionCallbacks::clearStats().
void PopUpChangeTitleLegion::clearStats()
{
    QPointer<PopUpChangeTitleLegion> self(this);
    call(QStringLiteral("clearStats"), {}, [self](const QVariant& reply) {
        switch (reply.toInt()) {
        case 1:
            SharedPopups::noMoney();
            return;
        case 2:
            SharedPopups::system(QStringLiteral("you_are_not_a_studio_owner"));
            return;
        default:
            if (self)
                self->hide();
        }
    });
}

// Nothing is sent until OK is pressed. The price goes to the confirmation popup only; the
// removeLegion call carries no amount.
void PopUpChangeTitleLegion::dissolve()
{
    confirm(
        Str::getBase(QStringLiteral("are_you_really_want_to_dissolve_your_studio")),
        [] {
        call(QStringLiteral("removeLegion"), {}, [](const QVariant& reply) {
            // Success is the server's push "removeLegion", which closes the editor.
            if (reply.toInt() == 1)
                SharedPopups::system(QStringLiteral("not_work_in_studio"));
            else if (reply.toInt() == 2)
                SharedPopups::system(QStringLiteral("you_cant_dissolve_stranger_studio"));
        });
        },
        DISSOLVE_PRICE);
}
