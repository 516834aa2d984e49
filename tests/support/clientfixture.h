#pragma once

// The application object as the client's tests make it: what the client's parts keep in
// statics put back first, virtual time unless a test talks to real servers, and a local
// store of its own in a temporary folder.

#include "app/appsettings.h"
#include "app/launchparams.h"
#include "app/layout/popup/ztshared.h"
#include "app/layout/roomnavigator.h"
#include "app/preloaderconfig.h"
#include "app/zt.h"
#include "layout/chat/ztchat.h"
#include "layout/display/views/displayviews.h"
#include "layout/legions/legionmodel.h"
#include "payment/payment.h"
#include "platform/clock/clock.h"
#include "platform/clock/frameclock.h"
#include "platform/clock/timers.h"
#include "platform/storage/localstore.h"
#include "translator/qntallymere.h"
#include "translator/zttranslatorclient.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/functionutils.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QDebug>
#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace zt::test {

// How ClientFixture::prepare() readies a start (outside the fixture, so that its defaults can
// serve as a default argument there).
struct ClientStart
{
    bool virtualTime = true;
    bool emptyStore = true; // false: the store keeps what earlier objects wrote
    bool resetTexts = true;
    QString settingsFile; // read over the default settings
};

struct ClientFixture
{
    using Start = ClientStart;

    QTemporaryDir dir; // the local store's root
    std::unique_ptr<ZT> zt;

    // Drops the application object and puts back every static its parts keep.
    void resetClient()
    {
        zt.reset();
        ZT::reset();
        UserLoaderGAE::reset();
        PoolUsers::reset();
        ZTChat::reset();
        LegionModel::reset();
        FamiliarManager::reset();
        ZTUser::setOnlineUsers({});
        ZTUser::setTotalOnlineUsers(0);
        ZTUserMe::resetStatics();
        ZTTranslatorClient::broadcastIdUsed = false;
        PopUpSalePromo::isShowedSalePromo = false;
        RoomNavigator::reset();
        ZTDisplayStream::reset();
        ZTShared::reset();
        Timers::reset();
        FrameClock::reset();
        FunctionUtils::reset();
        Clock::reset();
        TimeUtils::reset();
    }

    // resetClient(), then the clock, the store, the settings, the preloader's configuration
    // (it takes addresses from the settings) and the texts as `start` says.
    void prepare(const Start& start = {})
    {
        resetClient();
        Timers::setVirtual(start.virtualTime);
        LocalStore::reset();
        if (start.emptyStore) {
            QDir(dir.path()).removeRecursively();
            QDir().mkpath(dir.path());
        }
        LocalStore::setRoot(dir.path());
        AppSettings::reset();
        QString error;
        if (!start.settingsFile.isEmpty() && !AppSettings::load(start.settingsFile, &error))
            qWarning() << error;
        PreloaderConfig::reset();
        if (start.resetTexts)
            Str::reset();
    }

    // The application object, not started.
    ZT* make(const QStringList& args = {"mode=test"}, QObject* host = nullptr)
    {
        zt = std::make_unique<ZT>(LaunchParams::parse(args), host);
        return zt.get();
    }

    // Answers one "loadUsers" call of the directory (ids, key) with records by id; an id
    // without a record gets the nick "nick_" and its last three characters.
    static void answerLoadUsers(const QVariantList& callArgs, const QMap<QString, QVariantMap>& records = {})
    {
        QVariantMap users;
        for (const QVariant& id : callArgs.value(0).toList()) {
            QVariantMap r = records.value(id.toString());
            if (r.isEmpty())
                r = {{"nick", "nick_" + id.toString().right(3)}};
            users.insert(id.toString(), r);
        }
        UserLoaderGAE::connection()->onLoadUsers(users, callArgs.value(1));
    }

    // The services' hosts on loopback ports where nothing listens, so that a client that
    // connects gets no answer from anything outside the test.
    static void unreachableHosts()
    {
        AppSettings::get().videoHost = "127.0.0.2:9";
        AppSettings::get().chatHost2 = "127.0.0.3:9";
        AppSettings::get().userDirectoryHost = "127.0.0.4:9";
    }
};

} // namespace zt::test
