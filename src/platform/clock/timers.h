#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <set>
#include <tuple>

// Every timer of the client. One-shot (after) and repeating (every) timers keyed by a handle
// that cancels them. With a context object the timer is dropped when the object goes away.
// In virtual mode nothing fires by itself: advance(ms) moves the clock and fires every due
// timer in time order (ties in the order they were started), so a 30-minute timer is a test
// of a few milliseconds.
using TimerId = quint64; // 0: no timer

class Timers : public QObject
{
    Q_OBJECT
public:
    static TimerId after(qint64 ms, std::function<void()> fn, QObject* context = nullptr);
    static TimerId every(qint64 ms, std::function<void()> fn, QObject* context = nullptr);

    template<typename T>
    static TimerId after(qint64 ms, T* obj, void (T::*method)())
    {
        return after(
            ms, [obj, method] { (obj->*method)(); }, obj);
    }
    template<typename T>
    static TimerId every(qint64 ms, T* obj, void (T::*method)())
    {
        return every(
            ms, [obj, method] { (obj->*method)(); }, obj);
    }

    // Cancels the timer (nothing when it already fired or was cancelled) and clears the handle.
    static void cancel(TimerId& id);
    static bool isActive(TimerId id);
    // Milliseconds until the timer fires, -1 when it is not active.
    static qint64 remaining(TimerId id);
    static int pendingCount();

    static void setVirtual(bool on);
    static bool isVirtual();
    // Virtual mode: moves the clock by ms, firing due timers in order. Real mode: does nothing.
    static void advance(qint64 ms);

    // Cancels every timer and returns to real time (tests).
    static void reset();

private:
    Timers();
    static Timers& self();
    TimerId add(qint64 ms, qint64 interval, std::function<void()> fn, QObject* context);
    void arm();
    void fireDue(qint64 until);

    struct Entry
    {
        qint64 due;
        quint64 seq;
        qint64 interval; // 0: one-shot
        std::function<void()> fn;
        QPointer<QObject> context;
        bool hasContext;
    };
    std::map<TimerId, Entry> m_entries;
    std::set<std::tuple<qint64, quint64, TimerId>> m_order; // (due, seq, id): firing order
    quint64 m_next = 1;
    quint64 m_seq = 0;
    class QTimer* m_driver = nullptr;
    bool m_firing = false;
};
