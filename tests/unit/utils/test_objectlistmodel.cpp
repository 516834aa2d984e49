/*
 * Checks a list model of QObjects: its roles, the row signals of each operation, the link from an
 * item's notify signals to its row, and who deletes or holds the items. init() fills a model that
 * doesn't own its items with a to e, so results can be read as strings such as "abcde". The
 * operation tests are table driven: a row carries a function that changes the model, and the test
 * compares the recorded signals and the final text. A QAbstractItemModelTester watches the model
 * throughout and must be destroyed before it.
 */
#include "support/rowlog.h"
#include "utils/holds.h"
#include "utils/objectlistmodel.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QtTest>
#include <functional>
#include <memory>

// An item with each kind of property the model meets: own notify signals, one signal shared
// by two properties, a constant and one without a signal.
class Item : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int number MEMBER number NOTIFY numberChanged)
    Q_PROPERTY(int a MEMBER a NOTIFY pairChanged)
    Q_PROPERTY(int b MEMBER b NOTIFY pairChanged)
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(int plain MEMBER plain)
public:
    explicit Item(const QString& text, QObject* parent = nullptr)
        : QObject(parent)
        , m_text(text)
    {}
    QString text() const { return m_text; }
    void setText(const QString& t)
    {
        m_text = t;
        emit textChanged();
    }
    QString kind() const { return QStringLiteral("item"); }
    // Assigning this field directly emits nothing; only a write through the property system emits
    // the NOTIFY signal. Tests that assign it must emit numberChanged() themselves.
    int number = 7;
    int a = 1;
    int b = 2;
    int plain = 3;
signals:
    void textChanged();
    void numberChanged();
    void pairChanged();

private:
    QString m_text;
};

using Model = ObjectListModel<Item>;
using Op = std::function<void(Model&, const QList<Item*>&)>;
// Lets a std::function be a test data column, so a table row can carry the operation to run.
Q_DECLARE_METATYPE(Op)

class TestObjectListModel : public QObject
{
    Q_OBJECT
    std::unique_ptr<Model> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QList<Item*> items; // a..e, listed in that order; the test owns them
    // Parent of the items, so those that a test leaves alive are still reachable for cleanup().
    QObject owner;

    static QString texts(const Model& m)
    {
        QString s;
        for (Item* i : m.list())
            s += i->text();
        return s;
    }

    void make(ObjectListModelBase::Ownership ownership)
    {
        // The tester watches the old model, which the next line destroys, so it has to go first.
        tester.reset();
        model = std::make_unique<Model>(ownership);
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

private slots:
    void init()
    {
        make(ObjectListModelBase::NotOwned);
        items.clear();
        for (QChar c : QString("abcde"))
            items << new Item(c, &owner);
        model->append(items);
    }
    void cleanup()
    {
        // Tester before model, and model before items: the deletions below then no longer reach a
        // model that would remove rows.
        tester.reset();
        model.reset();
        qDeleteAll(owner.children());
    }

    void rolesNameEveryReadableProperty()
    {
        const QHash<int, QByteArray> names = model->roleNames();
        QCOMPARE(names.value(ObjectListModelBase::ObjectRole), QByteArray("object"));
        QCOMPARE(names.value(ObjectListModelBase::ModelDataRole), QByteArray("modelData"));
        QStringList props;
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            // Roles from FirstPropertyRole on stand for properties. QHash has no fixed order, so
            // the names are sorted before they are compared.
            if (it.key() >= ObjectListModelBase::FirstPropertyRole)
                props << QString::fromLatin1(it.value());
        }
        props.sort();
        QCOMPARE(props, (QStringList{"a", "b", "kind", "number", "plain", "text"}));

        const QModelIndex c = model->index(2);
        QCOMPARE(c.data(ObjectListModelBase::ObjectRole).value<QObject*>(), items[2]);
        QCOMPARE(c.data(ObjectListModelBase::ModelDataRole).value<QObject*>(), items[2]);
        QCOMPARE(c.data(model->roleForProperty("text")).toString(), QString("c"));
        QCOMPARE(c.data(model->roleForProperty("number")).toInt(), 7);
        QCOMPARE(c.data(model->roleForProperty("kind")).toString(), QString("item"));
        // objectName is inherited from QObject and gets no role, though it is a readable property;
        // -1 means there is none.
        QCOMPARE(model->roleForProperty("objectName"), -1);
        QVERIFY(!c.data(Qt::DisplayRole).isValid());
        // The rows are 0 to 4, so index(5) is invalid and must give no data instead of reading
        // past the list.
        QVERIFY(!model->index(5).data(ObjectListModelBase::ObjectRole).isValid());
        QCOMPARE(model->count(), 5);
        QCOMPARE(model->objectAt(4), items[4]);
        QCOMPARE(model->objectAt(5), nullptr);
        QCOMPARE(model->indexOfObject(items[3]), 3);
        QCOMPARE(model->indexOf(items[1]), 1);
        QCOMPARE(model->at(-1), nullptr);
    }

