#include "Threads.h"

#include <QString>
#include <QTest>

#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

class TestThreads : public QObject
{
    Q_OBJECT
private slots:
    // A thread told it is on its starter's processor moves to another one at once, and may run
    // anywhere again afterwards; work wrapped for another thread keeps its result.
    void leavingTheStartersProcessor()
    {
#ifdef __linux__
        cpu_set_t allowed;
        QCOMPARE(sched_getaffinity(0, sizeof allowed, &allowed), 0);
        if (CPU_COUNT(&allowed) < 2)
            QSKIP("one processor to run on");
        int before = -1, after = -1;
        bool restored = false, otherLeftAlone = false;
        std::thread([&] {
            before = Threads::CurrentProcessor();
            Threads::LeaveProcessor(before);
            after = Threads::CurrentProcessor();
            cpu_set_t now;
            restored = sched_getaffinity(0, sizeof now, &now) == 0 && CPU_EQUAL(&now, &allowed);
            // Told of a processor it is not on, it stays where it is.
            Threads::LeaveProcessor(after == 0 ? 1 : 0);
            otherLeftAlone =
                sched_getaffinity(0, sizeof now, &now) == 0 && CPU_EQUAL(&now, &allowed);
        }).join();
        QVERIFY(before >= 0);
        QVERIFY(after != before);
        QVERIFY(restored);
        QVERIFY(otherLeftAlone);
#endif
        int runs = 0;
        auto work =
            Threads::AwayFromHere([&runs] { return QStringLiteral("done %1").arg(++runs); });
        QString result;
        std::thread([&] { result = work(); }).join();
        QCOMPARE(result, QStringLiteral("done 1"));
    }
};

QTEST_GUILESS_MAIN(TestThreads)
#include "tst_threads.moc"
