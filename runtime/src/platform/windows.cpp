// Windows: the toolkit's own platform, on the desktop that every Windows session has.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

#include "runtime/src/platform/platform.h"

namespace forms::detail {

namespace {

// The toolkit's words as it cannot find, or cannot load, the platform it was asked for.
constexpr std::string_view notFound = "Could not find the Qt platform plugin \"windows\"";
constexpr std::string_view notLoaded = "Could not load the Qt platform plugin \"windows\"";

// The same words whether the plugin is found missing before the toolkit starts or the toolkit
// fails to load it.
constexpr std::string_view pluginTrouble
    = "its Windows platform plugin (platforms\\qwindows.dll, beside ivrandel.exe) is missing or damaged; "
      "installing the game again brings it back";

std::wstring wide(std::string_view utf8)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(std::size_t(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), length);
    return text;
}

// The folder of a loaded module's file (of the program's, for null); empty if it is not known.
std::wstring moduleFolder(HMODULE module)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

} // namespace

// One platform only, which the toolkit starts by default: there is no session to tell apart.
const char* platformFor(int, char**, const Getenv&)
{
    return nullptr;
}

void choosePlatform(int, char**) { }

std::string_view defaultPlatform()
{
    return "windows";
}

// A program started on Windows has its desktop: there is no display to name. What a damaged or
// partial copy lacks is the windows platform's plugin, shipped beside the program
// (platforms\qwindows.dll). Without it the toolkit would show a box of its own, in English,
// before it ends the program: it is looked for first where the toolkit looks, beside the program,
// in the toolkit's own plugin folder (plugins\ beside the bin\ folder of Qt6Core.dll) and in each
// folder of QT_PLUGIN_PATH, and the player gets the one box that says what to do.
std::optional<std::string> missingDisplay(int argc, char** argv, const Getenv& env)
{
    const char* variable = env("QT_QPA_PLATFORM");
    const char* asked = platformOption(argc, argv, variable ? variable : "");
    if (!asked)
        asked = variable;
    if (asked && *asked && !std::string_view(asked).starts_with("windows"))
        return std::nullopt; // another platform, which the toolkit tells about if it fails
    for (int i = 1; i < argc; ++i)
        if (argv[i]
            && (std::string_view(argv[i]) == "-platformpluginpath"
                || std::string_view(argv[i]) == "--platformpluginpath"))
            return std::nullopt; // a folder of the user's own
    std::vector<std::wstring> folders;
    if (const std::wstring program = moduleFolder(nullptr); !program.empty())
        folders.push_back(program);
    if (const HMODULE core = GetModuleHandleW(L"Qt6Core.dll")) {
        if (const std::wstring bin = moduleFolder(core); !bin.empty())
            folders.push_back(bin + L"\\..\\plugins");
    }
    if (const char* paths = env("QT_PLUGIN_PATH")) {
        const std::wstring all = wide(paths);
        for (std::size_t start = 0; start <= all.size();) {
            const std::size_t end = std::min(all.find(L';', start), all.size());
            if (end > start)
                folders.push_back(all.substr(start, end - start));
            start = end + 1;
        }
    }
    for (const std::wstring& folder : folders) {
        const DWORD attributes = GetFileAttributesW((folder + L"\\platforms\\qwindows.dll").c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return std::nullopt;
    }
    return std::string(pluginTrouble);
}

// The plugin was found but the toolkit could not load it (damaged, or of another version).
std::string displayFailure(std::string_view message, const Getenv&)
{
    if (message.starts_with(notFound) || message.starts_with(notLoaded))
        return std::string(pluginTrouble);
    return {};
}

// Windows steps no window's size: counting from 0 is exact.
SizeSteps sizeSteps()
{
    return SizeSteps::fromZero;
}

// Windows puts no limit on a process's address space that a player could lower: nothing to check.
std::uint64_t addressSpaceNeeded()
{
    return 0;
}

void tellStartFailure(std::string_view program, std::string_view line)
{
    std::fprintf(stderr, "%.*s: %.*s\n", int(program.size()), program.data(), int(line.size()), line.data());
    std::fflush(stderr);
    // The standard error of a program with windows goes nowhere on Windows: the player reads the
    // same line in a box titled with the program's name.
    const std::string said = std::string(program) + ": " + std::string(line);
    MessageBoxW(nullptr, wide(said).c_str(), wide(program).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

} // namespace forms::detail
