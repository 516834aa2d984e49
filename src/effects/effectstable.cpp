/*
 * Builds the catalogue of enchantment kinds from a fixed list of ids, words and clips, and turns
 * server records into enchantments that point into it. Each slot keeps its text keys, so a new
 * revision of StrQml only reads the texts again and the slot objects stay the same. Prices,
 * durations and flags arrive separately through importFromFMS and are written into those same
 * slots. An EffectModel looks its kind up once, on import, so the application's table has to exist
 * by then or the slot stays null.
 */
#include "effects/effectstable.h"

#include "core/appcontext.h"
#include "user/ztuser.h"
#include "utils/str.h"
#include "utils/strqml.h"

#include <cmath>

EffectSlot::EffectSlot(const QString& id, const QString& icon, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_icon(icon)
{}

void EffectSlot::readTexts()
{
    setBaseTitle(Str::getBase(baseTitleResKey));
    setRodTitle(Str::getBase(rodTitleResKey));
    setTitle(Str::getBase(titleResKey));
    setDescr(Str::getBase(descrResKey));
    setTemplate(Str::getBase(templateResKey));
}

namespace {
struct Kind
{
    const char* id;
    const char* word;
    const char* clip;
};
constexpr Kind kKinds[] = {
    {"effect_1", "frog", "toad_effect"},   {"effect_2", "cow", "cow_effect"},
    {"effect_3", "dog", "dog_effect"},     {"effect_4", "pig", "pig_effect"},
    {"effect_5", "sheep", "sheep_effect"}, {"effect_6", "good_guy", "bart_effect"},
    {"effect_7", "cock", "cock_effect"},
};

// A member counts when it is there and not null, zero or false.
bool isSet(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::QVariantMap)
        return true;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Text that is no number counts as set, while 0 and the text "0" do not.
    return !ok || d != 0;
}

int wholeInt(double d)
{
    // Casting NaN, an infinity or an out-of-range double to int is undefined, so the first two
    // become 0 and the rest is clamped before the cast: 3e9 gives 2147483647.
    if (!std::isfinite(d))
        return 0;
    return int(qBound(-2147483648.0, std::trunc(d), 2147483647.0));
}
} // namespace

EffectsTable::EffectsTable(QObject* parent)
    : QObject(parent)
{
    for (const Kind& k : kKinds) {
        // The word "frog" gives the keys "effects_frog", "effects_to_frog", "effects_do_frog",
        // "effects_descr_frog" and "effects_phrase_frog".
        const QString w = QString::fromLatin1(k.word);
        addBindedSlot(QString::fromLatin1(k.id), "effects_" + w, "effects_to_" + w, "effects_do_" + w,
                      QString::fromLatin1(k.clip), "effects_descr_" + w, "effects_phrase_" + w);
    }
    connect(StrQml::instance(), &StrQml::revisionChanged, this, &EffectsTable::readTexts);
}

EffectSlot* EffectsTable::addBindedSlot(const QString& id, const QString& nameKey, const QString& rodKey,
                                        const QString& titleKey, const QString& icon, const QString& descrKey,
                                        const QString& templateKey)
{
    auto* slot = new EffectSlot(id, icon, this);
    slot->baseTitleResKey = nameKey;
    slot->rodTitleResKey = rodKey;
    slot->titleResKey = titleKey;
    slot->descrResKey = descrKey;
    slot->templateResKey = templateKey;
    // Must follow the five key assignments, since the texts are looked up by those keys.
    slot->readTexts();
    // A replaced kind hands its place in the order to the new slot. The old one is deleted only
    // later, from the event loop, so code still using it in the current call keeps a live object.
    if (EffectSlot* old = m_hash.value(id)) {
        m_order.replace(m_order.indexOf(old), slot);
        old->deleteLater();
    } else {
        m_order.append(slot);
    }
    m_hash.insert(id, slot);
    return slot;
}

void EffectsTable::importFromFMS(const QVariantMap& effects)
{
    for (EffectSlot* slot : std::as_const(m_order)) {
        const QVariant member = effects.value(slot->id());
        if (!isSet(member))
            continue;
        // A set member that is not a map, such as true, converts to an empty map, so price and
        // time become 0 and the flag false. A field missing from a real map is reset in the same
        // way.
        const QVariantMap m = member.toMap();
        slot->setPrice(wholeInt(m.value(QStringLiteral("price")).toDouble()));
        // Divided as a double and then cut: 1500 ms gives 1 second, 999 ms gives 0.
        slot->setTime(wholeInt(m.value(QStringLiteral("time")).toDouble() / 1000.0));
        slot->setOnlyModer(m.value(QStringLiteral("moder")).toBool());
    }
}

void EffectsTable::readTexts()
{
    for (EffectSlot* slot : std::as_const(m_order))
        slot->readTexts();
}

EffectModel::EffectModel(QObject* parent)
    : QObject(parent)
{}

EffectModel* EffectModel::createFromFMS(const QVariantMap& record, QObject* parent)
{
    auto* e = new EffectModel(parent);
    e->importFMS(record);
    return e;
}

void EffectModel::importFMS(const QVariantMap& record)
{
    m_type = record.value(QStringLiteral("type")).toString();
    AppContext* app = AppContext::get();
    // Held through a QPointer, so it turns null if the table later replaces and deletes this kind.
    m_slot = app && app->effectsTable ? app->effectsTable->getSlot(m_type) : nullptr;
    const QVariant from = record.value(QStringLiteral("from"));
    // An empty id names nobody: the guest placeholder, as a missing caster.
    m_from = (from.typeId() == QMetaType::QString && from.toString().isEmpty()) ? ZTUser::createFromFMS(QVariant())
                                                                                : ZTUser::createFromFMS(from);
}
