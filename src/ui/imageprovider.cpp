/*
 * Answers QML picture requests asynchronously: the request parses the id, returns a response at
 * once and queues the load to the loader's thread, where the callback scales the picture and
 * finishes the response. Response and callback share one State under a mutex, because either may
 * outlive the other. A separate table of factories adds further providers to each engine as it is
 * registered.
 */
#include "ui/imageprovider.h"

#include "ui/bitmaploadermanager.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QQmlEngine>
#include <QUrl>
#include <memory>

namespace {

class Response;

// Shared between the response (any thread) and the request on the event thread.
struct State
{
    QMutex mutex;
    QImage image;
    bool done = false;
    bool nullIsError = false;
    // Not owned. Null once the response is destroyed; a late answer then only stores its picture.
    Response* response = nullptr;
};

class Response : public QQuickImageResponse
{
public:
    explicit Response(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->response = this;
    }
    ~Response() override
    {
        // Waits for an answer that is just emitting finished(), so the response cannot vanish
        // between the null check there and the signal.
        QMutexLocker lock(&m_state->mutex);
        m_state->response = nullptr;
    }
    QQuickTextureFactory* textureFactory() const override
    {
        QMutexLocker lock(&m_state->mutex);
        return QQuickTextureFactory::textureFactoryForImage(m_state->image);
    }
    QString errorString() const override
    {
        QMutexLocker lock(&m_state->mutex);
        // Until the answer has come the image is null as well, so done must be checked before
        // calling it an error.
        return m_state->nullIsError && m_state->done && m_state->image.isNull() ? QStringLiteral("picture unavailable")
                                                                                : QString();
    }

private:
    std::shared_ptr<State> m_state;
};

} // namespace

ImageAnswer makeImageAnswer(bool nullIsError)
{
    auto state = std::make_shared<State>();
    state->nullIsError = nullIsError;
    auto* response = new Response(state);
    return {response, [state](const QImage& picture) {
                QMutexLocker lock(&state->mutex);
                state->image = picture;
                state->done = true;
                if (state->response)
                    emit state->response->finished();
            }};
}

QQuickImageResponse* ZTImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    ImageAnswer answer = makeImageAnswer(true);
    // "avatar/abc" gives mode "avatar" and address "abc". Without a slash the index is -1, so
    // mid(0) takes the whole id as the address and the mode stays empty.
    const int slash = id.indexOf(QLatin1Char('/'));
    const QString mode = slash > 0 ? id.left(slash) : QString();
    const QString address = QUrl::fromPercentEncoding(id.mid(slash + 1).toUtf8());
    const bool avatar = mode == QLatin1String("avatar");
    QMetaObject::invokeMethod(
        BitmapLoaderManager::instance(),
        [answer = answer.finish, address, avatar, requestedSize] {
        // The receiver lives on the event thread and goes away with the answer.
        auto* receiver = new QObject(BitmapLoaderManager::instance());
        // The empty-address path and the loader's callback both end here, so the receiver is
        // released either way.
        auto finish = [answer, receiver, requestedSize](const QImage& img) {
            QImage out = img;
            // A 200x100 picture requested at 50x50 becomes 50x25. A requested size with a zero or
            // negative side leaves the picture at full size.
            if (!out.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
                out = out.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            answer(out);
            receiver->deleteLater();
        };
        if (address.isEmpty()) {
            finish(QImage());
            return;
        }
        BitmapLoaderManager::load(address, receiver, finish, avatar);
        },
        Qt::QueuedConnection);
    return answer.response;
}

namespace {
QHash<QString, std::function<QQmlImageProviderBase*()>>& factories()
{
    // Created on the first call, so factories can be added even during static initialisation of
    // other files.
    static QHash<QString, std::function<QQmlImageProviderBase*()>> f;
    return f;
}
} // namespace

void registerImageProvider(QQmlEngine* engine)
{
    if (!engine)
        return;
    if (!engine->imageProvider(QLatin1String(ZTImageProvider::ID)))
        engine->addImageProvider(QLatin1String(ZTImageProvider::ID), new ZTImageProvider);
    for (auto it = factories().constBegin(); it != factories().constEnd(); ++it) {
        // An id the engine already has keeps its provider, so a factory cannot replace "zt". Each
        // engine gets a new object because it takes ownership of it.
        if (!engine->imageProvider(it.key()) && it.value())
            engine->addImageProvider(it.key(), it.value()());
    }
}

void addImageProviderFactory(const QString& id, std::function<QQmlImageProviderBase*()> make)
{
    factories().insert(id, std::move(make));
}
