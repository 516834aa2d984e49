/*
 * Turns letter replies from the server into records whose parties are shared user objects, and
 * keeps the lists shown and the own unread count in step as letters are read or deleted. A mailbox
 * model fetches a page, readList builds its records, and a clicked row opens the letter view.
 * Reading and deleting change the screen first and send the request afterwards; the count moves
 * only once the server has accepted, and a failure undoes the local change. Replies may arrive
 * after a letter or popup is gone, so callbacks hold guarded pointers.
 */
#include "letters/letters.h"

#include "app/layout/popup/ztpopuper.h"
#include "letters/letterpopups.h"
#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QMetaProperty>

namespace {

// Selects the conversion createFromGAE applies to a reply value. Both time kinds take the same
// path, so a 0 in either leaves the date unset.
enum class Kind { Text, Any, Millis, MillisOrUnset };

struct Field
{
    // Passed by name to setProperty, so it must match a declared property of TVLetterModel; Qt
    // would silently store any other name as a dynamic property and the real field would stay
    // empty.
    const char* property;
    const char* gaeKey;
    Kind kind;
};

// The letter object's members; the id is not among them (it is the key or the asked id).
const Field kFields[] = {
    {"text", "text", Kind::Text},
    {"data", "data", Kind::Any},
    {"sendDate", "sendDate", Kind::Millis},
    // absent, null or 0: unread
    {"readDate", "readDate", Kind::MillisOrUnset},
};

// Gives an invalid date for a missing, null, non-numeric or zero value, which isRead and
// sendDateTS take as unset. Otherwise the number is milliseconds since the epoch in UTC: 1500
// becomes 1.5 seconds past midnight on 1 January 1970.
QDateTime fromMillis(const QVariant& v)
{
    bool ok = false;
    const double ms = v.toDouble(&ok);
    if (!ok || v.isNull() || ms == 0)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
}

ZTUser* ownRecord()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

// Empty while there is no own record, so callers must rule out an empty id before comparing with
// it.
QString ownId()
{
    ZTUser* me = ownRecord();
    return me ? me->id() : QString();
}

} // namespace

TVLetterModel* TVLetterModel::createFromGAE(const QVariantMap& letter, const QString& id, QObject* parent)
{
    auto* l = new TVLetterModel(parent);
    l->setId(id);
    for (const Field& f : kFields) {
        const QString key = QString::fromLatin1(f.gaeKey);
        const QVariant v = letter.value(key);
        QVariant value;
        switch (f.kind) {
        case Kind::Text:
            value = v.toString();
            break;
        case Kind::Any:
            value = letter.contains(key) && !v.isNull() ? v : QVariant();
            break;
        case Kind::Millis:
        case Kind::MillisOrUnset:
            value = fromMillis(v);
            break;
        }
        // Writing through the property system runs the setters, so bound views are notified as for
        // any other change.
        l->setProperty(f.property, value);
    }
    return l;
}

QList<TVLetterModel*> TVLetterModel::readList(const QVariantMap& reply, const QStringList& order, QObject* parent)
{
    const QVariantMap users = reply.value(QStringLiteral("users")).toMap();
    QHash<QString, ZTUser*> byId;
    ZTUser* me = ownRecord();
    // The own user's entry in the reply is skipped: letters must point at the live own record, not
    // at a second copy of it.
    for (auto it = users.constBegin(); it != users.constEnd(); ++it)
        if (!me || it.key() != me->id())
            byId.insert(it.key(), ZTUser::createFromGAE(it.value().toMap(), it.key()));
    const QString own = ownId();
    // Looks a party up in order of preference: the own record, the user sent with this reply, then
    // the pool's record for that id.
    auto userOf = [&](const QString& id) -> ZTUser* {
        if (me && id == own)
            return me;
        if (ZTUser* u = byId.value(id))
            return u;
        return PoolUsers::getUserById(id);
    };
    const QVariantMap letters = reply.value(QStringLiteral("letters")).toMap();
    // Ordered keys come first, without duplicates or ids that have no letter; the rest follow in
    // the map's ascending key order. With order b, b, x and letters a, b, c the result is b, a, c.
    QStringList keys;
    for (const QString& k : order)
        if (letters.contains(k) && !keys.contains(k))
            keys.append(k);
    for (auto it = letters.constBegin(); it != letters.constEnd(); ++it)
        if (!keys.contains(it.key()))
            keys.append(it.key());
    QList<TVLetterModel*> out;
    for (const QString& key : std::as_const(keys)) {
        const QVariantMap rec = letters.value(key).toMap();
        TVLetterModel* l = createFromGAE(rec, key, parent);
        l->setFromUser(userOf(rec.value(QStringLiteral("fromId")).toString()));
        l->setToUser(userOf(rec.value(QStringLiteral("toId")).toString()));
        out.append(l);
    }
    return out;
}

