// Start-up on the Linux desktop: show Form1 and run the event loop until the program ends.
#include "form1.h"
#include "program_end.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Wayland desktops find the program's entry, and so its icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.sort_sources.sort_sources"));
    int status = 0;
    {
        Form1 form;
        form.show();
        status = application.exec();
    }
    return endProcess(status);
}
