// zt-demoportal: the service's portal page for the demo, standing in for the web page that
// hosts the client in mode "ap". It starts the client with the page bridge's socket (the
// launch token in the environment), answers "APP.initApp" with a demo user's session, and
// takes "APP.modeAPI.showPayment" to the platform site's payment page as that user, as the
// portal's payment window would once paid.
//
//   ZT_SESSION_ID=demo-session-polina zt-demoportal --client build/src/client/zt-client
//       --settings demo-settings.ini [launch parameters...]
//
// The session comes in the environment (never on a command line), Polina's when none is given.

#include "platform/bridge/hostchannel.h"
#include "platform/bridge/hostendpoint.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <cstdio>

namespace {
void say(const QString& line) { std::fprintf(stderr, "demo portal: %s\n", qPrintable(line)); }
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString client, settings;
    const QString session = qEnvironmentVariable("ZT_SESSION_ID", QStringLiteral("demo-session-polina"));
    QStringList launch;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--client") && i + 1 < args.size())
            client = args.at(++i);
        else if (a == QLatin1String("--settings") && i + 1 < args.size())
            settings = args.at(++i);
        else if (!a.startsWith(QLatin1String("mode=")) && !a.startsWith(QLatin1String("host_socket=")))
            launch << a;
    }
    if (client.isEmpty() || settings.isEmpty()) {
        say("usage: zt-demoportal --client <zt-client> --settings <ini> [key=value...]");
        return 2;
    }
    const QString site = QSettings(settings, QSettings::IniFormat).value(QStringLiteral("urls/platform_site")).toString();
    if (site.isEmpty()) {
        say("the settings name no platform site");
        return 2;
    }

    QTemporaryDir dir;
    const QByteArray token = HostEndpoint::newToken();
    HostEndpoint host(token);
    QString error;
    if (!host.listen(dir.filePath(QStringLiteral("portal/s")), &error)) {
        say("cannot listen: " + error);
        return 1;
    }
    QNetworkAccessManager nam;
    host.setHandler([&](const QString& fn, const QVariantList& a) -> QVariant {
        if (fn == QLatin1String("APP.initApp"))
            return QVariantMap{{QStringLiteral("accessToken"), session}, {QStringLiteral("locale"), QStringLiteral("en")}};
        if (fn == QLatin1String("APP.modeAPI.showPayment")) {
            const QVariantMap req = a.value(0).toMap();
            QUrlQuery form;
            form.addQueryItem(QStringLiteral("sid"), session);
            form.addQueryItem(QStringLiteral("item"), req.value(QStringLiteral("item")).toString());
            if (req.contains(QStringLiteral("toUserid")))
                form.addQueryItem(QStringLiteral("toUserid"), req.value(QStringLiteral("toUserid")).toString());
            QNetworkRequest r(QUrl(site + QStringLiteral("payments/coins")));
            r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
            r.setTransferTimeout(10000);
            QNetworkReply* reply = nam.post(r, form.toString(QUrl::FullyEncoded).toUtf8());
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
                say(QStringLiteral("payment page answered %1")
                        .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()));
                reply->deleteLater();
            });
            say("payment of " + req.value(QStringLiteral("item")).toString());
        } else if (fn == QLatin1String("APP.closePaymentDialog")) {
            say(QStringLiteral("payment window closed"));
        }
        return {};
    });

    QProcess proc;
    proc.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(HostChannel::TOKEN_ENV), QString::fromLatin1(token)); // never on the command line
    env.remove(QStringLiteral("ZT_SESSION_ID")); // the page hands the session over
    proc.setProcessEnvironment(env);
    QObject::connect(&proc, &QProcess::finished, &app, [&app](int code) { app.exit(code); });
    proc.start(client, QStringList{QStringLiteral("--settings"), settings, QStringLiteral("mode=ap"),
                                   QStringLiteral("host_socket=") + host.socketPath()}
                           + launch);
    if (!proc.waitForStarted(10000)) {
        say("cannot start " + client);
        return 1;
    }
    return app.exec();
}
