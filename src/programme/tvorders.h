#pragma once

// Orders of paid services, both sides, carried by the chat server.
//
//   Buyer:  PopUpTVOrderSend::order()  -> "sendTVOrder", PopUpTVOrderWaitAccept shows (hard)
//           the seller answers: "acceptTVOrder" / "rejectTVOrder" callbacks close the wait;
//           cancel, or 30 s shown without an answer: "cancelTVOrder" goes out, so the seller
//           can no longer take an order the buyer gave up on.
//   Seller: "offerTVOrder" -> PopUpTVOrderOffer (after the service and the buyer are loaded)
//           accept -> "acceptTVOrder"; reject (and ignore) -> "rejectTVOrder";
//           the buyer's "cancelTVOrder" or 30 s shown close it.
//
// The 30 s are counted on the frame clock while a popup is shown: each frame renews
// `timeDelay`, and the first frame past the limit closes it; a parked popup gets no frames,
// so one shown again after the limit closes on its first frame back. The server carries out
// the transaction; the client only tests the buyer's coins first.

#include "app/layout/popup/ztpopup.h"
#include "programme/tvservicemodel.h"
#include "programme/tvservices.h"
#include "utils/objectlistmodel.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <functional>

class ChatRoom;

// The wait and offer popups: the clock reading when made, and the time since, per frame.
class PopUpTVOrderTimed : public ZTPopup
{
    Q_OBJECT
    Q_PROPERTY(qint64 startTime READ startTime CONSTANT)
    Q_PROPERTY(qint64 timeDelay READ timeDelay NOTIFY timeDelayChanged)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY timeDelayChanged)
    Q_PROPERTY(TVServiceModel* tvservice READ tvservice WRITE setTvservice NOTIFY tvserviceChanged)
public:
    static constexpr qint64 TIME_OUT_MS = 30000;

    qint64 startTime() const { return m_startTime; }
    qint64 timeDelay() const { return m_timeDelay; }
    int secondsLeft() const;
    TVServiceModel* tvservice() const { return m_service; }
    void setTvservice(TVServiceModel* service);
    // The service's seller when it was set: the order is taken back from that seller even
    // when the record has gone meanwhile (a chat line it came from was trimmed).
    QString sellerId() const { return m_sellerId; }

signals:
    void timeDelayChanged();
    void tvserviceChanged();

protected:
    explicit PopUpTVOrderTimed(QObject* parent);
    // The limit passed while shown; the popup closes (subclasses add what goes with it).
    virtual void timedOut() { hide(); }

private:
    void onFrame();
    qint64 m_startTime = 0;
    qint64 m_timeDelay = 0;
    bool m_timedOut = false;
    QPointer<TVServiceModel> m_service;
    QString m_sellerId;
};

// The buyer's confirmation: the service and a one-line note.
class PopUpTVOrderSend : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Programme/PopUpTVOrderSend.qml")
    Q_PROPERTY(TVServiceModel* tvservice READ tvservice WRITE setTvservice NOTIFY tvserviceChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(int noteMaxLength READ noteMaxLength CONSTANT)
public:
    static constexpr int NOTE_MAX_LENGTH = 200;

    explicit PopUpTVOrderSend(QObject* parent = nullptr);
    TVServiceModel* tvservice() const { return m_service; }
    void setTvservice(TVServiceModel* service);
    QString note() const { return m_note; }
    // The note as the field holds it, kept on one line: line breaks become blanks.
    void setNote(const QString& text);
    int noteMaxLength() const { return NOTE_MAX_LENGTH; }
    static QString oneLine(const QString& text);

    // Closes the popup; too few coins give the not-enough-coins popup, else the order goes
    // out and the wait popup shows.
    Q_INVOKABLE void order();

signals:
    void tvserviceChanged();
    void noteChanged();

private:
    QPointer<TVServiceModel> m_service;
    QString m_note;
};

// The buyer's wait for the seller's answer: hard, without a close cross.
class PopUpTVOrderWaitAccept : public PopUpTVOrderTimed
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Programme/PopUpTVOrderWaitAccept.qml")
public:
    explicit PopUpTVOrderWaitAccept(QObject* parent = nullptr);
    // Closes the popup and takes the order back.
    Q_INVOKABLE void cancel();

protected:
    void timedOut() override { cancel(); }

private:
    bool m_cancelled = false;
};

// The seller's offer: the buyer, the service and the buyer's note.
class PopUpTVOrderOffer : public PopUpTVOrderTimed
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Programme/PopUpTVOrderOffer.qml")
    Q_PROPERTY(ZTUser* buyer READ buyer WRITE setBuyer NOTIFY buyerChanged)
    Q_PROPERTY(QString tvOrderNote READ tvOrderNote WRITE setTvOrderNote NOTIFY tvOrderNoteChanged)
public:
    explicit PopUpTVOrderOffer(QObject* parent = nullptr);
    ZTUser* buyer() const { return m_buyer; }
    void setBuyer(ZTUser* user);
    QString tvOrderNote() const { return m_note; }
    void setTvOrderNote(const QString& note);

    Q_INVOKABLE void accept();
    Q_INVOKABLE void reject();
    // Rejects and ignores the buyer's offers for the rest of the run.
    Q_INVOKABLE void rejectAndIgnore();

signals:
    void buyerChanged();
    void tvOrderNoteChanged();

private:
    QPointer<ZTUser> m_buyer;
    QString m_note;
};

// The orders the server keeps for the own user; a row opens its service.
class PopUpTVOrdersHistory : public PopUpLoadingList
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Programme/PopUpTVOrdersHistory.qml")
    Q_PROPERTY(QAbstractItemModel* dataProvider READ dataProviderModel CONSTANT)
public:
    explicit PopUpTVOrdersHistory(QObject* parent = nullptr);
    ObjectListModel<TVOrderModel>* dataProvider() const { return m_rows; }
    Q_INVOKABLE void rowClick(int row);

protected:
    bool load() override;

private:
    QAbstractItemModel* dataProviderModel() const { return m_rows; }
    ObjectListModel<TVOrderModel>* m_rows;
};

// The order flows behind the popups and the chat server's callbacks.
class TVOrders
{
public:
    // "get_tvservice": the service with its seller, owned by `owner`; nothing when the
    // request fails or `owner` is gone by then.
    static void loadService(const QString& id, QObject* owner, std::function<void(TVServiceModel*)> done);
    // The seller's accept: "acceptTVOrder"; false: "transaction_did_not_take_place".
    static void accept(TVServiceModel* service, ZTUser* buyer);

    // The callbacks, as the chat server calls them.
    // `price`: what the order was placed at (the popup and the spend event use it), or -1.
    static void offerTVOrder(const QString& serviceId, const QString& buyerId, const QString& note, int price = -1);
    static void cancelTVOrder(const QString& serviceId, const QString& buyerId);
    static void acceptTVOrder();
    static void rejectTVOrder(const QString& serviceId);
    static void addedTVOrder(const QString& serviceId, const QString& buyerId);
    static void newTipsReceive(const QVariantMap& tips);

    // The room lines of orders and tips.
    static void lineOrdered(ChatRoom* room, TVServiceModel* service, ZTUser* buyer);
    static void lineCanceled(ChatRoom* room, TVServiceModel* service, ZTUser* user);
    static void lineTips(ChatRoom* room, const QVariantMap& tips);
};
