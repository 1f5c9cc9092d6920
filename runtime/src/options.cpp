#include "runtime/src/options.h"

#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <string>
#include <string_view>

#include "runtime/src/text.h"

namespace forms::detail {

namespace {

// Writes the answer and reports a failed write (a closed pipe, a full disc) rather than claim
// success for text nobody got.
int answer(const Project& project, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(
            stderr, "%.*s: could not write to standard output.\n", int(project.command.size()), project.command.data());
        return 1;
    }
    return 0;
}

} // namespace

std::optional<int> answerInformationOption(int argc, char** argv, const Project& project)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version")
            return answer(project, std::string(project.command) + " " + std::string(project.version) + "\n");
        if (argument == "--help")
            return answer(project, project.usage);
    }
    return std::nullopt;
}

void describeToDesktop(const Project& project)
{
    if (!project.version.empty())
        QGuiApplication::setApplicationVersion(qstring(project.version));
    // The desktop groups the program's windows under its entry, and takes the icon from there.
    if (!project.desktopId.empty())
        QGuiApplication::setDesktopFileName(qstring(project.desktopId));
}

} // namespace forms::detail
