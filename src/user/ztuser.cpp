#include "user/ztuser.h"

ZTUser::ZTUser(QObject* parent)
    : QObject(parent)
{
}

bool ZTUser::isGuest() const
{
    return m_id.size() != 32 || m_id.startsWith(QLatin1Char('g'));
}
