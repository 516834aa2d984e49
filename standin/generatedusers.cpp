/*
 * Fills a user map with invented records, one per index. Id and zid come from the index alone,
 * while the other varied fields are drawn in turn from one seeded generator, so adding, removing
 * or reordering a draw changes the users that follow.
 */
#include "standin/generatedusers.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>

namespace standin {

namespace {

const QStringList kWomen = {"Анна",   "Мария", "Ольга",  "Ирина",  "Елена",  "Софья",   "Юлия",     "Вера",
                            "Emma",   "Julia", "Sofia",  "Laura",  "Marta",  "Elena",   "Hanna",    "Lucia",
                            "Amélie", "Chloé", "Giulia", "Zeynep", "Oksana", "Natalia", "Veronika", "Greta"};
const QStringList kMen = {"Иван",  "Пётр",  "Андрей", "Дмитрий", "Сергей", "Никита", "Артём",  "Максим",
                          "Lukas", "Jonas", "Mateo",  "Pablo",   "Louis",  "Hugo",   "Marco",  "Luca",
                          "Emre",  "Taras", "Bogdan", "Tomasz",  "Oliver", "Peter",  "Viktor", "Felix"};
// Repeats act as weights: "ru" and "en" each come up 2 times in 12, the empty language once.
const QStringList kLangs = {"ru", "ru", "en", "en", "de", "es", "fr", "it", "tr", "pt-br", "ja", ""};
constexpr int kMaxCount = 1000;

} // namespace

void addGeneratedUsers(QMap<QString, User>& users, const QJsonObject& spec, qint64 now)
{
    // A missing or negative count gives 0 and adds nobody; 5000 becomes 1000.
    const int count = qBound(0, spec.value("count").toInt(), kMaxCount);
    QRandomGenerator random(quint32(spec.value("seed").toInt()));
    const int year = QDateTime::fromMSecsSinceEpoch(now, Qt::UTC).date().year();
    for (int n = 0; n < count; ++n) {
        User u;
        u.id = QString::fromLatin1(
            QCryptographicHash::hash("zt-generated-" + QByteArray::number(n), QCryptographicHash::Md5).toHex());
        u.zid = QString::number(70000 + n);
        u.sex = random.bounded(2) == 1;
        const QStringList& names = u.sex ? kWomen : kMen;
        u.nick = names.at(int(random.bounded(int(names.size())))) + QString::number(10 + random.bounded(90));
        // Ages from 16 to 75; every twelfth has no birth date at all.
        if (n % 12 != 11) {
            // Stopping at day 28 keeps the date valid in every month, February included.
            const QDate dob(year - 16 - int(random.bounded(60)), 1 + int(random.bounded(12)), 1 + int(random.bounded(28)));
            u.dob = dob.startOfDay(Qt::UTC).toMSecsSinceEpoch();
        }
        u.lang = kLangs.at(int(random.bounded(int(kLangs.size()))));
        u.hasPhoto = true;
        u.fame = int(random.bounded(30000));
        u.fans = int(random.bounded(40));
        // From 1 to 30 whole days back; 30 days in milliseconds overflow a 32-bit int, hence the
        // qint64.
        u.lastLogin = now - qint64(1 + random.bounded(30)) * 86400000;
        u.generated = true;
        // A user already in the map wins over a generated one with the same id.
        if (!users.contains(u.id))
            users.insert(u.id, u);
    }
}

} // namespace standin
