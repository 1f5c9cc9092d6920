// The resource limits of a POSIX system (getrlimit, setrlimit: ulimit's), checked and raised
// before the toolkit starts.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>

#include "runtime/src/limits.h"

namespace forms::detail {

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;

// The soft limit for descriptors is raised to this when the hard limit allows, as far as a
// library using select() stays safe.
constexpr std::uint64_t descriptorsRaised = 1024;

// The descriptors open now, counted as far as a soft limit that is not generous anyway.
std::uint64_t openDescriptors(std::uint64_t soft)
{
    std::uint64_t open = 0;
    const int last = int(std::min<std::uint64_t>(soft, descriptorsRaised));
    for (int fd = 0; fd < last; ++fd)
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            ++open;
    return open;
}

std::string number(std::uint64_t value)
{
    return value == RLIM_INFINITY ? std::string("unlimited") : std::to_string(value);
}

struct Checked {
    int resource;
    std::uint64_t need;
    std::uint64_t generous;
};

// Applies the verdict on one limit; false when the program cannot start under it.
bool settle(const Checked& c, std::string& complaint)
{
    rlimit now{};
    if (getrlimit(c.resource, &now) != 0)
        return true; // a limit the system does not know does not bind
    const Verdict v = judge({now.rlim_cur, now.rlim_max}, c.need, c.generous);
    if (v.what == Verdict::enough)
        return true;
    if (v.what == Verdict::raise) {
        rlimit raised = now;
        raised.rlim_cur = v.raiseTo;
        if (setrlimit(c.resource, &raised) == 0)
            return true;
        complaint = std::string(" (raising it failed: ") + std::strerror(errno) + ")";
    }
    return false;
}

} // namespace

std::optional<std::string> checkLimits(const Needs& needs)
{
    std::string line;
    const auto add = [&](const std::string& said) { line += (line.empty() ? "" : "; ") + said; };

    if (needs.descriptors) {
        rlimit now{};
        getrlimit(RLIMIT_NOFILE, &now);
        const std::uint64_t open = openDescriptors(now.rlim_cur);
        const std::uint64_t need = needs.descriptors + open;
        std::string complaint;
        if (!settle({RLIMIT_NOFILE, need, descriptorsRaised}, complaint))
            add("the limit on open files (ulimit -n) is " + number(now.rlim_cur) + ", below the " + std::to_string(need)
                + " it needs (" + std::to_string(needs.descriptors) + ", and the " + std::to_string(open)
                + " open at its start)" + complaint);
    }
    // Memory, in the units of `ulimit` (KiB) and in MiB.
    const auto memory = [&](int resource, std::uint64_t need, const char* what) {
        if (!need)
            return;
        rlimit now{};
        getrlimit(resource, &now);
        std::string complaint;
        if (!settle({resource, need, need}, complaint))
            add(std::string("the limit on ") + what + " is " + number(now.rlim_cur / 1024) + " KiB ("
                + std::to_string(now.rlim_cur / MiB) + " MiB), below the " + std::to_string(need / 1024) + " KiB ("
                + std::to_string(need / MiB) + " MiB) it needs" + complaint);
    };
    memory(RLIMIT_AS, needs.addressSpace, "address space (ulimit -v)");
    memory(RLIMIT_DATA, needs.data, "data (ulimit -d)");
    if (line.empty())
        return std::nullopt;
    return line + ".";
}

} // namespace forms::detail
