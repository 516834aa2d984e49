/*
 * Pictures reach their requesters from a cache, as a drawn letter tile, or through one shared
 * network load per key. load() picks among the three; a network load lives as a Loader in
 * m_loadings until it is delivered, given up, withdrawn or reset, and whoever takes it out also
 * deletes it. Replies, decodes and retry timers carry the key, not the Loader, and look it up
 * again when they fire, because it may be gone by then. Waiters are copied out and the Loader
 * deleted before the callbacks run, so a callback may call load() again.
 */
#include "ui/bitmaploadermanager.h"

#include "platform/net/replylimits.h"

#include "core/staticreset.h"
#include "platform/picture/picturedecoder.h"

#include <QFont>
#include <QFontMetricsF>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>

BitmapLoaderManager* BitmapLoaderManager::instance()
{
    static BitmapLoaderManager* m = new BitmapLoaderManager;
    return m;
}

BitmapLoaderManager::BitmapLoaderManager() = default;

QString BitmapLoaderManager::keyOf(const QString& address)
{
    QString key = address;
    const int i = key.indexOf(QLatin1String("https://"));
    if (i >= 0)
        key.replace(i, 8, QStringLiteral("http://"));
    return key;
}

bool BitmapLoaderManager::isLetterKey(const QString& key)
{
    return key.size() < 15 || !key.startsWith(QLatin1String("http://"));
}

void BitmapLoaderManager::load(const QString& address, QObject* receiver, BitmapCallback callback, bool avatar)
{
    // Such a request ends silently: the callback is not called, not even with a null image.
    if (address.isEmpty() || !receiver || !callback)
        return;
    BitmapLoaderManager* m = instance();
    const QString key = keyOf(address);

    if (m->m_loadeds.contains(key)) {
        const QImage img = m->m_loadeds.getItem(key);
        // Storing the hit again renews its time in the cache, which is meant to run from the last
        // use.
        m->m_loadeds.addItem(key, img);
        // On a hit, and for a letter picture below, the callback runs before load() returns, so a
        // caller must be ready for it by then.
        callback(img);
        return;
    }
    if (isLetterKey(key)) {
        const QImage img = AvatarGenerator::generate(key, AVATAR_SIZE, AVATAR_SIZE);
        m->m_loadeds.addItem(key, img);
        callback(img);
        return;
    }
    if (Loader* l = m->m_loadings.value(key)) {
        for (const Waiter& w : std::as_const(l->callbacks)) {
            // A receiver already waiting keeps its first callback, and the new one is dropped.
            if (w.id == receiver)
                return;
        }
        // The receiver is kept twice: as a plain pointer that is just compared, and as a QPointer
        // that turns null when the object is destroyed.
        l->callbacks.append({receiver, receiver, std::move(callback)});
        // One https request upgrades the load, so a retry does not fall back to plain http.
        if (address.contains(QLatin1String("https://")) && !l->fetchUrl.contains(QLatin1String("https://")))
            l->fetchUrl = address;
        return;
    }
    auto* l = new Loader;
    static quint64 serials = 0;
    // The key alone cannot tell a load from its successor: after unload() and a new load() both
    // have the same key, but the later one has the higher serial.
    l->serial = ++serials;
    l->id = key;
    l->fetchUrl = address;
    l->isAvatar = avatar;
    l->callbacks.append({receiver, receiver, std::move(callback)});
    // The load is listed before start(), because start() can reach failed() at once, and the retry
    // finds the load only through m_loadings.
    m->m_loadings.insert(key, l);
    m->start(l);
}

void BitmapLoaderManager::loadUserPhoto(const QString& address, QObject* receiver, BitmapCallback callback)
{
    load(address, receiver, std::move(callback), false);
}

void BitmapLoaderManager::loadGAEImage(const QString& name, QObject* receiver, BitmapCallback callback)
{
    // The parts are joined as they stand, so the base set by setGaeUrl() has to bring its own
    // closing slash.
    load(instance()->m_gaeUrl + QStringLiteral("img/") + name, receiver, std::move(callback), false);
}

void BitmapLoaderManager::loadImage(const QString& name, QObject* receiver, BitmapCallback callback)
{
    // Outside the local test the request is dropped without a callback.
    if (!instance()->m_localTest)
        return;
    load(QStringLiteral("/images/") + name, receiver, std::move(callback), false);
}

