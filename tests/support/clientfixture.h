#pragma once

// The application object as the client's tests make it: what the client's parts keep in
// statics put back first, virtual time unless a test talks to real servers, and a local
// store of its own in a temporary folder.

#include "app/wiring/wiring.h"
#include "app/zt.h"
#include "translator/callbackrouter.h"
#include "translator/zttranslator.h"
#include "core/appsettings.h"
#include "core/launchparams.h"
#include "core/preloaderconfig.h"
#include "core/staticreset.h"
#include "platform/clock/timers.h"
#include "platform/storage/localstore.h"
#include "user/userloadergae.h"
#include "utils/str.h"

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
    QString settingsFile = {}; // read over the default settings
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
        StaticReset::all();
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

    // The application object, joined as the client joins it, not started.
    ZT* make(const QStringList& args = {"mode=test"}, QObject* host = nullptr)
    {
        zt = std::make_unique<ZT>(LaunchParams::parse(args), host);
        Wiring::install(zt.get());
        return zt.get();
    }

    // The client of a session on real time against the servers of the settings file, with a
    // fresh store and texts, not started (a screen test shows its window first).
    ZT* makeWithSession(const QString& settingsFile, const QString& session, const QStringList& moreArgs = {})
    {
        prepare({.virtualTime = false, .settingsFile = settingsFile});
        return make(QStringList{"mode=test", QStringLiteral("session_id=") + session} + moreArgs);
    }

    // The client as a user starts it against real servers: real time, the servers' settings
    // file, logged in with a session, the store kept from an earlier start.
    ZT* startWithSession(const QString& settingsFile, const QString& session)
    {
        prepare({.virtualTime = false, .emptyStore = false, .resetTexts = false, .settingsFile = settingsFile});
        ZT* app = make({"mode=test", QStringLiteral("session_id=") + session});
        app->start();
        return app;
    }

    // A call of the chat server, as the session's connection delivers it: through the
    // router to the handler of its name. False when nothing handles it.
    bool serverCall(const QString& name, const QVariantList& args = {}, QVariant* result = nullptr)
    {
        return zt && zt->connector->router()->dispatch(name, args, result);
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
