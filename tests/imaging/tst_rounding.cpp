/*
 * Checks the round-half-to-even functions on doubles, on floats, on conversions to int and on
 * integer quotients. Each test reads its rows from the _data function beside it. Only
 * halvesGoToEven() repeats its checks under the four rounding modes of kModes, switching with a
 * RoundingMode object for each pass; the range and quotient tests run in the mode already in
 * force. The rows are computed before any switch, so the expected values do not depend on the mode
 * under test.
 */
#include "Rounding.h"

#include <QTest>

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

// Pairs a mode constant for std::fesetround() with the text that names it in a failure message.
struct Mode
{
    int mode;
    const char* name;
};

constexpr Mode kModes[] = {
    {FE_TONEAREST, "to nearest"},
    {FE_UPWARD, "upward"},
    {FE_DOWNWARD, "downward"},
    {FE_TOWARDZERO, "toward zero"},
};

// Sets the floating-point unit's rounding mode for the scope and puts the old one back.
class RoundingMode
{
public:
    // The old mode is read in the initialiser list, which runs before the body changes it.
    explicit RoundingMode(int mode) : m_old(std::fegetround()) { std::fesetround(mode); }
    ~RoundingMode() { std::fesetround(m_old); }
    // A copy would restore the mode a second time, possibly after another scope had set its own.
    RoundingMode(const RoundingMode&) = delete;
    RoundingMode& operator=(const RoundingMode&) = delete;

private:
    int m_old;
};

} // namespace

