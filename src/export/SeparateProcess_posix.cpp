#include "export/SeparateProcess.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <QMutex>
#include <QMutexLocker>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

// How long the caller waits between two looks at its cancel: short against a person's patience, long
// against the cost of a look.
constexpr long kPollNanoseconds = 20L * 1000 * 1000;

void waitAWhile() {
    timespec wait{0, kPollNanoseconds};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

int reap(pid_t child, bool block) {
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(child, &status, block ? 0 : WNOHANG);
        if (ended == child)
            return status;
        if (ended == 0)
            return -1;
        if (errno != EINTR)
            return -2;
    }
}

// The copies at work, for stopSeparateSteps. Never destroyed: it is used while the program ends.
QMutex& copiesMutex() {
    static QMutex* const mutex = new QMutex;
    return *mutex;
}
std::set<pid_t>& copies() {
    static std::set<pid_t>* const running = new std::set<pid_t>;
    return *running;
}

} // namespace

void stopSeparateSteps() {
    QMutexLocker lock(&copiesMutex());
    for (const pid_t child : copies()) {
        kill(child, SIGKILL);
        reap(child, true);
    }
    copies().clear();
}

SeparateStepResult runSeparately(const std::function<int()>& step, const std::function<bool()>& stillWanted) {
    const pid_t parent = getpid();
    QMutexLocker lock(&copiesMutex());
    const pid_t child = fork();
    if (child < 0) {
        // No copy to be had (no memory for one): do the step here, uninterrupted.
        lock.unlock();
        return {SeparateStepResult::Outcome::Finished, step(), true};
    }
    if (child == 0) {
#ifdef __linux__
        // A copy whose program has ended (quit, crashed) stops writing at once.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
#endif
        (void)parent;
        _exit(step() & 0x7F);
    }
    copies().insert(child);
    lock.unlock();
    // Reaped here or by stopSeparateSteps, whichever comes first.
    auto forget = [child] {
        QMutexLocker forgetting(&copiesMutex());
        return copies().erase(child) == 1;
    };
    for (;;) {
        if (stillWanted && !stillWanted()) {
            if (forget()) {
                kill(child, SIGKILL);
                reap(child, true);
            }
            return {SeparateStepResult::Outcome::Cancelled, 0};
        }
        QMutexLocker looking(&copiesMutex());
        if (!copies().count(child))
            return {SeparateStepResult::Outcome::Cancelled, 0}; // stopped as the program ends
        const int status = reap(child, false);
        if (status != -1)
            copies().erase(child);
        looking.unlock();
        if (status == -2)
            return {SeparateStepResult::Outcome::Failed, 0};
        if (status >= 0) {
            if (WIFEXITED(status))
                return {SeparateStepResult::Outcome::Finished, WEXITSTATUS(status)};
            return {SeparateStepResult::Outcome::Failed, 0};
        }
        waitAWhile();
    }
}
