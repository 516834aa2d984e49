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
#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "programme/tvservicemodel.h"
#include "ui/popups/uipopups.h"
#include "utils/objectlistmodel.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <functional>

class ZTUser;

// A popup that loads its rows once, when it is first shown (its fields are set by then),
// and shows how that went: the spinner, a label for no rows or a failed request, the rows.
class PopUpLoadingList : public ZTPopup
{
    Q_OBJECT
    Q_PROPERTY(QString viewState READ viewState NOTIFY viewStateChanged)
public:
    static inline const QString LOADING = QStringLiteral("loading");
    static inline const QString EMPTY = QStringLiteral("empty");
    static inline const QString NORMAL = QStringLiteral("normal");
    static inline const QString ERROR = QStringLiteral("error");

    QString viewState() const { return m_viewState; }
    void setViewState(const QString& state);

signals:
    void viewStateChanged();

protected:
    explicit PopUpLoadingList(QObject* parent);
    // Sends the request; false when there is nothing to ask for (a guest, no user).
    virtual bool load() = 0;
    // GET of an API method whose reply is an object of rows by id: "empty" on the reply, then
    // addRow for each entry in the reply's key order, "normal" once it added one; "error" when
    // the request fails.
    void fetchRows(const QString& method, const QVariantMap& variables,
                   std::function<bool(const QString& id, const QVariant& row)> addRow);

private:
    QString m_viewState = LOADING;
    bool m_loadStarted = false;
};

// What the services popups share: the rows of one seller's services.
class PopUpTVServiceList : public PopUpLoadingList
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* dataProvider READ dataProviderModel CONSTANT)
public:
    ObjectListModel<TVServiceModel>* dataProvider() const { return m_rows; }

protected:
    explicit PopUpTVServiceList(QObject* parent);
    // Whose services the popup lists; none: nothing is loaded.
    virtual ZTUser* listedUser() const = 0;
    bool load() override;

private:
    QAbstractItemModel* dataProviderModel() const { return m_rows; }
    ObjectListModel<TVServiceModel>* m_rows;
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
// A target that makes a popup of the class under the popup manager, with its fields filled
// in by `fill`; none while no application runs.
template<class Popup>
PopupTarget target(const QString& className, void (*fill)(Popup*, const QVariantMap&))
{
    return {className, [fill](const QVariantMap& fields) -> ZTPopup* {
                AppContext* a = AppContext::get();
                if (!a)
                    return nullptr;
                auto* p = new Popup(a->popuper);
                fill(p, fields);
                return p;
            }};
}
void reset();
} // namespace TVServices
