/*
 * Starts a real client object against hosts that cannot be reached and checks what it decides on
 * its own: instance id, mode, language, popups, idle timeout, stored settings and launch
 * parameters. Tests that need a client write any stored values first, then call make(), which
 * builds the client and starts it at once. The fixture's client, the text bundle, the bridge
 * factory, the timers and the settings are shared between tests, so init() sets up a known state
 * before each data row and cleanup() takes the client down after it. Time is moved by hand through
 * Timers::advance(), so no test waits.
 */
#include "core/appsettings.h"
#include "app/appstatesettings.h"
#include "core/launchparams.h"
#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayoutconnect.h"
#include "core/preloaderconfig.h"
#include "app/zt.h"
#include "core/ztconfig.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/clock/frameclock.h"
#include "platform/clock/timers.h"
#include "platform/storage/localstore.h"
#include "support/clientfixture.h"
#include "translator/zttranslator.h"
#include "user/ztuserme.h"
#include "utils/functionutils.h"
#include "utils/str.h"

#include <QWindow>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Plays the hosting client in hostingClientMeansModeBa(). Q_INVOKABLE puts initApp() into the
// meta-object, so it can be found and called by name without knowing this type.
class PortalHost : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void initApp() {}
};

class TestAppStart : public QObject
{
    Q_OBJECT
    zt::test::ClientFixture m_client;

    // Returns with start() already run, so anything startup depends on (stores, store root, bridge
    // factory) has to be set before the call. The fixture keeps the client in m_client.zt; callers
    // must not delete the returned pointer.
    ZT* make(const QStringList& args, QObject* host = nullptr)
    {
        ZT* zt = m_client.make(args, host);
        zt->start();
        return zt;
    }
    // QVERIFY returns only from this helper when it fails. The test is marked as failed, but its
    // body carries on after the call.
    static void store(const QString& name, const QString& key, const QVariant& v)
    {
        QVERIFY(LocalStore::get(name)->setValue(key, v));
    }
    // sendEvent() delivers synchronously and does not take ownership, so the event can live on the
    // stack and its handling is over when this returns.
    static void mouseMove(QWindow* w)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }

