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
    // A thread told of a processor is clear of it when the call returns and may run anywhere
    // again afterwards. Each processor is told in turn, from a thread that has just been held on
    // it and let free, as a new thread sits on its starter's processor: whether or not the
    // scheduler has moved it meanwhile, the processor it ran on once clear is never that one.
    void leavingTheStartersProcessor()
    {
#ifdef __linux__
        cpu_set_t allowed;
        QCOMPARE(sched_getaffinity(0, sizeof allowed, &allowed), 0);
        if (CPU_COUNT(&allowed) < 2)
            QSKIP("one processor to run on");
        for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
            if (!CPU_ISSET(processor, &allowed))
                continue;
            int onIt = -1, leftFor = -1, untold = -1;
            bool restored = false, leftAlone = false;
            std::thread([&] {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(processor, &one);
                if (sched_setaffinity(0, sizeof one, &one) != 0)
                    return;
                onIt = Threads::CurrentProcessor();
                sched_setaffinity(0, sizeof allowed, &allowed);
                leftFor = Threads::LeaveProcessor(processor);
                cpu_set_t now;
                restored = sched_getaffinity(0, sizeof now, &now) == 0 && CPU_EQUAL(&now, &allowed);
                // Told of no processor, it stays where it is.
                untold = Threads::LeaveProcessor(-1);
                leftAlone =
                    sched_getaffinity(0, sizeof now, &now) == 0 && CPU_EQUAL(&now, &allowed);
            }).join();
            QCOMPARE(onIt, processor);
            QVERIFY2(
                leftFor >= 0 && leftFor != processor && CPU_ISSET(leftFor, &allowed),
                qPrintable(QStringLiteral("told of %1, ran on %2").arg(processor).arg(leftFor)));
            QVERIFY(restored);
            QVERIFY(untold >= 0);
            QVERIFY(leftAlone);
        }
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
