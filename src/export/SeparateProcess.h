#pragma once

#include <functional>

// Runs a step that cannot be interrupted from inside (a library call that takes minutes) in a copy of
// this process, so that a cancel can end it at once: the copy is killed and its half-written files are
// left to the caller. Where processes cannot be copied (Windows) the step runs here and a cancel only
// counts once it is over.
struct SeparateStepResult {
    enum class Outcome { Finished, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    int code = 0;         // the step's own result (0 to 127) when Finished
    bool ranHere = false; // the step ran in this process (no copy could be made)
};

// `step` runs on the calling thread of the copy and returns its result, 0 to 127; it may use only what
// a freshly copied single thread can (memory, files, no locks of other threads, no Qt event loop).
// `stillWanted` is asked on this thread while the step runs; its no cancels.
SeparateStepResult runSeparately(const std::function<int()>& step, const std::function<bool()>& stillWanted);

// Ends every copy still at work, and waits until they have ended: the program is ending and their files
// are about to be removed (a copy could otherwise make one again).
void stopSeparateSteps();
