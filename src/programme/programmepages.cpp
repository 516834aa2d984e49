/*
 * Constructs two bare page objects that only pass on their parent.
 */
#include "programme/programmepages.h"

PageTimeTable::PageTimeTable(QObject* parent)
    : QObject(parent)
{
}

PageUserNews::PageUserNews(QObject* parent)
    : QObject(parent)
{
}
