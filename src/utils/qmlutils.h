/*
 * Declares what QML sees of the time texts, the word forms and the project's timers. The two
 * singletons hold no state and pass each call on, while the timer is created per use and owns one
 * pending entry in Timers, which its destructor cancels. Its three properties notify only through
 * their setters and the start, stop and fire paths.
 */
#pragma once

#include "platform/clock/timers.h"

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

// TimeUtils for views.
class TimeUtilsQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TimeUtils)
    QML_SINGLETON
public:
    TimeUtilsQml() = default;
    // Milliseconds as a double, since QML has no 64-bit integer; whole values stay exact up to
    // 2^53.
    Q_INVOKABLE double serverTime() const;
    Q_INVOKABLE QString getTimeStr(int seconds) const;
    Q_INVOKABLE QString getTimeStrRod(int seconds) const;
    Q_INVOKABLE QString getTimeStrSimple(int seconds) const;
    Q_INVOKABLE QString getFormatTime(double seconds) const;
    Q_INVOKABLE QString getDurationLong(double seconds) const;
    Q_INVOKABLE QString getFormatDateStr(double ms) const;
    Q_INVOKABLE QString getDateStr(double ms) const;
    Q_INVOKABLE QString getDateShort(double ms, bool withTime = true) const;
    Q_INVOKABLE QString formatDate(double ms) const;
};

// WordUtils for views.
class WordUtilsQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(WordUtils)
    QML_SINGLETON
public:
    WordUtilsQml() = default;
    Q_INVOKABLE QString getCorrectWord(int count, const QStringList& forms) const;
    Q_INVOKABLE QString getFullCorrectWord(int count, const QStringList& forms) const;
    Q_INVOKABLE QString getCorrectWord_EN(int count, const QString& singular, const QString& plural) const;
    Q_INVOKABLE QString getFullCorrectWord_EN(int count, const QString& singular, const QString& plural) const;
};

// A QML timer on the project's Timers, so views follow virtual time in tests.
class ZTTimer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool repeat READ repeat WRITE setRepeat NOTIFY repeatChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
public:
    explicit ZTTimer(QObject* parent = nullptr);
    ~ZTTimer() override;

    int interval() const { return m_interval; }
    void setInterval(int ms);
    bool repeat() const { return m_repeat; }
    void setRepeat(bool repeat);
    // Derived from the id, so there is no separate flag to keep in step.
    bool running() const { return m_id != 0; }
    void setRunning(bool running);

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // Also starts a timer that is stopped.
    Q_INVOKABLE void restart();

signals:
    // For a one-shot this comes after runningChanged, when running is already false.
    void triggered();
    void intervalChanged();
    void repeatChanged();
    void runningChanged();

private:
    void fire();
    // Milliseconds.
    int m_interval = 1000;
    bool m_repeat = false;
    // Zero means that no timer is pending.
    TimerId m_id = 0;
};
