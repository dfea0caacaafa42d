#pragma once

#include "Threads.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace PixelOps::detail {

// Below this many pixel visits a pass runs on the calling thread: starting a thread costs more
// than the work it would take over.
inline constexpr long long kParallelThreshold = 150'000;

// Runs Body(first, last) over [0, Count) split into one contiguous band per core when Work is
// large enough to pay for the threads; otherwise in one call on the calling thread.
template <typename Body> void forRows(int count, long long work, const Body& body)
{
    if (count <= 0)
        return;
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const int bands = work < kParallelThreshold ? 1 : std::min(cores, count);
    if (bands <= 1) {
        body(0, count);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(bands - 1);
    const int step = (count + bands - 1) / bands;
    for (int b = 1; b < bands; ++b) {
        const int first = b * step;
        const int last = std::min(count, first + step);
        if (first < last)
            threads.emplace_back(
                Threads::AwayFromHere([&body, first, last] { body(first, last); }));
    }
    body(0, std::min(count, step));
    for (std::thread& t : threads)
        t.join();
}

} // namespace PixelOps::detail
