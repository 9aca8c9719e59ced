#include "ChildLimits.h"

#include "HeadCheckLimits.h"

#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <sys/time.h>

namespace ChildLimits {

namespace {

bool setLimit(int resource, rlim_t soft, rlim_t hard)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0)
        return false;
    // A limit already lower stays: the program never raises its own.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? soft : qMin<rlim_t>(soft, limit.rlim_max);
    limit.rlim_max = limit.rlim_max == RLIM_INFINITY ? hard : qMin<rlim_t>(hard, limit.rlim_max);
    limit.rlim_cur = qMin(limit.rlim_cur, limit.rlim_max);
    return setrlimit(resource, &limit) == 0;
}

double usedCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

bool applyForStart()
{
    using namespace HeadCheckLimits;
    // The work's timer ends the program with the default action of its
    // signal, whatever a parent left the signal at.
    std::signal(SIGPROF, SIG_DFL);
    // SIGXCPU at the soft limit ends the program; SIGKILL a second later.
    return setLimit(RLIMIT_CORE, 0, 0)
           && setLimit(RLIMIT_CPU, StartCpuSeconds, StartCpuSeconds + 1)
           && setLimit(RLIMIT_AS, rlim_t(AddressSpaceBytes), rlim_t(AddressSpaceBytes));
}

// The work's second is timed by the CPU-time timer, whose signal ends the
// program; the kernel's limit, which counts whole seconds, stands behind it.
bool applyForWork()
{
    itimerval timer{};
    timer.it_value.tv_sec = HeadCheckLimits::WorkCpuSeconds;
    if (setitimer(ITIMER_PROF, &timer, nullptr) != 0)
        return false;
    const rlim_t until = rlim_t(std::ceil(usedCpuSeconds())) + HeadCheckLimits::WorkCpuSeconds + 1;
    rlimit limit{};
    if (getrlimit(RLIMIT_CPU, &limit) != 0)
        return false;
    limit.rlim_cur = qMin(until, limit.rlim_max);
    limit.rlim_max = qMin(until + 1, limit.rlim_max);
    limit.rlim_cur = qMin(limit.rlim_cur, limit.rlim_max);
    return setrlimit(RLIMIT_CPU, &limit) == 0;
}

} // namespace ChildLimits
