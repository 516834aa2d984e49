/*
 * The three letter popups, composer, preview and view, with the text builders they share. The
 * composer always works on its own copy of a letter, so callers may free theirs as soon as it is
 * open. Sending hides the composer first and opens a new one from a saved draft if the server
 * refuses. The view hands answering, editing and forwarding over to a composer after hiding
 * itself, so its methods take hold of the letter before hide().
 */
#include "letters/letterpopups.h"

#include "app/layout/popup/showpopup.h"
#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "core/ztconfig.h"
#include "layout/chat/messagerender.h"
#include "layout/user/userlists.h"
#include "translator/qntallymere.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztfametable.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QDateTime>
#include <QSet>

namespace {

ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

// Falls back to level 1 without an app, a fame table or a user.
int levelOf(const ZTUser* user)
{
    AppContext* app = AppContext::get();
    return app && app->fameTable && user ? app->fameTable->getLevel(user->fame()) : 1;
}

// Returns null when no opener hook is set, so nothing opens.
ZTPopup* openByClass(const QString& className, const QVariantMap& fields)
{
    const auto& open = LetterHooks::get().openPopup;
    return open ? open(className, fields) : nullptr;
}

// Copies the letter's own fields, while both users stay shared pointers. A null source gives a
// blank letter, never null.
TVLetterModel* copyOf(const TVLetterModel* from, QObject* parent)
{
    auto* l = new TVLetterModel(parent);
    if (!from)
        return l;
    l->setId(from->id());
    l->setText(from->text());
    l->setData(from->data());
    l->setReadDate(from->readDate());
    l->setSendDate(from->sendDate());
    l->setFromUser(from->fromUser());
    l->setToUser(from->toUser());
    return l;
}

// A new letter from the own user to `to`.
TVLetterModel* newLetter(ZTUser* to, const QString& text, QObject* parent)
{
    auto* l = new TVLetterModel(parent);
    l->setFromUser(me());
    l->setToUser(to);
    l->setText(text);
    return l;
}

// The letter is copied by setLetterObject, so it only has to live until this returns. `message` is
// the text quoted in the composer, none by default.
void openComposer(TVLetterModel* letter, const QString& message = {})
{
    auto* w = new PopUpLetterWrite();
    w->setLetterObject(letter);
    w->setMessage(message);
    showAppPopup(w);
}

} // namespace

namespace Letters {

// Nick, level and id go between two stars, so stars in the nick become "^" to add none of their
// own. Level and id are joined without a gap: nick "A*b", level 3 and id "x7" give " *A^b, 3x7*, "
// before the date.
QString forwardText(const QString& letterFrom, const QString& nick, int level, const QString& userId,
                    const QString& date, const QString& text)
{
    const QString crlf = QStringLiteral("\r\n");
    QString nickShown = nick;
    nickShown.replace(QLatin1Char('*'), QLatin1Char('^'));
    return crlf + crlf + QString(62, QLatin1Char('-')) + crlf + letterFrom + QStringLiteral(" *") + nickShown
           + QStringLiteral(", ") + QString::number(level) + userId + QStringLiteral("*, ") + date + crlf + crlf + text;
}

// A letter without a sender still gives a header, with empty nick and id and level 1.
QString forwardTextOf(const TVLetterModel* letter)
{
    if (!letter)
        return {};
    const ZTUser* from = letter->fromUser();
    return forwardText(Str::getBase(QStringLiteral("letter_from")), from ? from->nick() : QString(), levelOf(from),
                       from ? from->id() : QString(), TimeUtils::formatDateTime(letter->sendDate()), letter->text());
}

// The block is handed to `parent`, which deletes it along with itself.
SmartText* renderText(const QString& text, QObject* parent)
{
    MessageRender* block = MessageRender::getNormal();
    block->setParent(parent);
    block->createBaseText(QLatin1Char(' ') + text);
    return block;
}

} // namespace Letters

// --- the composer ---------------------------------------------------------------------------

PopUpLetterWrite::PopUpLetterWrite(QObject* parent)
    : ZTPopup(parent)
    , m_letter(new TVLetterModel(this))
{
    setBackgroundColor(0xFFFFFF);
    setTitle(Str::getBase(QStringLiteral("letter_write_title")));
}

