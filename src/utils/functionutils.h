#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <cstring>
#include <functional>
#include <tuple>

// Calls deferred to the end of the current frame: at most one per function, with the
// arguments of its last request. The function is the key: the same method of two objects
// is two keys. update() runs the queue; the application runs it once at the end of a frame.
class FunctionUtils
{
public:
    template<typename T, typename... Params, typename... Args>
    static void callLater(T* obj, void (T::*method)(Params...), Args&&... args)
    {
        QByteArray id(reinterpret_cast<const char*>(&method), sizeof(method));
        auto bound = [obj, method, tup = std::make_tuple(std::decay_t<Params>(std::forward<Args>(args))...)]() {
            std::apply([obj, method](const auto&... a) { (obj->*method)(a...); }, tup);
        };
        enqueue(obj, id, std::move(bound), qobjectOf(obj));
    }

    template<typename... Params, typename... Args>
    static void callLater(void (*fn)(Params...), Args&&... args)
    {
        auto bound = [fn, tup = std::make_tuple(std::decay_t<Params>(std::forward<Args>(args))...)]() {
            std::apply([fn](const auto&... a) { fn(a...); }, tup);
        };
        enqueue(reinterpret_cast<const void*>(fn), QByteArray(), std::move(bound), nullptr);
    }

    // A callable under a key the caller chooses (for lambdas, whose identity is not stable).
    // With a context the call is dropped when the object goes away.
    static void callLater(const void* key, std::function<void()> fn, QObject* context = nullptr)
    {
        enqueue(key, QByteArray(), std::move(fn), context);
    }

    // Runs every queued call once and empties the queue. Calls queued while it runs wait
    // for the next frame.
    static void update();
    static bool isEmpty();
    static int pending();
    static void reset();

private:
    template<typename T>
    static QObject* qobjectOf(T* obj)
    {
        if constexpr (std::is_base_of_v<QObject, T>)
            return obj;
        else
            return nullptr;
    }
    static void enqueue(const void* key, const QByteArray& sub, std::function<void()> fn, QObject* context);
};
