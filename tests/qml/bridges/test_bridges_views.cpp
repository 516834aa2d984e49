// The settings menu and the social log-in choice load in the root window without warnings,
// and their buttons call their actions.

#include "zt_qml_imports.h"

#include "app/wiring/bridges.h"
#include "core/appsettings.h"
#include "app/deeplinks/deeplinks.h"
#include "core/launchparams.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "app/settingsmenu/popupsettings.h"
#include "app/webstage/webstagepanel.h"
#include "app/zt.h"
#include "core/ztconfig.h"
#include "platform/bridge/pagebridge.h"
#include "mobile/contract/contractbus.h"
#include "platform/clock/timers.h"
#include "platform/storage/localstore.h"
#include "ui/uisetup.h"
#include "user/ztuserme.h"
#include "support/qmlfixture.h"
#include "utils/str.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QFontMetrics>
#include <QtTest>

// Walks one path through the popup layer: the settings menu, its sound switch, its log-in entry,
// the social choice and the message that choice sends to the shell. The steps depend on each
// other, since the social choice is reached only by the click in the menu. The store folder is a
// member, so it outlives the ZT object local to the test.
class TestBridgesViews : public QObject
{
    Q_OBJECT
    QTemporaryDir storeDir;

private slots:
    void menuAndSocialChoice()
    {
        LocalStore::setRoot(storeDir.path());
        // Real texts are loaded here, so the fixture below is told not to load its own; the label
        // check further down compares against them.
        QVERIFY(zt::test::QmlFixture::loadTexts());
        ZT zt(LaunchParams::parse({"mode=gp"}));
        Bridges::install(&zt, nullptr);
        zt.config->start();
        zt.onInitConfig(); // the bridge of the mode
        zt.setCurrentState(ZT::NORMAL);

        zt::test::QmlFixture fx({.texts = false, .collectWarnings = false});
        // The popup layer alone, as the root window holds it.
        QVERIFY(fx.loadData("import QtQuick\nimport QtQuick.Window\n"
                            "Window { width: 900; height: 700; visible: true; color: \"#20232a\"\n"
                            "  Loader { anchors.fill: parent; source: \"qrc:/ZT/Layout/Popup/ZTPopuper.qml\" } }\n"));
        QQuickWindow* window = fx.window();

        auto* menu = qobject_cast<PopupSettings*>(PopUpNavigator::open("PopupSettings"));
        QVERIFY(menu);
        QQuickItem* sounds = nullptr;
        // The popup's QML may appear some time after open() returns, so the button is looked up
        // again on each poll. The width is awaited next, because a click on an item that has no
        // size yet would miss it.
        QTRY_VERIFY_WITH_TIMEOUT((sounds = window->findChild<QQuickItem*>("soundsBut")) != nullptr, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(sounds->width() > 0 && sounds->isVisible(), 30000);
        // The close cross is a glyph of the icon font, not an empty box.
        QQuickItem* cross = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cross = window->findChild<QQuickItem*>("crossGlyph")) != nullptr, 30000);
        const QFont crossFont = cross->property("font").value<QFont>();
        QCOMPARE(crossFont.family(), QString("Fontello"));
        // QFont::family() returns the name asked for even when Qt substitutes another font, so the
        // name alone proves little. This asks for the glyph itself; toUcs4() keeps a character
        // outside the 16-bit range as one code point instead of two halves.
        QVERIFY(QFontMetrics(crossFont).inFontUcs4(cross->property("text").toString().toUcs4().value(0)));
        QVERIFY(fx.screenshot("bridges_settings"));
        QVERIFY(fx.click(sounds));
        // There is no wait here: the switch has to be off by the time click() returns.
        QVERIFY(!zt.systemSoundsEnabled);

        // The guest's first entry asks the shell's log-in: the social choice.
        QQuickItem* login = window->findChild<QQuickItem*>("loginBut");
        QCOMPARE(login->property("label").toString(), QString("Log in"));
        QVERIFY(fx.click(login));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PopupSelectSocial*>(zt.popuper->currentPopup()), 30000);
        // Declared before scope and so destroyed after it: the connection is gone before the list
        // its lambda writes to.
        QStringList sent;
        QObject scope; // the bus outlives this function, also when a check fails early
        QObject::connect(ContractBus::instance(), &ContractBus::toShell, &scope,
                         [&](const QString& t, const QVariantMap& d) {
            // A "logIn" message whose social is "gp" is noted as "logIn:gp"; one without a social
            // would be noted as "logIn:".
            sent << t + ":" + d.value("social").toString();
        });
        QQuickItem* gp = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((gp = window->findChild<QQuickItem*>("gp_but")) != nullptr && gp->width() > 0, 30000);
        QTest::qWait(50);
        QVERIFY(fx.screenshot("bridges_social"));
        QVERIFY(fx.click(gp));
        // The whole list is compared, so a second message, or another one sent before the click,
        // fails the check as well.
        QTRY_COMPARE_WITH_TIMEOUT(sent, QStringList{"logIn:gp"}, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!zt.popuper->currentPopup(), 30000);

        QVERIFY2(fx.qmlWarnings().isEmpty(), qPrintable(fx.qmlWarnings().join("\n")));
        zt.popuper->hideAll();
        // These resets clear state held outside the ZT object, which would otherwise outlast it,
        // and they run while it still exists.
        DeepLinks::reset();
        WebStagePanel::reset();
        PageBridge::setInstance(nullptr);
        ZT::setBridgeFactory({});
    }
};

QTEST_MAIN(TestBridgesViews)
#include "test_bridges_views.moc"
