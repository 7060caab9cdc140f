// Start-up on the Linux desktop: show Form1 and run the event loop until the program ends.
#include "form1.h"
#include "program_end.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    int status = 0;
    {
        Form1 form;
        form.show();
        status = application.exec();
    }
    return endProcess(status);
}
