#pragma once

// A QML engine set up as zt-main sets up its own, for the view tests:
//
//     zt::test::QmlFixture fx;                       // texts, fonts, qrc:/ imports, warnings
//     QQuickItem* root = fx.showInline("Item { width: 200; height: 60; property int n: 0\n"
//                                      "  TabBlack { objectName: 'tab'; width: 80; height: 48; onClicked: parent.n++ } }",
//                                      {"ZT.Ui"});
//     QVERIFY(fx.exposed());
//     QVERIFY(fx.click(fx.find("tab")));            // pointer moved there, pressed, released
//     QVERIFY(fx.waitForProperty(root, "n", 1));
//     QVERIFY(fx.screenshot("tab_clicked"));        // $ZT_SCREENS_DIR/tab_clicked.png
//     QVERIFY2(fx.warnings().isEmpty(), qPrintable(fx.warnings().join('\n')));
//
// The engine is a QQmlApplicationEngine with the import path qrc:/ (where every module's
// qmldir lives), the kit installed (the embedded fonts, the icon font "Fontello" among them,
// and the picture provider), and, unless switched off, the joined bundle "base" in en and ru
// with the locale chain {"en"}. The window under test is either a root window the engine
// loads (load, loadData: the client's Main.qml) or a view on the same engine (show,
// showInline); a new show replaces the view, the engine stays.
//
// The fixture does not import QML plugins: a test still names the modules it uses with
// Q_IMPORT_QML_PLUGIN (or includes zt_qml_imports.h) and links their plugins.
//
// Warnings: with collectWarnings the fixture installs WarningCollector for its lifetime
// (then the test must not install it itself); qmlWarnings() are the errors this engine
// reported alone, whatever else the process prints.

#include <QList>
#include <QQmlApplicationEngine>
#include <QQuickView>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

class QImage;
class QObject;

namespace zt::test {

class QmlFixture
{
public:
    struct Options
    {
        bool texts = true; // the joined bundle "base" (en, ru), locale chain {"en"}
        bool collectWarnings = true; // installs WarningCollector while the fixture lives
        QStringList ignoredWarnings = {}; // message prefixes the collector passes on only
    };

    QmlFixture();
    explicit QmlFixture(const Options& options);
    ~QmlFixture();
    QmlFixture(const QmlFixture&) = delete;
    QmlFixture& operator=(const QmlFixture&) = delete;

    QQmlApplicationEngine* engine() const;
    // The view of show/showInline, or the first root window the engine loaded; null before.
    QQuickWindow* window() const;
    QQuickView* view() const;
    // The view's root item, or the loaded window's content item.
    QQuickItem* root() const;

    // Loads a root window (e.g. qrc:/ZT/App/Main.qml); false when it made no window.
    bool load(const QUrl& url);
    bool loadData(const QByteArray& qml, const QUrl& url = QUrl(QStringLiteral("qrc:/test/Window.qml")));

    // Shows a QML file whose root is an item, in a new view of the given size that resizes
    // its root with it, with the root's initial properties. Null on an error (logged). It
    // returns before the window is exposed, so a test sees the state a view starts in.
    QQuickItem* show(const QUrl& source, QSize size = {800, 600}, const QVariantMap& initialProperties = {});
    // The same for inline QML ("import QtQuick" and the given modules are prepended), in a
    // view that takes the root's size once it is set, as a QQuickView does.
    QQuickItem* showInline(const QByteArray& body, const QStringList& imports = {}, QSize size = {800, 600});
    // Waits until the window is exposed (mouse events and grabs need it).
    bool exposed() const;
    // A window of `width` x `height` holding the popup layer alone, as the root window holds
    // it; true once it is on screen.
    bool loadPopupLayer(int width, int height);
    // A fixture of the popup screen tests: no texts of its own, no warning collector, the
    // popup layer on screen; null when it is not.
    static std::unique_ptr<QmlFixture> popupLayer(int width, int height);
    // Makes an object of inline QML without showing it (QtQml and the modules imported).
    std::unique_ptr<QObject> create(const QByteArray& body, const QStringList& imports = {});

    // By object name, through the visual tree too (items a Repeater or a Loader made), from
    // the root item and then the window's object tree.
    QQuickItem* find(const QString& objectName) const;
    QObject* findObject(const QString& objectName) const;
    static QQuickItem* find(QQuickItem* from, const QString& objectName);
    // find(), waiting for the item to be made (findShownWithin: and to be visible); what was
    // found last, or null, when the time is up.
    QQuickItem* findWithin(const QString& objectName, int timeoutMs) const;
    QQuickItem* findShownWithin(const QString& objectName, int timeoutMs) const;

    // The item's centre in window coordinates.
    static QPoint centre(QQuickItem* item);
    // Moves the pointer to the item's centre, then presses and releases there, through the
    // window's own event handling. False when the item is missing, hidden, empty or its
    // centre lies outside the window.
    bool click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton);
    bool hover(QQuickItem* item);

    // Processes events until the condition holds or the time is up.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000);
    static bool waitForProperty(QObject* object, const char* name, const QVariant& value, int timeoutMs = 30000);

    // Saves the window as $ZT_SCREENS_DIR/<name>.png (no extension in the name). True when
    // saved, and when ZT_SCREENS_DIR is unset (nothing to do).
    bool screenshot(const QString& name) const;
    // The same once `settleMs` of events have passed, for a view whose last change may still
    // be on its way to the screen.
    bool screenshot(const QString& name, int settleMs) const;
    static bool saveScreenshot(const QImage& image, const QString& name);

    // Every warning and critical message since the fixture was made (collectWarnings).
    QStringList warnings() const;
    // The errors this engine reported (QQmlEngine::warnings).
    QStringList qmlWarnings() const;

    // The joined bundle "base" of the build (ZT_ASSETS_DIR/base/<locale>.json); sets the
    // chain to {"en"}. For tests that make their engine elsewhere.
    static bool loadTexts(QString* error = nullptr);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zt::test
