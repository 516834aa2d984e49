// The shell's screens as the user sees them: the loading screen with its bar half full, and
// the connection text with its toast after three failures, in the application's font.

#include "mobile/shell/app.h"
#include "mobile/shell/modulesite.h"
#include "mobile/shell/modulestarter.h"
#include "platform/clock/timers.h"

#include <QDir>
#include <QFontInfo>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(ZT_ShellPlugin)

namespace {

// Keeps the callbacks and answers none of them, so the shell moves on only when a test calls one.
// The DownloadDone callback is dropped: a download here can report progress but has no way to
// finish.
struct HeldSite : ModuleSite
{
    QList<AddressDone> addresses;
    QList<Progress> progress;
    void requestAddress(const QJsonObject&, AddressDone done) override { addresses.append(done); }
    void download(const QUrl&, Progress p, DownloadDone) override { progress.append(p); }
};

// Refuses each start with an error text, so no module is started whatever the shell asks for.
struct NoStarter : ModuleStarter
{
    bool start(const QByteArray&, const QStringList&, QQuickItem*, QString* error) override
    {
        *error = "none";
        return false;
    }
};

// Pixels of the white texts on the loading screen's dark ground in a part of a shot.
int lightPixels(const QImage& image, const QRect& r)
{
    int n = 0;
    // Clipping keeps pixel() inside the image. Without an overlap the rectangle is empty, the
    // loops do not run and the count is 0.
    const QRect area = r.intersected(image.rect());
    // bottom() and right() of a QRect are inclusive, hence <=: a height of 10 from top 5 ends at
    // 14.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) > 160 ? 1 : 0;
    return n;
}
// Rounds outwards, so an edge pixel covered only in part still belongs: 10.4 to 20.2 becomes
// pixels 10 to 20. The result is used directly as pixel positions in a grab, which fits a device
// pixel ratio of 1.
QRect sceneRect(QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
}

// False for a null image or a failed write. The result of mkpath() is not looked at, as a folder
// that could not be made shows up when save() fails.
bool saveScreen(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("ZT_SCREENS_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    return !image.isNull() && image.save(dir + "/" + name + ".png");
}

} // namespace

class TestShellScreens : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    HeldSite m_site;
    NoStarter m_starter;
    std::unique_ptr<App> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Owned by the engine as its root object, so it is valid only from open() until cleanup()
    // resets the engine.
    QQuickWindow* m_window = nullptr;

    void open(const QString& locale)
    {
        // Drops callbacks kept from an earlier row, so that takeFirst() in a test gets a request
        // of the App made next.
        m_site = HeldSite();
        m_app = std::make_unique<App>(App::Setup{"1.0", locale, m_dir.path() + "/" + locale, {}, {}, {}}, &m_site, &m_starter);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath("qrc:/");
        // Has to come before load(), which creates the root object with these properties.
        m_engine->setInitialProperties({{"shell", QVariant::fromValue(m_app.get())}});
        m_engine->load(QUrl("qrc:/ZT/Shell/ShellWindow.qml"));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        // The slot item exists only once the QML is loaded, so the App starts after the window is
        // built.
        m_app->start(m_window->findChild<QQuickItem*>("hostSlot"));
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    QQuickItem* item(const char* name) const { return m_window->findChild<QQuickItem*>(name); }
    // An accepted address reply. The title that loadingBarHalfFull() expects, kite7, is the file
    // name in swfUrl without its path and suffix.
    static QByteArray answer()
    {
        return QJsonDocument(QJsonObject{{"result", QJsonObject{{"swfUrl", "//site.example/kite7.ztm"},
                                                                {"swfRevision", 9},
                                                                {"instid", "_definst_"}}}})
            .toJson();
    }

private slots:
    void init() { Timers::setVirtual(true); }
    void cleanup()
    {
        // The engine goes before the App because its QML holds a pointer to it as "shell".
        m_engine.reset();
        m_app.reset();
        Timers::reset();
    }

    void loadingBarHalfFull_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << "en-US"
                            << "Loading...";
        QTest::newRow("ru") << "ru-RU"
                            << "Загрузка...";
    }
    void loadingBarHalfFull()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        open(locale);
        m_site.addresses.takeFirst()(true, answer(), {});
        // The answer has to lead to the download within the call itself, as no event loop runs
        // between the two lines.
        QCOMPARE(m_site.progress.size(), 1);
        m_site.progress.first()(500, 1000);
        QVERIFY(item("loadingScreen")->isVisible());
        QCOMPARE(item("loadingText")->property("text").toString(), text);
        QCOMPARE(item("loadingTitle")->property("text").toString(), QString("kite7"));
        QVERIFY(item("loadingFill")->isVisible());
        // The fill may take the bar's width less 4, and 500 of 1000 is half of that: a bar of 204
        // gives a fill of 100.
        QCOMPARE(item("loadingFill")->width(), (item("loadingBar")->width() - 4) / 2);
        QVERIFY(!item("toast")->isVisible());
        // The application's font, from the system's fonts.
        const QFont font = item("loadingText")->property("font").value<QFont>();
        // QFontInfo tells the font really matched, not the one asked for, so a silent substitute
        // fails here.
        QCOMPARE(QFontInfo(font).family(), QString(App::kFontFamily));
        QVERIFY(QFontInfo(font).bold());
        const QImage shot = m_window->grabWindow();
        QVERIFY(saveScreen(shot, QStringLiteral("shell_loading_half_") + QTest::currentDataTag()));
        QVERIFY(lightPixels(shot, sceneRect(item("loadingText"))) > 100);
        const QRect title = sceneRect(item("loadingTitle"));
        // Only the exact colour counts, so the blended pixels at the edges of the letters are left
        // out.
        int titleInk = 0;
        for (int y = title.top(); y <= title.bottom(); ++y)
            for (int x = title.left(); x <= title.right(); ++x)
                titleInk += shot.pixelColor(x, y) == QColor("#ffb347");
        QVERIFY(titleInk > 200);
        const QRect fill = sceneRect(item("loadingFill"));
        QCOMPARE(shot.pixelColor(fill.center()), QColor("#ff9a40"));
        // One fill width right of the fill's centre is the middle of the other half: a fill of 100
        // from x 2 is sampled at 51 and at 151.
        QVERIFY(shot.pixelColor(fill.center() + QPoint(fill.width(), 0)) != QColor("#ff9a40")); // the empty half
    }

    void connectionTextAfterThreeFailures_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << "en-US"
                            << "An internet connection is required.";
        QTest::newRow("ru") << "ru-RU"
                            << "Для подключения требуется доступ в интернет.";
    }
    void connectionTextAfterThreeFailures()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        open(locale);
        // Nothing waits between the failures, so each of the first two must make the shell ask
        // again before the callback returns. Otherwise takeFirst() would meet an empty list.
        for (int i = 0; i < 3; ++i)
            m_site.addresses.takeFirst()(false, {}, "refused");
        QCOMPARE(item("loadingText")->property("text").toString(), text);
        QVERIFY(item("toast")->isVisible());
        QCOMPARE(item("toastText")->property("text").toString(), text);
        QVERIFY(item("toastText")->width() > 0);
        const QImage shot = m_window->grabWindow();
        QVERIFY(saveScreen(shot, QStringLiteral("shell_connection_problem_") + QTest::currentDataTag()));
        QVERIFY(lightPixels(shot, sceneRect(item("loadingText"))) > 200);
        QVERIFY(lightPixels(shot, sceneRect(item("toastText"))) > 200);
    }
};

QTEST_MAIN(TestShellScreens)
#include "test_shell_screens.moc"
