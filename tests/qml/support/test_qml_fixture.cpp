// The view tests' fixture: what it promises about the engine, clicks, waits, screenshots and
// warnings, since every view test leans on it.

#include "support/qmlfixture.h"
#include "utils/str.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// A static QML plugin is linked in only when something refers to it, so its class is named here;
// without this the ZT.Ui import in the first test would have no types to find.
Q_IMPORT_QML_PLUGIN(ZT_UiPlugin)
Q_IMPORT_QML_PLUGIN(ZT_UtilsPlugin)

using zt::test::QmlFixture;

class TestQmlFixture : public QObject
{
    Q_OBJECT
private slots:
    void engineAsTheClientHasIt()
    {
        QmlFixture fx;
        QVERIFY(fx.engine()->importPathList().contains("qrc:/"));
        QVERIFY(Str::getBase("popup_ok") != "popup_ok"); // the joined bundle, not the keys
        QCOMPARE(Str::localeChain(), QStringList{"en"});
        // The icon font draws its glyphs instead of empty boxes.
        QVERIFY(QFontDatabase::families().contains("Fontello"));
        // A family can be registered and still lack the glyph. This is the code point the QML item
        // below draws.
        QVERIFY(QFontMetrics(QFont("Fontello")).inFont(QChar(0xe801)));
        // The doubled backslash leaves the escape to the QML parser instead of the C++ compiler.
        QQuickItem* root = fx.showInline("Item { width: 120; height: 40; IconFontello { objectName: 'icon'; text: '\\ue801' } }",
                                         {"ZT.Ui"});
        QVERIFY(root);
        QCOMPARE(fx.find("icon")->property("font").value<QFont>().family(), QString("Fontello"));
        QVERIFY2(fx.warnings().isEmpty(), qPrintable(fx.warnings().join('\n')));
    }

    void clicksAtTheCentreThroughTheWindow()
    {
        QmlFixture fx({.texts = false});
        QQuickItem* root = fx.showInline(R"QML(
            Item {
                width: 300; height: 200
                property int clicks: 0
                property point at
                Repeater { model: 1; delegate: MouseArea { objectName: "area"; x: 100; y: 50; width: 80; height: 40
                                                           onClicked: m => { root.clicks++; root.at = Qt.point(m.x, m.y) } } }
                Rectangle { objectName: "hidden"; visible: false; width: 10; height: 10 }
                Rectangle { objectName: "outside"; x: 400; width: 10; height: 10 }
                id: root
            })QML");
        QVERIFY(root);
        QVERIFY(fx.exposed());
        QQuickItem* area = fx.find("area"); // made by the Repeater: found through the visual tree
        QVERIFY(area);
        QVERIFY(fx.click(area));
        QVERIFY(fx.waitForProperty(root, "clicks", 1));
        // The position is local to the area: half of 80x40 gives (40, 20), while in the window the
        // same click is at (140, 70).
        QCOMPARE(root->property("at").toPointF(), QPointF(40, 20));
        // Three targets that cannot be clicked: invisible, at x 400 beyond the root's width of
        // 300, and null. click() must return false for them, and the count of 1 below shows that
        // no press landed on the area instead.
        QVERIFY(!fx.click(fx.find("hidden")));
        QVERIFY(!fx.click(fx.find("outside")));
        QVERIFY(!fx.click(nullptr));
        QCOMPARE(root->property("clicks").toInt(), 1);
        // No second click was made, so waiting for 2 has to give up and return false.
        QVERIFY(!fx.waitForProperty(root, "clicks", 2, 50));
    }

    void screenshotIntoTheScreensFolder()
    {
        QTemporaryDir dir;
        const QByteArray before = qgetenv("ZT_SCREENS_DIR");
        // The shots folder does not exist yet; screenshot() has to create it.
        qputenv("ZT_SCREENS_DIR", QFile::encodeName(dir.path() + "/shots"));
        QmlFixture fx({.texts = false});
        QVERIFY(fx.showInline("Rectangle { width: 64; height: 48; color: '#ff0000' }"));
        QVERIFY(fx.exposed());
        QVERIFY(fx.screenshot("red"));
        const QImage img(dir.path() + "/shots/red.png", "PNG");
        // The picture is in device pixels: at a ratio of 2 the 64x48 item gives 128x96.
        QCOMPARE(img.size(), QSize(64, 48) * fx.window()->devicePixelRatio());
        QCOMPARE(img.pixelColor(10, 10), QColor(0xff0000));
        // Unset while the same fixture lives, so screenshot() must look at the variable when
        // called and not remember it.
        qunsetenv("ZT_SCREENS_DIR");
        QVERIFY(fx.screenshot("none")); // nothing asked for, nothing written
        QVERIFY(!QFile::exists(dir.path() + "/shots/none.png"));
        qputenv("ZT_SCREENS_DIR", before);
    }

    void collectsTheWarningsOfItsLifetime()
    {
        qWarning("before the fixture");
        QmlFixture fx({.texts = false, .ignoredWarnings = {"ignored:"}});
        QQuickItem* root = fx.showInline("Item { width: 10; height: 10; property int n: undefinedName + 1 }");
        QVERIFY(root);
        qWarning("ignored: passed on only");
        // Three warnings went out and one counts: the first came before the fixture, and the last
        // matches an ignored text.
        QCOMPARE(fx.warnings().size(), 1);
        QVERIFY(fx.warnings().first().contains("undefinedName"));
        QCOMPARE(fx.qmlWarnings().size(), 1);
    }
};

QTEST_MAIN(TestQmlFixture)
#include "test_qml_fixture.moc"
