#pragma once

// The present shop and the send popup.
//
//   // every opener: by class, with the target and optionally the tab to show
//   PopUpNavigator::open("PopUpPresent", {{"user", QVariant::fromValue<QObject*>(user)}, {"tab", "pets"}});
//   shop->openSend(slot);              // a tile: the send popup over the shop
//   send->setText("hi"); send->send(); // closes, sends "sendPresent", reacts to its code
//
// The shop's tab is one class-wide choice (`bar`, shared by every shop of the run). Its lists
// are built from the catalogue the first time they are read and kept while the shop lives.
// The send popup checks nothing itself: the server prices, checks the coins and the guest.
// A refused send brings an equal popup back (recipient, kind, typed text) under the
// not-enough-coins popup (code 1), the log-in prompt (8) or alone (any other but 2).

#include "app/layout/popup/ztpopup.h"
#include "present/ztpresenttable.h"
#include "ui/tablinebar.h"
#include "utils/hooktable.h"
#include "utils/objectlistmodel.h"

#include <functional>

#include <QPointer>
#include <QSizeF>
#include <QUrl>

class ZTUser;

using PresentBuyList = ObjectListModel<ZTPresentBuyModel>;

// What the present popups ask of other features, installed by the composition root.
struct PresentHooks
{
    // A popup of another feature by class name with its fields, shown; null when none is registered.
    std::function<ZTPopup*(const QString& className, const QVariantMap& fields)> openPopup;
    ZT_HOOK_TABLE(PresentHooks, openPopup)
    static PresentHooks& get();
    static void reset();
};

class PopUpPresent : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Present/PopUpPresent.qml")
    Q_PROPERTY(QObject* user READ userObject WRITE setUserObject NOTIFY userChanged)
    // Written by openers before the popup shows: the tab to open on, for every later shop too.
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(TabLineState* bar READ bar CONSTANT)
    Q_PROPERTY(QObject* presents READ presentsObject CONSTANT)
    Q_PROPERTY(QObject* flags READ flagsObject CONSTANT)
    Q_PROPERTY(QObject* symbols READ symbolsObject CONSTANT)
    Q_PROPERTY(QString symbolsText READ symbolsText WRITE setSymbolsText NOTIFY symbolsTextChanged)
    Q_PROPERTY(ZTPresentSlot* bannerSlot READ bannerSlot CONSTANT)
    Q_PROPERTY(QUrl petsView READ petsView CONSTANT)
public:
    static constexpr int WIDTH = 660;
    static constexpr int HEIGHT = 600;
    static constexpr int PRESENT_SIZE = 110; // the largest side of a tile's picture
    static constexpr int MAX_SYMBOLS_TEXT = 40;
    static inline const QString BANNER_KIND = QStringLiteral("present_faber_egg5");
    static inline const QString BAR_NAME = QStringLiteral("BarBuyPresents");

    explicit PopUpPresent(QObject* parent = nullptr);
    ~PopUpPresent() override;

    ZTUser* user() const;
    QObject* userObject() const { return m_user; }
    void setUserObject(QObject* user);
    QString tab() const;
    void setTab(const QString& tab);
    TabLineState* bar() const;

    PresentBuyList* presents();
    PresentBuyList* flags();
    PresentBuyList* symbols();
    QObject* presentsObject() { return presents(); }
    QObject* flagsObject() { return flags(); }
    QObject* symbolsObject() { return symbols(); }
    QString symbolsText() const { return m_symbolsText; }
    void setSymbolsText(const QString& text);
    ZTPresentSlot* bannerSlot() const;
    QUrl petsView() const;

    // A tile or the banner: the send popup for that kind and the shop's user, over the shop.
    Q_INVOKABLE void openSend(QObject* slot);
    Q_INVOKABLE void openBanner();

    // The letters a typed text gives: upper-cased, accepted characters only, each once.
    static QStringList acceptedSymbols(const QString& text);
    static bool isAcceptedSymbol(char32_t c);
    // A tile's picture size: never enlarged, the larger side at most 110.
    Q_INVOKABLE static QSizeF fitSize(double width, double height);

    // The view of the pets tab, registered by the pets feature; empty: the tab shows nothing.
    static void setPetsView(const QUrl& view);
    static void resetStatics();

signals:
    void userChanged();
    void tabChanged();
    void symbolsTextChanged();

private:
    PresentBuyList* build(PresentBuyList*& list, const QHash<QString, ZTPresentSlot*>& kinds, bool byPrice);

    QPointer<QObject> m_user;
    PresentBuyList* m_presents = nullptr;
    PresentBuyList* m_flags = nullptr;
    PresentBuyList* m_symbols = nullptr;
    QList<ZTPresentBuyModel*> m_defaultSymbols;
    QList<ZTPresentBuyModel*> m_typedSymbols;
    QString m_symbolsText;
};

class PopUpPresentSend : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Present/PopUpPresentSend.qml")
    Q_PROPERTY(QObject* user READ userObject WRITE setUserObject NOTIFY userChanged)
    Q_PROPERTY(ZTPresentSlot* present READ present WRITE setPresent NOTIFY presentChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    static constexpr int WIDTH = 400;
    static constexpr int MAX_TEXT = 500;

    explicit PopUpPresentSend(QObject* parent = nullptr);

    ZTUser* user() const;
    QObject* userObject() const { return m_user; }
    void setUserObject(QObject* user);
    ZTPresentSlot* present() const { return m_present; }
    // A letter present is copied, so the popup outlives the shop tile it came from.
    void setPresent(ZTPresentSlot* present);
    QString text() const { return m_text; }
    void setText(const QString& text);

    Q_INVOKABLE void send();
    // The recipient's reputation (the own one without a recipient).
    Q_INVOKABLE void openReputation();

signals:
    void userChanged();
    void presentChanged();
    void textChanged();

private:
    QPointer<QObject> m_user;
    QPointer<ZTPresentSlot> m_present;
    QString m_text;
};
