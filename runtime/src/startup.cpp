#include "runtime/src/startup.h"

#include <QApplication>
#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "runtime/app.h"
#include "runtime/form.h"
#include "runtime/src/dispatch.h"
#include "runtime/src/limits.h"
#include "runtime/src/message_box.h"
#include "runtime/src/options.h"
#include "runtime/src/platform/platform.h"
#include "runtime/src/resources.h"
#include "runtime/src/text.h"
#include "runtime/src/warmup.h"

namespace forms::detail {

namespace {

struct Held {
    QtMsgType type;
    QByteArray category;
    QString message;
};

QtMessageHandler previous = nullptr;
std::string programName;
QString platformAsked; // from -platform or QT_QPA_PLATFORM, empty for the default
std::vector<Held> held;

QString capture(const QString& text, const char* pattern)
{
    const QRegularExpressionMatch m = QRegularExpression(QString::fromLatin1(pattern)).match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The one line for the platform's failure, from what the toolkit said on the way: each platform
// it tried (a Wayland session tries Wayland, then X11) and why it failed.
QString explain(const QString& fatal)
{
    const QString available = capture(fatal, "Available platform plugins are: ([^\\n]*?)\\.?\\s*$");
    QStringList reasons;
    for (const Held& h : held) {
        QString reason = QString::fromStdString(displayFailure(h.message.toStdString()));
        // The system's own words for a missing platform come first (on Windows, its plugin).
        if (reason.isEmpty() && h.message.startsWith(QLatin1String("Could not find the Qt platform plugin"))) {
            reason = QStringLiteral("no such platform \"%1\"%2")
                         .arg(capture(h.message, "Could not find the Qt platform plugin \"([^\"]*)\""),
                             available.isEmpty() ? QString() : QStringLiteral(" (there are: %1)").arg(available));
        }
        if (!reason.isEmpty() && !reasons.contains(reason))
            reasons << reason;
    }
    if (reasons.isEmpty()) {
        const QString cause = fatal.section(u'\n', 0, 0).trimmed();
        const QString platform
            = platformAsked.isEmpty() ? QString::fromStdString(std::string(defaultPlatform())) : platformAsked;
        reasons << (platform.isEmpty() ? QStringLiteral("the toolkit's platform cannot start: %1").arg(cause)
                                       : QStringLiteral("the platform \"%1\" cannot start: %2").arg(platform, cause));
    }
    QString line = reasons.join(QStringLiteral("; "));
    return line.endsWith(u'.') || line.endsWith(u'!') ? line : line + u'.';
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        held.push_back({type, QByteArray(context.category ? context.category : ""), message});
        return;
    }
    tellStartFailure(programName, explain(message).toStdString());
    // Not abort(): a platform that cannot start is the user's setting, not a crash to dump.
    _exit(1);
}

} // namespace

StartGuard::StartGuard(std::string_view program, int argc, char** argv)
{
    programName = std::string(program);
    const QByteArray variable = qgetenv("QT_QPA_PLATFORM");
    const std::string asked = variable.isEmpty() ? std::string(defaultPlatform()) : variable.toStdString();
    const char* option = platformOption(argc, argv, asked);
    // A platform's arguments follow its name after a colon.
    platformAsked = QString::fromLocal8Bit(option ? option : variable.constData()).section(u':', 0, 0);
    held.clear();
    previous = qInstallMessageHandler(handler);
}

StartGuard::~StartGuard()
{
    qInstallMessageHandler(previous);
    // The start went well: what the toolkit said on the way goes where it would have gone, but
    // for the note that a session without a runtime folder (a bare X session, a container) makes
    // it use one of its own under /tmp: it copes, and the player has nothing to do about it.
    std::vector<Held> said = std::move(held);
    held.clear();
    for (const Held& h : said) {
        if (h.message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
            continue;
        const QMessageLogContext context(nullptr, 0, nullptr, h.category.isEmpty() ? nullptr : h.category.constData());
        qt_message_output(h.type, context, h.message);
    }
}

} // namespace forms::detail

namespace forms {

int run(int argc, char** argv, const Project& project)
{
    if (const auto status = detail::answerInformationOption(argc, argv, project))
        return *status;
    // Without a display the toolkit would abort; say so plainly instead.
    if (const auto missing = detail::missingDisplay(argc, argv)) {
        detail::tellStartFailure(project.name, *missing + ".");
        return 1;
    }
    // Below the descriptors or the memory that it needs, the toolkit does not say so: it aborts,
    // crashes, hangs, or shows windows that it never paints. The command has checked
    // (runtime/launch.h); this is for the program proper started by itself.
    if (const auto tooLow = detail::checkLimits(detail::programNeeds())) {
        detail::tellStartFailure(project.name, *tooLow);
        return 1;
    }
    detail::choosePlatform(argc, argv);
    std::optional<detail::StartGuard> guard(std::in_place, project.name, argc, argv);
    QApplication app(argc, argv);
    guard.reset();
    // Every movement of the pointer counts: the toolkit would merge the motions waiting in its
    // queue into the last one, and a movement over a control, read late, would be lost. (The
    // toolkit sets this on as it starts.)
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    detail::Warmup warmup;
    detail::watchPointer();
    // The program ends by its own windows' handlers, never because its last window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(detail::qstring(project.name));
    detail::describeToDesktop(project);
    const auto applicationIcon = [&] {
        if (!project.icon.empty() && QApplication::windowIcon().isNull())
            QApplication::setWindowIcon(detail::icon(project.icon));
    };
    detail::dispatch([&] {
        FormBase& first = project.startup();
        // The toolkit gives a new window the application's icon, then the window's own: a first
        // window with an icon of its own is shown before the application's icon is set, so that
        // every size of the icon is converted and sent to the display once, not twice.
        if (first.layout.icon.empty())
            applicationIcon();
        first.show();
    });
    applicationIcon();
    warmup.finish();
    if (detail::ending())
        return 1;
    return QApplication::exec();
}

} // namespace forms
