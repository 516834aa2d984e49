/*
 * Names places by country code and runs the popup that picks a country and then a city. Typed text
 * enters search, which sends a request; the reply passes through filled into m_cities, and
 * chooseCity hands the picked row to onSelect. m_loader is the request in flight: a new query, a
 * change of country and closing all go through cancelSearch, so an outdated reply does not fill
 * the list. m_countryId, set by setPlace or chooseCountry, goes out with each query.
 */
#include "layout/user/cityselect.h"

#include "app/lang/langtable.h"
#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "ui/popups/uipopups.h"
#include "utils/str.h"

#include <QSet>
#include <algorithm>

QString UserGeoInfo::countryName(int countryId)
{
    const QString key = QStringLiteral("co") + QString::number(countryId);
    const QString name = Str::getBase(key);
    // Getting the key itself back, such as "co999" for 999, counts as having no name.
    return name == key ? QString() : name;
}

QString UserGeoInfo::getPositionTitle(const QString& cityName, int countryId)
{
    const QString country = countryName(countryId);
    if (cityName.isEmpty())
        return country;
    // A country without a name leaves no empty brackets behind.
    if (country.isEmpty())
        return cityName;
    return cityName + QStringLiteral(" (") + country + QLatin1Char(')');
}

PopUpSelectCity::PopUpSelectCity(QObject* parent)
    : ZTPopup(parent)
{}

PopUpSelectCity::~PopUpSelectCity() { cancelSearch(); }

void PopUpSelectCity::setPlace(int cityId, const QString& cityName, int countryId)
{
    m_cityId = cityId;
    m_cityName = cityName;
    m_countryId = countryId;
    emit countryChanged();
}

// Countries with equal names keep the table's order, and É (U+00C9) sorts after Z (U+005A).
QVariantList PopUpSelectCity::countryRows()
{
    struct Row
    {
        QString label;
        int code;
    };
    QList<Row> rows;
    QSet<int> seen;
    for (const int code : CountryTable::country2iso()) {
        if (seen.contains(code))
            continue;
        seen.insert(code);
        const QString name = UserGeoInfo::countryName(code);
        if (!name.isEmpty())
            rows.append({name, code});
    }
    // QString's operator< compares UTF-16 code units: no locale collation.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.label < b.label; });
    QVariantList out;
    for (const Row& r : rows)
        out.append(QVariantMap{{QStringLiteral("label"), r.label}, {QStringLiteral("value"), r.code}});
    return out;
}

void PopUpSelectCity::setState(const QString& state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

void PopUpSelectCity::cancelSearch()
{
    if (m_loader)
        m_loader->cancel();
    m_loader = nullptr;
}

void PopUpSelectCity::cleanUp() { cancelSearch(); }

void PopUpSelectCity::search(const QString& text)
{
    m_cities.clear();
    cancelSearch();
    // Trimming comes before the length test, so " A " becomes "a", one character against
    // MIN_QUERY's 2, and sends nothing.
    const QString q = text.trimmed().toLower();
    if (q.size() < MIN_QUERY) {
        setState(QStringLiteral("empty"));
        return;
    }
    setState(QStringLiteral("loading"));
    QString base = AppSettings::get().geoBase;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QPointer<PopUpSelectCity> self(this);
    // Read as text: the cities go in the order the reply lists them, which a parsed map loses.
    m_loader = JSONAPI::load(
        base + QStringLiteral("/search"),
        [self](const QVariant& body) {
        if (self)
            self->filled(body.toString());
        },
        QStringLiteral("GET"), {{QStringLiteral("country"), QString::number(m_countryId)}, {QStringLiteral("q"), q}}, false,
        [self] {
        if (!self)
            return;
        // The list was cleared before the request went out, so a failure ends as "normal" with no
        // rows.
        self->m_loader = nullptr;
        self->setState(QStringLiteral("normal"));
    });
}

void PopUpSelectCity::filled(const QString& text)
{
    m_loader = nullptr;
    const QByteArray body = text.toUtf8();
    bool dropped = false;
    const QVariantMap cities = JSONAPI::parseAnswer(body, &dropped).toMap();
    QList<CityRow*> rows;
    if (!dropped) {
        // A QVariantMap sorts its keys as text, "10" before "9", so the order is read from the raw
        // body instead.
        for (const QString& id : JSONAPI::keyOrder(body)) {
            if (cities.contains(id))
                rows.append(new CityRow(id, cities.value(id).toString()));
        }
    }
    // The rows have no parent because m_cities, created with OwnsItems, takes them over. After a
    // dropped reply the list is empty, and "loading" still ends.
    m_cities.assign(rows);
    setState(QStringLiteral("normal"));
}

void PopUpSelectCity::openCountries()
{
    AppContext* a = AppContext::get();
    if (!a || !a->popuper)
        return;
    auto* list = new PopUpList(a->popuper);
    list->setTitle(Str::getBase(QStringLiteral("select_country")));
    list->width = WIDTH;
    list->height = HEIGHT;
    list->dataProvider = countryRows();
    // The list belongs to the popuper, not to this popup, and may outlive it; the guard then drops
    // the choice.
    QPointer<PopUpSelectCity> self(this);
    list->onSelect = [self](const QVariant& row) {
        if (self)
            self->chooseCountry(row.toMap().value(QStringLiteral("value")).toInt());
    };
    a->popuper->show(list);
}

void PopUpSelectCity::chooseCountry(int countryId)
{
    if (countryId == m_countryId)
        return;
    m_cities.clear();
    // The old country's search would fill the list with the wrong cities.
    cancelSearch();
    // Set before the signals, so their handlers already read the new country.
    m_countryId = countryId;
    setState(QStringLiteral("empty"));
    emit countryChanged();
    emit clearSearch();
}

void PopUpSelectCity::chooseCity(int row)
{
    CityRow* city = m_cities.at(row);
    if (!city)
        return;
    const int id = city->id().toInt();
    const QString label = city->label();
    const int country = m_countryId;
    // What the callback needs is copied before hide, since closing may destroy this popup and its
    // rows.
    auto select = onSelect;
    hide();
    if (select)
        select(id, label, country);
}
