/*
 * Turns a present letter into a row and into the popup a click on it opens. The row holds its
 * letter weakly, reads the present kind from the letter's nested data, finds the slot in the
 * application's table and compares the sender with the own user to choose between the sent and the
 * received view. Each view is filled completely before it is shown. Actions that close a view
 * first copy what they still need, then hide, then delete the letter or open the shop.
 */
#include "present/presentletters.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "letters/letters.h"
#include "present/presentpopups.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

namespace {

ZTPresentTable* table()
{
    AppContext* app = AppContext::get();
    return app ? app->presentTable : nullptr;
}

// Takes over the popup: without a popuper it is deleted here, so callers must not touch it
// afterwards.
void showPopup(ZTPopup* popup)
{
    AppContext* app = AppContext::get();
    if (app && app->popuper)
        app->popuper->show(popup);
    else
        delete popup;
}

// Without the openPopup hook nothing happens; the user may be null and is passed on as it is.
void openShop(QObject* user)
{
    if (PresentHooks::get().openPopup)
        PresentHooks::get().openPopup(QStringLiteral("PopUpPresent"), {{"user", QVariant::fromValue<QObject*>(user)}});
}

} // namespace

// --- the rows -------------------------------------------------------------------------------

QObject* PresentLetterRow::letter() const { return m_letter; }

void PresentLetterRow::setLetter(QObject* letter)
{
    // An object of another type casts to null and so clears the row.
    auto* l = qobject_cast<TVLetterModel*>(letter);
    if (m_letter == l)
        return;
    m_letter = l;
    emit letterChanged();
}

// Any missing level yields an empty map, so a letter without present data gives an empty kind, not
// an error.
QString PresentLetterRow::kindOf(const TVLetterModel* letter)
{
    return letter ? letter->data().toMap().value("data").toMap().value("type").toString() : QString();
}

ZTPresentSlot* PresentLetterRow::presentSlot() const
{
    ZTPresentTable* t = table();
    return t && m_letter ? t->getSlot(kindOf(m_letter)) : nullptr;
}

QString PresentLetterRow::rowState() const
{
    // A letter whose sender is unknown counts as sent, so open() never takes it to the received
    // view.
    if (!m_letter || !m_letter->fromUser())
        return QStringLiteral("sended");
    AppContext* app = AppContext::get();
    const QString me = app && app->me ? app->me->id() : QString();
    return m_letter->fromUser()->id() == me ? QStringLiteral("sended") : QStringLiteral("received");
}

void PresentLetterRow::open()
{
    if (!m_letter)
        return;
    if (rowState() != QLatin1String("sended"))
        return openReceived();
    auto* view = new PopUpPresentSended();
    view->setPresent(presentSlot());
    view->setUser(m_letter->toUser());
    view->setMessage(m_letter->text());
    view->setLetter(m_letter);
    showPopup(view);
}

void PresentLetterRow::openReceived()
{
    if (!m_letter)
        return;
    // Made without a parent on purpose: setPresent() on the view then adopts it, and it goes away
    // with the view.
    auto* present = new MyPresentModel();
    present->setSlot(presentSlot());
    present->setFromId(m_letter->fromUser() ? m_letter->fromUser()->id() : QString());
    present->setMessage(m_letter->text());
    auto* view = new PopUpPresentReceived();
    view->setPresent(present);
    view->setLetter(m_letter);
    showPopup(view);
}

// --- the sent view --------------------------------------------------------------------------

PopUpPresentSended::PopUpPresentSended(QObject* parent)
    : ZTPopup(parent)
{
    setBackgroundColor(0xFFFFFF);
    setPadding(20, 20, 24, 20);
}

void PopUpPresentSended::setPresent(ZTPresentSlot* p)
{
    m_present = p;
    emit fieldsSet();
}

void PopUpPresentSended::setUser(QObject* u)
{
    m_user = u;
    emit fieldsSet();
}

void PopUpPresentSended::setMessage(const QString& m)
{
    m_message = m;
    emit fieldsSet();
}

QObject* PopUpPresentSended::letter() const { return m_letter; }

void PopUpPresentSended::setLetter(QObject* l)
{
    m_letter = qobject_cast<TVLetterModel*>(l);
    emit fieldsSet();
}

void PopUpPresentSended::sendMore()
{
    // Copied out first, so nothing after hide() reads the popup's members.
    QPointer<QObject> user(m_user);
    hide();
    openShop(user);
}

void PopUpPresentSended::deleteLetter()
{
    QPointer<TVLetterModel> letter(m_letter);
    hide();
    if (letter)
        Letters::deleteLetter(letter);
}

// --- the received view ----------------------------------------------------------------------

PopUpPresentReceived::PopUpPresentReceived(QObject* parent)
    : ZTPopup(parent)
{
    setBackgroundColor(0xFFFFFF);
    setPadding(20, 20, 24, 20);
}

void PopUpPresentReceived::setPresent(QObject* p)
{
    m_present = qobject_cast<MyPresentModel*>(p);
    // A record that already has a parent stays with that owner; the view then only watches it and
    // sees null once it is deleted.
    if (m_present && !m_present->parent())
        m_present->setParent(this);
    emit fieldsSet();
}

QObject* PopUpPresentReceived::letter() const { return m_letter; }

void PopUpPresentReceived::setLetter(QObject* l)
{
    m_letter = qobject_cast<TVLetterModel*>(l);
    emit fieldsSet();
}

QObject* PopUpPresentReceived::fromUser() const
{
    return m_present && !m_present->fromId().isEmpty() ? PoolUsers::getUserById(m_present->fromId()) : nullptr;
}

// Since the deletion sits in the override, any close that goes through hide() removes the letter,
// reply() included. The weak copy is checked again because the letter may disappear while the
// popup closes.
void PopUpPresentReceived::hide()
{
    QPointer<TVLetterModel> letter(m_letter);
    ZTPopup::hide();
    if (letter)
        Letters::deleteLetter(letter);
}

void PopUpPresentReceived::reply()
{
    // The id has to be read before hide(). Without a sender id the view still closes and its
    // letter is deleted, but no shop opens.
    const QString fromId = m_present ? m_present->fromId() : QString();
    hide();
    if (!fromId.isEmpty())
        openShop(PoolUsers::getUserById(fromId));
}
