#pragma once

// Profiles and the social graph: the interface the frame uses. The behaviour is the
// profiles' own.

#include "app/layout/popup/ztpopup.h"

#include <QPointer>
#include <QVariantMap>

#include "layout/legions/legions.h"
#include "layout/user/friends.h"
#include "layout/user/sociallinks.h"
#include "layout/user/usercard.h"
#include "layout/user/userlists.h"
#include "layout/user/userpopups.h"
#include "layout/user/usersearch.h"
#include "user/ztuser.h"

class PopUpMeUserInfo : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    static QString currentPage;
    void addPresent(QObject*) {}
    void removePresent(const QString&) {}
    void removePet(const QString&) {}
    QPointer<BoxLegions> legions;
};

// The friendship calls of the chat session.
class Friends
{
public:
    static void removeFriend(const QString& userId);
};
