// The store's purchase signatures and the desktop store's check of them: a purchase counts
// only when the store's key signed exactly its data and the data names the product it is
// handed over as.

#include "platform/device/networkbillingstore.h"
#include "platform/signing/storesignature.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class TestNetworkBillingStore : public QObject
{
    Q_OBJECT
    QByteArray m_key;
    QString m_public;
    QByteArray m_otherKey;
    QString m_otherPublic;

private slots:
    // Runs once, before the tests and their data functions, so the data rows may already use
    // m_public. The second pair serves to make signatures that are well formed but belong to
    // another key.
    void initTestCase()
    {
        QString error;
        QVERIFY2(StoreSignature::makeKey(&m_key, &m_public, &error), qPrintable(error));
        QVERIFY2(StoreSignature::makeKey(&m_otherKey, &m_otherPublic, &error), qPrintable(error));
        QCOMPARE(m_public.size(), 392); // the setting's one line
        QVERIFY(StoreSignature::isPublicKey(m_public));
    }

    void checkedPurchase_data()
    {
        QTest::addColumn<QString>("item"); // as handed over
        QTest::addColumn<QString>("signedItem"); // in the signed data
        QTest::addColumn<QString>("spoil"); // what is done to data or signature
        QTest::addColumn<bool>("counts");
        QTest::newRow("signed by the store") << "coins_4"
                                             << "coins_4"
                                             << "" << true;
        QTest::newRow("data changed after signing") << "coins_4"
                                                    << "coins_4"
                                                    << "data" << false;
        QTest::newRow("signed by another key") << "coins_4"
                                               << "coins_4"
                                               << "key" << false;
        QTest::newRow("no signature") << "coins_4"
                                      << "coins_4"
                                      << "nosig" << false;
        QTest::newRow("signature not base64") << "coins_4"
                                              << "coins_4"
                                              << "garbage" << false;
        // Here the signature is valid for the data. Only comparing the signed productId with the
        // item handed over turns the purchase down, so checking the signature alone would not be
        // enough.
        QTest::newRow("handed over as another item") << "coins_6"
                                                     << "coins_4"
                                                     << "" << false;
    }

    void checkedPurchase()
    {
        QFETCH(QString, item);
        QFETCH(QString, signedItem);
        QFETCH(QString, spoil);
        QFETCH(bool, counts);
        QByteArray data = QJsonDocument(QJsonObject{{"productId", signedItem}, {"purchaseToken", "t1"}, {"purchaseState", 0}})
                              .toJson(QJsonDocument::Compact);
        // Signs before anything is spoiled. With "key" the signature is a proper one over the
        // right data but does not fit m_public, so only the verification itself can refuse it.
        QString sig = StoreSignature::sign(spoil == "key" ? m_otherKey : m_key, data);
        QVERIFY(!sig.isEmpty());
        if (spoil == "data")
            data.replace("t1", "t2");
        if (spoil == "nosig")
            sig.clear();
        if (spoil == "garbage")
            sig = "@@not base64@@";
        const QJsonObject handed{{"productId", item},
                                 {"purchaseData", QString::fromUtf8(data)},
                                 {"signature", sig},
                                 {"orderId", "GPA.1"},
                                 {"itemType", "inapp"}};
        const auto p = NetworkBillingStore::checkedPurchase(handed, m_public);
        // A refused purchase comes back as an empty optional, so the fields below may be read only
        // in the case that counts.
        QCOMPARE(p.has_value(), counts);
        if (counts) {
            QCOMPARE(p->itemId, item);
            QCOMPARE(p->orderId, QString("GPA.1"));
            QCOMPARE(p->purchaseData, QString::fromUtf8(data));
        }
    }

    // Without a usable key the service does not start: nothing could be checked.
    void aServiceWithoutAKeyIsNotSupported_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << QString();
        QTest::newRow("not base64") << QString("not a key");
        // Takes 200 of the 392 characters that initTestCase() checked: the beginning of a real
        // key, but not a whole one.
        QTest::newRow("cut short") << m_public.left(200);
    }

    void aServiceWithoutAKeyIsNotSupported()
    {
        QFETCH(QString, key);
        NetworkBillingStore store(QUrl("http://127.0.0.1:9/store/"), {}, "0123456789abcdef");
        // The store counts as supported before it has a key. The key is judged only in
        // startService(), which is why the refusal arrives as a signal.
        QVERIFY(store.isSupported());
        QSignalSpy ready(&store, &BillingStore::serviceReady);
        QSignalSpy refused(&store, &BillingStore::serviceNotSupported);
        store.startService(key);
        // wait() counts only signals that arrive while it waits, so startService() has to answer
        // later, from the event loop. An answer raised inside the call would make this time out.
        QVERIFY(refused.wait(5000));
        QCOMPARE(ready.size(), 0);
        QVERIFY(!store.isServiceRunning());

        // The same store object starts once it gets a good key, so an earlier refusal must leave
        // no state that blocks another attempt.
        store.startService(m_public);
        QVERIFY(ready.wait(5000));
        QVERIFY(store.isServiceRunning());
    }

    // A store off this machine over plain HTTP is no store.
    void onlyHttpsOrLoopback()
    {
        QVERIFY(!NetworkBillingStore(QUrl("http://store.example/"), {}, "0123456789abcdef").isSupported());
        QVERIFY(NetworkBillingStore(QUrl("https://store.example/"), {}, "0123456789abcdef").isSupported());
        // The address alone is not enough: with an empty last argument even an HTTPS store is
        // unsupported. Plain HTTP to the loopback address is covered by the test above, which
        // expects support for it.
        QVERIFY(!NetworkBillingStore(QUrl("https://store.example/"), {}, "").isSupported());
    }
};

QTEST_MAIN(TestNetworkBillingStore)
#include "test_network_billing_store.moc"
