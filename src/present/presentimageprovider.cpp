/*
 * Answers picture ids of the form kind/size with present pictures, for QML images and for chat
 * picture items alike. Both ways end in the static fetch(), which draws letters on the spot and
 * looks other kinds up in the table, then in the slot class's shared cache, and only then loads
 * them over the network. QML requests may come from another thread, so they are queued to the
 * event thread, where the table and caches are used.
 */
#include "present/presentimageprovider.h"

#include "core/appcontext.h"
#include "present/ztpresenttable.h"
#include "ui/bitmaploadermanager.h"
#include "ui/imageprovider.h"
#include "ui/packedpictures.h"

#include <QPointer>
#include <memory>

void PresentImageProvider::fetch(const QString& id, const QSize& requested, QObject* receiver,
                                 std::function<void(const QImage&)> done)
{
    // The version query only makes an address look new to QML, so it is cut off before parsing:
    // "present_symbol/chat/41?3" gives the parts present_symbol, chat and 41.
    const QString path = id.section(QLatin1Char('?'), 0, 0);
    const QStringList parts = path.split(QLatin1Char('/'));
    const QString kind = parts.value(0);
    const QString size = parts.value(1);
    const bool big = size == QLatin1String("big");
    const QImage empty = big ? ZTPresentSlot::placeholder80() : ZTPresentSlot::placeholder44();
    AppContext* app = AppContext::get();
    ZTPresentTable* table = app && app->presentTable ? app->presentTable : ZTPresentTable::instance();
    if (!table || (size != QLatin1String("big") && size != QLatin1String("mini") && size != QLatin1String("chat")))
        return done(empty);
    // An invalid or empty requested size leaves the picture as it is; otherwise it is fitted
    // inside that size with its proportions kept.
    auto scaled = [requested](QImage img) {
        if (!img.isNull() && requested.isValid() && !requested.isEmpty())
            img = img.scaled(requested, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return img;
    };

    if (kind == ZTPresentTable::PRESENT_SYMBOL) {
        bool ok = false;
        const uint point = parts.value(2).toUInt(&ok, 16);
        const char32_t c = char32_t(point);
        // Hex 41 becomes "A"; a part that does not parse, is zero or lies above 0x10FFFF becomes
        // an empty character.
        const QString character = ok && point > 0 && point <= 0x10FFFF ? QString::fromUcs4(&c, 1) : QString();
        std::unique_ptr<ZTPresentSlot> slot(table->getSymbolSlot(character));
        if (size == QLatin1String("chat"))
            return done(slot->getSymbolBMPCropped(ZTPresentSlot::MINI_SIZE));
        return done(scaled(big ? slot->icon() : slot->miniIcon()));
    }

    // Held weakly because the load below may finish after the slot is gone.
    QPointer<ZTPresentSlot> slot = table->getSlot(kind);
    if (!slot || slot->isSymbol())
        return done(empty);
    const bool large = big;
    QHash<QString, QImage>& cache = large ? ZTPresentSlot::iconsCache() : ZTPresentSlot::miniIconsCache();
    const auto cached = cache.constFind(kind);
    if (cached != cache.constEnd())
        return done(scaled(*cached));
    const QString file = large ? slot->iconURL() : slot->miniIconURL();
    BitmapLoaderManager::load(ZTPresentTable::presentsUrl() + file, receiver,
                              [slot, large, empty, scaled, done](const QImage& picture) {
        if (picture.isNull())
            return done(empty);
        // Into the class-wide cache, and every view bound to the slot hears of it.
        QHash<QString, QImage>& c = large ? ZTPresentSlot::iconsCache() : ZTPresentSlot::miniIconsCache();
        // Two requests for one kind can both be loading; the one that finishes later finds the
        // kind cached and does not set it again.
        if (slot && !c.contains(slot->id())) {
            if (large)
                slot->setIcon(picture);
            else
                slot->setMiniIcon(picture);
        }
        done(scaled(picture));
    });
}

QQuickImageResponse* PresentImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    // The response is returned at once and finished later through the copied finish function.
    ImageAnswer answer = makeImageAnswer(false);
    QMetaObject::invokeMethod(
        BitmapLoaderManager::instance(),
        [finish = answer.finish, id, requestedSize] {
        // The receiver lives on the event thread and goes away with the answer.
        auto* receiver = new QObject(BitmapLoaderManager::instance());
        fetch(id, requestedSize, receiver, [finish, receiver](const QImage& picture) {
            finish(picture);
            // The callback can run inside fetch() itself, on a cache hit for example, so the
            // receiver must not be deleted on the spot.
            receiver->deleteLater();
        });
        },
        Qt::QueuedConnection);
    return answer.response;
}

void PresentImageProvider::install()
{
    addImageProviderFactory(QString::fromLatin1(ID), [] { return new PresentImageProvider; });
    static const QString prefix = QStringLiteral("image://presents/");
    PictureItem::addFetcher(prefix, [](const QString& source, QObject* receiver, std::function<void(const QImage&)> done) {
        // The default size is invalid, so chat items get the picture unscaled.
        fetch(source.mid(prefix.size()), {}, receiver, std::move(done));
    });
}