// Compares the record's address, not the user's id, so another record of the same user still
// counts as a change and notifies.
void TVLetterModel::setFromUser(ZTUser* user)
{
    if (m_fromUser == user)
        return;
    m_fromUser = user;
    emit fromUserChanged();
}

void TVLetterModel::setToUser(ZTUser* user)
{
    if (m_toUser == user)
        return;
    m_toUser = user;
    emit toUserChanged();
}

void TVLetterModel::setSendDate(const QDateTime& date)
{
    if (m_sendDate == date)
        return;
    m_sendDate = date;
    emit sendDateChanged();
}

QString TVLetterModel::sendDateText() const { return TimeUtils::formatDateTime(m_sendDate); }

// Data that is not a map converts to an empty one, so plain letters simply answer false.
bool TVLetterModel::isPresent() const
{
    return m_data.toMap().value(QStringLiteral("type")).toString() == QLatin1String("present");
}

bool TVLetterModel::isOwn() const
{
    const QString own = ownId();
    // The empty check keeps a sender without an id from matching while no own user is known.
    return m_fromUser && !own.isEmpty() && m_fromUser->id() == own;
}

bool TVLetterModel::isToMe() const
{
    const QString own = ownId();
    return m_toUser && !own.isEmpty() && m_toUser->id() == own;
}

// --- the count, the mailbox, reading and deleting ------------------------------------------

LetterHooks& LetterHooks::get()
{
    static LetterHooks hooks;
    return hooks;
}

// Assigns into the one existing table, so references from get() stay valid and see every hook
// empty again.
void LetterHooks::reset() { get() = LetterHooks{}; }
ZT_STATIC_RESET(LetterHooks::reset)
ZT_REGISTER_HOOK_TABLE(LetterHooks, LetterHooks::get(), LetterHooks{})