// The copy is made before the old letter is deleted, because the record passed in may be that very
// letter. Anything that isn't a letter gives a blank one from the own user.
void PopUpLetterWrite::setLetterObject(QObject* record)
{
    auto* from = qobject_cast<TVLetterModel*>(record);
    TVLetterModel* old = m_letter;
    m_letter = copyOf(from, this);
    if (!m_letter->fromUser())
        m_letter->setFromUser(me());
    delete old;
    // Text already typed wins over the letter's own; only an empty field is filled.
    if (m_text.isEmpty() && !m_letter->text().isEmpty())
        setText(m_letter->text());
    emit letterChanged();
}

// The fresh letter has no id, so an edit in progress turns into a new letter; the typed text
// stays.
void PopUpLetterWrite::setUserObject(QObject* user)
{
    TVLetterModel* old = m_letter;
    m_letter = newLetter(qobject_cast<ZTUser*>(user), {}, this);
    delete old;
    emit letterChanged();
}

ZTUser* PopUpLetterWrite::addressee() const { return m_letter->toUser(); }
QObject* PopUpLetterWrite::addresseeObject() const { return addressee(); }

// The quotation is rendered anew on each change and is null for an empty message.
void PopUpLetterWrite::setMessage(const QString& message)
{
    if (message == m_message)
        return;
    m_message = message;
    delete m_quotation;
    m_quotation = message.isEmpty() ? nullptr : Letters::renderText(message, this);
    emit messageChanged();
}

QObject* PopUpLetterWrite::quotationObject() const { return m_quotation; }

void PopUpLetterWrite::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

// The id decides first: a letter without one is new, whatever its read date says.
QString PopUpLetterWrite::viewState() const
{
    if (m_letter->id().isEmpty())
        return QStringLiteral("new");
    return m_letter->isRead() ? QStringLiteral("isRead") : QStringLiteral("edit");
}

// The text is set last so that what the user typed replaces the text setLetterObject took from the
// letter.
PopUpLetterWrite* PopUpLetterWrite::reopen(TVLetterModel* letter, const QString& message, const QString& text)
{
    auto* w = new PopUpLetterWrite();
    w->setLetterObject(letter);
    w->setMessage(message);
    w->setText(text);
    showAppPopup(w);
    return w;
}

// False means a check refused and the composer stays open. True means only that the request went
// out; the server's refusal comes later and opens a new composer.
bool PopUpLetterWrite::send()
{
    AppContext* app = AppContext::get();
    ZTUser* to = addressee();
    ZTUserMe* self = me();
    if (!app || !self || !to)
        return false;
    // The checks run while the composer is shown: a refusal parks it under its popup.
    const QString trimmed = m_text.trimmed();
    if (trimmed.isEmpty()) {
        SharedPopups::system(QStringLiteral("you_have_not_wrote_message"));
        return false;
    }
    // Having exactly the price is enough.
    if (self->money() < TVLetterModel::PRICE) {
        SharedPopups::noMoney();
        return false;
    }
    // A pro addressee with ignore level 5 turns away senders of level 5 and below and accepts
    // level 6.
    if (to->isPro() && to->ignore_level() >= levelOf(self)) {
        openByClass(QStringLiteral("PopUpNeedMoreFame"), {{QStringLiteral("user"), QVariant::fromValue<QObject*>(to)}});
        return false;
    }

    // What comes back after a refusal by the server outlives this popup.
    QPointer<TVLetterModel> draft = copyOf(m_letter, app->object());
    const QString message = m_message;
    const QString typed = m_text;
    const QString editId = m_letter->id();
    QPointer<ZTUser> addresseeRef(to);
    // All that the callbacks need is copied above; no member is read from here on.
    hide();
    app->popuper->hideByClass<PopUpLetters>();

    // Reopening copies the draft, so it can be deleted right after, and a second call then finds
    // it null and does nothing. The notice opens after the composer so that it comes up over it.
    auto back = [draft, message, typed](bool error) {
        if (!draft)
            return;
        reopen(draft, message, typed);
        delete draft.data();
        if (error)
            SharedPopups::system(QStringLiteral("error"));
        else
            SharedPopups::noMoney();
    };
    // The last argument is the id of the letter being edited, or an empty variant for a new one. A
    // failed call takes the same way back as an error reply.
    app->call(
        QStringLiteral("sendLetter"),
        [draft, back, trimmed, addresseeRef](const QVariant& reply) {
        bool number = false;
        const int code = reply.toInt(&number);
        // toInt would also read a text such as "2" as a number, so text replies are ruled out by
        // type.
        if (!number || reply.typeId() == QMetaType::QString)
            return back(true);
        // Code 1 brings the composer back with the no-money popup, 2 is success, and any other
        // number counts as an error.
        if (code == 1)
            return back(false);
        if (code != 2)
            return back(true);
        delete draft.data();
        QNTallymere::saveMessage(trimmed, addresseeRef, QNTallymere::LETTER);
        Statistic::trackCoinsSpent(QStringLiteral("send_letter"), TVLetterModel::PRICE);
        },
        {to->id(), trimmed, app->config->sessionId(), editId.isEmpty() ? QVariant() : QVariant(editId)},
        [back](const QVariant&) { back(true); });
    return true;
}

