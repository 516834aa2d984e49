#include "effects/effectstable.h"

EffectsTable::EffectsTable(QObject* parent)
    : QObject(parent)
{}

void EffectsTable::importFromFMS(const QVariantMap&) {}
