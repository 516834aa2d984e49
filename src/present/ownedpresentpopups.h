#pragma once

// The own presents page (the own profile's page "presents"), the present editor and the
// present information.
//
//   auto* page = new MyPresentsLayout(profilePopup);   // sends "getPresents" at once
//   page->place(present);  page->takeOut(present);     // a list item's buttons
//   PopUpNavigator::open("PopUpPresentEdit", {{"present", QVariant::fromValue<QObject*>(model)}});
//
// The page loads when made and again each time its popup comes back from under another one
// (pushes missed meanwhile). Its list follows the tab and my placed presents. The editor's
// sale takes the present off the page at once and puts it back unless the server says sold.

#include "app/layout/popup/ztpopup.h"
#include "present/mypresentmodel.h"
#include "ui/tablinebar.h"
#include "utils/objectlistmodel.h"
#include "utils/property.h"

#include <QPointer>
#include <QVariantMap>

using MyPresentList = ObjectListModel<MyPresentModel>;

class MyPresentsLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the own profile makes its pages")
    Q_PROPERTY(TabLineState* bar READ bar CONSTANT)
    Q_PROPERTY(ObjectListModelBase* tile READ tileModel CONSTANT)
    ZT_PROPERTY(QString, viewState, setViewState, QStringLiteral("loading"))
    ZT_PROPERTY(QString, presentCount, setPresentCount)
    ZT_PROPERTY(double, listTop, setListTop, 0)
public:
    static inline const QString PRESENTS = QStringLiteral("presents");
    static inline const QString IN_ROOM = QStringLiteral("in_room");
    static constexpr double INFO_PANEL_BOTTOM = 52;
    static constexpr double LIST_GAP = 8;
    static constexpr int PRESENT_SIZE = 100;

    explicit MyPresentsLayout(QObject* parent = nullptr);
    ~MyPresentsLayout() override;

    // The live page, none while the own profile shows another.
    static MyPresentsLayout* current();

    TabLineState* bar() const { return m_bar; }
    ObjectListModelBase* tileModel() { return &m_tile; }
    const MyPresentList& tile() const { return m_tile; }
    const QList<MyPresentModel*>& allPresents() const { return m_all; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void addPresent(QObject* present);
    Q_INVOKABLE void removePresent(const QString& presentId);
    // A sale from the editor: the row goes now and comes back at `row` unless sold.
    int takeForSale(const QString& presentId, MyPresentModel** taken);
    void putBack(MyPresentModel* present, int row);

    QList<MyPresentModel*> getDP(const QString& tab, const QVariantMap& placed);
    double getListTop(const QString& tab) const;
    QString getPresentCount(const QVariantMap& placed) const;

    Q_INVOKABLE void place(QObject* present);
    Q_INVOKABLE void takeOut(QObject* present);
    Q_INVOKABLE void openEditor(QObject* present);
    Q_INVOKABLE void openShop();
    Q_INVOKABLE static QSizeF fitSize(double width, double height);

    // The reply's records, once their senders are loaded.
    void received(const QVariantList& records);

private:
    void refresh();

    TabLineState* m_bar;
    MyPresentList m_tile{ObjectListModelBase::NotOwned};
    QList<MyPresentModel*> m_all; // owned
    QList<MyPresentModel*> m_inRoom; // owned, the last in-room list
    bool m_loaded = false;
    bool m_seenHidden = false;
    int m_request = 0;
};

class PopUpPresentEdit : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Present/PopUpPresentEdit.qml")
    Q_PROPERTY(QObject* present READ presentObject WRITE setPresent NOTIFY presentChanged)
public:
    static constexpr int WIDTH = 350;
    explicit PopUpPresentEdit(QObject* parent = nullptr);
    MyPresentModel* present() const { return m_present; }
    QObject* presentObject() const { return m_present; }
    // A record without a parent becomes the popup's.
    void setPresent(QObject* present);

    Q_INVOKABLE void place();
    Q_INVOKABLE void takeOut();
    Q_INVOKABLE void sell();
    Q_INVOKABLE void openReputation();

signals:
    void presentChanged();

private:
    QPointer<MyPresentModel> m_present;
};

class PopUpPresentInfo : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Present/PopUpPresentInfo.qml")
    Q_PROPERTY(QObject* present READ presentObject WRITE setPresent NOTIFY presentChanged)
public:
    static constexpr int WIDTH = 350;
    explicit PopUpPresentInfo(QObject* parent = nullptr);
    QObject* presentObject() const { return m_present; }
    void setPresent(QObject* present);

signals:
    void presentChanged();

private:
    QPointer<MyPresentModel> m_present;
};