namespace {

QVariantMap requestVars(const QString& letterId = {})
{
    QVariantMap vars;
    if (AppContext* app = AppContext::get()) {
        vars.insert(QStringLiteral("sid"), app->config->sessionId());
        vars.insert(QStringLiteral("inst"), app->config->instId());
    }
    if (!letterId.isEmpty())
        vars.insert(QStringLiteral("letter_id"), letterId);
    return vars;
}

// The popup shown, or, while the shown one is going away, the parked one that comes back.
ZTPopup* shownPopup()
{
    AppContext* app = AppContext::get();
    if (!app || !app->popuper)
        return nullptr;
    if (ZTPopup* p = app->popuper->currentPopup())
        return p;
    const QList<ZTPopup*> parked = app->popuper->queue();
    return parked.isEmpty() ? nullptr : parked.last();
}

// Where a letter left a list, so a failed delete can put it back.
struct Place
{
    // Guarded because the popup can be destroyed before the server answers; putBack then does
    // nothing.
    QPointer<ZTPopup> popup;
    int row = -1;
};

// Takes the letter out of the mailbox or unread list now shown; an emptied unread list
// closes, with every other one, parked too.
Place takeOutOfShownList(TVLetterModel* letter, bool closeEmptiedUnread)
{
    Place place;
    ZTPopup* p = shownPopup();
    if (auto* box = qobject_cast<PopUpLetters*>(p)) {
        // The row has to be read before the letter is taken out, since afterwards the list no
        // longer knows it.
        const int row = box->lettersProvider()->indexOf(letter);
        if (box->lettersProvider()->takeOut(letter))
            place = {box, row};
    } else if (auto* unread = qobject_cast<PopUpLettersUnread*>(p)) {
        const int row = unread->lettersProvider.indexOf(letter);
        if (unread->lettersProvider.takeAt(row))
            place = {unread, row};
        // Requires that this call really removed a letter, so a list that was already empty is not
        // closed by an unrelated one.
        if (closeEmptiedUnread && place.popup && unread->lettersProvider.isEmpty())
            AppContext::get()->popuper->hideByClass<PopUpLettersUnread>();
    }
    return place;
}

void putBack(TVLetterModel* letter, const Place& place)
{
    if (!letter || !place.popup)
        return;
    if (auto* box = qobject_cast<PopUpLetters*>(place.popup.data()))
        box->lettersProvider()->insert(place.row, letter);
    else if (auto* unread = qobject_cast<PopUpLettersUnread*>(place.popup.data()))
        unread->lettersProvider.insert(place.row, letter);
}

// A plain-text reply counts as done unless it is an error object.
bool accepted(const QVariant& reply)
{
    bool dropped = false;
    JSONAPI::parseAnswer(reply.toString().toUtf8(), &dropped);
    return !dropped;
}

} // namespace

