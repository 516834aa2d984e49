/*
 * Makes the certificates for the TLS tests by running openssl in a directory the caller provides,
 * and loads the server's pair into a Qt configuration. make() must succeed before
 * serverConfiguration() is called, because that reads the files make() left behind. A client that
 * is to accept the server gets caFile as its CA; a failed step leaves its reason in error.
 */
#pragma once

// A throw-away CA and a server certificate for localhost and 127.0.0.1, made with openssl.
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

struct TestCa
{
    QString dir;
    QString caFile;
    QString error;

    bool make(const QString& where)
    {
        dir = where;
        caFile = dir + "/ca.pem";
        QFile ext(dir + "/ext.cnf");
        if (!ext.open(QIODevice::WriteOnly))
            return fail("cannot write ext.cnf");
        // Both names are listed because the tests connect by host name and by address.
        ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                  "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
        // Closing flushes the text to disk before openssl reads it.
        ext.close();
        // The order matters: the last step signs the server's request with the CA key and
        // certificate from the first.
        const QList<QStringList> steps = {
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/ca.key", "-out", caFile, "-days",
             "2", "-subj", "/CN=zt test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
             "keyUsage=critical,keyCertSign,cRLSign"},
            {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/server.key", "-out", dir + "/server.csr",
             "-subj", "/CN=localhost"},
            {"x509", "-req", "-in", dir + "/server.csr", "-CA", caFile, "-CAkey", dir + "/ca.key", "-CAcreateserial",
             "-out", dir + "/server.pem", "-days", "2", "-extfile", dir + "/ext.cnf"},
        };
        for (const QStringList& args : steps) {
            QProcess p;
            p.start("openssl", args);
            // A program that cannot start, runs over a minute or returns non-zero ends the whole
            // run here.
            if (!p.waitForFinished(60000) || p.exitCode() != 0)
                return fail("openssl " + args.first() + ": " + QString::fromLocal8Bit(p.readAllStandardError()));
        }
        return true;
    }

    QSslConfiguration serverConfiguration() const
    {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        QFile cert(dir + "/server.pem"), key(dir + "/server.key");
        cert.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        c.setLocalCertificate(QSslCertificate(cert.readAll(), QSsl::Pem));
        c.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem));
        // The server asks for no client certificate; checking is the client's side.
        c.setPeerVerifyMode(QSslSocket::VerifyNone);
        return c;
    }

private:
    bool fail(const QString& e)
    {
        error = e;
        return false;
    }
};
