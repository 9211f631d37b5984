#include "Application.h"
#include "Unit2.h"

#ifdef _WIN32
#include <stdlib.h>
#endif

// The program reads no command line: Qt sees the program name alone, so its own
// options (styles, style sheets, layout direction) cannot change the window.
int main(int argc, char** argv)
{
#ifdef _WIN32
    // Qt writes its own messages to the debugger, never to a box; a fatal one
    // ends in abort(), whose runtime would pop up a box of its own in a
    // program without a console. It goes to the (absent) standard error too.
    _set_error_mode(_OUT_TO_STDERR);
#endif
    static char fallbackName[] = "VelkorHelp";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};

    TApplication application(qtArgc, qtArgv);
    // Made after the application object, so torn down before it: the window's
    // end cancels the loads still under way, whose workers the application's
    // end then waits for.
    TForm2 Form2;
    Form2.show();
    application.exec();
    return 0;
}
