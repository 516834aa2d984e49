#pragma once

// The presents catalogue: every present kind, every flag sent as a present, and the letter
// presents drawn from one typed character.
//
//   ZTPresentTable* table = app->presentTable;        // made once at start-up
//   table->importFromFMS(prices);                     // "init"'s price table, every time
//   ZTPresentSlot* cake = table->getSlot("present_cake");      // a kind or a flag; none else
//   ZTPresentSlot* letter = table->getSymbolSlot("Ж");         // a new slot per call
//   Image { source: slot.iconSource }                  // "image://presents/<id>/big?v=N"
//
// A slot's pictures come from the content host (setting urls/content + PRESENTS_PATH) into
// class-wide caches that live as long as the program; a letter present is drawn from its
// character on every request. Addresses of pictures are built from catalogue ids only (a
// letter present's character travels as a hexadecimal code point), so nothing a server or
// a user sends ends up in a path. `off` only ever goes from false to true.

#include "utils/property.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class ZTUser;

class ZTPresentSlot : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the presents table makes its slots")
    ZT_PROPERTY(QString, title, setTitle)
    ZT_PROPERTY(QString, titleResKey, setTitleResKey)
    ZT_PROPERTY(QString, descrResKey, setDescrResKey)
    ZT_PROPERTY(QString, iconURL, setIconURL)
    ZT_PROPERTY(QString, miniIconURL, setMiniIconURL)
    ZT_PROPERTY(int, price, setPrice, 0)
    ZT_PROPERTY(int, priority, setPriority, 0)
    ZT_PROPERTY(QString, id, setId)
    ZT_PROPERTY(bool, off, setOff, false)
    ZT_PROPERTY(bool, exclusive, setExclusive, false)
    ZT_PROPERTY(double, rep_bonus, setRep_bonus, 0)
    Q_PROPERTY(int sortValue READ sortValue NOTIFY priceChanged)
    Q_PROPERTY(bool isSymbol READ isSymbol CONSTANT)
    Q_PROPERTY(QString bonusString READ getBonusString NOTIFY rep_bonusChanged)
    // The pictures' addresses for QML; the version changes when a picture arrives.
    Q_PROPERTY(QString iconSource READ iconSource NOTIFY iconChanged)
    Q_PROPERTY(QString miniIconSource READ miniIconSource NOTIFY miniIconChanged)
public:
    ZTPresentSlot(const QString& id, const QString& titleResKey, const QString& title, const QString& iconURL,
                  const QString& miniIconURL, bool off, bool exclusive, const QString& descrResKey = {},
                  int priority = 0, QObject* parent = nullptr);

    static constexpr int BIG_SIZE = 88; // points of a letter present's large picture
    static constexpr int MINI_SIZE = 36;

    int sortValue() const { return price() - priority() * 1000000; }
    bool isSymbol() const;
    // The one character of a letter present ("" for other kinds).
    QString symbol() const;

    void addBonusFromFMS(const QVariant& bonus);
    QString getBonusString() const;

    // The large and the small picture: the cached one, a letter drawn, else the shared
    // transparent placeholder while a load runs.
    QImage icon();
    void setIcon(const QImage& picture);
    QImage miniIcon();
    void setMiniIcon(const QImage& picture);
    // The small picture for a chat line: an address and its size (44 x 44, or a letter's
    // drawn bounds).
    QString chatIconSource() const;
    QSize chatIconSize() const;

    QString iconSource() const;
    QString miniIconSource() const;

    // The letter drawn with its raised look at `size` points ("@" for no character).
    QImage getSymbolBMP(int size) const;
    // The same, cut to the pixels that are not fully transparent.
    QImage getSymbolBMPCropped(int size) const;

    static QImage placeholder80();
    static QImage placeholder44();
    // The caches by kind id, for the whole run.
    static QHash<QString, QImage>& iconsCache();
    static QHash<QString, QImage>& miniIconsCache();
    static void resetCaches(); // tests

signals:
    void iconChanged();
    void miniIconChanged();

private:
    void load(bool big);
    QString source(bool big) const;
    int m_version = 0;
    int m_miniVersion = 0;
};

// A kind offered to one recipient (or to one pet, for the pet-feeding list).
class ZTPresentBuyModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("lists make their items")
    Q_PROPERTY(ZTPresentSlot* slot READ slot WRITE setSlot NOTIFY slotChanged)
    Q_PROPERTY(QObject* user READ userObject WRITE setUserObject NOTIFY userChanged)
    Q_PROPERTY(QObject* pet READ pet WRITE setPet NOTIFY petChanged)
public:
    explicit ZTPresentBuyModel(QObject* parent = nullptr);
    ZTPresentBuyModel(ZTPresentSlot* slot, ZTUser* user, QObject* parent = nullptr);

    ZTPresentSlot* slot() const { return m_slot; }
    void setSlot(ZTPresentSlot* slot);
    ZTUser* user() const;
    QObject* userObject() const;
    void setUserObject(QObject* user);
    QObject* pet() const { return m_pet; }
    void setPet(QObject* pet);

signals:
    void slotChanged();
    void userChanged();
    void petChanged();

private:
    QPointer<ZTPresentSlot> m_slot;
    QPointer<QObject> m_user;
    QPointer<QObject> m_pet;
};

class ZTPresentTable : public QObject
{
    Q_OBJECT
public:
    static inline const QString PRESENT_SYMBOL = QStringLiteral("present_symbol");
    static inline const QString PRESENTS_PATH = QStringLiteral("kite7/img/presents/");
    static constexpr double DEFAULT_SYMBOL_PRICE = 666;
    static constexpr int MISSING_PRICE = 1000;

    // One row of the id table: the kinds in the order they are built.
    struct Kind
    {
        const char* id;
        bool off;
        bool exclusive;
        int priority;
    };
    static const QList<Kind>& kinds();
    static const QStringList& flagIds();

    explicit ZTPresentTable(QObject* parent = nullptr);
    ~ZTPresentTable() override;

    // The last table made (the provider of pictures reads it); none before one exists.
    static ZTPresentTable* instance();

    void addSlot(const QString& id, bool off = false, bool exclusive = false, int priority = 0);
    void addFlag(const QString& id, bool off = false, bool exclusive = false);

    ZTPresentSlot* getSlot(const QString& id) const;
    // A new letter present for `character`, priced now; the caller owns it (parent given).
    ZTPresentSlot* getSymbolSlot(const QString& character, QObject* parent = nullptr) const;

    void importFromFMS(const QVariantMap& prices);
    void refreshSlots();

    const QHash<QString, ZTPresentSlot*>& hash() const { return m_hash; }
    const QHash<QString, ZTPresentSlot*>& flags() const { return m_flags; }

    static double symbolPrice();
    static ZTPresentSlot* unknownSymbol();
    // The content host's folder of present pictures (ends in "/").
    static QString presentsUrl();
    // Class-wide state back to the start of a run (tests).
    static void resetStatics();

    // A server record's or a user's letter: its first character (a whole code point), or "".
    static QString firstCharacter(const QString& text);

private:
    QHash<QString, ZTPresentSlot*> m_hash;
    QHash<QString, ZTPresentSlot*> m_flags;
};
