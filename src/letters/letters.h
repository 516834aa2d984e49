#pragma once

// Letters: the interface the frame uses. The behaviour is the letters' own.

#include "app/layout/popup/ztpopup.h"

#include <QPointer>
#include <QVariantMap>

#include "user/ztuser.h"

class TVLetterModel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    static TVLetterModel* createFromGAE(const QVariantMap& letter, const QString& id);
    QString id;
    QString text;
    QPointer<ZTUser> fromUser;
    QPointer<ZTUser> toUser;
};

class PopUpLetters : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
};

class PopUpLettersUnread : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QList<TVLetterModel*> lettersProvider;
};

class PopUpLetterWrite : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QPointer<TVLetterModel> letter;
};
