#pragma once

// A client with a fake chat link (calls recorded, answered by the test), virtual time, a
// private local store, and the portal side installed as start-up installs it.

#include "support/clientfixture.h"
#include "support/recordinglink.h"

#include "app/wiring/bridges.h"
#include "app/apiproxy/ztapiproxy.h"
#include "core/appsettings.h"
#include "app/deeplinks/deeplinks.h"
#include "core/launchparams.h"
#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "app/navigator/popupnavigator.h"
#include "core/preloaderconfig.h"
#include "app/webstage/webstagepanel.h"
#include "app/zt.h"
#include "core/ztconfig.h"
#include "layout/chat/ztchat.h"
#include "layout/display/views/displayviews.h"
#include "platform/bridge/browsermanager.h"
#include "platform/bridge/pagebridge.h"
#include "platform/clock/frameclock.h"
#include "platform/clock/timers.h"
#include "platform/storage/localstore.h"
#include "core/rtmplink.h"
#include "translator/zttranslator.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/functionutils.h"
#include "utils/str.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <memory>

struct BridgesFixture : zt::test::ClientFixture
{
    QPointer<RecordingLink> chat;
    QPointer<RecordingLink> directory;

    static QString uid(int n) { return QString("b%1").arg(n, 31, 10, QChar('0')); }

    // The client's statics and the portal side's own.
    void resetAll()
    {
        resetClient();
        resetPortal();
    }
    void resetPortal()
    {
        ZT::setBridgeFactory({});
        PageBridge::setInstance(nullptr);
        DeepLinks::reset();
        WebStagePanel::reset();
        PopUpNavigator::reset();
        PopUpNavigator::clearTargets();
    }

    // Makes the client with these launch parameters; `start` runs the start-up (the bridge),
    // after which the chat link is up unless `connectChat` is false.
    ZT* setUp(const QStringList& args = {"mode=test"}, QObject* host = nullptr, bool start = true, bool connectChat = true)
    {
        resetPortal();
        prepare();
        for (const char* lang : {"en", "ru"})
            Str::loadBundleFile(lang, qEnvironmentVariable("ZT_ASSETS_DIR") + "/base/" + lang + ".json");
        Str::setLocaleChain({"en"});
        RecordingLink::installFactory(chat, directory);
        make(args, host);
        Bridges::install(zt.get(), host);
        if (start) {
            zt->start();
            if (connectChat)
                chat->succeed();
        }
        return zt.get();
    }

    void tearDown()
    {
        resetAll();
        RtmpLink::setFactory({});
    }

    ZTUserMe* logInAs(const QString& id)
    {
        zt->me->setId(id);
        zt->me->setIsFullInfo(true);
        zt->config->setSessionId("sess-1");
        return zt->me;
    }

    // Answers the directory's pending loads with records {id: {"nick": ...}}.
    void answerDirectory(const QMap<QString, QVariantMap>& records = {})
    {
        if (!directory)
            return;
        directory->connected = true;
        UserLoaderGAE::batch();
        const auto pending = directory->callsNamed("loadUsers");
        directory->calls.clear();
        for (const auto& c : pending)
            answerLoadUsers(c.args, records);
    }
};
