#pragma once

#include <QObject>
#include <QVariantMap>

// The enchantments on offer.
class EffectsTable : public QObject
{
    Q_OBJECT
public:
    explicit EffectsTable(QObject* parent = nullptr);

    void importFromFMS(const QVariantMap& effects);
};
