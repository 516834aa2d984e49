// AMF0 decode and encode of a server "init"-like reply, beside librtmp's AMF0 decoder.
#include "platform/amf/amf.h"

#include <benchmark/benchmark.h>

#ifdef ZT_HAVE_LIBRTMP
#include <librtmp/amf.h>
#endif

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Command name, transaction id, null, and one object of a few hundred members with nested
// arrays and objects: fame thresholds, prices, moderators, effects, settings, king and queen.
QVariantList makeInit(const QString& suffix = QString())
{
    // QVariantMap keeps its members sorted by key, so the order of the insertions below has no
    // effect on the order in which the encoder meets them.
    QVariantMap init;
    QVariantList fame;
    // The values grow with the square of i: 0, 1500, 6000 and so on up to 253500 for i = 13.
    for (int i = 0; i < 14; ++i)
        fame.append(qint64(i * i * 1500));
    init["fame"] = fame;
    init["version"] = QStringLiteral("1.0.106");
    init["serverTime"] = qint64(1703577600123);
    QVariantMap prices;
    // The suffix goes only on the price names and, further down, the setting names: "_v3" turns
    // price_0 into price_0_v3. The other names are the same in each variant.
    for (int i = 0; i < 60; ++i)
        prices[QStringLiteral("price_%1").arg(i) + suffix] = qint64(10 + 5 * i);
    init["prices"] = prices;
    QVariantList moderators;
    // The ids are i in hex, padded on the left with the letter a to 32 characters: i = 17 gives
    // thirty a's and then 11. The Cyrillic nicks put text of more than one byte per letter into
    // the payload.
    for (int i = 0; i < 40; ++i)
        moderators.append(QVariantMap{{"id", QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('a'))},
                                      {"nick", QStringLiteral("Модератор %1").arg(i)},
                                      {"level", qint64(100 + i % 3)},
                                      {"since", qint64(1700000000000 + i)},
                                      {"online", i % 2 == 0}});
    init["moderators"] = moderators;
    QVariantList effects;
    for (int i = 0; i < 30; ++i)
        effects.append(QVariantMap{{"id", qint64(i)},
                                   {"name", QStringLiteral("effect_%1").arg(i)},
                                   {"price", qint64(50 * i)},
                                   {"duration", 3600.5 * i},
                                   {"frames", QVariantList{qint64(1), qint64(2), qint64(3)}}});
    init["effects"] = effects;
    // Four kinds of value take turns, fifty of each: integer, bool, string and fraction.
    for (int i = 0; i < 200; ++i) {
        const QString key = QStringLiteral("setting%1").arg(i) + suffix;
        switch (i % 4) {
        case 0:
            init[key] = qint64(i * 1000);
            break;
        case 1:
            // Only i = 1, 5, 9, ... get here, so the test alternates: true for 1 and 9, false for
            // 5 and 13.
            init[key] = i % 8 == 1;
            break;
        case 2:
            init[key] = QStringLiteral("value of setting %1").arg(i);
            break;
        default:
            init[key] = i / 7.0;
        }
    }
    const QVariantMap king{{"id", QString(32, 'k')}, {"nick", "King"}, {"stake", qint64(123456)}};
    init["king"] = king;
    init["queen"] = QVariantMap{{"id", QString(32, 'q')}, {"nick", "Queen"}, {"stake", qint64(654321)}};
    return {QStringLiteral("init"), qint64(0), QVariant(), init};
}

// Encoded on the first call and then shared, so both decoders read identical bytes and the
// encoding stays out of their timed loops.
const QByteArray& payload()
{
    static const QByteArray bytes = amf::encode(makeInit(), amf::Version::Amf0);
    return bytes;
}

void BM_Amf0Decode(benchmark::State& state)
{
    const QByteArray& bytes = payload();
    for (auto _ : state) {
        // A reader moves through its bytes once, so each iteration needs a new one. The payload is
        // four values one after another with no count before them, hence the loop to the end.
        amf::Reader r(bytes);
        while (!r.atEnd())
            benchmark::DoNotOptimize(r.read(amf::Version::Amf0));
        if (!r.ok())
            state.SkipWithError("decode failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Amf0Decode);

// The same shape with other setting and price names on each run, so that most names miss the
// decoder's name cache: the cost of names never seen before.
void BM_Amf0DecodeNewNames(benchmark::State& state)
{
    // All 64 variants are encoded before the timed loop and then used in turn, so a name comes
    // back only after 63 other payloads.
    std::vector<QByteArray> variants;
    for (int i = 0; i < 64; ++i)
        variants.push_back(amf::encode(makeInit(QStringLiteral("_v%1").arg(i)), amf::Version::Amf0));
    qsizetype bytes = 0;
    size_t next = 0;
    for (auto _ : state) {
        const QByteArray& b = variants[next++ % variants.size()];
        amf::Reader r(b);
        while (!r.atEnd())
            benchmark::DoNotOptimize(r.read(amf::Version::Amf0));
        if (!r.ok())
            state.SkipWithError("decode failed");
        // The variants differ in length, so the sizes are summed: "_v10" is one byte longer than
        // "_v9" in each of 260 names.
        bytes += b.size();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Amf0DecodeNewNames);

void BM_Amf0Encode(benchmark::State& state)
{
    // The values are built once, outside the timed loop. They don't change, so the size of the
    // last output holds for each iteration.
    const QVariantList values = makeInit();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray out = amf::encode(values, amf::Version::Amf0);
        size = out.size();
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_Amf0Encode);

#ifdef ZT_HAVE_LIBRTMP
void BM_Amf0DecodeLibrtmp(benchmark::State& state)
{
    const QByteArray& bytes = payload();
    for (auto _ : state) {
        AMFObject obj;
        // FALSE says that the top-level values carry no property names. The result is the number
        // of bytes used, or negative on failure, so one comparison catches both an error and a
        // partial decode.
        const int used = AMF_Decode(&obj, bytes.constData(), int(bytes.size()), FALSE);
        if (used != int(bytes.size()))
            state.SkipWithError("librtmp decode failed");
        benchmark::DoNotOptimize(obj.o_props);
        // Frees the property arrays of this iteration; without it memory would grow with the
        // iteration count.
        AMF_Reset(&obj);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Amf0DecodeLibrtmp);
#endif

// Prints the decode ratio after the usual table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // With repetitions the median counts, else the one run.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // The bare function name is the key, so main() can look a benchmark up whatever
            // options are added to its full name.
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times[name] = run.GetAdjustedRealTime();
                // Once a median is stored, single runs of that name no longer overwrite it, in
                // whichever order the reports come.
                medians.insert(name);
            } else if (run.run_type == Run::RT_Iteration && !medians.count(name)) {
                times[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::set<std::string> medians;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("payload: %lld bytes of AMF0\n", static_cast<long long>(payload().size()));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.times.find("BM_Amf0Decode");
    const auto theirs = reporter.times.find("BM_Amf0DecodeLibrtmp");
    // Either one can be missing, through a filter, an error or a build without librtmp. Both times
    // are in the same unit, so 0.50 means half of librtmp's time.
    if (ours != reporter.times.end() && theirs != reporter.times.end())
        std::printf("decode time, ours / librtmp: %.2f\n", ours->second / theirs->second);
    benchmark::Shutdown();
    return 0;
}
