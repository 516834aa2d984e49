/*
 * Backs the pet menu and its meters. Each action hides the menu through the installed hooks, then
 * opens a popup, asks the record to leave the room or sends a work call whose refusal code becomes
 * a text key to show. Which items show is worked out from the record and the own user's id at
 * every read, and the record's change signals tell the view to read again. The meters work alike:
 * the base swaps records, and each subclass connects the fields its bars depend on.
 */
#include "pet/petmenu.h"

#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "pet/petexptable.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <cmath>

PetMenuHooks& PetMenuHooks::get()
{
    static PetMenuHooks hooks;
    return hooks;
}

// Puts back an empty table: until hooks are installed again, close() and openPopup() find no
// function and do nothing.
void PetMenuHooks::reset() { get() = PetMenuHooks{}; }
ZT_STATIC_RESET(PetMenuHooks::reset)
ZT_REGISTER_HOOK_TABLE(PetMenuHooks, PetMenuHooks::get(), PetMenuHooks{})

namespace {

// Empty without a context or a user. Callers test for that before comparing, or a record with an
// empty owner id would count as one's own.
QString ownId()
{
    AppContext* app = AppContext::get();
    return app && app->me ? app->me->id() : QString();
}

} // namespace

MenuPet::MenuPet(PetModel* pet, QObject* parent)
    : QObject(parent)
    , m_pet(pet)
{
    if (!pet)
        return;
    connect(pet, &PetModel::workTimeChanged, this, &MenuPet::itemsChanged);
    connect(pet, &PetModel::isAppendChanged, this, &MenuPet::itemsChanged);
    connect(pet, &PetModel::ownerIdChanged, this, &MenuPet::itemsChanged);
    // The callback holds the record, not the menu, so the giver still arrives after the menu is
    // gone. The second fromUser() test keeps a giver that an import set while the load was
    // running.
    if (!pet->fromUser() && !pet->fromId().isEmpty()) {
        QPointer<PetModel> held(pet);
        UserLoaderGAE::load(pet->fromId(), [held](ZTUser* giver) {
            if (held && giver && !held->fromUser())
                held->setFromUser(giver);
        });
    }
}

// The item tests below use m_pet straight after this call, relying on it to be false for a null
// record.
bool MenuPet::isOwner() const
{
    const QString me = ownId();
    return m_pet && !me.isEmpty() && m_pet->ownerId() == me;
}

// Taking out is offered only for a pet in the room: a chat line can name one that is not.
bool MenuPet::takeOutShown() const { return isOwner() && m_pet->isAppend(); }
// Work time is -1 without a job, 0 when one is done and positive while it runs, so at most one of
// the three work items shows. Only starting needs the pet in the room.
bool MenuPet::toWorkShown() const { return isOwner() && m_pet->isAppend() && m_pet->workTime() < 0; }
bool MenuPet::finishWorkShown() const { return isOwner() && m_pet->workTime() == 0; }
bool MenuPet::cancelWorkShown() const { return isOwner() && m_pet->workTime() > 0; }

// Centres the menu on the pointer, then pushes it back inside the overlay. For a 160x200 menu in
// an 800x600 overlay and a pointer at (750, 50), x is 800 - 160 = 640 since 750 + 80 passes the
// right side, y is EDGE = 30 since 50 - 100 is above it, and RAISE makes the result (640, 20).
QPoint MenuPet::placement(QPointF pointer, QSizeF menu, QSizeF overlay)
{
    const double w = menu.width();
    const double h = menu.height();
    double x = pointer.x() - w / 2;
    if (pointer.x() + w / 2 > overlay.width())
        x = overlay.width() - w;
    else if (pointer.x() - w / 2 < 0)
        x = 0;
    double y = pointer.y() - h / 2;
    if (pointer.y() + h / 2 > overlay.height() - EDGE)
        y = overlay.height() - h - EDGE;
    else if (pointer.y() - h / 2 < EDGE)
        y = EDGE;
    return {int(std::trunc(x)), int(std::trunc(y)) - RAISE};
}

void MenuPet::close()
{
    if (const auto& hide = PetMenuHooks::get().hideMenu)
        hide();
}

void MenuPet::openPopup(const QString& className)
{
    // Copied before close(), so nothing after it reads a member of the menu, which the hook may
    // destroy.
    QPointer<PetModel> pet = m_pet;
    close();
    if (!pet)
        return;
    if (const auto& open = PetMenuHooks::get().openPopup)
        open(className, {{QStringLiteral("pet"), QVariant::fromValue<QObject*>(pet.data())}});
}

void MenuPet::beat() { openPopup(QStringLiteral("PopUpPetBeaten")); }
void MenuPet::feed() { openPopup(FEED_POPUP); }
void MenuPet::rename() { openPopup(QStringLiteral("PopUpChangePetNick")); }

void MenuPet::takeOut()
{
    QPointer<PetModel> pet = m_pet;
    close();
    if (pet)
        pet->unAppendClick();
}

void MenuPet::toWork() { sendWork(QStringLiteral("toWorkPet")); }
void MenuPet::finishWork() { sendWork(QStringLiteral("finishWork")); }
void MenuPet::cancelWork() { sendWork(QStringLiteral("cancelWork")); }

