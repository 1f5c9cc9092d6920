/*
 * Starts the program proper from the folder this launcher lies in, once the process's resource
 * limits have been checked. ownFolder finds that folder, and launch tries each colon-separated
 * name in program in turn. It replaces the process with the first one that exists and passes its
 * own arguments on. Every failure prints one line, prefixed with name, to standard error and
 * returns 1.
 */
#include "runtime/launch.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "runtime/src/limits.h"

namespace forms {

namespace {

// The folder of this executable, links resolved, with a trailing '/'; empty when unknown.
std::string ownFolder(const char* argv0)
{
    char path[PATH_MAX];
    // readlink does not end the text with a zero; its result n gives the length instead.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self = n > 0 ? std::string(path, std::size_t(n)) : std::string(argv0 ? argv0 : "");
    const std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
}

} // namespace

int launch(int /*argc*/, char** argv, std::string_view name, std::string_view program)
{
    const auto say = [&](const std::string& line) {
        std::fprintf(stderr, "%.*s: %s\n", int(name.size()), name.data(), line.c_str());
    };
    if (const auto tooLow = detail::checkLimits(detail::programNeeds())) {
        say(*tooLow);
        return 1;
    }
    const std::string folder = ownFolder(argv[0]);
    if (folder.empty()) {
        say("cannot find where it is installed (/proc/self/exe cannot be read and it was started by its name "
            "alone).");
        return 1;
    }
    std::string looked;
    // With "a:b", "a" is tried first; start then moves to 2, end becomes the size, 3, so "b" is
    // tried, and start 4 ends the loop.
    for (std::size_t start = 0; start <= program.size();) {
        const std::size_t end = std::min(program.find(':', start), program.size());
        const std::string path = folder + std::string(program.substr(start, end - start));
        start = end + 1;
        if (access(path.c_str(), F_OK) != 0) {
            looked += (looked.empty() ? "" : ", ") + path;
            continue;
        }
        // execv returns only on failure; argv goes on unchanged, its first entry included.
        execv(path.c_str(), argv);
        say("cannot start " + path + ": " + std::strerror(errno) + ".");
        return 1;
    }
    say("its program proper is missing (looked for " + looked + "); reinstalling it may help.");
    return 1;
}

} // namespace forms
