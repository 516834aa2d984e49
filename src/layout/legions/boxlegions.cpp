/*
 * The constructor only passes the parent on to QObject.
 */
#include "layout/legions/boxlegions.h"

BoxLegions::BoxLegions(QObject* parent)
    : QObject(parent)
{
}
