/*
 * Turns the argument list into either an exit status or leave to go on. earlyExit registers Qt's
 * options beside its own two, parses once, then answers in a fixed order: bad usage, help,
 * version, display. What print or usageError returns becomes the exit status directly, and the
 * streams come from the caller. The environment is read for the display check, where
 * platformNeedsDisplay decides whether a missing display matters.
 */
#include "CommandLine.h"

#include "Arithmetic.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QtGlobal>
#include <cerrno>
#include <cstring>

#ifndef CONTAMINATION_VERSION
#error "CONTAMINATION_VERSION must be defined by the build"
#endif

namespace commandline {
namespace {

constexpr const char* kProgram = "contamination";

constexpr const char* kHelp =
    "usage: contamination [Qt options] [SESSION]\n"
    "\n"
    "Opens the window that models how an initial contamination load declines step by step:\n"
    "type the initial contamination and the parameters C, D, ph and t, press the button, and\n"
    "three charts show the decline of the soluble substances, the suspended particles and the\n"
    "total. The window needs a graphical session (DISPLAY or WAYLAND_DISPLAY).\n"
    "\n"
    "SESSION, a session file (.ctm) the window or contamination-run saved, is opened at once:\n"
    "its runs are made again from their texts.\n"
    "\n"
    "  -h, --help     print this text\n"
    "  -v, --version  print the version and the arithmetic the model computes in\n"
    "\n"
    "Qt's own options are accepted, such as -platform NAME, -style NAME, -display DISPLAY and\n"
    "-reverse. See contamination(1); contamination-run(1) runs the model from a shell.\n";

// The options every Qt application takes from its command line, with and without a value.
constexpr const char* kQtValueOptions[] = {"platform",
                                           "platformpluginpath",
                                           "platformtheme",
                                           "plugin",
                                           "qwindowgeometry",
                                           "geometry",
                                           "qwindowicon",
                                           "icon",
                                           "qwindowtitle",
                                           "title",
                                           "session",
                                           "display",
                                           "name",
                                           "visual",
                                           "style",
                                           "stylesheet",
                                           "qmljsdebugger",
                                           "ncols",
                                           "cmap",
                                           "im",
                                           "inputstyle"};
constexpr const char* kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Returns the exit status, so a caller can return the result as it is. The text is written as a C
// string and would end at its first zero byte.
int print(std::FILE* out, std::FILE* err, const QByteArray& text) {
    // A stream call can fail without setting errno; clearing it first keeps an older error out of
    // the message, which then falls back to EIO.
    errno = 0;
    std::fputs(text.constData(), out);
    // The flush brings out a failure, such as a full disk, that buffering would hide until exit.
    // ferror also catches an fputs that failed before a flush that succeeded.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "%s: cannot write the output: %s\n", kProgram,
                     std::strerror(errno != 0 ? errno : EIO));
        return kExitFailure;
    }
    return 0;
}

// `why` has to be a whole sentence with its full stop, because the hint about --help follows it on
// the same line.
int usageError(std::FILE* err, const QString& why) {
    std::fprintf(err, "%s: %s Try '%s --help' for more information.\n", kProgram,
                 why.toLocal8Bit().constData(), kProgram);
    return kExitUsage;
}

// Whether the platform plugin Qt will load opens a display: the X11 and Wayland ones do, the
// offscreen, minimal, VNC and framebuffer ones do not. An empty name is Qt's default, X11 or
// Wayland. A list ("wayland;xcb") needs a display only if all of its entries do.
bool platformNeedsDisplay(const QString& platform) {
    const QStringList names = platform.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Skipping empty parts makes ";" count as an empty name too.
    if (names.isEmpty())
        return true;
    for (const QString& entry : names) {
        // Plugin arguments follow a colon, so "vnc:size=800x600" is judged as "vnc". The prefix
        // test below also takes in variants such as "wayland-egl".
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        if (!name.startsWith(QLatin1String("xcb")) && !name.startsWith(QLatin1String("wayland")))
            return false;
    }
    return true;
}

} // namespace

std::optional<int> earlyExit(const QStringList& args, std::FILE* out, std::FILE* err,
                             QString* session) {
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform offscreen); so are ours in that mode.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    // The value name is what makes an option consume the next word. Without it, "-platform
    // offscreen" would leave "offscreen" as a positional argument, to be taken for a session file.
    for (const char* name : kQtValueOptions)
        parser.addOption(
            QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    for (const char* name : kQtFlagOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

    // parse() reports an error by returning false, whereas process() would print and end the
    // program itself.
    if (!parser.parse(args))
        return usageError(err, parser.errorText());
    const QStringList files = parser.positionalArguments();
    // Checked before help and version, so "--help a b" is a usage error with status 2.
    if (files.size() > 1)
        return usageError(
            err, QStringLiteral("The program opens one session file, but got '%1' and '%2'.")
                     .arg(files[0], files[1]));
    if (parser.isSet(help))
        return print(out, err, kHelp);
    if (parser.isSet(version))
        return print(out, err,
                     QByteArray(kProgram) + ' ' + CONTAMINATION_VERSION +
                         "\narithmetic: " + model::arithmeticName(model::buildArithmetic()) + '\n');

    // The option overrides the environment variable, even when its value is empty.
    const QString platform = parser.isSet(QStringLiteral("platform"))
                                 ? parser.value(QStringLiteral("platform"))
                                 : qEnvironmentVariable("QT_QPA_PLATFORM");
    // An empty variable counts as unset. This tests that a display is named, not that it can be
    // reached.
    const bool haveDisplay = !qEnvironmentVariableIsEmpty("DISPLAY") ||
                             !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                             parser.isSet(QStringLiteral("display"));
    if (platformNeedsDisplay(platform) && !haveDisplay) {
        std::fprintf(err,
                     "%s: no display found; set DISPLAY or WAYLAND_DISPLAY to the graphical "
                     "session the window should open in.\n",
                     kProgram);
        return kExitFailure;
    }
    // `session` is written on this path alone and left untouched when no file is named, so the
    // caller should pass an empty string to tell the two apart.
    if (session != nullptr && !files.isEmpty())
        *session = files.front();
    return std::nullopt;
}

} // namespace commandline
