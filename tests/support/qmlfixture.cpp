/*
 * Hosts QML in an engine of its own and lets a test find, click, await and photograph what it
 * shows. A scene comes either from load() and loadData(), whose root window the engine holds, or
 * from show() and showInline(), which put an item into a QQuickView; while a view exists,
 * window(), root() and the searches use it first. Warnings are kept twice: the process-wide
 * collector, read from a mark set at construction, and a list fed by this engine's signal.
 */
#include "qmlfixture.h"

#include "support/screengrab.h"
#include "support/warningcollector.h"
#include "ui/uisetup.h"
#include "utils/str.h"

#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTest>

namespace zt::test {

namespace {
// WarningCollector keeps one handler for the process: only one fixture at a time installs it.
bool g_collecting = false;

QByteArray withImports(const QByteArray& first, const QStringList& imports, const QByteArray& body)
{
    QByteArray out = "import " + first + "\n";
    for (const QString& m : imports)
        out += "import " + m.toUtf8() + "\n";
    return out + body;
}
} // namespace

struct QmlFixture::Private
{
    Options options;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<QQuickView> view;
    QStringList qmlWarnings;
    // How many warnings the collector held at construction: with 4 there, warnings() starts at the
    // fifth.
    qsizetype warningsBefore = 0;
    // Set only in the fixture that installed the collector, so that no other uninstalls it.
    bool installedCollector = false;
};

QmlFixture::QmlFixture()
    : QmlFixture(Options())
{}

QmlFixture::QmlFixture(const Options& options)
    : d(std::make_unique<Private>())
{
    d->options = options;
    // While another fixture collects, this one installs nothing and its ignoredWarnings have no
    // effect.
    if (options.collectWarnings && !g_collecting) {
        WarningCollector::install(options.ignoredWarnings);
        g_collecting = d->installedCollector = true;
    }
    d->warningsBefore = WarningCollector::warnings().size();
    if (options.texts) {
        QString error;
        if (!loadTexts(&error))
            qWarning("QmlFixture: %s", qPrintable(error));
    }
    d->engine = std::make_unique<QQmlApplicationEngine>();
    d->engine->addImportPath(QStringLiteral("qrc:/"));
    installUiKit(d->engine.get());
    // The lambda holds a bare pointer to Private, which is valid because the destructor ends the
    // engine before Private goes.
    QObject::connect(d->engine.get(), &QQmlEngine::warnings, [p = d.get()](const QList<QQmlError>& list) {
        for (const QQmlError& e : list)
            p->qmlWarnings << e.toString();
    });
}

QmlFixture::~QmlFixture()
{
    // The view uses the engine, so it goes first. The collector is removed last and still hears
    // warnings from the teardown.
    d->view.reset();
    d->engine.reset();
    if (d->installedCollector) {
        WarningCollector::uninstall();
        g_collecting = false;
    }
}

QQmlApplicationEngine* QmlFixture::engine() const { return d->engine.get(); }

QQuickView* QmlFixture::view() const { return d->view.get(); }

QQuickWindow* QmlFixture::window() const
{
    if (d->view)
        return d->view.get();
    for (QObject* o : d->engine->rootObjects())
        if (auto* w = qobject_cast<QQuickWindow*>(o))
            return w;
    return nullptr;
}

// For a loaded window this is its content item, the parent of the declared items, not an item from
// the QML itself.
QQuickItem* QmlFixture::root() const
{
    if (d->view)
        return d->view->rootObject();
    QQuickWindow* w = window();
    return w ? w->contentItem() : nullptr;
}

bool QmlFixture::load(const QUrl& url)
{
    d->engine->load(url);
    return window() != nullptr;
}

bool QmlFixture::loadData(const QByteArray& qml, const QUrl& url)
{
    d->engine->loadData(qml, url);
    return window() != nullptr;
}

QQuickItem* QmlFixture::show(const QUrl& source, QSize size, const QVariantMap& initialProperties)
{
    d->view.reset(); // before the new one: the old root's bindings must not see the new view
    d->view = std::make_unique<QQuickView>(d->engine.get(), nullptr);
    d->view->setResizeMode(QQuickView::SizeRootObjectToView);
    d->view->resize(size);
    // Must come before setSource(), which creates the root; required properties would otherwise be
    // missing.
    d->view->setInitialProperties(initialProperties);
    d->view->setSource(source);
    // A local or qrc source loads synchronously, so the status is final here. On failure the view
    // stays, unshown: window() returns it, root() is null.
    if (d->view->status() != QQuickView::Ready || !d->view->rootObject()) {
        for (const QQmlError& e : d->view->errors())
            qWarning().noquote() << e.toString();
        return nullptr;
    }
    d->view->show();
    return d->view->rootObject();
}

// Unlike show(), this leaves the view's default resize mode, which follows the root item: an item
// with a width and height of its own decides the window's size over `size`.
QQuickItem* QmlFixture::showInline(const QByteArray& body, const QStringList& imports, QSize size)
{
    d->view.reset();
    d->view = std::make_unique<QQuickView>(d->engine.get(), nullptr);
    d->view->resize(size);
    // A local that is gone on return, hence the null component given to setContent() below.
    QQmlComponent c(d->engine.get());
    c.setData(withImports("QtQuick", imports, body), QUrl(QStringLiteral("qrc:/test/Inline.qml")));
    QObject* obj = c.create();
    auto* item = qobject_cast<QQuickItem*>(obj);
    // Catches both a failed creation and a root that is no Item, such as a Timer; the latter
    // exists already and must be deleted.
    if (!item) {
        qWarning().noquote() << c.errorString();
        delete obj;
        return nullptr;
    }
    d->view->setContent(QUrl(), nullptr, item); // the view owns it from here
    d->view->show();
    return item;
}

bool QmlFixture::exposed() const
{
    QQuickWindow* w = window();
    return w && QTest::qWaitForWindowExposed(w);
}

bool QmlFixture::loadPopupLayer(int width, int height)
{
    const QByteArray qml = QStringLiteral("import QtQuick\nimport QtQuick.Window\n"
                                          "Window { width: %1; height: %2; visible: true; color: \"#20232a\"\n"
                                          "  Loader { anchors.fill: parent; source: \"qrc:/ZT/Layout/Popup/ZTPopuper.qml\" } }\n")
                               .arg(width)
                               .arg(height)
                               .toUtf8();
    return loadData(qml) && exposed();
}

// Returns null, and destroys the fixture, when the window does not load or is not exposed.
std::unique_ptr<QmlFixture> QmlFixture::popupLayer(int width, int height)
{
    auto fx = std::make_unique<QmlFixture>(Options{.texts = false, .collectWarnings = false});
    return fx->loadPopupLayer(width, height) ? std::move(fx) : nullptr;
}

// Only QtQml is imported by default, so visual types need "QtQuick" in `imports`. The caller owns
// the object and should drop it before the fixture, whose engine it runs on.
std::unique_ptr<QObject> QmlFixture::create(const QByteArray& body, const QStringList& imports)
{
    QQmlComponent c(d->engine.get());
    c.setData(withImports("QtQml", imports, body), QUrl(QStringLiteral("qrc:/test/Inline.qml")));
    std::unique_ptr<QObject> o(c.create());
    if (!o)
        qWarning().noquote() << c.errorString();
    return o;
}

// Depth first through the visual children, then the QObject children, since an item's visual
// parent may differ from its owner. That second search runs at each level, before the next sibling
// is tried; with duplicate names the first match wins.
QQuickItem* QmlFixture::find(QQuickItem* from, const QString& objectName)
{
    if (!from)
        return nullptr;
    if (from->objectName() == objectName)
        return from;
    for (QQuickItem* c : from->childItems())
        if (QQuickItem* f = find(c, objectName))
            return f;
    return from->findChild<QQuickItem*>(objectName);
}

QQuickItem* QmlFixture::find(const QString& objectName) const
{
    if (QQuickItem* f = find(root(), objectName))
        return f;
    // Reaches items the window owns outside the root's tree.
    QQuickWindow* w = window();
    return w ? w->findChild<QQuickItem*>(objectName) : nullptr;
}

QQuickItem* QmlFixture::findWithin(const QString& objectName, int timeoutMs) const
{
    QQuickItem* found = nullptr;
    waitFor([&] { return (found = find(objectName)) != nullptr; }, timeoutMs);
    return found;
}

QQuickItem* QmlFixture::findShownWithin(const QString& objectName, int timeoutMs) const
{
    QQuickItem* found = nullptr;
    waitFor([&] { return (found = find(objectName)) != nullptr && found->isVisible(); }, timeoutMs);
    return found;
}

// Items come first, then non-visual objects such as timers and models below the root, then the
// rest of the window.
QObject* QmlFixture::findObject(const QString& objectName) const
{
    if (QQuickItem* item = find(objectName))
        return item;
    if (QQuickItem* r = root())
        if (QObject* o = r->findChild<QObject*>(objectName))
            return o;
    QQuickWindow* w = window();
    return w ? w->findChild<QObject*>(objectName) : nullptr;
}

// Scene coordinates, as mouse events take them: a 100x40 item at (20, 10) gives (70, 30). The item
// must not be null.
QPoint QmlFixture::centre(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

bool QmlFixture::hover(QQuickItem* item)
{
    QQuickWindow* w = item ? item->window() : nullptr;
    if (!w || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return false;
    const QPoint at = centre(item);
    // In an 800x600 window x runs from 0 to 799, so an item whose middle is scrolled out of view
    // is refused rather than missed.
    if (!QRect(QPoint(), w->size()).contains(at))
        return false;
    QTest::mouseMove(w, at);
    return true;
}

bool QmlFixture::click(QQuickItem* item, Qt::MouseButton button)
{
    if (!hover(item))
        return false;
    // The middle is computed afresh, as hovering may have moved or resized the item.
    QTest::mouseClick(item->window(), button, {}, centre(item));
    return true;
}

bool QmlFixture::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    // Events are processed between checks, so animations, timers and bindings go on while the test
    // waits.
    return QTest::qWaitFor(condition, timeoutMs);
}

bool QmlFixture::waitForProperty(QObject* object, const char* name, const QVariant& value, int timeoutMs)
{
    if (!object)
        return false;
    // An unknown property name reads as an invalid QVariant, so a valid value is never matched and
    // the wait runs out. The object must live through the wait.
    return waitFor([&] { return object->property(name) == value; }, timeoutMs);
}

bool QmlFixture::saveScreenshot(const QImage& image, const QString& name)
{
    // Without a folder for the pictures, nothing is written and the call succeeds, even for a null
    // image.
    if (qEnvironmentVariable("ZT_SCREENS_DIR").isEmpty())
        return true;
    return !image.isNull() && saveShot(image, name + QStringLiteral(".png"));
}

bool QmlFixture::screenshot(const QString& name) const
{
    QQuickWindow* w = window();
    return w && saveScreenshot(w->grabWindow(), name);
}

bool QmlFixture::screenshot(const QString& name, int settleMs) const
{
    QTest::qWait(settleMs);
    return screenshot(name);
}

// The collector serves the whole process, so warnings from outside this fixture's QML count too.
QStringList QmlFixture::warnings() const { return WarningCollector::warnings().mid(d->warningsBefore); }

QStringList QmlFixture::qmlWarnings() const { return d->qmlWarnings; }

bool QmlFixture::loadTexts(QString* error)
{
    QString dir = qEnvironmentVariable("ZT_ASSETS_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(ZT_TEST_ASSETS_DIR);
    // Both languages are loaded but only English is put in the locale chain. The first failure
    // returns at once and leaves the chain as it was.
    for (const char* lang : {"en", "ru"}) {
        const QString l = QString::fromLatin1(lang);
        if (!Str::loadBundleFile(l, dir + QStringLiteral("/base/") + l + QStringLiteral(".json"), error))
            return false;
    }
    Str::setLocaleChain({QStringLiteral("en")});
    return true;
}

} // namespace zt::test
