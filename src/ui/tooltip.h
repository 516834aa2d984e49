#pragma once

#include "platform/clock/timers.h"

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>


// The tooltip's behaviour: one line of text that follows the pointer 10 px right of and
// 22 px below it, and is kept on the screen (flush right; 20 px above the bottom edge).
class ToolTipLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(double x READ x NOTIFY positionChanged)
    Q_PROPERTY(double y READ y NOTIFY positionChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY sizeChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY sizeChanged)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(QRectF screen READ screen WRITE setScreen NOTIFY sizeChanged)
    Q_PROPERTY(bool initialized READ initialized WRITE setInitialized NOTIFY sizeChanged)
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
public:
    explicit ToolTipLogic(QObject* parent = nullptr);
    ~ToolTipLogic() override;

    static QPointF clamp(double x, double y, double w, double h, const QRectF& screen);

    QString text() const { return m_text; }
    void setText(const QString& t);
    double x() const { return m_pos.x(); }
    double y() const { return m_pos.y(); }
    double width() const { return m_w; }
    void setWidth(double w);
    double height() const { return m_h; }
    void setHeight(double h);
    bool isVisible() const { return m_visible; }
    // As the manager drives it; refused while the target shows its tooltip itself.
    void setVisible(bool on);
    QRectF screen() const { return m_screen; }
    void setScreen(const QRectF& r);
    bool initialized() const { return m_initialized; }
    void setInitialized(bool on);
    QQuickWindow* window() const { return m_window; }
    void setWindow(QQuickWindow* w);

    // The pointer in window coordinates (read from the window's events, or set by tests).
    QPointF pointer() const { return m_pointer; }
    void setPointer(const QPointF& p);

    int dx() const { return m_dx; }
    int dy() const { return m_dy; }
    bool following() const { return m_following; }
    void setExtendedTarget(bool on) { m_extendedTarget = on; }

    Q_INVOKABLE void show(int dx, int dy);
    Q_INVOKABLE void hide();
    Q_INVOKABLE void move(double x, double y);
    // Takes the text of a component's toolTip property.
    Q_INVOKABLE void setTarget(QObject* target);

signals:
    void textChanged();
    void positionChanged();
    void sizeChanged();
    void visibleChanged();
    void windowChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void setShown(bool on);

    QString m_text;
    QPointF m_pos;
    double m_w = 0, m_h = 0;
    bool m_visible = false;
    bool m_following = false;
    bool m_initialized = false;
    bool m_extendedTarget = false;
    QRectF m_screen;
    QPointF m_pointer;
    int m_dx = 10, m_dy = 2;
    QPointer<QQuickWindow> m_window;
};

// Shows the one tooltip of a window 500 ms after the pointer enters a component with a
// tooltip text, and hides it when the pointer leaves; moving to another component waits the
// full delay again. Components register through ToolTipHover.qml.
class ToolTipManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int showDelay MEMBER showDelay NOTIFY settingsChanged)
    Q_PROPERTY(int scrubDelay MEMBER scrubDelay NOTIFY settingsChanged)
public:
    static ToolTipManager* instance();
    static ToolTipManager* create(QQmlEngine*, QJSEngine*) { return instance(); }

    int showDelay = 500;
    int scrubDelay = 0;

    // The pointer is where it entered, in window coordinates.
    Q_INVOKABLE void enter(QQuickItem* target, const QString& text, QPointF pointer = {});
    Q_INVOKABLE void leave(QQuickItem* target);
    // The tooltip of the window (made on first use).
    ToolTipLogic* tipFor(QQuickItem* target);
    ToolTipLogic* current() const { return m_logic; }
    QQuickItem* currentTarget() const { return m_target; }
    void reset();

signals:
    void settingsChanged();

private:
    ToolTipManager() = default;
    QPointer<QQuickItem> m_target;
    QPointer<QQuickItem> m_tipItem;
    QPointer<ToolTipLogic> m_logic;
    TimerId m_timer = 0;
    QPointF m_pointer;
};
