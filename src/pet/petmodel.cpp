/*
 * Turns the server's pet objects into a live record, runs its two timers and picks the clip that
 * draws it. An import writes the fields, then works out the seconds left of a job from the server
 * clock, and tick() counts down from there until the next import corrects it. Taking the pet out
 * only sends a call; isAppend changes when the reply confirms it. The clip choice is static and
 * works on plain values, so it needs no record.
 */
#include "pet/petmodel.h"

#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "user/ztuser.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QMetaProperty>
#include <cmath>

namespace {

// How a key of the server's pet object is read.
enum class Read { Number, Whole, Text, Flag };

// The property is found by name at run time: a misspelt one compiles, but its write fails silently
// and the field keeps its old value.
struct Field
{
    const char* property;
    const char* key;
    Read read;
};

// In the order the reader takes them; the steps with rules of their own (name, sympathy,
// countdown, giver) are coded in importFromFMS.
const Field kFields[] = {
    {"type", "type", Read::Text},
    {"exps", "exps", Read::Whole},
    {"mood", "mood", Read::Number},
    {"alcohol", "alcohol", Read::Number},
    {"hangover", "hangover", Read::Number},
    {"ill", "ill", Read::Number},
    {"beaten", "beaten", Read::Number},
    {"x", "x", Read::Whole},
    {"y", "y", Read::Whole},
    {"z", "z", Read::Number},
    {"isAppend", "isAppend", Read::Flag},
    {"fromId", "fromId", Read::Text},
};

// Cuts toward zero and clamps before the cast, since casting a double outside int's range is
// undefined: 3.9 gives 3, -3.9 gives -3 and 5e9 gives 2147483647. A missing or non-numeric value
// gives 0.
int wholeOf(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return 0;
    return int(qBound(-2147483648.0, std::trunc(d), 2147483647.0));
}

// A missing or null value is 0, but text that is no number is NaN. NaN fails every comparison in
// the clip rows and gives an empty bar in PetMeter::fill.
double numberOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : std::nan("");
}

QString textOf(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toString() : QString(); }

// One row of the clip choice: a test and the clip of each column.
struct ClipRow
{
    // A plain function pointer, so the tests must be lambdas without captures. The arguments come
    // with work before beaten, unlike in getClip, and pick() must pass them in this order.
    bool (*test)(double mood, double alcohol, double hangover, int work, double beaten, double ill);
    const char* pet;
    const char* cat;
};

// The limit is pasted into the lambda's body because a captured one could not become a function
// pointer. The test is strict: a mood of exactly 0.8 falls through to the next row.
#define ZT_MOOD_ROW(limit, pet, cat)                                                      \
    {                                                                                     \
        [](double m, double, double, int, double, double) { return m > limit; }, pet, cat \
    }

// Rows 3 to 22: with the flag set.
const ClipRow kFlagSet[] = {
    {[](double, double, double, int w, double, double) { return w > 0; }, "wait_3", "cat_sleeps"},
    {[](double, double a, double h, int, double, double) { return h > 0 && a == 0; }, "drunk_4", "cat_vomits"},
    {[](double, double a, double, int, double, double) { return a > 0.5; }, "drunk_3", "cat_vomits"},
    {[](double, double a, double, int, double, double) { return a > 0; }, "drunk_2", "cat_vomits"},
    {[](double, double, double, int, double b, double) { return b > 0; }, "sad_8", "cat_help"},
    {[](double, double, double, int, double, double i) { return i > 0; }, "ill", "cat_vomits"},
    ZT_MOOD_ROW(0.95, "happy_7", "cat_loves"),
    ZT_MOOD_ROW(0.9, "happy_6", "cat_loves"),
    ZT_MOOD_ROW(0.85, "happy_5", "cat_wonders"),
    ZT_MOOD_ROW(0.8, "happy_4", "cat_wonders"),
    ZT_MOOD_ROW(0.7, "happy_3", "cat_sits"),
    ZT_MOOD_ROW(0.6, "happy_2", "cat_sits"),
    ZT_MOOD_ROW(0.5, "happy_1", "cat_hi"),
    ZT_MOOD_ROW(0.45, "sad_3", "cat_asks"),
    ZT_MOOD_ROW(0.4, "sad_1", "cat_asks"),
    ZT_MOOD_ROW(0.35, "sad_2", "cat_sad"),
    ZT_MOOD_ROW(0.3, "sad_4", "cat_sad"),
    ZT_MOOD_ROW(0.2, "sad_5", "cat_cries"),
    ZT_MOOD_ROW(0.1, "sad_7", "cat_cries"),
    {[](double, double, double, int, double, double) { return true; }, "sad_9", "cat_help"},
};

