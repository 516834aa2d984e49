#pragma once

#include "utils/property.h"

#include <QObject>
#include <QString>

class ZTUser : public QObject
{
    Q_OBJECT
    ZT_PROPERTY(QString, id, setId)
    ZT_PROPERTY(QString, zelvara_id, setZelvara_id)
    ZT_PROPERTY(QString, nick, setNick)
    ZT_PROPERTY(int, fame, setFame, 0)
    ZT_PROPERTY(bool, sex, setSex, false)
public:
    explicit ZTUser(QObject* parent = nullptr);

    bool isGuest() const;
};
