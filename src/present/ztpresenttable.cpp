#include "present/ztpresenttable.h"

ZTPresentTable::ZTPresentTable(QObject* parent)
    : QObject(parent)
{}

void ZTPresentTable::importFromFMS(const QVariantMap&) {}
