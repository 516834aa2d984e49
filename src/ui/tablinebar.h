#pragma once

// What a tab bar with a moving selection line (TabLineBar.qml) shows: the selected tab's
// identifier and the one under the pointer. A bar keeps a state of its own (a TabLineState
// made in QML) or shares one state by name for the whole run, so that every later popup of
// a kind opens on the tab picked last:
//
//   // C++: the present shop's tabs, "presents" until somebody picks another
//   TabLineState* bar = TabLineState::shared("BarBuyPresents", "presents");
//   // QML
//   TabLineBar {
//       barState: popup.bar                  // or: TabLineState { selected: "first" }
//       tabs: [{id: "presents", text: Str.getBase("presents")}, {id: "flags", text: ...}]
//   }
//   // the popup's state follows: state: popup.bar.selected
//
// The bar writes `selected` on a click on a tab and `over` while the pointer is on one.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class TabLineState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(QString over READ over WRITE setOver NOTIFY overChanged)
public:
    explicit TabLineState(QObject* parent = nullptr);

    QString selected() const { return m_selected; }
    void setSelected(const QString& id);
    QString over() const { return m_over; }
    void setOver(const QString& id);

    // "tabSelected" or "tab": the style of a label.
    Q_INVOKABLE static QString getStyleName(bool selected);

    // The state shared by every bar of that name, made with `initial` selected.
    static TabLineState* shared(const QString& name, const QString& initial);
    static void resetShared();

signals:
    void selectedChanged();
    void overChanged();

private:
    QString m_selected;
    QString m_over;
};