// Rows 23 to 26: with the flag clear, mood alone.
const ClipRow kFlagClear[] = {
    ZT_MOOD_ROW(0.8, "wait_1", "cat_music"),
    ZT_MOOD_ROW(0.5, "wait_2", "cat_music"),
    ZT_MOOD_ROW(0.2, "sleep", "cat_sleeps"),
    {[](double, double, double, int, double, double) { return true; }, "sad_6", "cat_help"},
};

#undef ZT_MOOD_ROW

} // namespace

PetModel::PetModel(QObject* parent)
    : QObject(parent)
{}

// Stops both timers so that neither calls into a destroyed record.
PetModel::~PetModel()
{
    Timers::cancel(m_stateReset);
    Timers::cancel(m_workTicker);
}

PetModel* PetModel::createFromFMS(const QVariantMap& object, QObject* parent)
{
    auto* pet = new PetModel(parent);
    pet->importFromFMS(object);
    return pet;
}

// Expects a whole object, not a partial update: a missing key resets its field to zero, empty,
// false or the placeholder name, and a missing start time ends the countdown. Only sympathy and
// the giver keep their former values when absent.
void PetModel::importFromFMS(const QVariantMap& o)
{
    setOwnerId(textOf(o.value(QStringLiteral("ownerId"))));
    setId(textOf(o.value(QStringLiteral("id"))));
    const QString name = textOf(o.value(QStringLiteral("title")));
    // Trimming only decides whether the name is blank; a name such as " Rex " is stored with its
    // spaces.
    setTitle(name.trimmed().isEmpty() ? Str::getBase(QStringLiteral("without_name")) : name);
    const QVariant sympathy = o.value(QStringLiteral("sympathy"));
    if (sympathy.typeId() == QMetaType::QVariantMap)
        setSympathy(sympathy.toMap());

    for (const Field& f : kFields) {
        const QVariant v = o.value(QString::fromLatin1(f.key));
        const QMetaProperty p = metaObject()->property(metaObject()->indexOfProperty(f.property));
        switch (f.read) {
        case Read::Number:
            p.write(this, numberOf(v));
            break;
        case Read::Whole:
            p.write(this, wholeOf(v));
            break;
        case Read::Text:
            p.write(this, textOf(v));
            break;
        case Read::Flag:
            // A string counts as set only when it is exactly "true". QVariant's own conversion
            // would also accept other text, such as "no".
            p.write(this, v.typeId() == QMetaType::QString ? v.toString() == QLatin1String("true") : v.toBool());
            break;
        }
    }

    setCountdown(o.value(QStringLiteral("startWorkTime")));

    const QVariant giver = o.value(QStringLiteral("fromUser"));
    // A giver without an id is ignored. When the record has none at all, MenuPet loads one by
    // fromId.
    if (giver.typeId() == QMetaType::QVariantMap && giver.toMap().contains(QStringLiteral("id"))) {
        m_giver = ZTUser::createFromFMS(giver);
        setFromUser(m_giver.data());
    }
}

// A job started 300000 ms ago leaves (1200000 - 300000) / 1000 = 900 seconds. The clamp turns an
// overdue job into 0, meaning done, and a start ahead of the server clock into 1200. A missing,
// non-numeric, zero or negative start gives -1, meaning no job.
void PetModel::setCountdown(const QVariant& startWorkTime)
{
    bool ok = false;
    const double start = startWorkTime.toDouble(&ok);
    int left = -1;
    if (ok && std::isfinite(start) && start > 0) {
        const double ms = double(PET_WORK_TIME) - (double(TimeUtils::serverTime()) - start);
        left = int(qBound(0.0, std::trunc(ms / 1000), double(PET_WORK_TIME / 1000)));
    }
    setWorkTime(left);
    if (left == -1)
        Timers::cancel(m_workTicker);
    else if (!Timers::isActive(m_workTicker))
        m_workTicker = Timers::every(1000, this, &PetModel::tick);
}

