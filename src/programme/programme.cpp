#include "programme/programme.h"

#include "user/poolusers.h"
#include "user/ztuser.h"

TVServiceModel* TVServiceModel::createFromJSON(const QVariantMap& service, const QString& id)
{
    auto* s = new TVServiceModel;
    s->id = id;
    s->title = service.value(QStringLiteral("title")).toString();
    s->price = service.value(QStringLiteral("price")).toInt();
    const QVariantMap seller = service.value(QStringLiteral("seller")).toMap();
    const QString sellerId = seller.value(QStringLiteral("id")).toString();
    if (!sellerId.isEmpty())
        s->seller = ZTUser::createFromGAE(seller, sellerId);
    return s;
}

void ShowManager::load(std::function<void(const QList<TVShowModel*>&)>) {}
