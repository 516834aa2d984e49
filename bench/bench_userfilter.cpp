// One keystroke in a user list's filter over 10,000 users: from the new text to the rows the
// view sees, through the user filter's proxy beside QSortFilterProxyModel filtering the nick
// role by a case-insensitive fixed string. Each iteration types one letter or takes it back,
// so every run changes the shown rows.

#include "user/userfilter.h"
#include "utils/objectlistmodel.h"

#include <QCoreApplication>
#include <QSortFilterProxyModel>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kUsers = 10000;

struct Users
{
    ObjectListModel<ZTUser> model{ObjectListModelBase::OwnsItems};
    Users()
    {
        static const char* const parts[] = {"anna", "boris", "vera", "oleg", "mira", "ivan", "nika", "petr"};
        QList<ZTUser*> all;
        for (int i = 0; i < kUsers; ++i) {
            auto* u = new ZTUser(QString::number(i));
            u->setNick(QString::fromLatin1(parts[i % 8]) + QString::fromLatin1(parts[(i / 8) % 8]).toUpper()
                       + QString::number(i));
            u->setZelvara_id(QString::number(100000 + i));
            all.append(u);
        }
        model.append(all);
    }
};

Users& users()
{
    static Users u;
    return u;
}

void BM_UserFilterKeystroke(benchmark::State& state)
{
    UserFilterModel list;
    list.setSourceModel(&users().model);
    list.setFilterText(QStringLiteral("an"));
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        list.setFilterText(longer ? QStringLiteral("ann") : QStringLiteral("an"));
        benchmark::DoNotOptimize(list.rowCount());
    }
}
BENCHMARK(BM_UserFilterKeystroke)->Unit(benchmark::kMicrosecond);

void BM_SortFilterProxyKeystroke(benchmark::State& state)
{
    QSortFilterProxyModel list;
    list.setSourceModel(&users().model);
    list.setFilterRole(users().model.roleForProperty("nick"));
    list.setFilterCaseSensitivity(Qt::CaseInsensitive);
    list.setFilterFixedString(QStringLiteral("an"));
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        list.setFilterFixedString(longer ? QStringLiteral("ann") : QStringLiteral("an"));
        benchmark::DoNotOptimize(list.rowCount());
    }
}
BENCHMARK(BM_SortFilterProxyKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
