#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

// Where the chat server's calls to the client land. Each feature has its own handler object
// with one public Q_INVOKABLE per server call, spelled as the server knows it; the
// composition root (src/app/wiring.cpp) adds them here, and the session's RTMP connection asks
// the router which object handles a name, then invokes it there by name.
//
//   CallbackRouter* router = app->connector->router();
//   QString error;
//   if (!router->add(new ChatCallbacks(app), &error))
//       qFatal("%s", qPrintable(error)); // two handlers claim one name: a build mistake
//
// A handler claims every public Q_INVOKABLE method declared by its own classes (QObject's
// are never reachable). A name that another handler already claims is refused and nothing of
// that handler is added. A name nobody claims is answered by the connection with an error
// reply, and kept as the application's last error. Handlers are not owned; one that is
// deleted stops answering.
class CallbackRouter : public QObject
{
    Q_OBJECT
public:
    explicit CallbackRouter(QObject* parent = nullptr);

    bool add(QObject* handler, QString* error = nullptr);
    void remove(QObject* handler);

    // The handler of a call name; null (and the last error set) when there is none.
    QObject* resolve(const QString& name) const;
    QObject* handlerOf(const QString& name) const { return m_handlers.value(name).data(); }
    QStringList names() const;

    // Invokes a call as the connection does: by name, on its handler, with the arguments as
    // they came. False (and error set) when nothing handles it or the arguments do not fit.
    bool dispatch(const QString& name, const QVariantList& args, QVariant* result = nullptr, QString* error = nullptr) const;

    // The call names a handler object would claim.
    static QStringList callNamesOf(const QObject* handler);

private:
    QHash<QString, QPointer<QObject>> m_handlers;
};
