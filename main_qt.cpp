// Start-up on the Linux desktop: show Form1 and run the event loop until the program ends.
#include "form1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    Form1 form;
    form.show();
    return application.exec();
}
