#include "runtime/src/startup.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "runtime/src/platform/platform.h"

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
        if (h.message.startsWith(QLatin1String("Could not find the Qt platform plugin"))) {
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
    const QByteArray line = explain(message).toLocal8Bit();
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), line.constData());
    std::fflush(stderr);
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
