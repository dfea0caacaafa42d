#pragma once

#include <utility>

// Where the program's own threads run.
namespace Threads {

// The processor the calling thread runs on now, or -1 where that cannot be told.
int CurrentProcessor();

// Called first by a thread another has just started, with the processor that one ran on then
// (its CurrentProcessor()). A new thread starts on its starter's processor and shares it with
// the starter until the scheduler's balancing moves one of them, which can take milliseconds
// while other processors are idle. This moves the calling thread to another processor at once
// and then lets it run anywhere again, as before. Nothing when it runs elsewhere already, when
// it may use one processor only, or off Linux. Gives the processor the thread ran on once it was
// clear of that one (where it may run elsewhere, never that one), or -1 where that cannot be told.
int LeaveProcessor(int processor);

// Work for another thread (a callable taking nothing), run there off the processor the calling
// thread is on now (see LeaveProcessor): wrap it where it is handed over.
template <typename Work> auto AwayFromHere(Work work)
{
    return [processor = CurrentProcessor(), work = std::move(work)]() mutable -> decltype(auto) {
        LeaveProcessor(processor);
        return work();
    };
}

} // namespace Threads
