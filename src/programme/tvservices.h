#pragma once

// Paid services: another user's list, the own list with its editor and price list.
//
//   PopUpNavigator::showTVServices(user);        // PopUpTVServices, or PopUpMyTVServices for me
//   // both load "get_tvservices" when first shown: "loading" -> "empty" -> "normal", or "error"
//   services->rowClick(0);                       // another's: the order form while the seller is online
//   mine->createClick();                         // the editor for a new service (at most five rows)
//   editor->setTitleText("Song");  editor->save();  // posts "add_tvservice", the row shows at once
//
// Each list popup owns its records while it is open (`dataProvider`, rows in the order of the
// reply's keys); the editor changes the record it was given in place, and hands a new one to
// its opener through onCreateTVService. The server enforces the cap, the price and the
// seller; the client's checks spare a round trip.

#include "app/layout/popup/ztpopup.h"
#include "programme/tvservicemodel.h"
#include "ui/popups/uipopups.h"
#include "utils/objectlistmodel.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <functional>

class ZTUser;

// What the services popups share: the rows, the view state and loading them once.
class PopUpTVServiceList : public ZTPopup
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* dataProvider READ dataProviderModel CONSTANT)
    Q_PROPERTY(QString viewState READ viewState NOTIFY viewStateChanged)
public:
    // View states: the spinner, the "no services" label, the list, and a failed request.
    static inline const QString LOADING = QStringLiteral("loading");
    static inline const QString EMPTY = QStringLiteral("empty");
    static inline const QString NORMAL = QStringLiteral("normal");
    static inline const QString ERROR = QStringLiteral("error");

    ObjectListModel<TVServiceModel>* dataProvider() const { return m_rows; }
    QString viewState() const { return m_viewState; }
    void setViewState(const QString& state);
    bool loadStarted() const { return m_loadStarted; }

signals:
    void viewStateChanged();

protected:
    explicit PopUpTVServiceList(QObject* parent);
    // Whose services the popup lists; none: nothing is loaded.
    virtual ZTUser* listedUser() const = 0;
    // Loads once, when the popup is first shown (its fields are set by then).
    void loadOnce();

private:
    QAbstractItemModel* dataProviderModel() const { return m_rows; }
    ObjectListModel<TVServiceModel>* m_rows;
    QString m_viewState = LOADING;
    bool m_loadStarted = false;
};

// Another user's services; a row orders that service while its seller is in the chat.
class PopUpTVServices : public PopUpTVServiceList
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Programme/PopUpTVServices.qml")
    Q_PROPERTY(ZTUser* user READ user WRITE setUser NOTIFY userChanged)
public:
    explicit PopUpTVServices(QObject* parent = nullptr);
    ZTUser* user() const { return m_user; }
    void setUser(ZTUser* user);
    Q_INVOKABLE void rowClick(int row);

signals:
    void userChanged();

protected:
    ZTUser* listedUser() const override { return m_user; }

private:
    QPointer<ZTUser> m_user;
};

// The own services: create (at most five), edit, the orders history.
class PopUpMyTVServices : public PopUpTVServiceList
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Programme/PopUpMyTVServices.qml")
public:
    static constexpr int MAX_SERVICES = 5;

    explicit PopUpMyTVServices(QObject* parent = nullptr);
    Q_INVOKABLE void createClick();
    Q_INVOKABLE void ordersClick();
    Q_INVOKABLE void rowClick(int row);
    // A saved new service joins the list.
    void addService(TVServiceModel* service);
    // A deleted service leaves it; the view state stays.
    void removeService(TVServiceModel* service);

protected:
    ZTUser* listedUser() const override;
};

// Creates or edits one own service. The typed title and the chosen price live here, so they
// survive the editor being parked under the price list.
class PopUpTVServiceCreate : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Programme/PopUpTVServiceCreate.qml")
    Q_PROPERTY(TVServiceModel* tvservice READ tvservice WRITE setTvservice NOTIFY tvserviceChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY tvserviceChanged)
    Q_PROPERTY(QString titleText READ titleText WRITE setTitleText NOTIFY titleTextChanged)
    Q_PROPERTY(int price READ price WRITE setPrice NOTIFY priceChanged)
    Q_PROPERTY(int titleMaxLength READ titleMaxLength CONSTANT)
public:
    static constexpr int DEFAULT_PRICE = 100;
    static constexpr int TITLE_MAX_LENGTH = 100;

    explicit PopUpTVServiceCreate(QObject* parent = nullptr);

    TVServiceModel* tvservice() const { return m_service; }
    // A given record fills the title and the price; none makes the editor create a service.
    void setTvservice(TVServiceModel* service);
    bool editing() const { return !m_service.isNull(); }
    QString titleText() const { return m_titleText; }
    void setTitleText(const QString& text);
    int price() const { return m_price; }
    void setPrice(int price);
    int titleMaxLength() const { return TITLE_MAX_LENGTH; }

    // Called with the saved record right after a save, before the server's answer.
    std::function<void(TVServiceModel*)> onCreateTVService;

    Q_INVOKABLE void priceClick();
    Q_INVOKABLE void save();
    Q_INVOKABLE void remove();

    // Tests: the saves whose answer has not come and the services deleted before it did.
    static void reset();

signals:
    void tvserviceChanged();
    void titleTextChanged();
    void priceChanged();

private:
    QPointer<TVServiceModel> m_service;
    QString m_titleText;
    int m_price = DEFAULT_PRICE;
};

// The editor's price list: a click hides it and gives the editor under it that price.
class PopUpSelectPriceTVService : public PopUpList
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Programme/PopUpSelectPriceTVService.qml")
public:
    static const QList<int>& prices();
    explicit PopUpSelectPriceTVService(QObject* parent = nullptr);
};

// What the services need of the rest of the client and give it, installed by the
// composition root.
namespace TVServices {
// Opens a service: the editor for an own one, the order form otherwise (PopUpNavigator).
extern std::function<void(QObject* service)> showTVService;
// The popups that others open by class name, with the fields they set ("user", "tvservice").
struct PopupTarget
{
    QString className;
    std::function<ZTPopup*(const QVariantMap& fields)> make;
};
QList<PopupTarget> popupTargets();
void reset();
} // namespace TVServices
