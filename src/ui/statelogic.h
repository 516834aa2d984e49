#pragma once

#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The dark top-bar tab: states follow the pointer like every button; the dark fill comes
// with the pointer's entry and goes with its leaving, and nothing else changes it.
class TabBlackLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY changed)
    Q_PROPERTY(bool filled READ filled NOTIFY changed)
    Q_PROPERTY(int depth READ depth NOTIFY changed)
    Q_PROPERTY(bool fadesWhenDisabled MEMBER m_fades NOTIFY changed)
public:
    explicit TabBlackLogic(QObject* parent = nullptr);
    QString currentState() const { return m_state; }
    void setCurrentState(const QString& s);
    bool filled() const { return m_filled; }
    int depth() const { return m_depth; }
    Q_INVOKABLE void pointerEnter();
    Q_INVOKABLE void pointerLeave();
    Q_INVOKABLE void press();
    Q_INVOKABLE void release();

signals:
    void changed();

private:
    QString m_state = QStringLiteral("normal");
    bool m_filled = false;
    int m_depth = 0;
    bool m_fades = true;
};

// The look of a pack tab: the owner's state (normal or selected) and the pointer.
class ChatTabLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QString skinState READ skinState NOTIFY skinStateChanged)
    Q_PROPERTY(bool hovered READ hovered NOTIFY skinStateChanged)
    Q_PROPERTY(double fillOpacity READ fillOpacity NOTIFY skinStateChanged)
    Q_PROPERTY(bool handCursor READ handCursor NOTIFY skinStateChanged)
public:
    static constexpr double NORMAL_OPACITY = 0.0;
    explicit ChatTabLogic(QObject* parent = nullptr);
    QString state() const { return m_state; }
    void setState(const QString& s);
    QString skinState() const { return m_skin; }
    bool hovered() const { return m_hovered; }
    double fillOpacity() const;
    bool handCursor() const { return m_skin != QLatin1String("selected"); }
    Q_INVOKABLE void pointerEnter();
    Q_INVOKABLE void pointerLeave();
    // The validation pass: the owner's state goes on the skin again.
    Q_INVOKABLE void commit();

signals:
    void stateChanged();
    void skinStateChanged();

private:
    void setSkin(const QString& s);
    void workOut();
    QString m_state;
    QString m_skin;
    bool m_hovered = false;
};

// The more row of a paged list: normal (the link), loading (after a click, until the owner
// turns it into a divider), page (the divider between pages).
class MoreRowLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(int page MEMBER m_page NOTIFY pageChanged)
public:
    explicit MoreRowLogic(QObject* parent = nullptr);
    QString state() const { return m_state; }
    void setState(const QString& s);
    // A click on the link: loading, then the row's item (the load function) is called.
    // Ignored unless normal, so one click asks for one page.
    Q_INVOKABLE void click(const QJSValue& loader);
    // The list gave the row an item (new or again).
    Q_INVOKABLE void dataChanged();

signals:
    void stateChanged();
    void pageChanged();

private:
    QString m_state = QStringLiteral("normal");
    int m_page = 0;
};

// The spinner's motion: while on the stage both segment groups turn 4 degrees a frame and
// fade in by 0.05 a frame; each placing starts the fade from 0 again.
class SpinnerLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool onStage READ onStage WRITE setOnStage NOTIFY onStageChanged)
    Q_PROPERTY(double angle READ angle NOTIFY frame)
    Q_PROPERTY(double groupOpacity READ groupOpacity NOTIFY frame)
public:
    explicit SpinnerLogic(QObject* parent = nullptr);
    bool onStage() const { return m_onStage; }
    void setOnStage(bool on);
    double angle() const { return m_angle; }
    double groupOpacity() const { return m_opacity; }
    Q_INVOKABLE void step();

signals:
    void onStageChanged();
    void frame();

private:
    bool m_onStage = false;
    double m_angle = 0;
    double m_opacity = 0;
    QMetaObject::Connection m_tick;
};
