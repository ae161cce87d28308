// The program entry: the command line, the application object, the main window, the event loop.

#include "CommandLine.h"
#include "PlatformStartGuard.h"
#include "TApplication.h"
#include "Unit1.h"

#include <QIcon>
#include <QStringList>
#include <optional>

int main(int argc, char** argv) {
    QStringList args;
    for (int k = 0; k < argc; ++k)
        args << QString::fromLocal8Bit(argv[k]);
    QString session;
    if (const auto status = commandline::earlyExit(args, stdout, stderr, &session))
        return *status;

    // The name a desktop matches the window to its entry and icon by; WM_CLASS is the
    // application name.
    TApplication::setApplicationName(QStringLiteral("contamination"));
    TApplication::setDesktopFileName(QStringLiteral(CONTAMINATION_APP_ID));
    std::optional<PlatformStartGuard> startGuard(std::in_place);
    TApplication application(argc, argv);
    startGuard.reset();
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1/contamination.png").arg(size), QSize(size, size));
    application.setWindowIcon(icon);
    application.createForm(Form1);
    if (!session.isEmpty())
        Form1->openSessionWhenShown(session);
    return application.run();
}