// The letter is made without a parent because the preview popup takes ownership of it. The
// composer stays open underneath, and the send date shown is the present moment.
void PopUpLetterWrite::preview()
{
    const QString trimmed = m_text.trimmed();
    if (trimmed.isEmpty()) {
        SharedPopups::system(QStringLiteral("you_have_not_wrote_message"));
        return;
    }
    auto* l = newLetter(addressee(), trimmed, nullptr);
    l->setSendDate(QDateTime::currentDateTimeUtc());
    l->setReadDate(m_letter->readDate());
    showAppPopup(new PopUpLetterPreview(l));
}

void PopUpLetterWrite::smiles(int selectionStart, int selectionEnd)
{
    openByClass(QStringLiteral("PopUpSmiles"), {{QStringLiteral("target"), QVariant::fromValue<QObject*>(this)},
                                                {QStringLiteral("selectionStart"), selectionStart},
                                                {QStringLiteral("selectionEnd"), selectionEnd}});
}

// --- the preview ----------------------------------------------------------------------------

PopUpLetterPreview::PopUpLetterPreview(TVLetterModel* letter, QObject* parent)
    : ZTPopup(parent)
    , m_letter(letter ? letter : new TVLetterModel())
    , m_render(Letters::renderText(m_letter->text(), this))
{
    // Owning the letter ties its life to the popup. A null argument was replaced by a blank letter
    // above, so the render always has a text to read.
    m_letter->setParent(this);
    setBackgroundColor(0xFFFFFF);
    setTitle(Str::getBase(QStringLiteral("letter_preview_title")));
}

QObject* PopUpLetterPreview::renderObject() const { return m_render; }
QString PopUpLetterPreview::dateText() const { return TimeUtils::formatDateTime(m_letter->sendDate()); }

// --- the letter view ------------------------------------------------------------------------

PopUpLetterView::PopUpLetterView(QObject* parent)
    : ZTPopup(parent)
{
    setBackgroundColor(0xFFFFFF);
    setPadding(0, 0, 0, 0);
}

// Unlike the composer, the view keeps the letter itself and not a copy, so reading or deleting
// acts on the real one. Without a letter there is no render and the state stays as it was.
void PopUpLetterView::setLetterObject(QObject* letter)
{
    m_letter = qobject_cast<TVLetterModel*>(letter);
    delete m_render;
    m_render = nullptr;
    if (m_letter) {
        // Laid out by the view at its width less the margins (470 px of 540).
        m_render = Letters::renderText(m_letter->text(), this);
        if (m_letter->isOwn())
            m_state = m_letter->isRead() ? QStringLiteral("sendedRead") : QStringLiteral("sendedNoRead");
        else
            m_state = m_letter->isRead() ? QStringLiteral("receivedRead") : QStringLiteral("receivedNoRed");
    }
    emit letterChanged();
}

// The other side of the letter: the addressee of an own letter, the sender of a received one.
ZTUser* PopUpLetterView::party() const
{
    if (!m_letter)
        return nullptr;
    return m_letter->isOwn() ? m_letter->toUser() : m_letter->fromUser();
}