private slots:
    // Runs before each test and each data row. The texts are short fixed strings that the tests
    // compare against, so a changed entry here also changes the expected titles and popup texts
    // below.
    void init()
    {
        m_client.prepare();
        zt::test::ClientFixture::unreachableHosts();
        Str::setBundle("en", {{"connecting_to_server", "Connecting..."},
                              {"disconnect_msg", "You were away"},
                              {"reconnect", "Reconnect"},
                              {"no_such_user", "No such user"},
                              {"you_are_not_admin", "Not an admin"},
                              {"seems_you_have_connection_problem", "Connection problem"}});
        Str::setLocaleChain({"en"});
    }
    // The client goes first, while the factory and timers it was started with are still there. The
    // factory must be cleared because modePredicates() installs one that refers to a local
    // variable of that test.
    void cleanup()
    {
        m_client.zt.reset();
        ZT::setBridgeFactory({});
        Timers::reset();
    }

    // An empty "stored" means nothing is written to the store. "refused" tells whether an error is
    // reported, which is separate from falling back to _definst_.
    void instanceChoice_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("inst");
        QTest::addColumn<QString>("chatHost");
        QTest::addColumn<bool>("refused");
        // A missing i and an empty i are different cases: with no i the stored general2 is not
        // taken up, while the "empty i, s2 stored" row resumes s2.
        QTest::newRow("no i, general2 stored") << QStringList{} << "general2"
                                               << "_definst_"
                                               << "127.0.0.2:9" << false;
        QTest::newRow("empty i, nothing stored") << QStringList{"i="} << ""
                                                 << "_definst_"
                                                 << "127.0.0.2:9" << false;
        QTest::newRow("empty i, s2 stored") << QStringList{"i="} << "s2"
                                            << "s2"
                                            << "127.0.0.2:9" << false;
        QTest::newRow("s1en") << QStringList{"i=s1en"} << ""
                              << "s1en"
                              << "127.0.0.3:9" << false;
        QTest::newRow("general2") << QStringList{"mode=vk", "i=general2"} << ""
                                  << "general2"
                                  << "127.0.0.2:9" << false;
        QTest::newRow("fb") << QStringList{"i=fb"} << ""
                            << "fb"
                            << "127.0.0.2:9" << false;
        QTest::newRow("path in i") << QStringList{"i=../x"} << ""
                                   << "_definst_"
                                   << "127.0.0.2:9" << true;
        // 65 characters is already over the limit, and the whole id is refused rather than cut
        // short.
        QTest::newRow("too long") << QStringList{"i=" + QString(65, 'a')} << ""
                                  << "_definst_"
                                  << "127.0.0.2:9" << true;
        // In many regular expression dialects "$" also matches just before a final line break, so
        // a loosely anchored check would let "s2\n" through as s2.
        QTest::newRow("trailing line break") << QStringList{"i=s2\n"} << ""
                                             << "_definst_"
                                             << "127.0.0.2:9" << true;
        // A bad id from the store falls back to _definst_ without an error, unlike a bad id given
        // as a parameter.
        QTest::newRow("damaged stored") << QStringList{"i="} << "a/b"
                                        << "_definst_"
                                        << "127.0.0.2:9" << false;
    }
    void instanceChoice()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, stored);
        QFETCH(QString, inst);
        QFETCH(QString, chatHost);
        QFETCH(bool, refused);
        if (!stored.isEmpty())
            store("zt", "s", stored);
        // Each instance has its own store, "zt/" plus the id. The value carries the id, so the
        // compUID check below fails if the client reads the store of another instance.
        store("zt/" + inst, "k", "comp-" + inst);
        ZT* zt = make(args);
        QCOMPARE(zt->config->instId(), inst);
        QCOMPARE(zt->connector->url(), chatHost + "/kite7/" + inst);
        QVERIFY(zt->connector->isStarted());
        // The video connector ignores the chosen instance: host and path are the same for every
        // row, even for s1en.
        QCOMPARE(zt->vconnector->host(), QString("127.0.0.2:9"));
        QCOMPARE(zt->vconnector->appPath(), QString("/live/_definst_"));
        QVERIFY(zt->vconnector->isStarted());
        QCOMPARE(PreloaderConfig::VIDEO_HOST, chatHost);
        // The id in use is written back, also after a fallback: the damaged "a/b" is replaced by
        // _definst_.
        QCOMPARE(LocalStore::get("zt")->value("s").toString(), inst);
        QCOMPARE(zt->config->compUID, "comp-" + inst);
        QCOMPARE(zt->currentState(), ZT::CONNECT);
        QCOMPARE(zt->connectLayout->title(), QString("Connecting..."));
        QVERIFY(zt->presentTable);
        QCOMPARE(ZT::lastError().contains("instance id refused"), refused);
    }

    // The title is a text key: it reads in the language the texts have now.
    void connectTitleFollowsTheTexts()
    {
        ZT* zt = make({"i=s2"});
        QCOMPARE(zt->connectLayout->titleKey(), QString("connecting_to_server"));
        Str::setBundle("de", {{"connecting_to_server", "Verbinde..."}});
        Str::setLocaleChain({"de", "en"});
        // Only the texts changed, nothing was called on the layout, so title() has to look the key
        // up on each call instead of keeping the string it found at startup.
        QCOMPARE(zt->connectLayout->title(), QString("Verbinde..."));
        Str::setLocaleChain({"en"});
        QCOMPARE(zt->connectLayout->title(), QString("Connecting..."));
    }

    // Calls p2pConnected() directly on a client already running on s2. A refused id moves it to
    // _definst_; it does not stay on the instance it had.
    void connectingToARefusedInstance()
    {
        ZT* zt = make({"i=s2"});
        zt->p2pConnected("a b");
        QCOMPARE(zt->config->instId(), QString("_definst_"));
        QVERIFY(ZT::lastError().startsWith("ZT.p2pConnected: "));
        QCOMPARE(zt->connector->url(), QString("127.0.0.2:9/kite7/_definst_"));
    }

    void storageErrorDoesNotStopTheConnection()
    {
        // A plain file stands where the store root needs a directory, so nothing can be created
        // below it. This holds even when the tests run as root, where removing write permission
        // would not.
        QFile blocker(m_client.dir.path() + "/blocker");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LocalStore::setRoot(blocker.fileName() + "/stores");
        ZT* zt = make({"i=s2"});
        // The failed write is reported through lastError() only; the connection still uses the
        // requested s2.
        QVERIFY(ZT::lastError().startsWith("ZT.p2pConnected: "));
        QCOMPARE(zt->connector->url(), QString("127.0.0.2:9/kite7/s2"));
        QCOMPARE(zt->currentState(), ZT::CONNECT);
    }

    void modePredicates_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("trueOnes");
        QTest::addColumn<bool>("bridge");
        // Pairs each mode with the predicates that must be true for it. "ba" answers to two, while
        // "test" and the unknown "zz" answer to none.
        const QList<QPair<QString, QStringList>> rows = {
            {"ap", {"isAP"}}, {"vk", {"isVK"}}, {"ba", {"isBA", "isBase"}}, {"mm", {"isMM"}}, {"os", {"isOS"}},
            {"li", {"isLI"}}, {"vg", {"isVG"}}, {"fb", {"isFB"}},           {"qn", {"isQN"}}, {"mb", {"isMB"}},
            {"fs", {"isFS"}}, {"gg", {"isGG"}}, {"kd", {"isKD"}},           {"gp", {"isGP"}}, {"test", {}},
            {"zz", {}}};
        // Having a predicate does not imply having a bridge: os, li and qn have one but get no
        // bridge object.
        const QStringList noBridge = {"os", "li", "qn", "test", "zz"};
        for (const auto& [mode, preds] : rows)
            QTest::newRow(qPrintable(mode)) << QStringList{"mode=" + mode} << mode << preds << !noBridge.contains(mode);
        // Missing and empty modes both become "test", whereas an unknown mode such as "zz" is kept
        // as given.
        QTest::newRow("no mode") << QStringList{} << "test" << QStringList{} << false;
        QTest::newRow("empty mode") << QStringList{"mode="} << "test" << QStringList{} << false;
    }
    void modePredicates()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, mode);
        QFETCH(QStringList, trueOnes);
        QFETCH(bool, bridge);
        QStringList bridged;
        // Must be installed before make(), since the bridge is created during startup. It captures
        // bridged by reference, so it may not be called after this function returns. The new
        // object gets the client as parent and is deleted with it.
        ZT::setBridgeFactory([&](const QString& m, ZT* app) {
            bridged << m;
            return new QObject(app);
        });
        ZT* zt = make(args);
        QCOMPARE(zt->config->mode(), mode);
        const QStringList all = {"isAP", "isVK", "isBA", "isBase", "isMM", "isOS", "isLI", "isVG",
                                 "isFB", "isQN", "isMB", "isFS",   "isGG", "isKD", "isGP"};
        for (const QString& p : all) {
            bool result = false;
            // The predicates are called by name, so they must stay invokable through the
            // meta-object. A renamed one fails here at run time, not when compiling.
            QVERIFY(QMetaObject::invokeMethod(zt->config, p.toLatin1(), Q_RETURN_ARG(bool, result)));
            // Checks the full list for every mode, so a predicate that is wrongly true is caught
            // as well as one that is wrongly false.
            QCOMPARE(result, trueOnes.contains(p));
        }
        QCOMPARE(bool(zt->api), bridge);
        // The factory is called exactly once with the mode, or not at all.
        QCOMPARE(bridged, bridge ? QStringList{mode} : QStringList{});
    }

    // A host object overrides the parameters: mode=vk becomes ZTConfig::BASE, and the session id,
    // uid and nick are dropped. Without a host the same kinds of parameters are taken over, as
    // launchParametersPrefillTheOwnRecord() shows.
    void hostingClientMeansModeBa()
    {
        PortalHost host;
        ZT* zt = make({"mode=vk", "session_id=abc", "uid=0123456789abcdef0123456789abcdef", "nick=Ann"}, &host);
        QCOMPARE(zt->config->mode(), ZTConfig::BASE);
        QVERIFY(zt->config->isBA());
        QVERIFY(zt->config->sessionId().isEmpty());
        QVERIFY(zt->me->id().isEmpty());
        QVERIFY(zt->me->nick() != "Ann");
        QCOMPARE(zt->config->instId(), QString("_definst_"));
    }

    // Only the exact spelling "True" sets the flag; "true", "TRUE" and "1" do not. A fame that is
    // no number or is empty gives 0, and a negative one is kept: "-3" gives -3.
    void launchParametersPrefillTheOwnRecord_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<bool>("girl");
        QTest::addColumn<QString>("fame");
        QTest::addColumn<int>("fameValue");
        QTest::newRow("True") << "True" << true << "120" << 120;
        QTest::newRow("true") << "true" << false << "abc" << 0;
        QTest::newRow("TRUE") << "TRUE" << false << "" << 0;
        QTest::newRow("1") << "1" << false << "-3" << -3;
        QTest::newRow("empty") << "" << false << "7" << 7;
    }
    void launchParametersPrefillTheOwnRecord()
    {
        QFETCH(QString, sex);
        QFETCH(bool, girl);
        QFETCH(QString, fame);
        QFETCH(int, fameValue);
        const QString uid = "0123456789abcdef0123456789abcdef";
        ZT* zt = make({"mode=mm", "session_id=s1", "uid=" + uid, "zid=z1", "nick=Ann", "sex=" + sex, "fame=" + fame,
                       "htmlFullscreenEnabled=true"});
        QCOMPARE(zt->me->sex(), girl);
        QCOMPARE(zt->me->fame(), fameValue);
        QCOMPARE(zt->me->id(), uid);
        QCOMPARE(zt->me->zelvara_id(), QString("z1"));
        QCOMPARE(zt->me->nick(), QString("Ann"));
        QCOMPARE(zt->config->sessionId(), QString("s1"));
        QVERIFY(zt->config->isFullScreenEnabled());
    }

    void idleDisconnectInVirtualTime()
    {
        ZT* zt = make({"i=s2"});
        QWindow window;
        // Set up after startup, so the count of 1 at the end covers everything from
        // setSelectState() through the idle disconnect to the reconnect.
        QSignalSpy camList(zt, &ZT::camListRequested);
        Timers::advance(31 * 60000); // no activity yet: no idle timer
        QCOMPARE(zt->connectLayout->title(), QString("Connecting..."));
        QVERIFY(!zt->popuper->currentPopup());

        zt->setSelectState();
        mouseMove(&window);
        for (int i = 0; i < 3; ++i) { // activity every 29 minutes keeps the session
            Timers::advance(29 * 60000);
            QCOMPARE(zt->currentState(), ZT::SELECT);
            // Activating the application must count as activity too. If it did not, the idle gap
            // at the end of the third round would be 58 minutes instead of 29.
            if (i == 1) {
                QEvent activate(QEvent::ApplicationActivate);
                QCoreApplication::sendEvent(qApp, &activate);
            } else {
                mouseMove(&window);
            }
        }
        // The last mouse move restarted the timer, so the timeout is measured from there. One
        // millisecond short nothing happens, and the next one disconnects.
        Timers::advance(ZT::IDLE_TIMEOUT - 1);
        QCOMPARE(zt->currentState(), ZT::SELECT);
        Timers::advance(1);
        QCOMPARE(zt->currentState(), ZT::CONNECT);
        // The state is CONNECT again, but the empty title tells this idle state from a connection
        // attempt, which shows "Connecting...".
        QCOMPARE(zt->connectLayout->title(), QString());
        QVERIFY(!zt->connector->isStarted());
        QVERIFY(!zt->vconnector->isStarted());
        auto* popup = qobject_cast<PopUpSystemMsg*>(zt->popuper->currentPopup());
        QVERIFY(popup);
        QCOMPARE(popup->text, QString("You were away"));
        QCOMPARE(popup->okBtnText, QString("Reconnect"));

        popup->okClick();
        QVERIFY(!zt->popuper->currentPopup());
        QVERIFY(zt->connector->isStarted());
        // Reconnecting returns to the instance that was in use, s2, not to the default.
        QCOMPARE(zt->connector->url(), QString("127.0.0.2:9/kite7/s2"));
        QCOMPARE(zt->connectLayout->title(), QString("Connecting..."));
        QCOMPARE(camList.count(), 1);
    }

    void backAndEscape()
    {
        ZT* zt = make({});
        QSignalSpy addressee(zt, &ZT::chatAddresseeCleared);
        // With no popup open and no web stage to leave, the key clears the chat addressee and is
        // reported as not handled.
        QVERIFY(!zt->onBackKey());
        QCOMPARE(addressee.count(), 1);

        auto* parked = new ZTPopup;
        auto* hard = new ZTPopup;
        hard->setHard(true);
        zt->popuper->show(parked);
        // Showing a second popup does not discard the first: parked waits underneath and becomes
        // current again once hard is closed.
        zt->popuper->show(hard);
        // A hard popup stays open on the back key. The addressee is not cleared either, which the
        // later check that the count is still 1 confirms.
        QVERIFY(!zt->onBackKey());
        QCOMPARE(zt->popuper->currentPopup(), hard);

        hard->setHard(false);
        QWindow window;
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(QCoreApplication::sendEvent(&window, &esc)); // consumed
        QCOMPARE(zt->popuper->currentPopup(), parked);
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
        QVERIFY(QCoreApplication::sendEvent(&window, &back));
        QVERIFY(!zt->popuper->currentPopup());
        QCOMPARE(addressee.count(), 1);

        zt->setSelectState();
        zt->enterWebStage();
        QCOMPARE(zt->currentState(), ZT::WEB_STAGE);
        // Leaving the web stage is reported as handled, and the client returns to SELECT.
        QVERIFY(zt->onBackKey());
        QCOMPARE(zt->currentState(), ZT::SELECT);
    }

    // Codes 1 and 2 forget the credentials, 3 to 5 keep them. The popup is independent of that:
    // code 2 forgets and shows a text, code 3 keeps and shows none.
    void logInResults_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("forgotten");
        QTest::addColumn<QString>("popupText");
        QTest::newRow("1") << 1 << true << "";
        QTest::newRow("2") << 2 << true << "Connection problem";
        QTest::newRow("3") << 3 << false << "";
        QTest::newRow("4") << 4 << false << "No such user";
        QTest::newRow("5") << 5 << false << "Not an admin";
    }
    void logInResults()
    {
        QFETCH(int, code);
        QFETCH(bool, forgotten);
        QFETCH(QString, popupText);
        ZT* zt = make({"mode=vk", "session_id=sid"});
        // Filled by hand so that the checks for forgotten values have something to lose; fields
        // that were empty from the start would pass them without proving anything.
        zt->config->realId = "r";
        zt->config->authKey = "k";
        const QString stateBefore = zt->currentState();
        zt->onLogIn(code);
        QCOMPARE(zt->config->sessionId().isEmpty(), forgotten);
        QCOMPARE(zt->config->realId.isEmpty(), forgotten);
        QCOMPARE(zt->config->authKey.isEmpty(), forgotten);
        auto* popup = qobject_cast<PopUpSystem*>(zt->popuper->currentPopup());
        // With no popup the null QString compares equal to the empty text of the row, so one check
        // covers both cases.
        QCOMPARE(popup ? popup->text : QString(), popupText);
        QCOMPARE(zt->currentState(), stateBefore);
    }

    void logInSessionStoresTheId()
    {
        ZT* zt = make({});
        QSignalSpy spy(zt, &ZT::sessionLoginRequested);
        zt->logInSession("token-1");
        QCOMPARE(zt->config->sessionId(), QString("token-1"));
        QCOMPARE(spy.count(), 1);
    }

    void languageSwitch()
    {
        ZT* zt = make({});
        QSignalSpy spy(zt, &ZT::localeLoadRequested);
        // The code is lowered before use, so "RU" gives "ru", and the later call with "ru" is no
        // change and requests nothing. English is added as the fallback, but only once: "en" alone
        // gives a list of one.
        zt->setLangModule("RU");
        QCOMPARE(PreloaderConfig::LANG(), QString("ru"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toStringList(), (QStringList{"ru", "en"}));
        QVERIFY(!ZT::isEN());
        zt->setLangModule("ru");
        QCOMPARE(spy.count(), 1);
        zt->setLangModule("en");
        QCOMPARE(spy.at(1).at(0).toStringList(), QStringList{"en"});
        QVERIFY(ZT::isEN());
        PreloaderConfig::setLangNormalizer([](const QString&) { return QString("en"); });
        PreloaderConfig::setLANG("xx");
        QCOMPARE(PreloaderConfig::LANG(), QString("en"));
        // The normalizer is static and cleanup() does not touch it, so it has to be removed here
        // or it would turn every later language into "en".
        PreloaderConfig::setLangNormalizer({});
    }

    void stateSettings()
    {
        QVERIFY(AppStateSettings::isRecordAllow());
        QVERIFY(AppStateSettings::streamKey().isEmpty());
        AppStateSettings::setIsRecordAllow(false);
        AppStateSettings::setStreamKey("");
        QVERIFY(!AppStateSettings::isRecordAllow());
        // A stored empty string is a value in its own right: the result is valid and empty, not
        // the "default" passed in.
        QVERIFY(AppStateSettings::getValue("streamKey", "default").isValid());
        QCOMPARE(AppStateSettings::getValue("streamKey", "default").toString(), QString());
        QFile f(m_client.dir.path() + "/" + LocalStore::fileNameFor("zt/settings"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("damaged");
        f.close();
        // Sets the root again after the file was overwritten, so that the next read meets the
        // damaged content.
        LocalStore::setRoot(m_client.dir.path());
        // When the store cannot be read, recording counts as not allowed, although an unset value
        // reads as allowed at the top of this test.
        QVERIFY(!AppStateSettings::isRecordAllow());
        QVERIFY(ZT::lastError().startsWith("AppStateSettings.getValue: "));
        AppStateSettings::setStreamKey("x");
        QVERIFY(ZT::lastError().startsWith("AppStateSettings.setValue: "));
    }

    void settingsFile()
    {
        const QString path = m_client.dir.path() + "/client.ini";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[hosts]\nvideo=127.0.0.1:19350\n[lists]\nsuperadmin_ids=a1, b2\n[misc]\nallow_plain_transport=true\nrenderer=software\n");
        f.close();
        QString error;
        QVERIFY(AppSettings::load(path, &error));
        QCOMPARE(AppSettings::get().videoHost, QString("127.0.0.1:19350"));
        // The blank after the comma is not part of the second id: "a1, b2" gives a1 and b2.
        QCOMPARE(AppSettings::get().superAdminIds, (QStringList{"a1", "b2"}));
        QVERIFY(AppSettings::get().allowPlainTransport);
        QCOMPARE(AppSettings::get().renderer, QString("software"));
        QCOMPARE(AppSettings::get().chatHost2, QString("127.0.0.3:9")); // kept
        QVERIFY(AppSettings::get().merchantPassword.isEmpty());
        QVERIFY(!AppSettings::load(m_client.dir.path() + "/missing.ini", &error));
        QVERIFY(error.contains("missing.ini"));
    }

    void defaultsPointAtLoopback()
    {
        // Drops the hosts set by init(); without this the loop would test the fixture's values
        // instead of the built-in ones.
        AppSettings::reset();
        const AppSettings& d = AppSettings::get();
        // These settings are bare host and port, so a scheme is put in front to let QUrl split
        // them.
        for (const QString& host : {d.videoHost, d.chatHost2, d.userDirectoryHost})
            QCOMPARE(QUrl("rtmp://" + host).host(), QString("127.0.0.1"));
        for (const QString& url :
             {d.cloudApiBase, d.platformSite, d.platformApi, d.localeBase, d.messageLogWrite, d.messageLogRead,
              d.geoService, d.paymentGateway, d.productSite, d.rulesPage, d.communityPage, d.supportPage})
            QVERIFY2(QUrl(url).host() == "127.0.0.1", qPrintable(url));
        // The trailing slash lets a relative path be appended directly.
        QVERIFY(d.cloudApiBase.endsWith('/') && d.platformSite.endsWith('/'));
        QVERIFY(d.merchantPassword.isEmpty());
        QVERIFY(!d.allowPlainTransport);
        QCOMPARE(d.renderer, QString("auto"));
    }

    void launchParameterParsing()
    {
        // An argument splits at its first "=", so "x=a=b" gives x the value "a=b". "--settings"
        // consumes the argument after it, and "junk" and "-platform" are skipped, which leaves two
        // values: i and x.
        const LaunchParams p = LaunchParams::parse({"i=", "--settings", "/tmp/a.ini", "x=a=b", "junk", "-platform"});
        QVERIFY(p.has("i"));
        QVERIFY(p.value("i").isEmpty());
        QCOMPARE(p.value("x"), QString("a=b"));
        QCOMPARE(p.settingsFile, QString("/tmp/a.ini"));
        QCOMPARE(p.values.size(), 2);
    }

    // The session id comes from the environment or a private file, never from the command line.
    void sessionIdStaysOffTheCommandLine()
    {
        LaunchParams p;
        QString error;
        QVERIFY(!LaunchParams::fromCommandLine({"mode=test", "session_id=abc"}, &p, &error));
        QVERIFY(error.contains(LaunchParams::SESSION_ENV));
        QVERIFY(error.contains(LaunchParams::SESSION_FILE_ENV));

        qputenv(LaunchParams::SESSION_ENV, "from-env");
        QVERIFY(LaunchParams::fromCommandLine({"mode=test"}, &p, &error));
        QCOMPARE(p.value("session_id"), QString("from-env"));
        QVERIFY(qEnvironmentVariableIsEmpty(LaunchParams::SESSION_ENV)); // children do not inherit it

        QTemporaryDir dir;
        const QString file = dir.filePath("sid");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("from-file\n");
        f.close();
        // Read permission for others is enough to have the file refused.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        qputenv(LaunchParams::SESSION_FILE_ENV, QFile::encodeName(file));
        QVERIFY(!LaunchParams::fromCommandLine({"mode=test"}, &p, &error)); // others may read it
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The variable is set anew, so this call does not depend on what the refused one left
        // behind.
        qputenv(LaunchParams::SESSION_FILE_ENV, QFile::encodeName(file));
        QVERIFY(LaunchParams::fromCommandLine({"mode=test"}, &p, &error));
        // The line break at the end of the file is not part of the id.
        QCOMPARE(p.value("session_id"), QString("from-file"));
        // Nothing sets the variable again, so the id can be used once only. The same p is passed
        // in and the id from the previous call must not remain in it.
        QVERIFY(LaunchParams::fromCommandLine({"mode=test"}, &p, &error));
        QVERIFY(!p.has("session_id"));
    }

    // The class is divided by 160 and never goes below 1.0: 281 dpi gives 2.0, so its class is
    // 320, and 600 gives 4.0, class 640. For 120 and 141 the result only shows that the class is
    // at most 160.
    void densityClasses_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("scale");
        QTest::newRow("120") << 120.0 << 1.0;
        QTest::newRow("160") << 160.0 << 1.0;
        QTest::newRow("141") << 141.0 << 1.0;
        QTest::newRow("281") << 281.0 << 2.0;
        QTest::newRow("600") << 600.0 << 4.0;
    }
    void densityClasses()
    {
        QFETCH(double, dpi);
        QFETCH(double, scale);
        QCOMPARE(qMax(1.0, ZT::densityClass(dpi) / 160.0), scale);
    }

    // The cut runs from the "?" to the next space, so the address and the closing "(timeout)"
    // remain. A message without an address passes unchanged.
    void lastErrorKeepsNoQueryStrings()
    {
        ZT::setLastError("JSONAPI.get: failed http://127.0.0.1:8080/api/get_user?sid=SECRET&x=1 (timeout)");
        QCOMPARE(ZT::lastError(), QString("JSONAPI.get: failed http://127.0.0.1:8080/api/get_user (timeout)"));
        ZT::setLastError("ZT.p2pConnected: disk full");
        QCOMPARE(ZT::lastError(), QString("ZT.p2pConnected: disk full"));
    }

    void appIsTheOneObject()
    {
        ZT* zt = make({});
        QCOMPARE(ZT::app(), zt);
        // Destroys the client early to see app() become null; cleanup() then resets a pointer that
        // is already empty.
        m_client.zt.reset();
        QCOMPARE(ZT::app(), nullptr);
    }
};

// Supplies main(), which creates the application object that sendEvent() and qApp need and runs
// the private slots as tests. The moc include below has to follow the classes, because it defines
// the meta-objects for Q_OBJECT types declared in this source file.
QTEST_MAIN(TestAppStart)
#include "test_app_start.moc"
