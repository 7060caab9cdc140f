// Form1 in a process of its own, driven as a user would: the path typed into Text1, Sort, then
// Return at the question and at the success box; the process then ends as the program's does.
// The glossary is read in tiny blocks, so that the sort takes long enough to show its progress.
// Exits with the program's status, or 3 when a box was not as expected; says on its output when
// the progress window showed.

#include "form1.h"
#include "program_end.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT\n", argv[0]);
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[1]);
    // Names and lines stand apart from the sentence, between U+2068 and U+2069.
    const QString open(QChar(0x2068)), close(QChar(0x2069));
    const QStringList expected{QStringLiteral("No tab is found in the line [") + open + "no tab" + close + "] which can not be descended. Continue or not?",
                               open + QString::fromLocal8Bit(argv[2]) + close + " was successfully sorted and saved."};
    QStringList seen;
    int status = 0;
    {
        Form1 form;
        sorting::SortOptions slowly;
        slowly.readBlockSize = 4;
        form.setSortOptions(slowly);
        form.show();
        if (!QTest::qWaitForWindowExposed(&form)) std::fprintf(stderr, "the window was not shown\n");
        // Each message box, as it opens, is read and answered with Return.
        QTimer poll;
        QPointer<QWidget> answered;
        bool progressShown = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()) != nullptr && !progressShown) {
                progressShown = true;
                std::puts("the progress window showed");
            }
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box == answered || !box->isVisible()) return;
            answered = box;
            seen << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        poll.start(20);
        QTimer::singleShot(0, &form, [&form, &input] {
            QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("Text1")), input);
            form.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
        });
        status = application.exec();
    }
    if (seen != expected) {
        std::fprintf(stderr, "boxes seen: %s\n", qPrintable(seen.join(QStringLiteral(" | "))));
        status = 3;
    }
    return endProcess(status);
}