void PetModel::tick()
{
    if (m_workTime > 0)
        setWorkTime(m_workTime - 1);
    // Tested after the decrement, so the ticker stops on the tick that reaches 0. The value stays
    // 0, not -1, which is what makes the menu offer to finish the work.
    if (m_workTime <= 0)
        Timers::cancel(m_workTicker);
}

void PetModel::setState(int state)
{
    setStateValue(state);
    // Without this cancel, calls at 0 s and 6 s would fall back to STATE_BASE at 10 s instead of
    // 16 s.
    Timers::cancel(m_stateReset);
    m_stateReset = Timers::after(
        STATE_MS,
        [this] {
        // The timer has fired, so its id is forgotten and no later cancel uses it.
        m_stateReset = 0;
        setStateValue(STATE_BASE);
        },
        this);
}

void PetModel::unAppendClick()
{
    if (m_workTime > 0) {
        // The question can stay open longer than the record lives, so the confirm action checks
        // that the record is still there.
        QPointer<PetModel> self(this);
        SharedPopups::systemText(
            Str::getBase(QStringLiteral("if_you_take_out_pet_it_stops_working_and_you_dont_get_coins")),
            [self] {
            if (self)
                self->sendUnAppend();
            },
            {}, Str::getBase(QStringLiteral("remove_from_room")));
        return;
    }
    sendUnAppend();
}

void PetModel::sendUnAppend()
{
    AppContext* app = AppContext::get();
    if (!app)
        return;
    QPointer<PetModel> self(this);
    app->call(
        QStringLiteral("unAppendPet"),
        [self](const QVariant& reply) {
        // Code 2 means the pet was taken out and 1 that the user may not do it; other codes change
        // nothing and show nothing.
        const int code = reply.toInt();
        if (code == 1)
            SharedPopups::system(QStringLiteral("this_pet_is_not_for_you"));
        else if (code == 2 && self)
            self->setIsAppend(false);
        },
        {m_id});
}

// Eating and drinking states win over everything; other states have no effect, as beaten and ill
// are judged by their values. Then the flag picks a table and the first matching row wins, so row
// order is priority. For "pet_1" with mood 0.82 and the rest 0, the set flag gives "happy_4" and
// the clear one "wait_1"; adding alcohol 0.3 with the flag set gives "drunk_2".
QString PetModel::getClip(const QString& type, double mood, double alcohol, double hangover, bool flag, int state,
                          double beaten, double ill, int workTime)
{
    // A type other than CAT, even an empty one, uses the pet column.
    const bool cat = type == CAT;
    if (state == STATE_EAT)
        return cat ? cat_chews : QStringLiteral("eat");
    if (state == STATE_DRUNK)
        return cat ? cat_vomits : QStringLiteral("drunk_1");
    auto pick = [&](const auto& rows) {
        for (const ClipRow& r : rows)
            if (r.test(mood, alcohol, hangover, workTime, beaten, ill))
                return QString::fromLatin1(cat ? r.cat : r.pet);
        // Both tables end in a row that matches anything, so this is reached only if such a row is
        // removed.
        return QString::fromLatin1(cat ? "cat_help" : "sad_9");
    };
    return flag ? pick(kFlagSet) : pick(kFlagClear);
}

QString PetModel::getPetHiClip(const QString& type) { return type == CAT ? cat_hi : QStringLiteral("happy_1"); }

// Must list each name getClip can return for the kind, so a clip added to the rows above has to be
// added here as well.
QStringList PetModel::clipsOf(const QString& type)
{
    if (type == CAT)
        return {cat_asks,  cat_chews, cat_cries, cat_help,   cat_hi,     cat_loves,
                cat_music, cat_sad,   cat_sits,  cat_sleeps, cat_vomits, cat_wonders};
    QStringList clips{QStringLiteral("eat"), QStringLiteral("ill"), QStringLiteral("sleep")};
    for (int i = 1; i <= 4; ++i)
        clips << QStringLiteral("drunk_%1").arg(i);
    for (int i = 1; i <= 7; ++i)
        clips << QStringLiteral("happy_%1").arg(i);
    for (int i = 1; i <= 9; ++i)
        clips << QStringLiteral("sad_%1").arg(i);
    for (int i = 1; i <= 3; ++i)
        clips << QStringLiteral("wait_%1").arg(i);
    return clips;
}
