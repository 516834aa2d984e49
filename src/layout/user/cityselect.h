#pragma once

#include "app/layout/popup/ztpopup.h"
#include "utils/objectlistmodel.h"

#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class JSONAPI;

// The text of a place: the city's name with its country's name in brackets, or the country's
// name alone (the city's alone for a country without a name). A country's name is the text
// of "co" and its numeric code.
class UserGeoInfo
{
public:
    static QString countryName(int countryId);
    static QString getPositionTitle(const QString& cityName, int countryId);
};

// One city the geo service found.
class CityRow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("rows come from the city search")
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
public:
    CityRow(const QString& id, const QString& label, QObject* parent = nullptr)
        : QObject(parent)
        , m_id(id)
        , m_label(label)
    {}
    QString id() const { return m_id; }
    QString label() const { return m_label; }

private:
    QString m_id;
    QString m_label;
};

// Picks a country from the client's country table, then a city that the geo service finds
// while the user types ("/search" under the setting urls/geo_base), and hands the choice to
// onSelect (city id, city name, country id) before it closes.
//
//   auto* p = new PopUpSelectCity(popuper);
//   p->setPlace(me->city(), me->cityName(), me->country());
//   p->onSelect = [](int city, const QString& name, int country) { ... };
//   popuper->show(p);
//
// States "empty", "loading" and "normal". Each keystroke cancels the search still out (its
// reply never reaches the list) and sends one for a query of two characters or more; the
// cities fill the list in the order of the reply's keys. A country change cancels the search
// too, so the old country's cities never fill the list; a reply that reports an error or a
// search that fails ends "loading" with an empty list.
class PopUpSelectCity : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the profile editor")
    Q_CLASSINFO("component", "qrc:/ZT/Layout/User/PopUpSelectCity.qml")
    Q_PROPERTY(int countryId READ countryId NOTIFY countryChanged)
    Q_PROPERTY(QString countryName READ countryName NOTIFY countryChanged)
    Q_PROPERTY(int cityId READ cityId CONSTANT)
    Q_PROPERTY(QString cityName READ cityName CONSTANT)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(ObjectListModelBase* listCities READ listCitiesModel CONSTANT)
public:
    static constexpr int WIDTH = 300;
    static constexpr int HEIGHT = 500;
    static constexpr int MIN_QUERY = 2;

    explicit PopUpSelectCity(QObject* parent = nullptr);
    ~PopUpSelectCity() override;

    void setPlace(int cityId, const QString& cityName, int countryId);
    int countryId() const { return m_countryId; }
    QString countryName() const { return UserGeoInfo::countryName(m_countryId); }
    int cityId() const { return m_cityId; }
    QString cityName() const { return m_cityName; }
    QString state() const { return m_state; }
    ObjectListModel<CityRow>* listCities() { return &m_cities; }
    ObjectListModelBase* listCitiesModel() { return &m_cities; }
    bool isSearching() const { return !m_loader.isNull(); }
    std::function<void(int cityId, const QString& cityName, int countryId)> onSelect;

    // The countries that have a name, by name (character codes, no collation): "label", "value".
    static QVariantList countryRows();

    // A change the user made in the search field.
    Q_INVOKABLE void search(const QString& text);
    Q_INVOKABLE void openCountries();
    Q_INVOKABLE void chooseCountry(int countryId);
    Q_INVOKABLE void chooseCity(int row);

signals:
    void countryChanged();
    void stateChanged();
    // The search field is to be emptied (a new country).
    void clearSearch();

protected:
    void cleanUp() override;

private:
    void setState(const QString& state);
    void cancelSearch();
    void filled(const QString& body);

    int m_countryId = 0;
    int m_cityId = 0;
    QString m_cityName;
    QString m_state = QStringLiteral("empty");
    ObjectListModel<CityRow> m_cities{ObjectListModelBase::OwnsItems};
    QPointer<JSONAPI> m_loader;
};
