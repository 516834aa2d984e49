#include "user/ztuserme.h"

ZTUserMe::ZTUserMe(QObject* parent)
    : ZTUser(parent)
{
}
