#include "game/roundinfo.h"

#include "core/appcontext.h"

RoundInfo::RoundInfo(const QVariantMap& round, QObject* parent)
    : QObject(parent)
{
    // Each member is taken only when present and not 0.
    auto take = [&round](const char* name, auto& field) {
        const QVariant v = round.value(QLatin1String(name));
        if (v.isValid() && v.toDouble() != 0)
            field = static_cast<std::decay_t<decltype(field)>>(v.toLongLong());
    };
    take("RoundNum", RoundNum);
    take("TimeLeft", TimeLeft);
    take("VotesCollected", VotesCollected);
    take("RoundReward", RoundReward);
    take("VoteCost", VoteCost);
    take("TimeToFreeVote", TimeToFreeVote);
}

void RoundInfo::load(const QString& roomId, std::function<void()> done)
{
    AppContext* app = AppContext::get();
    if (!app)
        return;
    app->call(
        QStringLiteral("getRoundInfo"),
        [done](const QVariant& reply) {
        AppContext* app = AppContext::get();
        if (!app)
            return;
        RoundInfo* old = app->currentRound;
        app->currentRound = new RoundInfo(reply.toMap(), app->object());
        if (old)
            old->deleteLater();
        if (done)
            done();
        },
        {roomId});
}