namespace {

struct Refusal
{
    int code;
    const char* key;
};

// Codes have a meaning per call: 2 is "already working" here but "not finished" for finishWork.
// Code 8 is missing because workRefusal answers it before any table is searched.
const Refusal kToWork[] = {
    {1, "you_dont_have_pet"},        {2, "already_working_p"},       {3, "cant_work_in_such_bad_mood_p"},
    {4, "can_only_be_in_room_p"},    {5, "cant_go_to_work_drunk_p"}, {6, "cant_go_to_work_with_hangover_p"},
    {7, "cant_go_to_work_beaten_p"}, {9, "cant_go_to_work_sick_p"}};
const Refusal kFinishWork[] = {{1, "you_dont_have_pet"}, {2, "pet_not_finished_work"}};
const Refusal kCancelWork[] = {{1, "you_dont_have_pet"}, {2, "pet_finished_work"}};

template<size_t N>
QString keyOf(const Refusal (&table)[N], int code)
{
    for (const Refusal& r : table)
        if (r.code == code)
            return QString::fromLatin1(r.key);
    return {};
}

} // namespace

// A call name other than the two tested falls to the toWorkPet table. For example, finishWork with
// 2 gives "pet_not_finished_work", while cancelWork with 3 gives an empty key.
QString MenuPet::workRefusal(const QString& call, int code)
{
    if (code == 8)
        return QStringLiteral("guest");
    if (call == QLatin1String("finishWork"))
        return keyOf(kFinishWork, code);
    if (call == QLatin1String("cancelWork"))
        return keyOf(kCancelWork, code);
    return keyOf(kToWork, code);
}

void MenuPet::sendWork(const QString& call)
{
    QPointer<PetModel> pet = m_pet;
    close();
    AppContext* app = AppContext::get();
    if (!pet || !app)
        return;
    // The title is taken when the reply comes: a rename meanwhile shows the new one.
    app->call(
        call,
        [pet, call](const QVariant& reply) {
        // A reply that is not a number converts to 0, which no table lists, so it shows nothing.
        const QString key = workRefusal(call, reply.toInt());
        if (key.isEmpty())
            return;
        if (key == QLatin1String("guest"))
            return SharedPopups::guest();
        // Keys ending in "_p" take the pet's title as their argument; it is empty if the record
        // went away before the reply.
        const QVariantList args = key.endsWith(QLatin1String("_p")) ? QVariantList{pet ? pet->title() : QString()}
                                                                    : QVariantList{};
        SharedPopups::systemText(Str::getBase(key, args));
        },
        {pet->id()});
}

// ---- the meters

void PetMeter::setPet(PetModel* pet)
{
    if (m_pet == pet)
        return;
    // Cuts every link from the old record to this meter. Without it, the old record's changes
    // would go on refreshing bars that show another pet.
    if (m_pet)
        m_pet->disconnect(this);
    m_pet = pet;
    if (pet)
        follow(pet);
    emit petChanged();
    emit valuesChanged();
}

double PetMeter::fill(double v) { return std::isfinite(v) ? qBound(0.0, v, 1.0) : 0.0; }

void ExpLine::follow(PetModel* pet)
{
    connect(pet, &PetModel::expsChanged, this, &PetMeter::valuesChanged);
    // The owner decides the tooltip's wording, so a change of owner must refresh it too.
    connect(pet, &PetModel::ownerIdChanged, this, &PetMeter::valuesChanged);
}

int ExpLine::level() const
{
    AppContext* app = AppContext::get();
    return m_pet && app && app->petExpTable ? app->petExpTable->getLevel(m_pet->exps()) : 0;
}

// The table gives no progress past the last threshold: a pet that reached it shows a full bar.
double ExpLine::activeLine() const
{
    AppContext* app = AppContext::get();
    if (!m_pet || !app || !app->petExpTable)
        return 0;
    const PetExpSlot* last = app->petExpTable->slotAt(PetExpTable::LEVELS - 1);
    if (m_pet->exps() >= last->exps())
        return 1;
    return fill(app->petExpTable->getRate(m_pet->exps()));
}

bool ExpLine::isOwn(const QString& userId)
{
    const QString me = ownId();
    return !me.isEmpty() && userId == me;
}

QString ExpLine::getToolTip(const QString& userId, int exps)
{
    return isOwn(userId) ? Str::getBase(QStringLiteral("exps_tooltip1"), {exps})
                         : Str::getBase(QStringLiteral("exps_tooltip2"), {exps});
}

void MoodLine::follow(PetModel* pet)
{
    connect(pet, &PetModel::moodChanged, this, &PetMeter::valuesChanged);
    connect(pet, &PetModel::beatenChanged, this, &PetMeter::valuesChanged);
}

void DrunkLine::follow(PetModel* pet)
{
    connect(pet, &PetModel::alcoholChanged, this, &PetMeter::valuesChanged);
    connect(pet, &PetModel::hangoverChanged, this, &PetMeter::valuesChanged);
    connect(pet, &PetModel::illChanged, this, &PetMeter::valuesChanged);
}

void WorkLine::follow(PetModel* pet) { connect(pet, &PetModel::workTimeChanged, this, &PetMeter::valuesChanged); }

// With 300 seconds left the bar is 300 / 1200 = 0.25. The cast matters: whole-number division
// would give 0 until the full 1200. A finished job and no job both draw an empty bar.
double WorkLine::activeLine() const
{
    return m_pet && m_pet->workTime() > 0 ? fill(double(m_pet->workTime()) / JOB_SECONDS) : 0;
}

QString WorkLine::getToolTip(int secondsLeft)
{
    return Str::getBase(QStringLiteral("left_to_work_more_p"), {TimeUtils::getTimeStrRod(secondsLeft)});
}
