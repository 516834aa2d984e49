#pragma once

// Show programme, paid services and news feed: the interface the frame uses. The behaviour
// is the programme's own.

#include "app/layout/popup/ztpopup.h"

#include <QPointer>
#include <QVariantMap>
#include <functional>

#include "user/ztuser.h"

class TVShowModel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QPointer<ZTUser> owner;
};

class TVServiceModel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    static TVServiceModel* createFromJSON(const QVariantMap& service, const QString& id);
    QString id;
    QString title;
    int price = 0;
    QPointer<ZTUser> seller;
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

class PopUpMyTVServices : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
};

class PopUpSendTips : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QPointer<ZTUser> user;
};

class PopUpShowCreate : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QPointer<TVShowModel> tvshow;
};

class PopUpTVOrderOffer : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QPointer<ZTUser> buyer;
    QPointer<TVServiceModel> tvservice;
    QString tvOrderNote;
};

class PopUpTVOrderSend : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QPointer<TVServiceModel> tvservice;
};

class PopUpTVOrderWaitAccept : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
};

class PopUpTVServiceCreate : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QPointer<TVServiceModel> tvservice;
};

class PopUpTVServices : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QPointer<ZTUser> user;
};

class PopUpTVShowAbout : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QPointer<TVShowModel> tvShow;
};
