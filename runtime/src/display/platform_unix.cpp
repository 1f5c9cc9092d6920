// The platform of a Unix desktop session: X11 or Wayland, named by the session's variables, and
// what the toolkit is told before it starts.

#include <QByteArray>
#include <QLibraryInfo>
#include <QString>
#include <QtGlobal>
#include <string_view>

#include "runtime/src/platform.h"

namespace forms::detail {

namespace {
// No integration has this name: the toolkit then hands every buffer over in shared memory.
constexpr const char* noBufferIntegration = "none";
} // namespace

const char* platformFor(int argc, char** argv, const Getenv& env)
{
    const char* requested = env("QT_QPA_PLATFORM");
    if (requested && *requested)
        return nullptr;
    // The toolkit takes its own options with one dash or two, the value apart or after "=".
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--"))
            arg.remove_prefix(1);
        if (arg == "-platform" || arg.starts_with("-platform="))
            return nullptr;
    }
    const char* socket = env("WAYLAND_DISPLAY");
    const char* session = env("XDG_SESSION_TYPE");
    if ((socket && *socket) || (session && std::string_view(session) == "wayland"))
        return "wayland;xcb";
    return "xcb";
}

std::vector<ToolkitSetting> lightToolkit(const QVersionNumber& toolkit, const Getenv& env)
{
    // Only the Wayland platform reads it; an empty value is the toolkit's default. Qt 6.4 draws no
    // title bar without an integration (checked on 6.4 and 6.8; the versions between untried).
    const char* integration = env("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION");
    if ((integration && *integration) || toolkit < QVersionNumber(6, 8))
        return {};
    return {{"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", noBufferIntegration}};
}

namespace {

QtMessageHandler previous = nullptr;

// The toolkit says that it found no integration of that name, and which it has: that is the point.
void quietAboutNoIntegration(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && context.category && qstrcmp(context.category, "qt.qpa.wayland") == 0
        && (message.contains(QLatin1String("client buffer integration: \"") + QLatin1String(noBufferIntegration))
            || message.startsWith(QLatin1String("Available client buffer integrations"))))
        return;
    if (previous)
        previous(type, context, message);
    else
        qt_message_output(type, context, message);
}

} // namespace

void choosePlatform(int argc, char** argv)
{
    if (const char* platform = platformFor(argc, argv))
        qputenv("QT_QPA_PLATFORM", platform);
    // The platform plugins are those of the Qt libraries the program runs with.
    for (const ToolkitSetting& setting : lightToolkit(QLibraryInfo::version())) {
        qputenv(setting.name, setting.value);
        if (std::string_view(setting.value) == noBufferIntegration)
            previous = qInstallMessageHandler(quietAboutNoIntegration);
    }
}

bool displayNamed(const Getenv& env)
{
    return env("QT_QPA_PLATFORM") || env("DISPLAY") || env("WAYLAND_DISPLAY");
}

} // namespace forms::detail
