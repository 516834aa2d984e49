#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The pointer contract of every button: press "down", release "normal", enter "over" and
// leave "normal", whatever the state before; nothing remembers a press. Entering raises
// the drawing depth by 100 and leaving lowers it by 100. Only names the class declares
// can be set. A class that keeps the base's own four states fades and blocks in "disable".
class BaseButLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY currentStateChanged)
    Q_PROPERTY(QStringList states READ states WRITE setStates NOTIFY statesChanged)
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(bool raisesDepth MEMBER m_raisesDepth NOTIFY statesChanged)
    Q_PROPERTY(bool disabledLook READ disabledLook NOTIFY currentStateChanged)
public:
    static const QStringList& baseStates();

    explicit BaseButLogic(QObject* parent = nullptr);

    QString currentState() const { return m_state; }
    void setCurrentState(const QString& state);
    QStringList states() const { return m_states; }
    // A subclass's own list replaces the base's entirely.
    void setStates(const QStringList& states);
    int depth() const { return m_depth; }
    // "disable" of the base's own list: half opacity and no pointer input.
    bool disabledLook() const;

    Q_INVOKABLE void press();
    Q_INVOKABLE void release();
    Q_INVOKABLE void enter();
    Q_INVOKABLE void leave();

signals:
    void currentStateChanged();
    void statesChanged();
    void depthChanged();
    // Asks for a redraw right after the event (enter and leave).
    void redrawRequested();

private:
    QString m_state = QStringLiteral("normal");
    QStringList m_states;
    bool m_ownStates = false;
    bool m_raisesDepth = true;
    int m_depth = 0;
};

// The colour types of the rectangle button: border and fill in "normal", and in every other
// state; the text is black on "default" and white on the others. An unknown type paints
// black with white text.
class ZTRectbutLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY painted)
    Q_PROPERTY(bool initialized READ initialized WRITE setInitialized NOTIFY painted)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY painted)
    Q_PROPERTY(QColor fillColor READ fillColor NOTIFY painted)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY textColorChanged)
    Q_PROPERTY(int repaints READ repaints NOTIFY painted)
public:
    static const QStringList& types();
    static QColor border(const QString& type, bool over);
    static QColor fill(const QString& type, bool over);
    static QColor text(const QString& type);

    explicit ZTRectbutLogic(QObject* parent = nullptr);

    QString type() const { return m_type; }
    void setType(const QString& type);
    QString currentState() const { return m_state; }
    void setCurrentState(const QString& state);
    bool initialized() const { return m_initialized; }
    void setInitialized(bool on);
    QColor borderColor() const { return m_border; }
    QColor fillColor() const { return m_fill; }
    QColor textColor() const { return m_text; }
    int repaints() const { return m_repaints; }

    // Repaint, also after every resize.
    Q_INVOKABLE void updateBG();

signals:
    void typeChanged();
    void painted();
    void textColorChanged();

private:
    void setTextColor();
    QString m_type = QStringLiteral("primary");
    QString m_state = QStringLiteral("normal");
    bool m_initialized = false;
    QColor m_border;
    QColor m_fill;
    QColor m_text;
    int m_repaints = 0;
};

// The two coloured backgrounds of the typed buttons: six types, no "purple".
class BgButTable : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static const QStringList& types();
    Q_INVOKABLE static bool isType(const QString& type) { return types().contains(type); }
    Q_INVOKABLE static QColor border(const QString& type, bool over);
    Q_INVOKABLE static QColor fill(const QString& type, bool over);
};

// What buttons do beside reporting the click: the click sound, and the camera flip.
class ButActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    Q_INVOKABLE static void playClick();
    Q_INVOKABLE static void flipCamera();
    // Redraws the window after the current event (the showed setters and the pointer).
    Q_INVOKABLE static void updateAfterEvent(QObject* item);
};
