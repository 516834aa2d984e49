/*
 * Drives popups through a ZTPopuper: show() makes a popup current, and a choice, a backdrop click
 * or hide() then tries to close it. The checks cover the order of closing and callback, a list
 * without a callback, and a popup that stays until its caller hides it.
 */
#include "app/layout/popup/ztpopuper.h"
#include "ui/popups/uipopups.h"

#include <QGuiApplication>
#include <QTest>

class TestPopups : public QObject
{
    Q_OBJECT
private slots:
    void listHidesThenSelects()
    {
        ZTPopuper popuper;
        auto* list = new PopUpList;
        list->dataProvider = {QVariantMap{{"label", "Man"}, {"value", false}},
                              QVariantMap{{"label", "Woman"}, {"value", true}}};
        QString order;
        QVariant chosen;
        // Both handlers append to the same string, so "hs" proves that closed is emitted before
        // onSelect runs.
        connect(list, &ZTPopup::closed, this, [&] { order += "h"; });
        list->onSelect = [&](const QVariant& item) {
            order += "s";
            chosen = item;
        };
        popuper.show(list);
        QCOMPARE(popuper.currentPopup(), list);
        QCOMPARE(list->component(), QUrl("qrc:/ZT/Ui/Popups/PopUpListView.qml"));
        list->choose(1);
        QCOMPARE(order, QString("hs"));
        QCOMPARE(chosen.toMap().value("label").toString(), QString("Woman"));
        QVERIFY(popuper.currentPopup() == nullptr);
        // Three rows of 39 plus 55 make 172.
        QCOMPARE(PopUpList::heightFor(3), 3 * 39 + 55);
    }

    void listWithoutCallbackJustCloses()
    {
        ZTPopuper popuper;
        auto* list = new PopUpList;
        list->dataProvider = {QVariantMap{{"label", "1990"}}};
        popuper.show(list);
        list->choose(0);
        QVERIFY(popuper.currentPopup() == nullptr);
    }

    void preloaderCannotBeClosedByTheUser()
    {
        ZTPopuper popuper;
        auto* wait = new PopUpPreloader;
        wait->setText("Loading the game...");
        popuper.show(wait);
        QVERIFY(wait->hard());
        QVERIFY(wait->hideCloseBut());
        QCOMPARE(wait->backgroundColor(), 0xFFFFFFu);
        QCOMPARE(wait->width, 240);
        // A hard popup ignores the backdrop, so it must still be current after this click; only
        // the hide() below takes it away.
        popuper.backdropClick();
        QCOMPARE(popuper.currentPopup(), wait);
        wait->hide(); // the caller's hide
        QVERIFY(popuper.currentPopup() == nullptr);
    }
};

QTEST_MAIN(TestPopups)
#include "test_popups.moc"
