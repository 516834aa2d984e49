#pragma once

#include "user/ztuser.h"

class ZTUserMe : public ZTUser
{
    Q_OBJECT
public:
    explicit ZTUserMe(QObject* parent = nullptr);
};
