#include "layout/display/prevloader.h"

PrevLoader::PrevLoader(bool emblems, QObject* parent)
    : QObject(parent)
    , m_emblems(emblems)
{}

void PrevLoader::updateCahe(const QString&, const QByteArray&) {}
