#pragma once

// Show programme, paid services and news feed: the interface the frame uses. The behaviour
// is the programme's own; paid services, orders and tips live in their own headers.

#include "app/layout/popup/ztpopup.h"

#include <QPointer>
#include <QVariantMap>
#include <functional>

#include "programme/tips.h"
#include "programme/tvorders.h"
#include "programme/tvservicemodel.h"
#include "programme/tvservices.h"
#include "user/ztuser.h"

class TVShowModel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QPointer<ZTUser> owner;
};

class ShowManager
{
public:
    static void load(std::function<void(const QList<TVShowModel*>&)> onLoaded = {});
};

class PageTimeTable : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

class PageUserNews : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

class PopUpShowCreate : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QPointer<TVShowModel> tvshow;
};

class PopUpTVShowAbout : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QPointer<TVShowModel> tvShow;
};
