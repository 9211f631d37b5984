#include "Application.h"
#include "Unit2.h"

// The program reads no command line: Qt sees the program name alone, so its own
// options (styles, style sheets, layout direction) cannot change the window.
int main(int argc, char** argv)
{
    static char fallbackName[] = "VelkorHelp";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};

    TApplication application(qtArgc, qtArgv);
    TForm2 Form2;
    Form2.show();
    application.exec();
    return 0;
}
