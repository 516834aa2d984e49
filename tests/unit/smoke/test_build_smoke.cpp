#include <QtTest>

// Proves the toolchain, Qt and the test runner work together; real tests live beside it.
class TestBuildSmoke : public QObject
{
    Q_OBJECT
private slots:
    void qtIsUsable() { QCOMPARE(QString::number(1703577600000LL), QStringLiteral("1703577600000")); }
};

QTEST_GUILESS_MAIN(TestBuildSmoke)
#include "test_build_smoke.moc"