namespace Letters {

// Reports the value read back from the own record, after clamping: a count of 0 changed by -1
// stays 0 and is reported as 0.
void setUnread(int count)
{
    AppContext* app = AppContext::get();
    if (!app || !app->me)
        return;
    app->me->setLettersUnread(qMax(0, count));
    if (LetterHooks::get().reportUnread)
        LetterHooks::get().reportUnread(app->me->lettersUnread());
}

void changeUnread(int delta)
{
    AppContext* app = AppContext::get();
    if (app && app->me)
        setUnread(app->me->lettersUnread() + delta);
}

PagedListModel* newMailbox(QObject* parent)
{
    auto* rows = new PagedListModel(parent);
    // The fetch function and its callbacks can outlive the popup that owns the rows, so each
    // checks this guard before touching them.
    QPointer<PagedListModel> guard(rows);
    rows->setFetch([guard](const QString& cursor) {
        QVariantMap vars = requestVars();
        if (!cursor.isEmpty())
            vars.insert(QStringLiteral("start_cursor"), cursor);
        JSONAPI::GETOrdered(
            QStringLiteral("get_tvletters"),
            [guard](const QVariant& reply, const QStringList&) {
            if (!guard)
                return;
            if (reply.typeId() != QMetaType::QVariantMap)
                return guard->pageFailed();
            const QVariantMap r = reply.toMap();
            // The model becomes the parent of the page's letters, so they are destroyed with it.
            QList<TVLetterModel*> page = TVLetterModel::readList(r, {}, guard);
            // Sorts within this page only. Letters without a send date count as 0 and go last, and
            // equal dates keep the order readList gave them.
            std::stable_sort(page.begin(), page.end(), [](const TVLetterModel* a, const TVLetterModel* b) {
                return a->sendDateTS() > b->sendDateTS();
            });
            guard->addPage(QList<QObject*>(page.begin(), page.end()), r.value(QStringLiteral("next_cursor")).toString());
            },
            vars,
            [guard] {
            if (guard)
                guard->pageFailed();
        });
    });
    return rows;
}

void read(TVLetterModel* letter)
{
    if (!letter || letter->id().isEmpty() || letter->isRead() || !letter->isToMe())
        return;
    takeOutOfShownList(letter, true);
    // Set before the request so that a second call for the same letter stops at the isRead check
    // and cannot lower the count twice. A refusal or a failed call clears it again.
    letter->setReadDate(QDateTime::currentDateTime());
    QPointer<TVLetterModel> guard(letter);
    JSONAPI::GET(
        QStringLiteral("read_letter"),
        [guard](const QVariant& reply) {
        if (accepted(reply)) {
            // Needs no letter object, so the count falls even if the letter was destroyed while
            // waiting.
            changeUnread(-1);
        } else if (guard) {
            guard->setReadDate({});
        }
        },
        requestVars(letter->id()), false,
        [guard] {
        if (guard)
            guard->setReadDate({});
    });
}

void deleteLetter(TVLetterModel* letter, std::function<void(bool)> done)
{
    if (!letter || letter->id().isEmpty()) {
        if (done)
            done(false);
        return;
    }
    // Taken before the request, because by the time of the reply the letter may be gone or its
    // read date changed.
    const bool countsUnread = letter->isToMe() && !letter->isRead();
    const Place place = takeOutOfShownList(letter, true);
    QPointer<TVLetterModel> guard(letter);
    // Shared by a refused delete and a failed call: restores the row, tells the user, then reports
    // false. The popup text is used only when the system line could not be shown.
    auto fail = [guard, place, done] {
        putBack(guard, place);
        const QString text = Str::getBase(QStringLiteral("letter_not_deleted"));
        if (!SharedPopups::systemLine(text))
            SharedPopups::systemText(text);
        if (done)
            done(false);
    };
    JSONAPI::GET(
        QStringLiteral("delete_letter"),
        [countsUnread, done, fail](const QVariant& reply) {
        if (!accepted(reply))
            return fail();
        if (countsUnread)
            changeUnread(-1);
        if (done)
            done(true);
        },
        requestVars(letter->id()), false, fail);
}

namespace {
QUrl g_presentRow;
QUrl g_presentUnreadRow;
} // namespace

// The list popups expose these as constant properties, so QML bindings do not follow a later
// change; set them before a list is opened.
void setPresentRows(const QUrl& mailboxRow, const QUrl& unreadRow)
{
    g_presentRow = mailboxRow;
    g_presentUnreadRow = unreadRow;
}
QUrl presentRow() { return g_presentRow; }
QUrl presentUnreadRow() { return g_presentUnreadRow; }

} // namespace Letters

// --- the lists' popups ----------------------------------------------------------------------

namespace {
// The cast turns away null and objects that are not letters, since the argument arrives from QML
// as a plain QObject.
void showLetterView(QObject* letter)
{
    AppContext* app = AppContext::get();
    if (!app || !app->popuper || !qobject_cast<TVLetterModel*>(letter))
        return;
    auto* view = new PopUpLetterView(app->popuper);
    view->setLetterObject(letter);
    app->popuper->show(view);
}
} // namespace

PopUpLetters::PopUpLetters(QObject* parent)
    : ZTPopup(parent)
    , m_letters(Letters::newMailbox(this))
{
    setBackgroundColor(0xFFFFFF);
    setTitle(Str::getBase(QStringLiteral("letters_title")));
    // The signal also fires on hiding, hence the check. Loading here rather than in the
    // constructor means a mailbox that is never shown sends no request.
    connect(this, &ZTPopup::shownChanged, this, [this] {
        if (isShown())
            m_letters->loadFirst();
    });
}

void PopUpLetters::openLetter(QObject* letter) { showLetterView(letter); }

PopUpLettersUnread::PopUpLettersUnread(QObject* parent)
    : ZTPopup(parent)
{
    setBackgroundColor(0xFFFFFF);
    setTitle(Str::getBase(QStringLiteral("letters_unread_title")));
}

void PopUpLettersUnread::openLetter(QObject* letter) { showLetterView(letter); }
