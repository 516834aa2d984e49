// zt-sign: packs a module file into a signed bundle, or checks a bundle.
//
//   zt-sign sign KEY.pem REVISION MODULE BUNDLE      (KEY.pem: the Ed25519 private key)
//   zt-sign check PUBLIC_KEY_BASE64 BUNDLE
//   zt-sign public KEY.pem                            (prints the public key in base64)

#include "platform/signing/modulebundle.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace {

// Reports a failed open itself, so callers only return their exit code.
bool readFile(const char* path, QByteArray* out)
{
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "zt-sign: cannot read %s\n", path);
        return false;
    }
    *out = f.readAll();
    return true;
}

// Exit code 2 stands for a wrong command line, 1 for work that failed.
int usage()
{
    std::fprintf(stderr, "usage: zt-sign sign KEY.pem REVISION MODULE BUNDLE | check PUBLIC_KEY_BASE64 BUNDLE | "
                         "public KEY.pem\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const QByteArray verb = argv[1];
    QString error;
    // argc counts the program name and the verb too, so four operands make 6.
    if (verb == "sign" && argc == 6) {
        QByteArray key, module;
        if (!readFile(argv[2], &key) || !readFile(argv[4], &module))
            return 1;
        const QByteArray bundle = ModuleBundle::make(module, QString::fromUtf8(argv[3]), key, &error);
        // QSaveFile writes to a temporary file and replaces the target on commit(), so a failed
        // run leaves an existing bundle as it was.
        QSaveFile out(QString::fromLocal8Bit(argv[5]));
        // The order matters: an empty bundle means make() failed, and the target is then never
        // opened. If error is still empty afterwards, the writing went wrong.
        if (bundle.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bundle) != bundle.size() || !out.commit()) {
            std::fprintf(stderr, "zt-sign: %s\n", error.isEmpty() ? "cannot write the bundle" : qPrintable(error));
            return 1;
        }
        return 0;
    }
    if (verb == "check" && argc == 4) {
        QByteArray bundle;
        if (!readFile(argv[3], &bundle))
            return 1;
        ModuleBundle::Contents c;
        // Decoding skips bad characters instead of reporting them; a key that does not come out at
        // 32 bytes is refused by open().
        if (!ModuleBundle::open(bundle, QByteArray::fromBase64(argv[2]), &c, &error)) {
            std::fprintf(stderr, "zt-sign: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("revision %s, %lld bytes\n", qPrintable(c.revision), static_cast<long long>(c.payload.size()));
        return 0;
    }
    if (verb == "public" && argc == 3) {
        QByteArray key;
        if (!readFile(argv[2], &key))
            return 1;
        const QByteArray pub = ModuleBundle::publicKeyOf(key, &error);
        if (pub.isEmpty()) {
            std::fprintf(stderr, "zt-sign: %s\n", qPrintable(error));
            return 1;
        }
        // The same base64 form that the check verb takes as its key.
        std::printf("%s\n", pub.toBase64().constData());
        return 0;
    }
    return usage();
}
