#pragma once

// The five paid punishments of a user. The server charges and decides; the price a card
// shows is what the client books for the achievement counter and the statistics.

#include "app/layout/popup/ztpopup.h"
#include "utils/objectlistmodel.h"

#include <QPointer>

#include "user/ztuser.h"

// One punishment card: the texts it shows and its sticker (the pack "punish").
class ZTPenaltyBut : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Price READ price NOTIFY changed)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString Fame READ fame CONSTANT)
    Q_PROPERTY(QString Recs READ recs CONSTANT)
    Q_PROPERTY(QString sticker READ sticker CONSTANT)
    Q_PROPERTY(double stickerScale READ stickerScale CONSTANT)
    Q_PROPERTY(double stickerOffsetX READ stickerOffsetX CONSTANT)
public:
    ZTPenaltyBut(int code, QString titleKey, QString sticker, double scale, QObject* parent);
    int code() const { return m_code; }
    QString price() const { return m_price; }
    void setPrice(qint64 coins);
    QString type() const { return QString::number(m_code); }
    QString title() const;
    QString fame() const { return {}; }
    QString recs() const { return {}; }
    QString sticker() const { return m_sticker; }
    double stickerScale() const { return m_scale; }
    double stickerOffsetX() const { return 0; }

signals:
    void changed();

private:
    int m_code;
    QString m_titleKey;
    QString m_sticker;
    double m_scale;
    QString m_price;
};

class ZTPopUpPenalty : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Moderation/ZTPopUpPenalty.qml")
    Q_PROPERTY(QObject* user READ userObject WRITE setUserObject NOTIFY userChanged)
    Q_PROPERTY(QAbstractItemModel* cards READ cardsModel CONSTANT)
public:
    static constexpr int PENALTY_1 = 1;
    static constexpr int PENALTY_2 = 2;
    static constexpr int PENALTY_3 = 3;
    static constexpr int PENALTY_4 = 4;
    static constexpr int PENALTY_5 = 5;
    static constexpr int PENALTY_6 = 6;

    explicit ZTPopUpPenalty(QObject* parent = nullptr);

    // The coins a punishment of this code costs, ten times as much for a PRO target.
    static qint64 priceOf(int code, bool proTarget);

    QObject* userObject() const;
    void setUserObject(QObject* user);
    ObjectListModel<ZTPenaltyBut>* cards() { return &m_cards; }
    QAbstractItemModel* cardsModel() { return &m_cards; }

    // A card's click: "penalty" with the target, the current room (none without one) and
    // the code. The popup stays whatever the reply.
    Q_INVOKABLE void pick(int index);
    static void onReply(const QVariant& reply, int code, qint64 price);

signals:
    void userChanged();

private:
    void reprice();

    QPointer<ZTUser> m_user;
    ObjectListModel<ZTPenaltyBut> m_cards{ObjectListModelBase::OwnsItems};
};
