#pragma once

#include "core/launchparams.h"
#include "utils/property.h"

#include <QObject>
#include <QQmlEngine>
#include <functional>

// The launch parameters, the platform mode, the instance and the session credentials, and
// the settings of the client that the chat server pushes (what it pushes about the whole
// instance is ServerState's).
class ZTConfig : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by ZT")
    ZT_PROPERTY(QString, mode, setMode, QStringLiteral("ba"))
    ZT_PROPERTY(QString, instId, setInstId)
    ZT_PROPERTY(QString, sessionId, setSessionId)
    ZT_PROPERTY(QString, RSA_ANDROID_KEY, setRSA_ANDROID_KEY)
    ZT_PROPERTY(bool, isBillingSupported, setIsBillingSupported, false)
    ZT_PROPERTY(bool, isFullScreenEnabled, setIsFullScreenEnabled, false)
    ZT_PROPERTY(bool, isAcceptedTerms, setIsAcceptedTerms, false)
    ZT_PROPERTY(bool, isHD, setIsHD, false)
public:
    static inline const QString AP = QStringLiteral("ap");
    static inline const QString VK = QStringLiteral("vk");
    static inline const QString BASE = QStringLiteral("ba");
    static inline const QString MM = QStringLiteral("mm");
    static inline const QString OS = QStringLiteral("os");
    static inline const QString LI = QStringLiteral("li");
    static inline const QString VG = QStringLiteral("vg");
    static inline const QString FB = QStringLiteral("fb");
    static inline const QString QN = QStringLiteral("qn");
    static inline const QString MB = QStringLiteral("mb");
    static inline const QString FS = QStringLiteral("fs");
    static inline const QString GG = QStringLiteral("gg");
    static inline const QString KD = QStringLiteral("kd");
    static inline const QString GP = QStringLiteral("gp");
    static inline const QString TEST = QStringLiteral("test");

    explicit ZTConfig(QObject* parent = nullptr);

    // Not observed.
    QString realId;
    QString authKey;
    QString compUID;
    QString refId = QStringLiteral("base");
    int version = 106;
    QString pageURL;

    static bool allowfullscreenJs;
    static QString xid;

    void setLaunchParams(const LaunchParams& params, QObject* host);
    const LaunchParams& launchParams() const { return m_params; }
    // Reads the launch parameters into the fields, hands them to prefillOwnRecord where a
    // mode is given (the own record takes uid, zid, nick, fame, sex), then calls onInit once
    // before returning.
    void start(const std::function<void()>& onInit = {},
               const std::function<void(const LaunchParams&)>& prefillOwnRecord = {});
    void forgetCredentials();

    Q_INVOKABLE bool isAP() const { return mode() == AP; }
    Q_INVOKABLE bool isVK() const { return mode() == VK; }
    Q_INVOKABLE bool isBA() const { return mode() == BASE; }
    Q_INVOKABLE bool isBase() const { return mode() == BASE; }
    Q_INVOKABLE bool isMM() const { return mode() == MM; }
    Q_INVOKABLE bool isOS() const { return mode() == OS; }
    Q_INVOKABLE bool isLI() const { return mode() == LI; }
    Q_INVOKABLE bool isVG() const { return mode() == VG; }
    Q_INVOKABLE bool isFB() const { return mode() == FB; }
    Q_INVOKABLE bool isQN() const { return mode() == QN; }
    Q_INVOKABLE bool isMB() const { return mode() == MB; }
    Q_INVOKABLE bool isFS() const { return mode() == FS; }
    Q_INVOKABLE bool isGG() const { return mode() == GG; }
    Q_INVOKABLE bool isKD() const { return mode() == KD; }
    Q_INVOKABLE bool isGP() const { return mode() == GP; }

private:
    LaunchParams m_params;
    QObject* m_host = nullptr;
};
