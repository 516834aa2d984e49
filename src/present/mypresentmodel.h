#pragma once

// An owned present: its kind, its sender and message, when it was given and, once placed,
// where its sticker stands over the owner's video (percent of the video area; not-a-number
// while it is not placed).
//
//   MyPresentModel* p = MyPresentModel::createFromFMS(record);          // "fromUser" names the sender
//   MyPresentModel* q = MyPresentModel::createFromFMS(record, sender);  // the sender's id wins
//   std::stable_sort(list.begin(), list.end(), MyPresentModel::lessByTime);  // newest first
//   int limit = MyPresentModel::placeLimit(me->fame());                 // fame level x 5
//
// One field table drives the reader (the chat server's present record); unknown members are
// ignored. A letter present gets a slot of its own (owned by the record) drawn from the
// record's character; any other kind is the catalogue's shared slot, none when unknown.

#include "present/ztpresenttable.h"
#include "utils/property.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <cmath>
#include <limits>

class ZTUser;

class MyPresentModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("read from the server's present records")
    ZT_PROPERTY(QString, id, setId)
    Q_PROPERTY(ZTPresentSlot* slot READ slot WRITE setSlot NOTIFY slotChanged)
    ZT_PROPERTY(QString, fromId, setFromId)
    ZT_PROPERTY(double, x, setXValue, std::numeric_limits<double>::quiet_NaN())
    ZT_PROPERTY(double, y, setYValue, std::numeric_limits<double>::quiet_NaN())
    ZT_PROPERTY(double, z, setZ, 0)
    ZT_PROPERTY(QObject*, pet, setPet, nullptr)
    ZT_PROPERTY(QString, message, setMessage)
    ZT_PROPERTY(QDateTime, time, setTime)
    Q_PROPERTY(bool placed READ placed NOTIFY xChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY timeChanged)
    Q_PROPERTY(QObject* fromUser READ fromUser NOTIFY fromIdChanged)

public:
    static constexpr double DEFAULT_X = 10;
    static constexpr double DEFAULT_Y = 50;
    static constexpr int PRESENTS_PER_LEVEL = 5;

    explicit MyPresentModel(QObject* parent = nullptr);

    static MyPresentModel* createFromFMS(const QVariant& record, ZTUser* sender = nullptr, QObject* parent = nullptr);
    // Newest first; a present with a time before one without; two without are equal.
    static int sortByTime(const MyPresentModel* a, const MyPresentModel* b);
    static bool lessByTime(const MyPresentModel* a, const MyPresentModel* b) { return sortByTime(a, b) < 0; }
    // How many presents a user of this fame may place: the fame level times 5.
    static int placeLimit(int fame);

    ZTPresentSlot* slot() const { return m_slot; }
    void setSlot(ZTPresentSlot* slot);
    // Placing sets x (the server's echo brings y); taking out clears both.
    void setX(double x) { setXValue(x); }
    void setY(double y) { setYValue(y); }
    void markNotPlaced();
    bool placed() const { return !std::isnan(x()); }
    QString timeText() const;
    // The sender's record (the pool's; a placeholder until loaded), none without a sender.
    QObject* fromUser() const;

signals:
    void slotChanged();

private:
    QPointer<ZTPresentSlot> m_slot;
};
