#include "pet/pettable.h"

PetTable::PetTable(QObject* parent)
    : QObject(parent)
{}
