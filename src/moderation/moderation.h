#pragma once

// Moderation: the interface the frame uses. The behaviour is the moderation subsystem's own.

#include "app/layout/popup/ztpopup.h"

#include <QPointer>

#include "moderation/banpopups.h"
#include "user/ztuser.h"

class PopUpModeratorRemoveByRec : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QPointer<ZTUser> user;
};

class PopupPoliceList : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
};

class ZTBanErrorCode
{
public:
    static constexpr int OK = 1;
    static constexpr int BANNED = 2;
    static constexpr int NO_MONEY = 3;
    static constexpr int ERROR_TYPE = 4;
    static constexpr int IS_MY = 5;
    static constexpr int IS_ADMIN = 6;
    static constexpr int YOU_BANNED = 7;
};

class ZTBanType
{
public:
    static constexpr int SMALL = 1;
    static constexpr int NORMAL = 2;
    static constexpr int BIG = 3;
    static constexpr int MINI = 4;
    static constexpr int DAY = 5;
    static constexpr int THREE_DAY = 6;
};

// The moderation calls of the chat session.
class Moderation
{
public:
    // A paid ban of a user in the current room: refused here without the coins (the ban
    // popup stays), else sent and the shown popup hidden; the reply's code becomes a popup.
    // Without a current room nothing is sent and the user is told a room must be open.
    static void ban(int basePrice, ZTUser* user, int kind, bool anonymous);
};