void BitmapLoaderManager::unload(const QString& address, QObject* receiver)
{
    if (address.isEmpty())
        return;
    Loader* l = instance()->m_loadings.value(keyOf(address));
    if (!l)
        return;
    l->callbacks.removeIf([receiver](const Waiter& w) { return w.id == receiver; });
    // Nobody waits any more: the load (or its decode) is dropped, not finished for nobody.
    if (!l->callbacks.isEmpty())
        return;
    BitmapLoaderManager* m = instance();
    m->m_loadings.remove(l->id);
    Timers::cancel(l->retry);
    if (l->reply) {
        // abort() emits finished() at once, so the connection is cut first; otherwise finished()
        // would run in the middle of this clean-up.
        l->reply->disconnect(m);
        l->reply->abort();
        l->reply->deleteLater();
    }
    // A decode already under way is not stopped. Its result finds no Loader under the key, or one
    // with another serial, and is discarded.
    delete l;
}

void BitmapLoaderManager::setGaeUrl(const QString& url) { instance()->m_gaeUrl = url; }
void BitmapLoaderManager::setLocalTest(bool on) { instance()->m_localTest = on; }

void BitmapLoaderManager::setNetworkAccessManager(QNetworkAccessManager* nam) { instance()->m_customNam = nam; }

QNetworkAccessManager* BitmapLoaderManager::nam()
{
    // Held by a QPointer and not owned: once the given manager is destroyed, the default one takes
    // over.
    if (m_customNam)
        return m_customNam;
    if (!m_ownNam) {
        m_ownNam = new QNetworkAccessManager(this);
        m_ownNam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return m_ownNam;
}

QImage BitmapLoaderManager::cached(const QString& address) { return instance()->m_loadeds.getItem(keyOf(address)); }

bool BitmapLoaderManager::isLoading(const QString& address)
{
    // Also true while a retry is pending or a decode is running, since the entry stays until just
    // before delivery.
    return instance()->m_loadings.contains(keyOf(address));
}

int BitmapLoaderManager::loadingCount() { return int(instance()->m_loadings.size()); }

void BitmapLoaderManager::reset()
{
    BitmapLoaderManager* m = instance();
    for (Loader* l : std::as_const(m->m_loadings)) {
        Timers::cancel(l->retry);
        if (l->reply) {
            l->reply->disconnect(m);
            l->reply->abort();
            l->reply->deleteLater();
        }
        delete l;
    }
    // The map still holds the deleted pointers up to here, so nothing in the loop above may look a
    // load up.
    m->m_loadings.clear();
    m->m_loadeds.clear();
    m->m_loadeds.restartSweep();
}

void BitmapLoaderManager::start(Loader* l)
{
    const QUrl url(l->fetchUrl);
    const QString scheme = url.scheme().toLower();
    // A bad address takes the same road as a network error: it is tried again after each wait, and
    // the requesters get a null image after the last failure.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        failed(l);
        return;
    }
    QNetworkRequest req(url);
    // Set on the request itself, so that a manager given from outside follows the same rule: no
    // redirect from https to http.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = nam()->get(req);
    l->reply = reply;
    const QString key = l->id;
    // A stalled picture counts as a failed one (retried); one too large is not worth a retry.
    ReplyLimits::apply(reply, FETCH_TIMEOUT, MAX_BYTES);
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] { finished(key, reply); });
}

void BitmapLoaderManager::finished(const QString& key, QNetworkReply* reply)
{
    // Comes before the check below, so that a reply nobody claims is freed too.
    reply->deleteLater();
    Loader* l = m_loadings.value(key);
    // After an unload() and a new load() the key may belong to another Loader, so the reply must
    // be the one this Loader started.
    if (!l || l->reply != reply)
        return;
    l->reply = nullptr;
    if (ReplyLimits::ended(reply) == ReplyLimits::TooLarge) {
        // Content that may not be used: answered with nothing, not retried, not cached.
        m_loadings.remove(key);
        const QList<Waiter> waiters = l->callbacks;
        delete l;
        deliver(waiters, QImage());
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        failed(l);
        return;
    }
    // Decoded off the event thread; the load stays open meanwhile, so new requesters join it.
    const quint64 serial = l->serial;
    const bool avatar = l->isAvatar;
    picture::decodeAsync(reply->readAll(), picture::Limits::picture(), this,
                         [this, key, serial, avatar](const QImage& decoded) {
        Loader* cur = m_loadings.value(key);
        if (!cur || cur->serial != serial)
            return;
        m_loadings.remove(key);
        QImage img = decoded;
        // Cropping comes before caching, so later hits receive the finished square. Bytes that do
        // not decode leave a null image, which is delivered but neither cached nor retried.
        if (!img.isNull() && avatar)
            img = cropAvatar(img);
        if (!img.isNull())
            m_loadeds.addItem(key, img);
        const QList<Waiter> waiters = cur->callbacks;
        delete cur;
        deliver(waiters, img);
    });
}

