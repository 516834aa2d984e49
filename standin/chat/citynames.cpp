// The city names the cities chain accepts (made for the stand-in: a few hundred well-known
// cities, one spelling each).

#include <QStringList>

namespace standin {

// Hands out one read-only, process-wide list of city names, built on the first call and shared by
// each later one. The function takes no input and keeps no state besides the list, so callers get
// the same object every time and can hold the reference until static destruction at exit. Names
// are plain ASCII with a capital first letter, and a few hold a space, such as "Buenos Aires". A
// caller that matches user input has to settle letter case and outer spaces itself, since
// QStringList compares case-sensitively by default.
const QStringList& cityNames()
{
    // A function-local static is built once, on the first call, and the language makes that step
    // thread-safe; being const, it can be read from several threads afterwards. The order is only
    // roughly alphabetical: "Kharkiv" stands before "Khabarovsk", and a second run starts after
    // "Zurich" with "Nizhny Novgorod". Search it linearly or copy it into a set, as a binary
    // search would miss entries. Keep the comma after each name: adjacent literals join silently,
    // so "Osh" "Shymkent" would become the single entry "OshShymkent".
    static const QStringList names = {
        "Aberdeen",    "Abidjan",    "Abuja",        "Acapulco",    "Accra",
        "Adelaide",    "Agra",       "Akron",        "Albany",      "Alexandria",
        "Algiers",     "Almaty",     "Amman",        "Amsterdam",   "Anchorage",
        "Ankara",      "Antalya",    "Antwerp",      "Arkhangelsk", "Astana",
        "Astrakhan",   "Athens",     "Atlanta",      "Auckland",    "Augsburg",
        "Austin",      "Baghdad",    "Baku",         "Baltimore",   "Bamako",
        "Bangalore",   "Bangkok",    "Barcelona",    "Bari",        "Barnaul",
        "Basel",       "Beijing",    "Beirut",       "Belfast",     "Belgrade",
        "Bergen",      "Berlin",     "Bern",         "Bilbao",      "Birmingham",
        "Bishkek",     "Bogota",     "Bologna",      "Bonn",        "Bordeaux",
        "Boston",      "Bratislava", "Bremen",       "Brest",       "Brighton",
        "Brisbane",    "Bristol",    "Brno",         "Bruges",      "Brussels",
        "Bucharest",   "Budapest",   "Buenos Aires", "Bukhara",     "Bursa",
        "Cairo",       "Calgary",    "Cambridge",    "Canberra",    "Cannes",
        "Cardiff",     "Casablanca", "Catania",      "Chelyabinsk", "Chicago",
        "Chisinau",    "Cologne",    "Copenhagen",   "Cordoba",     "Cork",
        "Dakar",       "Dallas",     "Damascus",     "Delhi",       "Denver",
        "Detroit",     "Dhaka",      "Dijon",        "Dnipro",      "Doha",
        "Dortmund",    "Dresden",    "Dubai",        "Dublin",      "Dundee",
        "Durban",      "Dusseldorf", "Edinburgh",    "Eindhoven",   "Ekaterinburg",
        "Erfurt",      "Essen",      "Florence",     "Frankfurt",   "Fukuoka",
        "Gdansk",      "Geneva",     "Genoa",        "Ghent",       "Glasgow",
        "Gothenburg",  "Granada",    "Graz",         "Grenoble",    "Groningen",
        "Guangzhou",   "Hamburg",    "Hanoi",        "Hanover",     "Harbin",
        "Havana",      "Helsinki",   "Hiroshima",    "Houston",     "Irkutsk",
        "Istanbul",    "Izmir",      "Jakarta",      "Jerusalem",   "Kabul",
        "Kaliningrad", "Kaluga",     "Karachi",      "Kathmandu",   "Kazan",
        "Kharkiv",     "Khabarovsk", "Kiev",         "Kirov",       "Kobe",
        "Krakow",      "Krasnodar",  "Krasnoyarsk",  "Kursk",       "Kyoto",
        "Lagos",       "Lahore",     "Leeds",        "Leipzig",     "Lille",
        "Lima",        "Limassol",   "Linz",         "Lisbon",      "Liverpool",
        "Ljubljana",   "London",     "Lyon",         "Lviv",        "Madrid",
        "Malaga",      "Manchester", "Manila",       "Marseille",   "Melbourne",
        "Memphis",     "Miami",      "Milan",        "Minsk",       "Montreal",
        "Moscow",      "Mumbai",     "Munich",       "Murmansk",    "Nagoya",
        "Nairobi",     "Nantes",     "Naples",       "Nice",        "Novosibirsk",
        "Odessa",      "Omsk",       "Orenburg",     "Osaka",       "Oslo",
        "Ottawa",      "Oxford",     "Palermo",      "Paris",       "Penza",
        "Perm",        "Perth",      "Philadelphia", "Porto",       "Prague",
        "Pskov",       "Quebec",     "Quito",        "Riga",        "Rome",
        "Rostov",      "Rotterdam",  "Ryazan",       "Salzburg",    "Samara",
        "Saratov",     "Seattle",    "Seoul",        "Seville",     "Shanghai",
        "Smolensk",    "Sochi",      "Sofia",        "Stockholm",   "Stuttgart",
        "Sydney",      "Tallinn",    "Tambov",       "Tampere",     "Tashkent",
        "Tbilisi",     "Tehran",     "Tokyo",        "Toledo",      "Tomsk",
        "Toronto",     "Toulouse",   "Tula",         "Tunis",       "Turin",
        "Tver",        "Tyumen",     "Ufa",          "Ulyanovsk",   "Uppsala",
        "Utrecht",     "Valencia",   "Vancouver",    "Venice",      "Verona",
        "Vienna",      "Vilnius",    "Vladimir",     "Vladivostok", "Volgograd",
        "Vologda",     "Voronezh",   "Warsaw",       "Washington",  "Wellington",
        "Winnipeg",    "Wroclaw",    "Yakutsk",      "Yalta",       "Yaroslavl",
        "Yerevan",     "Yokohama",   "Zagreb",       "Zurich",      "Nizhny Novgorod",
        "Ivanovo",     "Kemerovo",   "Kostroma",     "Kurgan",      "Lipetsk",
        "Magadan",     "Oryol",      "Petrozavodsk", "Belgorod",    "Bryansk",
        "Cheboksary",  "Chita",      "Elista",       "Grozny",      "Izhevsk",
        "Kaunas",      "Klaipeda",   "Tartu",        "Narva",       "Gomel",
        "Grodno",      "Vitebsk",    "Mogilev",      "Poltava",     "Sumy",
        "Chernihiv",   "Zhytomyr",   "Vinnytsia",    "Uzhhorod",    "Batumi",
        "Kutaisi",     "Gyumri",     "Ganja",        "Samarkand",   "Khiva",
        "Osh",         "Shymkent",   "Karaganda",    "Pavlodar",    "Aktobe",
        "Atyrau",
    };
    // The reference points at the static list, so returning it copies nothing and cannot dangle
    // while the program runs. A caller that wants to shuffle or remove names must take its own
    // QStringList; that copy is cheap, because Qt shares the data until one side is modified. No
    // entry begins with X although "Bordeaux" ends in it, so a lookup by that last letter comes
    // back empty and needs handling.
    return names;
}

} // namespace standin
