// The program entry: the application object, the main window, the event loop.

#include "TApplication.h"
#include "Unit1.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    application.createForm(Form1);
    return application.run();
}
