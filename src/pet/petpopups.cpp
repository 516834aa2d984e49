/*
 * Gives the pet popups their shared record, busy lock and request path, with the beating and
 * renaming popups built on them. An action goes through send(), which lets one call run at a time
 * and hands the reply's code back to the popup. Known refusal codes show a message; other codes
 * hide the popup.
 */
#include "pet/petpopups.h"

#include "core/appcontext.h"
#include "core/sharedpopups.h"

void PetPopup::setPetObject(QObject* pet)
{
    // The cast gives null for an object of another type, so passing one clears the popup's pet.
    auto* p = qobject_cast<PetModel*>(pet);
    if (m_pet == p)
        return;
    m_pet = p;
    emit petChanged();
}

QString PetPopup::clip() const
{
    if (!m_pet)
        return {};
    // The flag is passed as true, so the popup draws from the flag-set rows whether or not the pet
    // is in the room.
    return PetModel::getClip(m_pet->type(), m_pet->mood(), m_pet->alcohol(), m_pet->hangover(), true, m_pet->state(),
                             m_pet->beaten(), m_pet->ill(), m_pet->workTime());
}

void PetPopup::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

// Does nothing while a call is waiting, or without a pet or context; onCode is then never called.
void PetPopup::send(const QString& call, const QVariantList& args, std::function<void(int code)> onCode)
{
    AppContext* app = AppContext::get();
    if (m_busy || !m_pet || !app)
        return;
    // Set before the call, so that even a reply arriving at once finds the lock on and releases
    // it.
    setBusy(true);
    QPointer<PetPopup> self(this);
    auto answer = [self, onCode](const QVariant& reply) {
        if (!self)
            return;
        // Unlocks before onCode, which may hide the popup. If the popup is already gone, the code
        // is dropped and no message appears.
        self->setBusy(false);
        onCode(reply.toInt());
    };
    // A failed call (no link, an error reply) unlocks the button too, showing nothing.
    app->call(call, answer, args, [self](const QVariant&) {
        if (self)
            self->setBusy(false);
    });
}

PopUpPetBeaten::PopUpPetBeaten(QObject* parent)
    : PetPopup(parent)
{
    setPadding(20, 20, 20, 20);
}

void PopUpPetBeaten::beat()
{
    if (!pet())
        return;
    QPointer<PopUpPetBeaten> self(this);
    send(QStringLiteral("petBeaten"), {pet()->ownerId(), pet()->id()}, [self](int code) {
        // A reply that is not a number converts to 0 and so takes the default branch, hiding the
        // popup.
        switch (code) {
        case 8:
            return SharedPopups::guest();
        case 1:
            return SharedPopups::noMoney();
        case 3:
            return SharedPopups::system(QStringLiteral("dont_touch_pet_while_owner_offline"));
        case 2:
            return SharedPopups::system(QStringLiteral("theres_not_pet"));
        default:
            if (self)
                self->hide();
        }
    });
}

PopUpChangePetNick::PopUpChangePetNick(QObject* parent)
    : PetPopup(parent)
{
    setPadding(20, 20, 20, 20);
}

void PopUpChangePetNick::rename(const QString& text)
{
    if (!pet())
        return;
    QPointer<PopUpChangePetNick> self(this);
    // Only outer spaces are removed here; length is judged by the server, which answers 4 or 5, so
    // even an empty name is sent.
    send(QStringLiteral("changePetNick"), {pet()->id(), text.trimmed()}, [self](int code) {
        switch (code) {
        case 1:
            return SharedPopups::noMoney();
        case 2:
            return SharedPopups::system(QStringLiteral("this_pet_is_not_for_you"));
        case 3:
            return SharedPopups::system(QStringLiteral("already_has_name"));
        case 4:
            return SharedPopups::system(QStringLiteral("name_too_long"));
        case 5:
            return SharedPopups::system(QStringLiteral("name_too_short"));
        case 8:
            return SharedPopups::guest();
        default:
            if (self)
                self->hide();
        }
    });
}
