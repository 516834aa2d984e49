#pragma once

#include "utils/property.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "user/ztuser.h"

// One enchantment kind: its id ("effect_1" to "effect_7"), its clip, its texts read from the
// bundle "base" by their stored keys, and the server's price, duration and moderator-only
// flag. Owned by the EffectsTable; views bind to every field.
class EffectSlot : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("kinds belong to the effects table")
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT) // the kind's packed clip
    ZT_PROPERTY(int, price, setPrice, 0)
    ZT_PROPERTY(int, time, setTime, 0) // seconds
    ZT_PROPERTY(bool, onlyModer, setOnlyModer, false)
    ZT_PROPERTY(QString, baseTitle, setBaseTitle)
    ZT_PROPERTY(QString, rodTitle, setRodTitle)
    ZT_PROPERTY(QString, title, setTitle)
    ZT_PROPERTY(QString, descr, setDescr)
    ZT_PROPERTY(QString, template_, setTemplate)
    Q_PROPERTY(QString template READ template_ NOTIFY template_Changed)

public:
    EffectSlot(const QString& id, const QString& icon, QObject* parent = nullptr);

    QString id() const { return m_id; }
    QString icon() const { return m_icon; }

    QString baseTitleResKey, rodTitleResKey, titleResKey, descrResKey, templateResKey;

    // Reads the five texts again by their keys.
    void readTexts();

private:
    QString m_id;
    QString m_icon;
};

// The catalogue of enchantment kinds, one for the run (`effectsTable` of the application
// object). Built with the seven kinds and their texts; the start-up push completes them with
// prices, durations and the moderator-only flags. Texts follow the interface language.
//
//   table->importFromFMS({{"effect_1", QVariantMap{{"price", 50}, {"time", 60000}}}});
//   table->getSlot("effect_1")->time();   // 60
class EffectsTable : public QObject
{
    Q_OBJECT
public:
    explicit EffectsTable(QObject* parent = nullptr);

    // The kinds in the order they were added.
    const QList<EffectSlot*>& kinds() const { return m_order; }
    QHash<QString, EffectSlot*> hash() const { return m_hash; }
    EffectSlot* getSlot(const QString& id) const { return m_hash.value(id); }

    // A second kind with the same id replaces the first.
    EffectSlot* addBindedSlot(const QString& id, const QString& nameKey, const QString& rodKey, const QString& titleKey,
                              const QString& icon, const QString& descrKey, const QString& templateKey);

    // Kinds named by a set member take its "price", "time" (ms, cut to seconds) and "moder";
    // the others keep theirs; unknown ids are ignored.
    void importFromFMS(const QVariantMap& effects);

private:
    void readTexts();

    QHash<QString, EffectSlot*> m_hash;
    QList<EffectSlot*> m_order;
};

// One enchantment: its kind and its caster, built anew from a server record for each use and
// never updated after.
class EffectModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("records come from createFromFMS")
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(EffectSlot* slot READ slot CONSTANT)
    Q_PROPERTY(ZTUser* from READ from CONSTANT)

public:
    explicit EffectModel(QObject* parent = nullptr);

    // A record of {"type", "from"}: the kind looked up in the application's table (none for an
    // unknown id), the caster through ZTUser::createFromFMS (the guest placeholder without one).
    static EffectModel* createFromFMS(const QVariantMap& record, QObject* parent = nullptr);
    void importFMS(const QVariantMap& record);

    QString type() const { return m_type; }
    EffectSlot* slot() const { return m_slot; }
    ZTUser* from() const { return m_from; }

private:
    QString m_type;
    QPointer<EffectSlot> m_slot;
    QPointer<ZTUser> m_from;
};
