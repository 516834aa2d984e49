#pragma once

// Who holds a shared record that a registry owns and may drop (the user pool's cleaning, a
// switch of server instance): a registry deletes a record it has dropped only once nothing
// holds it, so a list or a widget never loses a record under it. Lists hold their items by
// themselves (ObjectListModel, not owning); a single pointer holds with Held<T>.
//
//   Held<ZTUser> owner(PoolUsers::getUserById(id)); // held until reset or destroyed
//   if (!Holds::isHeld(user)) user->deleteLater();   // the registry's side
//
// Counts live on the event thread only. A record deleted anyway (its owner went) simply
// leaves the table.

#include <QObject>
#include <QPointer>

class Holds
{
public:
    static void acquire(QObject* object);
    static void release(QObject* object);
    static int count(const QObject* object);
    static bool isHeld(const QObject* object) { return count(object) > 0; }
};

// A guarded pointer that also holds its object (null after the object is gone).
template<class T>
class Held
{
public:
    Held() = default;
    Held(T* object) { reset(object); } // NOLINT: converts like a pointer
    Held(const Held& other) { reset(other.data()); }
    Held& operator=(const Held& other)
    {
        reset(other.data());
        return *this;
    }
    Held& operator=(T* object)
    {
        reset(object);
        return *this;
    }
    ~Held() { reset(nullptr); }

    void reset(T* object)
    {
        if (object == m_object.data())
            return;
        if (m_object)
            Holds::release(m_object.data());
        m_object = object;
        if (object)
            Holds::acquire(object);
    }
    T* data() const { return m_object.data(); }
    T* operator->() const { return data(); }
    operator T*() const { return data(); } // NOLINT: reads like a pointer

private:
    QPointer<T> m_object;
};
