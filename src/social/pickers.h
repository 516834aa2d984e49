#pragma once

#include "app/layout/popup/ztpopup.h"

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class ZTUser;

// Puts a picker's code into a text holder (any object with a `text` property: the chat
// input, the message editor) in place of the selection, as if typed. A selection of -1
// means the end of the text.
namespace PickerInsert {
void insert(QObject* target, const QString& code, int selectionStart, int selectionEnd);
} // namespace PickerInsert

// The sticker purchase of the coin shop: asks the chat server for `amount` stickers of a
// pack for a user (none: for oneself). -1 is the no-money popup, -2 the guest prompt, a
// positive answer becomes the own count of the pack; the price figure only reaches the
// coins-spent report, the server charges.
namespace StickerShop {
void buyCats(int amount, const QString& type, int price, ZTUser* user = nullptr);
} // namespace StickerShop

// The smile and sticker picker for one text holder (`target`, set by the opener with the
// selection it had). Its tab is class-wide: every picker opens on the last tab chosen.
//
//   popup->setProperty("target", QVariant::fromValue<QObject*>(input));
//   popup->selectTab("king_cats");   // a guest gets the guest prompt for the paid tabs
//   popup->stickerClicked("cats", "hi");  // closes, then "|cats_hi|" into the target
class PopUpSmiles : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by a smile button")
    Q_CLASSINFO("component", "qrc:/ZT/Social/PopUpSmiles.qml")
    Q_PROPERTY(QObject* target READ target WRITE setTarget NOTIFY fieldsChanged)
    Q_PROPERTY(int selectionStart MEMBER m_selectionStart NOTIFY fieldsChanged)
    Q_PROPERTY(int selectionEnd MEMBER m_selectionEnd NOTIFY fieldsChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    Q_PROPERTY(QStringList smiles READ smiles CONSTANT)
    Q_PROPERTY(QVariantMap counts READ counts NOTIFY countsChanged)
public:
    static constexpr int BUY_AMOUNT = 100;

    explicit PopUpSmiles(QObject* parent = nullptr);

    QObject* target() const { return m_target; }
    void setTarget(QObject* target);
    QString state() const { return selected(); }
    static QStringList tabs();
    // The smile codes in the order of their characters.
    static QStringList smiles();
    QVariantMap counts() const;

    // The class-wide tab ("stickers" at launch).
    static QString selected();
    static void reset();

    // The pack a sticker tab shows ("" for the smiles), whether it is paid (guests may not
    // open it, it has a count line and a buy button) and its price figure for 100 stickers.
    Q_INVOKABLE static QString packOf(const QString& tab);
    Q_INVOKABLE static bool isPaidTab(const QString& tab);
    Q_INVOKABLE static int priceOf(const QString& pack);
    // The sticker names a tab lays out, in the table's order: the cats clips on "stickers",
    // the cats still pictures on "static_cats", every code of the pack on the others.
    Q_INVOKABLE static QStringList tilesOf(const QString& tab);
    // "stickers_count_p" with the own count of the pack, "0" for none.
    Q_INVOKABLE QString countLine(const QString& pack) const;

    // False when the tab stays as it was (a guest on a paid tab).
    Q_INVOKABLE bool selectTab(const QString& tab);
    Q_INVOKABLE void smileClicked(const QString& code);
    Q_INVOKABLE void stickerClicked(const QString& pack, const QString& name);
    Q_INVOKABLE void buy(const QString& pack);

signals:
    void stateChanged();
    void countsChanged();

private:
    QPointer<QObject> m_target;
    int m_selectionStart = -1;
    int m_selectionEnd = -1;
};

// A sticker tile: the shared picture of its code (StickersTable::getSticker) in `wrapper`,
// moved right by `stickerOffsetX`; the tile takes the picture's size. It draws nothing else
// and handles no click of its own. `showed` false hides it and takes it out of the layout.
class StickerItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY changed)
    // The pack key ("cats" by default); QML takes no property name in capitals.
    Q_PROPERTY(QString stickerType READ stickerType WRITE setStickerType NOTIFY changed)
    Q_PROPERTY(int stickerOffsetX READ stickerOffsetX WRITE setStickerOffsetX NOTIFY changed)
    Q_PROPERTY(bool showed READ showed WRITE setShowed NOTIFY changed)
    Q_PROPERTY(QString code READ code NOTIFY changed)
    Q_PROPERTY(QQuickItem* wrapper READ wrapper NOTIFY changed)
public:
    explicit StickerItem(QQuickItem* parent = nullptr);
    ~StickerItem() override;

    QString type() const { return m_type; }
    void setType(const QString& type);
    QString stickerType() const { return m_pack; }
    void setStickerType(const QString& pack);
    int stickerOffsetX() const { return m_offsetX; }
    void setStickerOffsetX(int x);
    bool showed() const { return isVisible(); }
    void setShowed(bool on);
    QString code() const { return m_pack + QLatin1Char('_') + m_type; }
    QQuickItem* wrapper() const { return m_picture; }

signals:
    void changed();

protected:
    void componentComplete() override;

private:
    void build();
    void release();

    QString m_type;
    QString m_pack = QStringLiteral("cats");
    int m_offsetX = 0;
    bool m_complete = false;
    QPointer<QQuickItem> m_picture;
    bool m_ownsPicture = false;
};
