#include "RandomSource.h"

#include <QDateTime>

void RandomSource::randomize()
{
    // Milliseconds of the day, as the run-time library does.
    const QTime now = QTime::currentTime();
    m_seed = static_cast<uint32_t>(now.msecsSinceStartOfDay());
}

int RandomSource::next(int range)
{
    m_seed = m_seed * 134775813u + 1u;
    if (range <= 0)
        return 0;
    return static_cast<int>((static_cast<uint64_t>(m_seed) * static_cast<uint32_t>(range)) >> 32);
}
