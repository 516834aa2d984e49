#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

// The host page's script bridge as the client reaches it: calls of page functions by dotted
// name (an answer, when the page gives one, arrives later: nothing here blocks), and named
// client callbacks that the page may call. One bridge per run, reached through instance().
class PageBridge : public QObject
{
    Q_OBJECT
public:
    using Answer = std::function<void(const QVariant&)>;
    using Callback = std::function<QVariant(const QVariant&)>;

    explicit PageBridge(QObject* parent = nullptr);
    ~PageBridge() override;

    // Whether a page can be reached at all (a host was named at launch).
    virtual bool isAvailable() const = 0;
    // False when the call could not be made; `answer` runs once with the page's answer.
    virtual bool call(const QString& function, const QVariantList& args = {}, Answer answer = {}) = 0;
    // The address fragment changed inside the client; the host is told.
    virtual void reportFragment(const QString& fragment) { Q_UNUSED(fragment) }

    // A callback the page may call; a second registration under a name replaces the first.
    void addCallback(const QString& name, Callback callback);
    bool hasCallback(const QString& name) const { return m_callbacks.contains(name); }
    QStringList callbackNames() const { return m_order; }

    static PageBridge* instance();
    static void setInstance(PageBridge* bridge); // not owned
    // True only while a bridge is installed and reaches a page.
    static bool available();

signals:
    // The host handed a new address fragment.
    void fragmentReceived(const QString& fragment);

protected:
    // Runs a registered callback for an authenticated peer; false for an unknown name.
    bool dispatch(const QString& name, const QVariant& argument, QVariant* result = nullptr);

private:
    QHash<QString, Callback> m_callbacks;
    QStringList m_order;
};
