#include "PlatformStartGuard.h"

#include "CommandLine.h"

#include <QMessageLogContext>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

// A message handler is a plain function, so the guard's state lives here; there is one guard.
QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> held;

void guardHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const bool platform = context.category && std::strncmp(context.category, "qt.qpa.", 7) == 0;
    if (type == QtFatalMsg) {
        // Qt's only fatal error while the application object is built: no platform plugin
        // could start, which on a desktop system means the display cannot be reached.
        const QByteArray display = qgetenv("DISPLAY");
        std::fprintf(stderr,
                     "contamination: cannot connect to the display%s%s%s; set DISPLAY or "
                     "WAYLAND_DISPLAY to a running graphical session.\n",
                     display.isEmpty() ? "" : " '", display.constData(),
                     display.isEmpty() ? "" : "'");
        std::fflush(stderr);
        std::_Exit(commandline::kExitFailure);
    }
    if (platform) {
        held.push_back({type, context.category, text});
        return;
    }
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

PlatformStartGuard::PlatformStartGuard() : previous_(qInstallMessageHandler(guardHandler)) {
    previousHandler = previous_;
}

PlatformStartGuard::~PlatformStartGuard() {
    qInstallMessageHandler(previous_);
    for (const HeldMessage& m : std::exchange(held, {})) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
}
