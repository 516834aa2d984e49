#pragma once

// The platform site's pages for the mobile shell: the module address ("getAppParamsLocate")
// and the signed module bundle it names. The stand-in signs the module file itself, with the
// private key a script made (scripts/make-module-key); tests change what it serves through
// the control verb "shellModule".

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace standin {

struct ShellSite
{
    QByteArray payload; // the module file
    QByteArray key; // the signing key (PEM)
    QJsonValue revision = 4; // as announced: a number or a text
    QByteArray bundle; // the payload signed under `revision`
    bool tamper = false; // serve the bundle with one payload byte changed
    bool truncate = false; // serve the bundle without its last bytes
    int failAnswers = 0; // the next address requests answer a JSON-RPC error

    bool enabled() const { return !bundle.isEmpty(); }
    // Reads the module and the key and signs; false with a reason.
    bool load(const QString& moduleFile, const QString& keyFile, QString* error);
    // Announces another revision and signs the module under it.
    bool announce(const QJsonValue& revision, QString* error);
    QByteArray served() const; // the bundle as the download gets it
    QString publicKeyBase64() const;
};

} // namespace standin