QObject* PopUpLetterView::partyObject() const { return party(); }
QObject* PopUpLetterView::renderObject() const { return m_render; }
QString PopUpLetterView::dateText() const
{
    return m_letter ? TimeUtils::formatDateTime(m_letter->sendDate()) : QString();
}
bool PopUpLetterView::canComplain() const { return m_letter && !m_letter->isOwn(); }

void PopUpLetterView::cleanUp()
{
    // The popup below is back on the layer by the time the read takes the letter out of it.
    Letters::read(m_letter);
}

// A received letter is answered to its sender with its text quoted; an own one starts another
// letter to the same addressee without a quotation. `holder` owns the temporary letter and frees
// it on return, after the composer has copied it.
void PopUpLetterView::answer()
{
    QPointer<TVLetterModel> l = m_letter;
    hide();
    if (!l)
        return;
    QObject holder;
    if (l->isToMe()) {
        openComposer(newLetter(l->fromUser(), {}, &holder), l->text());
    } else {
        openComposer(newLetter(l->toUser(), {}, &holder));
    }
}

// Only an own letter not yet read can be edited; in other states the view stays open. The letter
// goes over with its id, which puts the composer in "edit" and is sent along later.
void PopUpLetterView::edit()
{
    QPointer<TVLetterModel> l = m_letter;
    if (m_state != QLatin1String("sendedNoRead"))
        return;
    hide();
    if (l)
        openComposer(l);
}

// The picker is shown first and filled when the users arrive. The forwarded text is prepared at
// once, so the pick no longer depends on the original letter.
void PopUpLetterView::forward()
{
    QPointer<TVLetterModel> l = m_letter;
    hide();
    ZTUserMe* self = me();
    if (!l || !self)
        return;
    // Each composer takes its own copy; this one waits for the pick.
    QPointer<TVLetterModel> record = copyOf(l, nullptr);
    record->setText(Letters::forwardTextOf(l));
    auto* picker = new PopUpUserList();
    picker->setTitle(Str::getBase(QStringLiteral("letter_forward_title")));
    // The record lives as long as the picker, so closing it without a choice leaves nothing
    // behind.
    record->setParent(picker);
    QPointer<PopUpUserList> pickerRef(picker);
    picker->onSelect = [pickerRef, record](ZTUser* user) {
        if (!user || !record)
            return;
        QObject holder;
        // The letter is built before the picker hides, since the record belongs to the picker and
        // may go with it.
        TVLetterModel* letter = newLetter(user, record->text(), &holder);
        if (pickerRef)
            pickerRef->hide();
        openComposer(letter);
    };
    showAppPopup(picker);

    // Friends come first, then idols, without repeats: friends a, b and idols b, c give a, b, c.
    QStringList ids;
    for (const QVariantMap& keys : {self->friends_uids(), self->idols()})
        for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
            if (!ids.contains(it.key()))
                ids.append(it.key());
    // With nobody to load, the picker gets its empty list straight away and no request is made.
    if (ids.isEmpty()) {
        picker->showUsers({});
        return;
    }
    UserLoaderGAE::loadUsers(ids, [pickerRef, ids](const QMap<QString, ZTUser*>& users) {
        if (!pickerRef)
            return;
        // The list follows the order of `ids`, not of the map, and users that failed to load are
        // left out.
        QList<ZTUser*> list;
        for (const QString& id : ids)
            if (ZTUser* u = users.value(id))
                list.append(u);
        pickerRef->showUsers(list);
    });
}

// Does nothing for an own letter. The letter is deleted only when the complaint hook calls back,
// and only if it still exists by then.
void PopUpLetterView::complain(const QVariant& picture)
{
    QPointer<TVLetterModel> l = m_letter;
    if (!canComplain())
        return;
    QPointer<ZTUser> sender = l->fromUser();
    hide();
    const auto& open = LetterHooks::get().openComplaint;
    if (!open)
        return;
    open(sender, picture.value<QImage>(), [l] {
        if (l)
            Letters::deleteLetter(l);
    });
}

// The letter is picked up before hide() and checked after it, as closing the view may be what ends
// it.
void PopUpLetterView::remove()
{
    QPointer<TVLetterModel> l = m_letter;
    hide();
    if (l)
        Letters::deleteLetter(l);
}