    // The functions run after this one has returned, so their [&] may reach only members such as
    // owner; a captured local would be gone. The log column gives first and last row, so "ins 5-6"
    // is one insertion of two rows.
    void operations_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("after");
        QTest::newRow("append") << Op([&](Model& m, auto&) { m.append(new Item("f", &owner)); })
                                << QStringList{"ins 5-5"} << "abcdef";
        // The listed item a and the null are skipped. Only f and g go in, as one block with a
        // single signal.
        QTest::newRow("append many") << Op([&](Model& m, auto& it) {
            m.append(QList<Item*>{new Item("f", &owner), it[0], nullptr, new Item("g", &owner)});
        }) << QStringList{"ins 5-6"} << "abcdefg";
        QTest::newRow("insert at front")
            << Op([&](Model& m, auto&) { m.insert(0, new Item("f", &owner)); }) << QStringList{"ins 0-0"} << "fabcde";
        QTest::newRow("insert in the middle")
            << Op([&](Model& m, auto&) { m.insert(2, new Item("f", &owner)); }) << QStringList{"ins 2-2"} << "abfcde";
        // A row past the end is cut to the count, here from 99 to 5.
        QTest::newRow("insert beyond the end appends")
            << Op([&](Model& m, auto&) { m.insert(99, new Item("f", &owner)); }) << QStringList{"ins 5-5"} << "abcdef";
        QTest::newRow("remove at") << Op([](Model& m, auto&) { QVERIFY(m.removeAt(2)); }) << QStringList{"rem 2-2"} << "abde";
        QTest::newRow("remove the last")
            << Op([](Model& m, auto&) { QVERIFY(m.removeAt(4)); }) << QStringList{"rem 4-4"} << "abcd";
        QTest::newRow("remove object") << Op([](Model& m, auto& it) { QVERIFY(m.removeOne(it[3])); })
                                       << QStringList{"rem 3-3"} << "abce";
        QTest::newRow("take at") << Op([](Model& m, auto& it) { QCOMPARE(m.takeAt(0), it[0]); })
                                 << QStringList{"rem 0-0"} << "bcde";
        QTest::newRow("replace at") << Op([&](Model& m, auto&) { QVERIFY(m.replace(1, new Item("f", &owner))); })
                                    << QStringList{"chg 1-1"} << "afcde";
        // move() takes the final row, but Qt's move signal names the row to insert before, counted
        // before the move. Moving a from 0 to 3 is therefore logged with 4; moving up, as in the
        // next row, the two numbers agree.
        QTest::newRow("move down") << Op([](Model& m, auto&) { QVERIFY(m.move(0, 3)); }) << QStringList{"mov 0-0>4"}
                                   << "bcdae";
        QTest::newRow("move up") << Op([](Model& m, auto&) { QVERIFY(m.move(4, 1)); }) << QStringList{"mov 4-4>1"} << "aebcd";
        QTest::newRow("trim front") << Op([](Model& m, auto&) { m.trimFront(2); }) << QStringList{"rem 0-1"} << "cde";
        // The amount is limited to the count, so 9 removes rows 0 to 4.
        QTest::newRow("trim more than all") << Op([](Model& m, auto&) { m.trimFront(9); }) << QStringList{"rem 0-4"} << "";
        QTest::newRow("clear") << Op([](Model& m, auto&) { m.clear(); }) << QStringList{"reset"} << "";
        QTest::newRow("take all") << Op([](Model& m, auto& it) { QCOMPARE(m.takeAll(), it); }) << QStringList{"reset"} << "";
        // The second e is dropped, leaving "ef", and the whole exchange is a single reset.
        QTest::newRow("assign") << Op([&](Model& m, auto& it) {
            m.assign({it[4], new Item("f", &owner), it[4]});
        }) << QStringList{"reset"}
                                << "ef";
        // A cap drops rows from the front: of five items the first two go and the newest three
        // stay.
        QTest::newRow("cap below the count") << Op([](Model& m, auto&) { m.setCap(3); }) << QStringList{"rem 0-1"} << "cde";
        // The row is inserted before the oldest is removed, so the model briefly has six rows
        // under a cap of five. Views see both signals in this order.
        QTest::newRow("append beyond the cap") << Op([&](Model& m, auto&) {
            m.setCap(5);
            m.append(new Item("f", &owner));
        }) << QStringList{"ins 5-5", "rem 0-0"} << "bcdef";
        // A cap of 6 changes nothing at first. Three more items make eight rows, and the two in
        // front then go in one removal.
        QTest::newRow("append many beyond the cap") << Op([&](Model& m, auto&) {
            m.setCap(6);
            m.append(QList<Item*>{new Item("f", &owner), new Item("g", &owner), new Item("h", &owner)});
        }) << QStringList{"ins 5-7", "rem 0-1"} << "cdefgh";
        // The cap of 2 first removes a, b and c. Assigning all five then keeps the last two within
        // the reset, so no further removal is logged.
        QTest::newRow("assign beyond the cap") << Op([](Model& m, auto& it) {
            m.setCap(2);
            m.assign(it);
        }) << QStringList{"rem 0-2", "reset"} << "de";
        // An item can be listed only once. Adding it again, adding null or replacing another row
        // with it returns false and emits nothing.
        QTest::newRow("a listed item is not added again") << Op([](Model& m, auto& it) {
            QVERIFY(!m.append(it[1]));
            QVERIFY(!m.insert(0, it[1]));
            QVERIFY(!m.append(nullptr));
            QVERIFY(!m.replace(0, it[1]));
        }) << QStringList{} << "abcde";
        QTest::newRow("rows out of range") << Op([](Model& m, auto&) {
            QVERIFY(!m.removeAt(5));
            QVERIFY(!m.removeAt(-1));
            QCOMPARE(m.takeAt(7), nullptr);
            // The target is a final row, so 4 is the highest one allowed with five items.
            QVERIFY(!m.move(0, 5));
            QVERIFY(!m.replace(5, nullptr));
            m.trimFront(0);
            m.trimFront(-2);
        }) << QStringList{} << "abcde";
        // The model must notice the destruction by itself and drop the row. The pointer in items
        // dangles afterwards, so the checks go through the model.
        QTest::newRow("an item deleted elsewhere")
            << Op([](Model&, auto& it) { delete it[2]; }) << QStringList{"rem 2-2"} << "abde";
    }
    void operations()
    {
        QFETCH(Op, op);
        QFETCH(QStringList, log);
        QFETCH(QString, after);
        // Created after init() has filled the model, so only the operation's own signals are
        // recorded. The underscore is needed because Qt defines signals as a macro.
        zt::test::RowLog signals_(model.get());
        QSignalSpy counts(model.get(), &ObjectListModelBase::countChanged);
        const int before = model->count();
        op(*model, items);
        QCOMPARE(signals_.lines, log);
        QCOMPARE(texts(*model), after);
        QCOMPARE(model->count(), int(after.size()));
        // count follows every change of the number of rows, and only those
        if (model->count() != before)
            QVERIFY(!counts.isEmpty());
        // Moves, changes and refused calls leave the number of rows alone, so countChanged must
        // stay silent. An append beyond the cap goes 5, 6, 5 and falls under neither check.
        if (log.filter(QRegularExpression("^(ins|rem|reset)")).isEmpty())
            QVERIFY(counts.isEmpty());
    }

    // Notify signals reach the row of their item, whatever has moved since.
    void notifyChangesOnlyTheirRow()
    {
        zt::test::RowLog log(model.get());
        items[2]->setText("C");
        items[4]->number = 9;
        emit items[4]->numberChanged();
        // a and b share this signal, so one change must name both roles.
        emit items[0]->pairChanged();
        QCOMPARE(log.lines, (QStringList{"chg 2-2 text", "chg 4-4 number", "chg 0-0 a,b"}));
        QCOMPARE(model->index(4).data(model->roleForProperty("number")).toInt(), 9);

        log.lines.clear();
        // Moving c to the front and inserting f before it gives f, c, a, b, d, e. The item at row
        // 2 when it was listed must now report row 1.
        model->move(2, 0);
        model->insert(0, new Item("f", &owner));
        items[2]->setText("x");
        QCOMPARE(log.lines.last(), QString("chg 1-1 text"));

        log.lines.clear();
        Item* gone = model->takeAt(1);
        items[4]->setProperty("number", 10); // a MEMBER property written as QML writes it
        // The taken item is still alive and still emits, but the model must have stopped
        // listening: the log gets no line for it.
        gone->setText("y");
        QCOMPARE(log.lines, (QStringList{"rem 1-1", "chg 4-4 number"}));
    }

    void ownedItemsAreDeletedWhenDropped_data()
    {
        QTest::addColumn<bool>("owned");
        QTest::addColumn<Op>("op");
        QTest::addColumn<QString>("deleted"); // the texts of the items gone afterwards
        // Goes through each way of dropping an item: a is removed by row, b by pointer, c is
        // replaced by f, and the cap of 1 then drops f and d. Only e stays listed; f is not
        // watched, so "abcd" is expected.
        const Op drops = [this](Model& m, auto& it) {
            m.removeAt(0);
            m.removeOne(it[1]);
            m.replace(0, new Item("f", &owner));
            m.setCap(1);
        };
        QTest::newRow("owned: removals, replace and cap") << true << drops << "abcd";
        QTest::newRow("not owned: the same") << false << drops << "";
        QTest::newRow("owned: clear") << true << Op([](Model& m, auto&) { m.clear(); }) << "abcde";
        // The items listed again, d and b, must survive the exchange; only a, c and e are deleted.
        QTest::newRow("owned: assign keeps what it lists again") << true << Op([](Model& m, auto& it) {
            m.assign({it[3], it[1]});
        }) << "ace";
        // Taking hands the item to the caller, so even an owning model must not delete it.
        QTest::newRow("owned: taken items stay") << true << Op([](Model& m, auto&) {
            m.takeAt(0);
            m.takeAll();
        }) << "";
        // Destroys the model inside the operation, so its reference must not be used afterwards;
        // the parameter is left unnamed.
        QTest::newRow("owned: the model's end") << true << Op([this](Model&, auto&) {
            tester.reset();
            model.reset();
        }) << "abcde";
    }
    void ownedItemsAreDeletedWhenDropped()
    {
        QFETCH(bool, owned);
        QFETCH(Op, op);
        QFETCH(QString, deleted);
        // Replaces the model from init(), so the items are no longer listed there when the new one
        // gets them.
        make(owned ? ObjectListModelBase::OwnsItems : ObjectListModelBase::NotOwned);
        QList<QPointer<Item>> watch;
        // A QPointer turns null when its object is destroyed, which lets the test ask about items
        // that may be gone.
        for (Item* i : std::as_const(items))
            watch << i;
        model->append(items);
        op(*model, items);
        tester.reset();
        // deleteLater() takes effect only when its event is delivered, and no event loop runs
        // here. Sending it now makes such deletions visible to the check below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QString gone;
        for (int i = 0; i < watch.size(); ++i)
            gone += watch[i] ? QString() : QString(QChar('a' + i));
        QCOMPARE(gone, deleted);
    }

    // A list of someone else's items holds each while it is listed; an owning one does not.
    void listedItemsAreHeld()
    {
        QCOMPARE(Holds::count(items[0]), 1);
        Model other;
        other.append(items[0]);
        // Holds are counted per list, so leaving one model must not release an item that another
        // still lists.
        QCOMPARE(Holds::count(items[0]), 2);
        model->removeOne(items[0]);
        QCOMPARE(Holds::count(items[0]), 1);
        other.clear();
        QVERIFY(!Holds::isHeld(items[0]));
        // Row 0 is now b, since a was removed above, hence the check on items[1].
        model->takeAt(0);
        QVERIFY(!Holds::isHeld(items[1]));
        // Destroying the model must release what it still lists, not just explicit removals.
        model.reset();
        QVERIFY(!Holds::isHeld(items[2]));
        Model owning(ObjectListModelBase::OwnsItems);
        auto* item = new Item("x", &owner);
        owning.append(item);
        QVERIFY(!Holds::isHeld(item));
    }
};

QTEST_MAIN(TestObjectListModel)
#include "test_objectlistmodel.moc"
