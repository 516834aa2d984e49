#include "layout/chat/smilestable.h"

SmilesTable::SmilesTable(QObject* parent)
    : QObject(parent)
{}
