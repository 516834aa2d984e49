#pragma once

// Collects the warnings and critical messages of a test (QML errors among them) and passes
// every message on to the handler that was there before. Messages that start with one of the
// ignored prefixes are passed on only.

#include <QStringList>
#include <QtGlobal>
#include <algorithm>

namespace zt::test {

class WarningCollector
{
public:
    // Qt 6.4's web engine module registers these value types with a warning of its own whenever
    // a web view (the HTML box's, the web stage's) brings it in.
    static QStringList webEngineTypeWarnings()
    {
        return {"QWebEngineCertificateError is neither", "QWebEngineFullScreenRequest is neither",
                "QWebEngineLoadingInfo is neither"};
    }
    static void install(const QStringList& ignoredPrefixes = {})
    {
        ignored() = ignoredPrefixes;
        previous() = qInstallMessageHandler(&collect);
    }
    static void uninstall() { qInstallMessageHandler(previous()); }
    static QStringList& warnings()
    {
        static QStringList w;
        return w;
    }

private:
    static QStringList& ignored()
    {
        static QStringList i;
        return i;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler p = nullptr;
        return p;
    }
    // Qt's own complaints about itself, whatever the test shows: 6.4's animation driver warns
    // now and then when a window's last animation stops between two frames.
    static bool qtInternal(const QString& msg)
    {
        return msg.startsWith(QLatin1String("QUnifiedTimer::stopAnimationDriver: driver is not running"));
    }
    static void collect(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
    {
        const bool ignore = qtInternal(msg) || std::any_of(ignored().cbegin(), ignored().cend(), [&](const QString& p) {
                                return msg.startsWith(p);
                            });
        if ((type == QtWarningMsg || type == QtCriticalMsg) && !ignore)
            warnings() << msg;
        if (previous())
            previous()(type, ctx, msg);
    }
};

} // namespace zt::test
