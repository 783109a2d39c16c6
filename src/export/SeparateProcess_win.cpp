/*
 * Runs the step here to completion and asks stillWanted only afterwards; a no discards the code.
 * There are never copies to stop.
 */
#include "export/SeparateProcess.h"

void stopSeparateSteps() {}

SeparateStepResult runSeparately(const std::function<int()>& step, const std::function<bool()>& stillWanted) {
    const int code = step();
    if (stillWanted && !stillWanted())
        return {SeparateStepResult::Outcome::Cancelled, 0, true};
    return {SeparateStepResult::Outcome::Finished, code, true};
}
