#include "app/Cli.h"
#include "platform/desktop/DesktopWindow.h"

int main(int argc, char** argv) {
    // Before any thread: it writes the environment.
    eng::desktop::SetGraphicsEnvironment();
    return cli::Run(argc, argv);
}