void BitmapLoaderManager::failed(Loader* l)
{
    ++l->loadCount;
    // With MAX_FAILURES at 4, failures one to three wait 2000, 4000 and 6000 ms, and the fourth
    // gives up. The Loader stays listed during the waits, so new requesters can join it.
    if (l->loadCount >= MAX_FAILURES) {
        m_loadings.remove(l->id);
        const QList<Waiter> waiters = l->callbacks;
        delete l;
        // Tell the requesters, so they leave their loading look.
        deliver(waiters, QImage());
        return;
    }
    const QString key = l->id;
    l->retry = Timers::after(
        2000 * l->loadCount,
        [this, key] {
        if (Loader* cur = m_loadings.value(key)) {
            // The timer has fired, so its id is cleared before start(); a later unload() must not
            // cancel by a spent id.
            cur->retry = 0;
            start(cur);
        }
        },
        this);
}

void BitmapLoaderManager::deliver(QList<Waiter> waiters, const QImage& image)
{
    for (const Waiter& w : waiters) {
        // Checked right before each call, because an earlier callback may have destroyed a later
        // receiver.
        if (w.receiver && w.callback)
            w.callback(image);
    }
}

QImage BitmapLoaderManager::decode(const QByteArray& data)
{
    return picture::decode(data, picture::Limits::picture());
}

QImage BitmapLoaderManager::cropAvatar(const QImage& src)
{
    QImage out(AVATAR_SIZE, AVATAR_SIZE, QImage::Format_RGB32);
    // The format has no alpha, so transparent parts of the source end up white, and a source
    // without size gives a plain white square.
    out.fill(Qt::white);
    const double w = src.width(), h = src.height();
    if (w <= 0 || h <= 0)
        return out;
    // The larger factor fills the square and lets the longer side overhang evenly. A 200 x 100
    // source gives max(0.5, 1) = 1 and is drawn at x = -50, which cuts 50 pixels from each side.
    const double s = std::max(AVATAR_SIZE / w, AVATAR_SIZE / h);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF((AVATAR_SIZE - w * s) / 2, (AVATAR_SIZE - h * s) / 2, w * s, h * s), src);
    return out;
}

int AvatarGenerator::hueOf(const QString& text)
{
    // The order of the characters does not matter: "ab" and "ba" both give 97 + 98 = 195. The
    // 64-bit sum keeps long texts from overflowing.
    qint64 sum = 0;
    for (QChar c : text)
        sum += c.unicode();
    return int(sum % 360);
}

QColor AvatarGenerator::colorOf(const QString& text)
{
    return QColor::fromHsvF(hueOf(text) / 360.0, 0.6, 0.8).toRgb();
}

QString AvatarGenerator::letterOf(const QString& text)
{
    if (text.isEmpty())
        return {};
    // A letter outside the basic plane is two code units; keep both.
    const int n = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(n).toUpper();
}

QImage AvatarGenerator::generate(const QString& text, int width, int height)
{
    return picture(colorOf(text), letterOf(text), width, height);
}

QImage AvatarGenerator::anonymous(int width, int height)
{
    return picture(ANONYMOUS_FILL, QStringLiteral("?"), width, height);
}

QImage AvatarGenerator::picture(const QColor& fill, const QString& letter, int width, int height)
{
    // At least one pixel each way, so that a zero or negative size still gives an image that can
    // be painted.
    QImage img(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    img.fill(fill);
    if (letter.isEmpty())
        return img;
    QFont font(QStringLiteral("sans-serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(60);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    QPainterPath path;
    path.addText(0, 0, font, letter);
    const QRectF glyph = path.boundingRect();
    const QFontMetricsF fm(font);
    // The path starts at the baseline origin, so its box rarely begins at zero; taking off left()
    // and top() centres the ink itself. For width 100, a glyph 40 wide with left() = 3 moves by 30
    // - 3 = 27.
    const double dx = (width - glyph.width()) / 2 - glyph.left();
    // Half the descent is added on top, which sets the letter slightly below the exact middle.
    const double dy = (height - glyph.height()) / 2 - glyph.top() + fm.descent() / 2;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(dx, dy);
    p.fillPath(path, Qt::white);
    return img;
}

ZT_STATIC_RESET(BitmapLoaderManager::reset)