// Every form of the rule gives the same answers in every rounding mode of the floating-point
// unit (this file is compiled with -frounding-math, so the compiler does not assume the default).
class TestRounding : public QObject
{
    Q_OBJECT

private slots:
    void halvesGoToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("0.5") << 0.5 << 0.0;
        QTest::newRow("1.5") << 1.5 << 2.0;
        QTest::newRow("2.5") << 2.5 << 2.0;
        QTest::newRow("3.5") << 3.5 << 4.0;
        // Rounding may give negative zero here; the test compares with ==, for which -0.0 and 0.0
        // are equal.
        QTest::newRow("-0.5") << -0.5 << 0.0;
        QTest::newRow("-1.5") << -1.5 << -2.0;
        QTest::newRow("-2.5") << -2.5 << -2.0;
        QTest::newRow("0") << 0.0 << 0.0;
        QTest::newRow("2.3") << 2.3 << 2.0;
        QTest::newRow("2.7") << 2.7 << 3.0;
        QTest::newRow("-2.3") << -2.3 << -2.0;
        QTest::newRow("-2.7") << -2.7 << -3.0;
        QTest::newRow("2.25") << 2.25 << 2.0;
        QTest::newRow("-2.75") << -2.75 << -3.0;
        QTest::newRow("-0.25") << -0.25 << 0.0;
        // Neighbours of halves that a float holds too, so the pixel loops' form sees them.
        QTest::newRow("float below a half") << 0.4999999701976776 << 0.0;
        QTest::newRow("float above 2.5") << 2.500000238418579 << 3.0;
        QTest::newRow("float above -1.5") << -1.4999998807907104 << -1.0;
        // This is the largest double below 0.5. Adding 0.5 and taking the floor would give 1,
        // because the sum itself rounds up to 1.0.
        QTest::newRow("just below a half") << 0.49999999999999994 << 0.0;
        QTest::newRow("just above 2.5") << 2.5000000000000004 << 3.0;
        QTest::newRow("just above -0.5") << -0.49999999999999994 << 0.0;
        QTest::newRow("2^22 - 0.5") << 4194303.5 << 4194304.0;
        QTest::newRow("-(2^22 - 1.5)") << -4194302.5 << -4194302.0;
        QTest::newRow("int max + 0.5") << 2147483647.5 << 2147483648.0;
        // Doubles near 10^15 are 0.125 apart, so the halves are exact. 10^15 is even and the tie
        // goes down to it; 10^15 + 1.5 lies between an odd and an even number and goes up to 10^15
        // + 2.
        QTest::newRow("10^15 + 0.5") << 1e15 + 0.5 << 1e15;
        QTest::newRow("10^15 + 1.5") << 1e15 + 1.5 << 1e15 + 2;
        // This is the last double with a fraction. From 2^52 on all doubles are whole and must
        // come back unchanged, which a method that adds and subtracts a large constant would not
        // ensure.
        QTest::newRow("2^52 - 0.5") << 4503599627370495.5 << 4503599627370496.0;
        QTest::newRow("2^52 + 1") << 4503599627370497.0 << 4503599627370497.0;
        QTest::newRow("2^53 + 2") << 9007199254740994.0 << 9007199254740994.0;
        QTest::newRow("-10^300") << -1e300 << -1e300;
    }
    void halvesGoToEven()
    {
        QFETCH(double, value);
        QFETCH(double, expected);
        // Comparing magnitudes is enough because no row here expects int min, whose magnitude is
        // one more than int max; that bound is tested in outsideTheIntRange().
        const bool fitsInt = std::fabs(expected) <= std::numeric_limits<int>::max();
        // The pixel loops' form takes floats below 2^22 that the float holds exactly.
        const bool small = std::fabs(value) < 4194304.0 && double(float(value)) == value;
        for (const Mode& mode : kModes) {
            // A failing QVERIFY2 returns from the function in the middle of the loop, and the
            // destructor then still restores the mode before the next row runs.
            const RoundingMode scope(mode.mode);
            const QByteArray where = QByteArray("rounding ") + mode.name;
            QVERIFY2(roundHalfEven(value) == expected, where);
            int result = 12345;
            QVERIFY2(roundHalfEvenToInt(value, &result) == fitsInt, where);
            if (fitsInt) {
                QVERIFY2(result == int(expected), where);
                QVERIFY2(roundHalfEvenToInt(value) == int(expected), where);
            }
            if (small)
                QVERIFY2(roundHalfEvenSmall(float(value)) == int(expected), where);
        }
    }

    // What does not fit an int is refused by the checked form and clamped by the other.
    void outsideTheIntRange_data()
    {
        const double inf = std::numeric_limits<double>::infinity();
        const int max = std::numeric_limits<int>::max();
        const int min = std::numeric_limits<int>::min();
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<int>("clamped");
        QTest::newRow("int max") << double(max) << true << max;
        QTest::newRow("int min") << double(min) << true << min;
        QTest::newRow("int min - 0.5 (to even)") << double(min) - 0.5 << true << min;
        QTest::newRow("int max + 0.5") << double(max) + 0.5 << false << max;
        QTest::newRow("int min - 1") << double(min) - 1 << false << min;
        QTest::newRow("1e300") << 1e300 << false << max;
        QTest::newRow("infinity") << inf << false << max;
        QTest::newRow("-infinity") << -inf << false << min;
        // NaN has no nearer end to clamp to, so the unchecked form gives 0.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false << 0;
    }
    void outsideTheIntRange()
    {
        QFETCH(double, value);
        QFETCH(bool, fits);
        QFETCH(int, clamped);
        int result = 12345;
        QCOMPARE(roundHalfEvenToInt(value, &result), fits);
        // The starting value 12345 shows that a refused conversion leaves the caller's variable
        // untouched.
        QCOMPARE(result, fits ? clamped : 12345);
        QCOMPARE(roundHalfEvenToInt(value), clamped);
    }

    void quotientsHalvesToEven_data()
    {
        QTest::addColumn<qint64>("numerator");
        QTest::addColumn<qint64>("denominator");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("exact") << qint64(9) << qint64(3) << qint64(3);
        QTest::newRow("below half") << qint64(16) << qint64(3) << qint64(5);
        QTest::newRow("above half") << qint64(17) << qint64(3) << qint64(6);
        QTest::newRow("1/2") << qint64(1) << qint64(2) << qint64(0);
        QTest::newRow("3/2") << qint64(3) << qint64(2) << qint64(2);
        QTest::newRow("5/2") << qint64(5) << qint64(2) << qint64(2);
        QTest::newRow("7/2") << qint64(7) << qint64(2) << qint64(4);
        QTest::newRow("-1/2") << qint64(-1) << qint64(2) << qint64(0);
        QTest::newRow("-3/2") << qint64(-3) << qint64(2) << qint64(-2);
        QTest::newRow("-5/2") << qint64(-5) << qint64(2) << qint64(-2);
        // -16/3 is -5.33 and must become -5; taking the floor would give -6.
        QTest::newRow("negative below half") << qint64(-16) << qint64(3) << qint64(-5);
        // The numerator is beyond 2^53 and odd, so a detour through double would lose its last
        // digit, and doubling it would overflow qint64. The exact quotient ends in .5, and the
        // even neighbour is the lower one.
        QTest::newRow("large half")
            << qint64(5'000'000'000'000'000'001) << qint64(2) << qint64(2'500'000'000'000'000'000);
    }
    void quotientsHalvesToEven()
    {
        QFETCH(qint64, numerator);
        QFETCH(qint64, denominator);
        QFETCH(qint64, expected);
        QCOMPARE(divRoundHalfEven(numerator, denominator), expected);
    }
};

// The tests need no application object, so this main function creates none.
QTEST_APPLESS_MAIN(TestRounding)
#include "tst_rounding.moc"
