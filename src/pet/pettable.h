#pragma once

// The pet kinds for sale (the application's `petTable`): exactly "pet_1" and "cat_1", each a
// PetBuySlot whose title follows the interface language.
//
//   PetBuySlot* cat = app->petTable->hash().value(PetModel::CAT);   // price 600000, "cat_hi"

#include "user/ztuser.h"
#include "utils/property.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>


// One kind for sale.
class PetBuySlot : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the pet table")
    ZT_PROPERTY(QString, type, setType)
    ZT_PROPERTY(int, price, setPrice, 0)
    ZT_PROPERTY(QString, title, setTitle)
    ZT_PROPERTY(QString, titleResKey, setTitleResKey)
    ZT_PROPERTY(QString, descrResKey, setDescrResKey)
    ZT_PROPERTY(QString, source, setSource) // the clip class that draws the kind
public:
    PetBuySlot(const QString& type, int price, const QString& titleResKey, const QString& title,
               const QString& source, QObject* parent = nullptr);
};

// One tile of the pet shop: a kind and the user it is to be bought for.
class PetBuySlotAndUser : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the pet shop")
    ZT_PROPERTY(PetBuySlot*, slot, setSlot, nullptr)
    ZT_PROPERTY(ZTUser*, user, setUser, nullptr)
public:
    using QObject::QObject;
};

class PetTable : public QObject
{
    Q_OBJECT
public:
    explicit PetTable(QObject* parent = nullptr);

    const QHash<QString, PetBuySlot*>& hash() const { return m_hash; }
    // Both kinds, the pet first.
    QList<PetBuySlot*> kinds() const;

private:
    void retitle();

    QHash<QString, PetBuySlot*> m_hash;
};
