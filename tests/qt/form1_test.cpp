// Form1 on the Qt desktop, driven as a user would: its real buttons, its real message boxes and
// its real open-file dialog, found as the modal widget that is open and answered by their buttons.

#include "engine_fixture.h"
#include "form1.h"
#include "message_box.h"
#include "messages.h"
#include "obey_file_permissions.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QDir>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>

using testing_support::readBytes;
using testing_support::TemporaryFolder;

namespace {

// fromStdString() reads the bytes as UTF-8, so a path whose names are UTF-8 keeps its letters. The
// test with a Japanese folder depends on this for the path it sets, the current folder it changes
// to and the message it compares.
QString nativeText(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// A text of the Sort command as its box shows it, CR LF as one line break.
QString shown(const std::string& message) { return QString::fromStdString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
// Expected texts come from the same message functions that take the path, so a new wording needs
// no change in the tests that compare through this. A few tests still spell out the ending " was
// successfully sorted and saved." and do need it.
QString savedMessage(const std::filesystem::path& output) { return shown(sorting::messages::sortedAndSaved(output)); }
// `line` is the line as the box should show it, which can differ from its bytes in the file: the
// control character test passes the text with the pictures already put in.
QString questionFor(std::string_view line) { return shown(testing_support::noTabQuestion(line)); }

// Answers modal widgets as they open, one handler for each, in order.
class ModalScript : public QObject {
public:
    using Handler = std::function<void(QWidget*)>;

    // A modal window runs its own event loop inside the click that opened it, so the test function
    // can't answer it from the next statement. The timer keeps firing in that inner loop. So a
    // script has to be built before the click that opens the first window, and has to live until
    // its last handler has run.
    explicit ModalScript(std::deque<Handler> handlers) : handlers_(std::move(handlers)) {
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start(10);
    }
    // A handler leaves the queue before it runs, so this turns true when the last one starts, not
    // when it ends.
    bool finished() const { return handlers_.empty(); }

private:
    // Gives a newly opened modal widget the next handler. With no modal open, with the one already
    // handled still open, with no handlers left or with a widget not yet visible, the tick does
    // nothing and a later one looks again.
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == last_ || handlers_.empty() || !modal->isVisible()) return;
        // A handler may leave its window open, as the one for the progress window in
        // aQuestionDuringALongSortComesAboveTheProgressWindow does. Without this note the next
        // tick would give the same window the handler meant for the question.
        last_ = modal;
        // Taken out of the queue first, so the queue holds just the answers still to come while
        // the handler clicks and waits.
        Handler handler = std::move(handlers_.front());
        handlers_.pop_front();
        handler(modal);
    }

    std::deque<Handler> handlers_;
    QTimer timer_;
    // A QPointer turns null when its widget is destroyed, so a later window that happens to get
    // the same address still counts as a new one.
    QPointer<QWidget> last_;
};

// What a message box showed, copied as values while it was open, because the tests compare it
// after the box has been closed.
struct Seen {
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    // NoButton when the box has no default button.
    QMessageBox::StandardButton defaultButton;
    QString caption;
    Qt::TextFormat format;
};

// Reads the message box that is open and presses one of its buttons.
ModalScript::Handler answer(QMessageBox::StandardButton press, std::vector<Seen>* seen = nullptr) {
    // `seen` is kept as a plain pointer and written when the box opens, so the vector has to
    // outlive the script that holds this handler. Null means that the caller doesn't want the
    // record.
    return [press, seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A failed check inside a handler returns from the handler alone. The failure is recorded,
        // but the test function carries on from where it was, and the window stays open.
        QVERIFY2(box != nullptr, "a message box should be open");
        if (seen != nullptr) {
            auto* defaultButton = box->defaultButton();
            // Read before the click, which closes the box. The fields follow the order of Seen, so
            // a field added there needs its value here at the same place.
            seen->push_back({box->text(), box->icon(), box->standardButtons(),
                             defaultButton ? box->standardButton(defaultButton) : QMessageBox::NoButton,
                             box->windowTitle(), box->textFormat()});
        }
        // `press` has to be a button that this box really has: button() gives null for one that it
        // lacks.
        box->button(press)->click();
    };
}

// Types a full path into the open-file dialog and presses its Open button.
ModalScript::Handler chooseFile(const std::filesystem::path& file) {
    // The path is captured by value, since the handler runs long after chooseFile() has returned.
    return [file](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY2(dialog != nullptr, "the open-file dialog should be open");
        // "fileNameEdit" is the name Qt gives the field in its own dialog. A dialog drawn by the
        // platform has no such child, so these tests need Qt's widget dialog.
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(nameEdit != nullptr);
        nameEdit->setText(nativeText(file));  // typed key by key, the completer would step into folders
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
    };
}

// A glossary that takes seconds when read in tiny blocks.
std::string slowGlossary() { return testing_support::glossaryOfLines(200000); }

// The block size makes the sort slow through the number of reads: a megabyte read 4 bytes at a
// time takes 262144 of them. Used with slowGlossary() this gives the progress window time to open
// and to be answered. The options stay on the form until they are set again or init() makes a new
// one.
sorting::SortOptions readInTinyBlocks() {
    sorting::SortOptions options;
    options.readBlockSize = 4;
    return options;
}

// The names a dialog's view lists, top to bottom, of those it lets the user choose. The folder is
// read in the background: this waits for `expected` names, or 5 s.
QStringList listedNames(const QAbstractItemView* view, qsizetype expected) {
    // When time runs out, the names found so far are returned instead of failing here, so the
    // caller's comparison prints the real list. The names are gathered afresh in each round,
    // because rows may be added or reordered while the folder is being read.
    QStringList names;
    QElapsedTimer waited;
    waited.start();
    do {
        QTest::qWait(20);
        names.clear();
        const QAbstractItemModel* model = view->model();
        // The model holds a tree of folders and the view shows one branch of it, so rows are
        // counted below the view's root index and not at the top of the model.
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex index = model->index(row, 0, root);
            // A row can be in the model and still be greyed out, so the enabled flag decides
            // whether a name counts.
            if (model->flags(index) & Qt::ItemIsEnabled) names << index.data().toString();
        }
    } while (names.size() != expected && waited.elapsed() < 5000);
    return names;
}

// The wait runs the event loop, so the script's timer goes on ticking during it. On a timeout the
// macro returns from this function alone: the test is marked failed, but the caller's next
// statements still run.
void waitFor(const ModalScript& script) { QTRY_VERIFY_WITH_TIMEOUT(script.finished(), 10000); }

// Runs the program's own event loop, with `action` as its first event, until the program ends.
// Returns the loop's exit status; -1 when the program had not ended after ten seconds.
int runProgramLoop(const std::function<void()>& action) {
    // Queued so that it runs once exec() is turning. An exit asked for before exec() starts is
    // lost, and the loop would then run until the guard ends it.
    QTimer::singleShot(0, qApp, action);
    QTimer guard;
    guard.setSingleShot(true);
    // exit() also ends the loops nested inside exec(), so the guard gets the test out even when a
    // message box that nobody answered is holding the action. The status -1 sets this apart from
    // the program's own ending, which gives 0. The guard is a local, so it can't fire into a later
    // loop.
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QApplication::exit(-1); });
    guard.start(10000);
    return QApplication::exec();
}

// A key held down as a keyboard sends it: a press, a repeat every 40 ms, and the release once
// `held` is over, each to the window the desktop gives the focus by then (the box or progress
// window that is open, else Form1), through the desktop's path, where modal windows block input.
class HeldKey : public QObject {
public:
    // `form` gets the events while no modal window is open. The hold starts inside the
    // constructor, so the object is built at the moment the key should go down, which for the
    // tests is when the first window has the focus.
    HeldKey(Qt::Key key, std::chrono::milliseconds held, QWidget* form) : key_(key), form_(form) {
        connect(&repeat_, &QTimer::timeout, this, [this] { send(QEvent::KeyPress, true); });
        // The repeats stop before the release goes out, so no press can follow it. `released_` is
        // set last: whoever waits for it knows that the release has been sent.
        connect(&release_, &QTimer::timeout, this, [this] {
            repeat_.stop();
            send(QEvent::KeyRelease, false);
            released_ = true;
        });
        release_.setSingleShot(true);
        // Both timers run before the first press is sent, so the hold goes on whatever that press
        // sets off. With a hold of 1200 ms and a repeat every 40 ms, about thirty presses follow
        // the first.
        repeat_.start(40);
        release_.start(held);
        send(QEvent::KeyPress, false);
    }
    bool released() const { return released_; }

private:
    void send(QEvent::Type type, bool repeated) {
        // Looked up anew for each event. When the first press closes a box, the repeats go on to
        // the next box or back to Form1, which is the very case the held key test is about.
        QWidget* focused = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget() : form_.data();
        // A form that is gone or hidden gets nothing: the event is dropped, and the timers carry
        // on.
        if (focused == nullptr || !focused->isVisible()) return;
        // Escape carries its own character and every other key gets the carriage return of Enter,
        // so the class as it stands fits Esc, Return and Enter.
        const QString text = key_ == Qt::Key_Escape ? QStringLiteral("\x1b") : QStringLiteral("\r");
        // Handed to the window, not to a widget, so Qt itself finds the focused widget and applies
        // the blocking by modal windows. QTest::keyClick() on a chosen widget would settle the
        // target beforehand. `repeated` marks the event as auto-repeat, by which a program can
        // tell it from a new press.
        qt_handleKeyEvent(focused->windowHandle(), type, key_, Qt::NoModifier, text, repeated);
    }

    Qt::Key key_;
    // Turns null if the form is destroyed while the key is still down, which send() checks before
    // it uses it.
    QPointer<QWidget> form_;
    QTimer repeat_;
    QTimer release_;
    bool released_ = false;
};

// A window opened over the active one as the desktop leaves it: active, its Cancel focused in a
// progress window (once its bar moves), its default button in a box. The offscreen platform
// activates nothing by itself.
void focusAsTheDesktopDoes(QWidget* modal) {
    auto* progress = qobject_cast<QProgressDialog*>(modal);
    // The wait runs the event loop, so the sort behind the window can go on and move the bar.
    if (progress != nullptr) QTRY_VERIFY(progress->value() > 0);
    modal->activateWindow();
    // Activation arrives as an event some time after the request. A focus set or a key sent before
    // that could miss the window, hence the wait before the next two lines.
    QTRY_VERIFY(QGuiApplication::focusWindow() == modal->windowHandle());
    if (progress != nullptr) progress->findChild<QPushButton*>()->setFocus();
    QVERIFY(QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == modal);
}

// What a box or the progress window showed, and closes it as its Cancel would.
ModalScript::Handler noteAndCancel(QString* seen) {
    // `seen` stays as it was if no window comes, so a test that starts with an empty string can
    // tell "nothing opened" from the text of a box. As with answer(), the string has to outlive
    // the script.
    return [seen](QWidget* modal) {
        if (auto* progress = qobject_cast<QProgressDialog*>(modal)) {
            *seen = QStringLiteral("progress window");
            progress->cancel();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            *seen = box->text();
            // button() gives null for a button the box lacks, so a box with OK alone, such as the
            // success message, is closed with OK. A question, which has both, is closed with
            // Cancel.
            box->button(box->button(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok)->click();
        }
    };
}

}  // namespace

// Qt Test runs each private slot that returns void and takes no arguments as a test, with init()
// before it and cleanup() after it. Tests that go through a table of cases also call init()
// themselves, so that each case starts with a new window. A successful sort or a Cancel closes the
// window, and the next case could not use it.
class Form1Test : public QObject {
    Q_OBJECT

private:
    // Replaced by each init(). A pointer from control() belongs to the form of that moment and has
    // to be fetched again after init().
    std::unique_ptr<Form1> form;
    template <class T>
    T* control(const char* name) {
        // Finds the child by its object name and type; with QWidget as T, a control of whatever
        // class will do. A wrong name ends the whole test program through qFatal(), which is why
        // the callers use the result without a check.
        auto* widget = form->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr) qFatal("no control %s", name);
        return widget;
    }
    // Presses Sort and answers its message boxes in turn; returns what they showed.
    std::vector<Seen> sortAnswering(std::initializer_list<QMessageBox::StandardButton> presses) {
        // There has to be one press for each box that opens. With one too few, the extra box stays
        // open with nobody to answer it; with one too many, waitFor() fails after its ten seconds.
        // This runs without the program's event loop, so tests of the program's ending use
        // runProgramLoop() instead.
        std::vector<Seen> seen;
        std::deque<ModalScript::Handler> handlers;
        // Each handler keeps the address of `seen`, and they add to it in the order in which the
        // boxes open.
        for (const auto press : presses) handlers.push_back(answer(press, &seen));
        ModalScript script(std::move(handlers));
        QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
        waitFor(script);
        return seen;
    }
    // Sends real key presses, one for each character. The box is emptied first, since keys are
    // inserted at the cursor and would otherwise join the text that is there.
    void typePath(const std::filesystem::path& file) {
        control<QLineEdit>("Text1")->clear();
        QTest::keyClicks(control<QLineEdit>("Text1"), nativeText(file));
    }

private slots:
    // The new Form1 is built before the old one is destroyed, so for a moment both exist. When a
    // test calls this itself, a failed check returns from init() alone and the test goes on with
    // the form as it is.
    void init() {
        form = std::make_unique<Form1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Activated and waited for, since the focus and the Tab order work in the active window.
        // Without this QApplication::focusWidget() could be null in the tests that follow.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void cleanup() { form.reset(); }

    // These positions and sizes are the design at 9 points. The font test takes its numbers from
    // here (714, 109, 648, 48, 57 and 20) and multiplies them by the growth, so a change in the
    // design has to be made in both tests.
    void startsWithTheDesignedWindow() {
        QCOMPARE(form->windowTitle(), QStringLiteral("Sort sorces in descending order"));
        QCOMPARE(form->size(), QSize(714, 109));
        QCOMPARE(control<QLabel>("Label1")->geometry(), QRect(16, 8, 649, 25));
        QCOMPARE(control<QLineEdit>("Text1")->geometry(), QRect(8, 40, 633, 28));
        QCOMPARE(control<QPushButton>("Command1")->geometry(), QRect(648, 48, 57, 20));
        QCOMPARE(control<QPushButton>("Command2")->geometry(), QRect(488, 80, 57, 20));
        QCOMPARE(control<QPushButton>("Command3")->geometry(), QRect(560, 80, 57, 20));
        QCOMPARE(control<QLineEdit>("Text1")->text(), QStringLiteral("Enter or browse a file name to sort"));
        QCOMPARE(control<QPushButton>("Command1")->text(), QStringLiteral("Browse"));
        QCOMPARE(control<QPushButton>("Command2")->text(), QStringLiteral("Sort"));
        QCOMPARE(control<QPushButton>("Command3")->text(), QStringLiteral("Cancel"));
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>("Text1"));
    }

    // With the desktop's font larger than the design's, the window grows by the fonts' ratio, every
    // text fits its control and nothing overlaps; at the design's font nothing moves. Where the grown
    // design is wider than the screen (1280 pixels), the controls flow within it in their order.
    void everyTextFitsAtTheDesignFontAndLargerOnes() {
        // The font belongs to the application, not to the form, so it has to be put back for the
        // tests that come after.
        const QFont desktopFont = QApplication::font();
        for (const double points : {9.0, 14.0, 18.0, 20.0, 36.0, 48.0}) {
            QFont larger = desktopFont;
            larger.setPointSizeF(points);
            QApplication::setFont(larger);
            // The window is built after the font is set, so this covers the layout at opening. The
            // next test covers a change while the window is open.
            init();
            const QString at = QStringLiteral("at %1 pt: ").arg(points);
            const double growth = points / 9.0;
            const QRect screen = form->screen()->availableGeometry();
            const QList<QWidget*> controls{control<QWidget>("Label1"), control<QWidget>("Text1"), control<QWidget>("Command1"),
                                           control<QWidget>("Command2"), control<QWidget>("Command3")};
            // Faults are gathered and reported together, so one run names each control that
            // doesn't fit at this size.
            QStringList faults;
            // At 14 points the growth is 14/9, the width comes to 1111 and fits a screen of 1280,
            // so the window has to be exactly 1111 by 170 with Command1 at (1008, 75), 89 by 31.
            // At 18 points the growth is 2 and 1428 is too wide, so the other branch judges the
            // flowed layout.
            if (qRound(714 * growth) <= screen.width()) {
                QCOMPARE(form->size(), QSize(qRound(714 * growth), qRound(109 * growth)));
                QCOMPARE(control<QPushButton>("Command1")->geometry(),
                         QRect(qRound(648 * growth), qRound(48 * growth), qRound(57 * growth), qRound(20 * growth)));
            } else {
                if (!screen.contains(form->frameGeometry())) faults << QStringLiteral("the window leaves the screen");
                // Nine tenths of a width of 1280 is 1152 pixels: a flowed window has to use the
                // room there is, instead of squeezing its controls into a narrow strip.
                if (form->width() < screen.width() * 9 / 10) faults << QStringLiteral("the window takes too little of the screen");
                for (const char* name : {"Command1", "Command2", "Command3"}) {
                    // The buttons keep their grown size in the flowed layout too, for example 228
                    // by 80 at 36 points. The label and the text box may take another shape there
                    // and are checked below for fit alone.
                    if (control<QWidget>(name)->size() != QSize(qRound(57 * growth), qRound(20 * growth))) {
                        faults << QString::fromLatin1(name) + " is not the design's size grown";
                    }
                }
                // Read as a page is, line by line from the left: in the design's order.
                QList<QWidget*> read = controls;
                // Two controls share a line when their heights overlap, and then the left one
                // comes first. In the design Text1 covers rows 40 to 67 and Command1 rows 48 to
                // 67, so they are one line and x decides: 8 before 648. Comparing the tops alone
                // would split controls that stand side by side at different heights.
                std::sort(read.begin(), read.end(), [](QWidget* a, QWidget* b) {
                    if (a->geometry().bottom() < b->geometry().top()) return true;
                    if (b->geometry().bottom() < a->geometry().top()) return false;
                    return a->x() < b->x();
                });
                if (read != controls) faults << QStringLiteral("the controls are out of their order");
            }
            for (QWidget* widget : controls) {
                const QFontMetrics metrics = widget->fontMetrics();
                QRect room, needed;
                if (auto* label = qobject_cast<QLabel*>(widget)) {
                    // boundingRect() doesn't cut the text to the room: where the wrapped text is
                    // taller or a word is wider, the result is larger than `room`, and the
                    // contains() below shows it.
                    room = label->contentsRect();
                    needed = metrics.boundingRect(room, Qt::TextWordWrap, label->text());
                } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
                    // The style is asked for the rectangle that is left for the text inside the
                    // frame. The widget's own rectangle would be too generous. The frame's width
                    // has to be filled in by hand here, because initFrom() sets just the options
                    // common to all widgets.
                    QStyleOptionFrame option;
                    option.initFrom(edit);
                    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
                    room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
                    needed = QRect(room.topLeft(), QSize(metrics.horizontalAdvance(edit->text()), metrics.height()));
                } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
                    QStyleOptionButton option;
                    option.initFrom(button);
                    option.text = button->text();
                    room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
                    // Placed at the corner of `room`, so that contains() compares the sizes alone.
                    // Where the style really puts the text, centred or not, plays no part.
                    needed = QRect(room.topLeft(), QSize(metrics.horizontalAdvance(button->text()), metrics.height()));
                }
                if (!room.contains(needed)) {
                    faults << QStringLiteral("%1 needs %2x%3 in %4x%5")
                                  .arg(widget->objectName())
                                  .arg(needed.width())
                                  .arg(needed.height())
                                  .arg(room.width())
                                  .arg(room.height());
                }
                if (!form->rect().contains(widget->geometry())) faults << widget->objectName() + " leaves the window";
                for (QWidget* other : controls) {
                    // Each pair is met from both sides, so one overlap shows up twice in the
                    // report.
                    if (other != widget && other->geometry().intersects(widget->geometry())) {
                        faults << widget->objectName() + " overlaps " + other->objectName();
                    }
                }
            }
            // Put back before the check, because a failed QVERIFY2 returns at once and would leave
            // the large font to the following tests.
            QApplication::setFont(desktopFont);
            QVERIFY2(faults.isEmpty(), qPrintable(at + faults.join(QStringLiteral("; "))));
        }
    }

    // A font changed while the window is open lays it out as a window opened with that font.
    void aFontChangedWhileTheWindowIsOpenLaysItOutAgain() {
        // The form's rect() starts at (0, 0) wherever the window stands, so two windows at
        // different places on the screen still compare equal if their layouts match.
        auto geometries = [this] {
            QList<QRect> shown{form->rect()};
            for (const char* name : {"Label1", "Text1", "Command1", "Command2", "Command3"}) shown << control<QWidget>(name)->geometry();
            return shown;
        };
        const QFont desktopFont = QApplication::font();
        for (const double points : {14.0, 18.0}) {
            init();
            const QList<QRect> atTheDesignFont = geometries();
            QFont larger = desktopFont;
            larger.setPointSizeF(points);
            QApplication::setFont(larger);
            QCoreApplication::processEvents();  // the change reaches the open windows as an event
            const QList<QRect> changed = geometries();
            // A second window, opened with the larger font already set, gives the layout that the
            // changed window is measured against.
            init();
            const QList<QRect> opened = geometries();
            QApplication::setFont(desktopFont);
            // The window open now was built with the larger font, so this second change goes the
            // other way. The last comparison then shows that shrinking the font brings back the
            // exact design.
            QCoreApplication::processEvents();
            QCOMPARE(changed, opened);
            // Without this the test would also pass if the font had no effect on the layout at
            // all.
            QVERIFY(changed != atTheDesignFont);
            QCOMPARE(geometries(), atTheDesignFont);
        }
    }

    void theWindowCarriesTheProgramsIcon() {
        const QIcon icon = form->windowIcon();
        QVERIFY(!icon.isNull());
        for (const int size : {16, 48, 256}) {
            const QImage drawn = icon.pixmap(size).toImage();
            // QIcon gives a pixmap no larger than the size asked for, but a smaller one if the
            // icon has nothing that big. An equal width therefore shows that the icon really
            // covers this size, up to 256.
            QVERIFY2(!drawn.isNull() && drawn.width() == size, qPrintable(QString::number(size)));
            QVERIFY2(drawn.pixelColor(size / 2, size / 2).alpha() > 0, "the icon's middle is drawn");
        }
    }

    void labelTextIsWhollyInsideItsBox() {
        auto* label = control<QLabel>("Label1");
        QCOMPARE(label->text(), QStringLiteral("Enter the full path to the text file to sort in descending order of the "
                                               "number of source word, phrase or sentence characters:"));
        // The same measure as in the font test, here at the font the tests run with and with the
        // exact wording, so a longer text that no longer fits is caught together with the change.
        const QRect needed = label->fontMetrics().boundingRect(label->contentsRect(), Qt::TextWordWrap, label->text());
        QVERIFY2(label->contentsRect().contains(needed),
                 qPrintable(QStringLiteral("text needs %1x%2").arg(needed.width()).arg(needed.height())));
    }

    void tabMovesThroughTheControlsInOrder() {
        // The first entry is where init() leaves the focus, so the loop starts at 1. After four
        // Tabs the focus is back in Text1; typingAtStartOrAfterTabReplacesTheInvitation relies on
        // this ring with its four presses.
        const char* order[] = {"Text1", "Command1", "Command2", "Command3", "Text1"};
        for (int i = 1; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(order[i]));
        }
    }

    void escapeEndsTheProgramFromEachControl() {
        for (const char* name : {"Text1", "Command1", "Command2", "Command3"}) {
            init();
            auto* widget = control<QWidget>(name);
            widget->setFocus();
            // Status 0 means that the key ended the loop; the guard would have given -1. The
            // hidden window checked next shows that the program closed it as well.
            QCOMPARE(runProgramLoop([widget] { QTest::keyClick(widget, Qt::Key_Escape); }), 0);
            QVERIFY2(!form->isVisible(), name);
        }
    }

    void cancelButtonEndsTheProgram() {
        auto* cancel = control<QPushButton>("Command3");
        QCOMPARE(runProgramLoop([cancel] { QTest::mouseClick(cancel, Qt::LeftButton); }), 0);
        QVERIFY(!form->isVisible());
    }

    void closeBoxEndsTheProgram() {
        QWidget* window = form.get();
        // No Cancel is pressed here: the loop ends because Qt quits when the last visible window
        // has been closed.
        QCOMPARE(runProgramLoop([window] { window->close(); }), 0);  // what the title bar's close box asks
        QVERIFY(!form->isVisible());
    }

    void enterInTheTextBoxPressesNothing() {
        const TemporaryFolder folder;
        const auto input = folder.write("g.txt", "ab\tx\r\n");
        // The file exists and can be sorted, so a sort set off by Enter would leave its output.
        // With a bad path the missing output at the end would prove nothing.
        typePath(input);
        QTest::keyClick(control<QLineEdit>("Text1"), Qt::Key_Return);
        // Gives a box that Enter might wrongly bring up the time to open before the check for
        // none.
        QTest::qWait(50);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(form->isVisible());
        QVERIFY(!std::filesystem::exists(folder.path() / "g_sorted.txt"));
    }

    void browseThenSortThenSuccessEndsTheProgram() {
        const TemporaryFolder folder;
        const auto input = folder.write("glossary.txt", "ab\tx\r\nabcd\ty\r\n");
        const auto output = folder.path() / "glossary_sorted.txt";
        std::vector<Seen> seen;
        ModalScript browse({chooseFile(input)});
        QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
        waitFor(browse);
        QCOMPARE(control<QLineEdit>("Text1")->text(), nativeText(input));

        // `browse` is still alive and polling, but its queue is empty, so the success box goes to
        // this script.
        ModalScript sort({answer(QMessageBox::Ok, &seen)});
        auto* sortButton = control<QPushButton>("Command2");
        QCOMPARE(runProgramLoop([sortButton] { QTest::mouseClick(sortButton, Qt::LeftButton); }), 0);
        QVERIFY(sort.finished());
        QCOMPARE(seen.size(), std::size_t{1});
        QCOMPARE(seen[0].text, savedMessage(output));
        QCOMPARE(seen[0].icon, QMessageBox::NoIcon);
        QCOMPARE(seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(seen[0].caption, QStringLiteral("Sort Sources"));
        QVERIFY(!form->isVisible());
        // The part before the TAB is what counts, and the longest comes first: "abcd" with 4
        // characters before "ab" with 2. The input has them the other way round, so an unsorted
        // copy would fail.
        QCOMPARE(readBytes(output), std::string("abcd\ty\r\nab\tx\r\n"));
    }

    void aSecondBrowseReplacesTheFirst() {
        const TemporaryFolder folder;
        const auto first = folder.write("first.txt", "a\tb\r\n");
        const auto second = folder.write("second.txt", "abc\tb\r\na\tc\r\n");
        for (const auto& file : {first, second}) {
            ModalScript browse({chooseFile(file)});
            QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
            waitFor(browse);
        }
        QCOMPARE(control<QLineEdit>("Text1")->text(), nativeText(second));
        // The sort runs from the window's own state, so the two files checked next show which of
        // the chosen names it used.
        sortAnswering({QMessageBox::Ok});
        QVERIFY(std::filesystem::exists(folder.path() / "second_sorted.txt"));
        QVERIFY(!std::filesystem::exists(folder.path() / "first_sorted.txt"));
    }

    void aTypedPathIsSortedAndTheProgramEnds() {
        const TemporaryFolder folder;
        const auto input = folder.write("typed.txt", "x\ty\r\nxyz\ty\r\n");
        typePath(input);
        ModalScript sort({answer(QMessageBox::Ok)});
        auto* sortButton = control<QPushButton>("Command2");
        // The success box is answered inside this loop, since the script's timer also runs there.
        // The loop then has to end by itself, as the program does after a saved sort.
        QCOMPARE(runProgramLoop([sortButton] { sortButton->click(); }), 0);
        QVERIFY(!form->isVisible());
        QCOMPARE(readBytes(folder.path() / "typed_sorted.txt"), std::string("xyz\ty\r\nx\ty\r\n"));
    }

    void absentInputShowsItsMessageAndTheWindowStays() {
        const TemporaryFolder folder;
        const auto missing = folder.path() / "missing.txt";
        typePath(missing);
        const std::vector<Seen> seen = sortAnswering({QMessageBox::Ok});
        QCOMPARE(seen.size(), std::size_t{1});
        QCOMPARE(seen[0].text, shown(sorting::messages::inputDoesNotExist(missing)));
        QCOMPARE(seen[0].icon, QMessageBox::NoIcon);
        QVERIFY(form->isVisible());
        // The folder was empty from the start, so this shows that the failed run left nothing
        // behind, neither an output nor a temporary file.
        QVERIFY(folder.entries().empty());
    }

    void cancelAtAQuestionLeavesNoOutputAndSortWorksAgain() {
        const TemporaryFolder folder;
        const auto input = folder.write("g.txt", "ab\tx\r\nno tab here\r\n");
        typePath(input);
        const std::vector<Seen> seen = sortAnswering({QMessageBox::Cancel});
        QCOMPARE(seen.size(), std::size_t{1});
        QCOMPARE(seen[0].text, questionFor("no tab here"));
        QCOMPARE(seen[0].icon, QMessageBox::Question);
        QCOMPARE(seen[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(seen[0].defaultButton, QMessageBox::Ok);
        QVERIFY(form->isVisible());
        // The input is the one file left. A partly written output or a temporary file from the
        // cancelled run would show up here.
        QCOMPARE(folder.entries(), std::vector<std::string>{"g.txt"});

        // The same window and the same path again: the first OK answers the question, the second
        // closes the success box. The line without a TAB is kept and stands after the one that has
        // a source.
        sortAnswering({QMessageBox::Ok, QMessageBox::Ok});
        QCOMPARE(readBytes(folder.path() / "g_sorted.txt"), std::string("ab\tx\r\nno tab here\r\n"));
    }

    void escapeAtAQuestionAnswersCancel() {
        const TemporaryFolder folder;
        typePath(folder.write("g.txt", "no tab\r\n"));
        // The key goes to the box itself, with no button named, so this tests what the box makes
        // of Escape: it has to count as Cancel and leave the folder as it was.
        ModalScript stop({[](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); }});
        QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
        waitFor(stop);
        QVERIFY(form->isVisible());
        QCOMPARE(folder.entries(), std::vector<std::string>{"g.txt"});
    }

    void markupInALineShowsAsPlainText() {
        const TemporaryFolder folder;
        typePath(folder.write("g.txt", "<b>x</b> <img src=a>\r\n"));
        std::vector<Seen> seen;
        QString labelText;
        // "qt_msgbox_label" is the name Qt gives the label inside its message box. Its text is
        // compared as well as the box's format, so the tags have to be there letter for letter.
        // The answer is made by calling the handler from answer() directly.
        ModalScript stop({[&](QWidget* modal) {
            labelText = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
            answer(QMessageBox::Cancel, &seen)(modal);
        }});
        QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
        waitFor(stop);
        QCOMPARE(seen.at(0).format, Qt::PlainText);
        QCOMPARE(labelText, questionFor("<b>x</b> <img src=a>"));
    }

    void aMegabyteLineLeavesTheBoxOnScreenWithItsButtonsInReach() {
        const TemporaryFolder folder;
        // 1048576 letters without a space: no place to wrap at a word, and far more than a screen
        // can show.
        typePath(folder.write("g.txt", std::string(1 << 20, 'w') + "\r\n"));
        QRect box, cancelButton, screen;
        ModalScript stop({[&](QWidget* modal) {
            // The places are noted while the box is open and judged after it has closed.
            box = modal->frameGeometry();
            screen = modal->screen()->availableGeometry();
            auto* cancel = qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Cancel);
            // Moved into the coordinates of the box, where its own corner is (0, 0). That is why
            // the last check uses a rectangle at (0, 0) with the box's size.
            cancelButton = QRect(cancel->mapTo(modal, QPoint(0, 0)), cancel->size());
            // A text of this length is expected in a text field, which can scroll, and not in the
            // label that a short message uses.
            QVERIFY(modal->findChild<QPlainTextEdit*>(QStringLiteral("longText")) != nullptr);
            cancel->click();
        }});
        QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
        waitFor(stop);
        QVERIFY2(box.width() <= screen.width() && box.height() <= screen.height(),
                 qPrintable(QStringLiteral("box %1x%2").arg(box.width()).arg(box.height())));
        QVERIFY(QRect(QPoint(0, 0), box.size()).contains(cancelButton));
    }

    // Every box and the progress window keep their text whole within the screen, at the design's
    // font and larger ones: a long path or line breaks into lines, inside a word where it has to.
    void longPathsAndLinesAreWrappedWithinTheScreen() {
        const QFont desktopFont = QApplication::font();
        // 125 letters without a space or a hyphen, so a line can be broken just inside the word.
        // It also stays below the usual limit of 255 bytes for one folder name.
        const std::string unbreakable = std::string(3, 'x') + "GlossaryOfTheTranslationTeamForTheSpringRelease"
                                        "GlossaryOfTheTranslationTeamForTheSpringReleaseGlossaryOfTheTranslationTeam";
        struct Case {
            const char* name;
            double points;
            std::string folder;  // below the temporary folder, to make a name of 411 characters
            std::string glossary;
            bool slow;
        };
        const Case cases[] = {
            {"success box, path without a place to break", 14, unbreakable, "a\tb\r\n", false},
            {"success box, path without a place to break, design font", 9, unbreakable, "a\tb\r\n", false},
            {"success box, path without a place to break", 18, unbreakable, "a\tb\r\n", false},
            {"success box, path of hyphenated words", 14, "glossaries-of-the-translation-team", "a\tb\r\n", false},
            {"question, line of 900 characters without spaces", 14, "g", std::string(900, 'w') + "\r\n", false},
            {"progress window, path without a place to break", 14, unbreakable, slowGlossary(), true},
        };
        for (const Case& c : cases) {
            QFont font = desktopFont;
            font.setPointSizeF(c.points);
            QApplication::setFont(font);
            init();
            const TemporaryFolder folder;
            std::filesystem::path place = folder.path();
            while (place.string().size() + 1 + c.folder.size() + std::string_view("/g_sorted.txt").size() <= 411) place /= c.folder;
            // Fills up to exactly 411 characters, of which "/g_sorted.txt" takes 13. From a
            // temporary folder of 30 characters, two names of 125 with their slashes give 282; a
            // third would give 421, so the loop stops. Then 410 - 282 - 13 = 115 letters are
            // added, and 282 + 1 + 115 + 13 = 411. The question case, with its folder "g", leaves
            // this out, as it is judged by its line and not by the path.
            if (c.folder.size() > 1) place /= std::string(410 - place.string().size() - std::string_view("/g_sorted.txt").size(), 'a');
            std::filesystem::create_directories(place);
            testing_support::writeBytes(place / "g.txt", c.glossary);
            typePath(place / "g.txt");
            if (c.slow) form->setSortOptions(readInTinyBlocks());
            QString shown, fault;
            ModalScript script({[&](QWidget* modal) {
                // The text and the size of the progress window are judged once the sort is under
                // way, as a user would see them.
                if (auto* progress = qobject_cast<QProgressDialog*>(modal)) QTRY_VERIFY(progress->value() > 0);
                const QRect screen = modal->screen()->availableGeometry();
                if (!screen.contains(modal->frameGeometry())) fault += QStringLiteral("the window leaves the screen; ");
                QLabel* text = nullptr;
                for (QLabel* label : modal->findChildren<QLabel*>()) {
                    // A box can have a second label for its icon, which has no text, so the label
                    // with words is the one to measure.
                    if (label->isVisible() && !label->text().isEmpty()) text = label;
                }
                QVERIFY(text != nullptr);
                shown = text->text();
                // At the least the room the text needs broken anywhere, and all of it in the window.
                const QRect room = text->contentsRect();
                // The height of 1 << 24 stands for no limit, and breaking at any letter gives the
                // lowest height the text can have at this width. If even that is more than the
                // label has, part of the text must be cut off. A wrap at words may need more, so
                // this is the least that has to hold.
                const QRect needed = text->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 24), Qt::TextWrapAnywhere, shown);
                if (needed.width() > room.width() || needed.height() > room.height()) {
                    fault += QStringLiteral("the text needs %1x%2 in %3x%4; ").arg(needed.width()).arg(needed.height()).arg(room.width()).arg(room.height());
                }
                if (!modal->rect().contains(QRect(text->mapTo(modal, QPoint(0, 0)), text->size()))) fault += QStringLiteral("the text leaves the window; ");
                QString closed;
                // Closes whichever of the three windows is open: Cancel in the question and the
                // progress window, OK in the success box. The noted text isn't used.
                noteAndCancel(&closed)(modal);
            }});
            QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
            waitFor(script);
            QApplication::setFont(desktopFont);
            const QString at = QStringLiteral("%1 at %2 pt: ").arg(c.name).arg(c.points);
            QVERIFY2(fault.isEmpty(), qPrintable(at + fault));
            // The path or the line has to be in the text in one piece. The wrapping therefore has
            // to come from the layout: a line break or other character put into the path would
            // make this fail, and would spoil a copied path too.
            const QString whole = c.slow ? nativeText(place / "g.txt")
                                  : c.folder.size() > 1 ? nativeText(place / "g_sorted.txt") : QString::fromStdString(std::string(900, 'w'));
            QVERIFY2(shown.contains(whole), qPrintable(at + shown));
        }
    }

    // The marks a message puts around a name or a line so that it reads in its own direction
    // whatever its letters (U+2068 ... U+2069) show nothing: a box with them has the same text drawn,
    // as wide, whether the text is short or wrapped inside its words. (A line with them may be a few
    // pixels taller: the font they are taken from sets its height.)
    void directionMarksAroundANameShowNothing() {
        const QString unbreakable = QStringLiteral("/tmp/") + QString(400, QLatin1Char('n')) + QStringLiteral("/g_sorted.txt");
        const QString start = QString(QChar(0x2068)), end = QString(QChar(0x2069));
        struct Case {
            const char* name;
            QString before, marked, after;
        };
        const Case cases[] = {
            {"short name", {}, QStringLiteral("/tmp/g_sorted.txt"), QStringLiteral(" was successfully sorted and saved.")},
            {"name wrapped inside its words", {}, unbreakable, QStringLiteral(" was successfully sorted and saved.")},
        };
        // The dark pixels of the text, and the box's width.
        auto ink = [](const QImage& image) {
            // The comparison is true or false, added as 1 or 0, so this counts the pixels darker
            // than 100 of 255. The height is left out of the result.
            qsizetype dark = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 100;
            }
            return std::pair{dark, image.width()};
        };
        for (const Case& c : cases) {
            std::pair<qsizetype, int> drawn[2];
            for (const int withMarks : {0, 1}) {
                const QString text = c.before + (withMarks ? start + c.marked + end : c.marked) + c.after;
                ModalScript look({[&](QWidget* modal) {
                    // Time for the box to be laid out and drawn before its picture is taken.
                    QTest::qWait(50);
                    drawn[withMarks] = ink(modal->grab().toImage());
                    qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
                }});
                // Calls the message box function itself, without a sort, so the text can be given
                // once with the marks and once without them.
                showMessageBox(form.get(), text, sorting::kOkOnly);
                waitFor(look);
            }
            // The check for more than 0 keeps two empty pictures from counting as equal.
            QVERIFY2(drawn[0].first > 0 && drawn[0] == drawn[1],
                     qPrintable(QStringLiteral("%1: %2 dark pixels in %3 px, with the marks %4 in %5 px")
                                    .arg(c.name)
                                    .arg(drawn[0].first)
                                    .arg(drawn[0].second)
                                    .arg(drawn[1].first)
                                    .arg(drawn[1].second)));
        }
    }

    // A folder named as the input is told as a folder, and the window stays, every file as it was.
    void aFolderIsToldAsAFolder() {
        const TemporaryFolder folder;
        // Named like a text file on purpose: the name gives no hint, so the program has to look at
        // what it is.
        const auto named = folder.path() / "terms.txt";
        std::filesystem::create_directory(named);
        typePath(named);
        const std::vector<Seen> seen = sortAnswering({QMessageBox::Ok});
        QCOMPARE(seen.size(), std::size_t{1});
        QCOMPARE(seen[0].text, shown(sorting::messages::inputIsFolder(named)));
        QCOMPARE(seen[0].icon, QMessageBox::NoIcon);
        QCOMPARE(seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(form->isVisible());
        QCOMPARE(folder.entries(), std::vector<std::string>{"terms.txt"});
    }

    // What cannot be saved is told before any question, and nothing is asked or changed.
    void anOutputThatCannotBeSavedIsToldBeforeAnyQuestion() {
        using std::filesystem::perms;
        // Both cases end before a question: in one the old output can't be replaced, in the other
        // a new file can't be made.
        struct Case {
            const char* name;
            bool oldOutput;  // a read-only g_sorted.txt is there; otherwise the folder takes no new files
        };
        for (const Case& c : {Case{"read-only old output", true}, Case{"folder closed to new files", false}}) {
            init();
            const TemporaryFolder folder;
            // The first line has no TAB and would bring up a question. If the output were looked
            // at after the questions, the first box would be that question and the comparison
            // below would fail.
            const auto input = folder.write("g.txt", "no tab\r\nab\tx\r\n");
            const auto output = folder.path() / "g_sorted.txt";
            if (c.oldOutput) {
                folder.write("g_sorted.txt", "the earlier sorted file\r\n");
                // Takes the write permission from the owner, the group and the others, and leaves
                // the rest as it was.
                std::filesystem::permissions(output, perms::owner_write | perms::group_write | perms::others_write,
                                             std::filesystem::perm_options::remove);
            } else {
                // Reading and entering stay allowed, so the input can still be opened; what is
                // missing is the right to create a file.
                std::filesystem::permissions(folder.path(), perms::owner_read | perms::owner_exec);
            }
            typePath(input);
            std::vector<Seen> seen;
            {
                // A process that may write every file, as root may, would pass over the
                // permissions set above. The block keeps this to the sort alone, so the
                // permissions can be put back after it.
                testing_support::ObeyFilePermissions obey;
                if (!obey.effective()) QSKIP("cannot give up the right to write every file");
                seen = sortAnswering({QMessageBox::Ok});
            }
            // Given back so that the folder can be listed below and cleared away at the end of the
            // round.
            std::filesystem::permissions(folder.path(), perms::owner_all);
            const QString expected = c.oldOutput ? shown(sorting::messages::outputIsReadOnly(output))
                                                 : shown(sorting::messages::outputCannotBeCreated(output, "Permission denied"));
            QVERIFY2(!seen.empty() && seen[0].text == expected, c.name);
            // A second box would be the question that should not have come; its text is put into
            // the report.
            QVERIFY2(seen.size() == 1, qPrintable(QStringLiteral("%1: then %2").arg(c.name, seen.back().text)));
            QVERIFY2(form->isVisible(), c.name);
            QVERIFY2(folder.entries() == (c.oldOutput ? std::vector<std::string>{"g.txt", "g_sorted.txt"} : std::vector<std::string>{"g.txt"}), c.name);
            if (c.oldOutput) QCOMPARE(readBytes(output), std::string("the earlier sorted file\r\n"));
        }
    }

    // A control character in a line without a TAB shows in its question as its visible picture
    // (U+2400 and on), with the rest of the line and the sentence whole; the line is saved as it is.
    void aControlCharacterShowsAsItsPictureInTheQuestion() {
        struct Case {
            const char* name;
            std::string line, shownAs;
        };
        // The picture's code is 0x2400 plus the character's own: 0x1B becomes U+241B, in UTF-8 the
        // bytes E2 90 9B. The length 30 keeps the NUL and what follows it, where a plain literal
        // would stop. The literals are split after an escape such as \x01 because the next letter,
        // b, would be read as one more hex digit.
        const Case cases[] = {
            {"NUL", std::string("abc\0def after NUL, no tab here", 30), "abc\xE2\x90\x80" "def after NUL, no tab here"},
            {"start of heading", "a\x01" "b", "a\xE2\x90\x81" "b"},
            {"escape", "\x1B[31mred", "\xE2\x90\x9B[31mred"},
            {"unit separator at the end", "end\x1F", "end\xE2\x90\x9F"},
        };
        for (const Case& c : cases) {
            init();
            const TemporaryFolder folder;
            typePath(folder.write("g.txt", "ab\tx\r\n" + c.line + "\r\n"));
            std::vector<Seen> seen;
            // Two boxes are expected: the question for the line without a TAB, then the success
            // message. Just the first text is compared.
            ModalScript sort({answer(QMessageBox::Ok, &seen), answer(QMessageBox::Ok, &seen)});
            auto* sortButton = control<QPushButton>("Command2");
            runProgramLoop([sortButton] { sortButton->click(); });
            QVERIFY2(!seen.empty(), c.name);
            QVERIFY2(seen[0].text == questionFor(c.shownAs), qPrintable(QStringLiteral("%1: %2").arg(c.name, seen[0].text)));
            // The file has to hold the original bytes, so the pictures may go into the message but
            // not into the saved line.
            QVERIFY2(readBytes(folder.path() / "g_sorted.txt") == "ab\tx\r\n" + c.line + "\r\n", c.name);
        }
    }

    void dialogFiltersListFilesAsOnWindows() {
        const TemporaryFolder folder;
        for (const char* name : {"README", "list.TXT", "notes.txt", "table.csv"}) folder.write(name, "a\tb\r\n");
        const QString before = control<QLineEdit>("Text1")->text();
        QStringList withTxt, withAll, filterNames;
        ModalScript browse({[&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog != nullptr);
            dialog->setDirectory(nativeText(folder.path()));
            auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
            auto listed = [view](qsizetype expected) {
                QStringList names = listedNames(view, expected);
                // Sorted here because this test asks which names are listed, not in what order.
                // Capitals come first in this sort, which is why README leads the expected lists.
                names.sort();
                return names;
            };
            filterNames = dialog->nameFilters();
            // Two of the four names: list.TXT has to match *.txt although its ending is in
            // capitals.
            withTxt = listed(2);
            // One step down in the list of file types picks the second filter. README, which has
            // no dot in its name, has to appear then too.
            QTest::keyClick(dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")), Qt::Key_Down);
            withAll = listed(4);
            QTest::keyClick(dialog, Qt::Key_Escape);  // dismissed
        }});
        QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
        waitFor(browse);
        QCOMPARE(filterNames, QStringList({QString::fromUtf8("テキストファイル (*.txt)"), QString::fromUtf8("すべてのファイル(*.*)")}));
        QCOMPARE(withTxt, QStringList({"list.TXT", "notes.txt"}));
        QCOMPARE(withAll, QStringList({"README", "list.TXT", "notes.txt", "table.csv"}));
        QCOMPARE(control<QLineEdit>("Text1")->text(), before);  // a dismissed dialog changes nothing,
        const std::vector<Seen> seen = sortAnswering({QMessageBox::Ok});  // FileName included
        QVERIFY(seen.at(0).text.startsWith(QStringLiteral("No file has been chosen yet.")));
    }

    void enterPressesTheButtonThatHasTheFocus() {
        // Return is the main key and Enter the one on the number pad; Qt gives them different
        // codes, so both are tried.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            // Browse: the dialog opens.
            init();
            // Set by the handler and checked after the wait, so a window of another kind would
            // fail here and not inside the handler.
            bool dialogOpened = false;
            ModalScript browse({[&](QWidget* modal) {
                dialogOpened = qobject_cast<QFileDialog*>(modal) != nullptr;
                QTest::keyClick(modal, Qt::Key_Escape);
            }});
            control<QPushButton>("Command1")->setFocus();
            QTest::keyClick(control<QPushButton>("Command1"), key);
            waitFor(browse);
            QVERIFY(dialogOpened);
            // Sort: the command runs, and asks for a file.
            std::vector<Seen> seen;
            ModalScript sort({answer(QMessageBox::Ok, &seen)});
            control<QPushButton>("Command2")->setFocus();
            QTest::keyClick(control<QPushButton>("Command2"), key);
            waitFor(sort);
            QVERIFY(seen.at(0).text.startsWith(QStringLiteral("No file has been chosen yet.")));
            // Cancel: the program ends.
            auto* cancel = control<QPushButton>("Command3");
            cancel->setFocus();
            QCOMPARE(runProgramLoop([cancel, key] { QTest::keyClick(cancel, key); }), 0);
            QVERIFY(!form->isVisible());
        }
    }

    // A key held down presses once: its repeats neither answer the next box, nor press Sort again
    // once the focus is back there, nor end the program. The sort starts from the keyboard.
    void aHeldKeyPressesOnce() {
        // `secondBox` is compared with what the second handler noted, so an empty string means
        // that no further window may open.
        struct Case {
            const char* name;
            std::string glossary;
            bool slow;
            Qt::Key key;
            QString secondBox;  // what opens after the first, while or after the key is held; empty: nothing
        };
        const Case cases[] = {
            {"Enter held on the progress window's Cancel", slowGlossary(), true, Qt::Key_Return, {}},
            {"Esc held at a question", "no tab\r\nab\tx\r\n", false, Qt::Key_Escape, {}},
            {"Enter held at the first of two questions", "first\r\nsecond\r\n", false, Qt::Key_Return,
             questionFor("second")},
        };
        for (const Case& c : cases) {
            init();
            const TemporaryFolder folder;
            typePath(folder.write("g.txt", c.glossary));
            if (c.slow) form->setSortOptions(readInTinyBlocks());
            // Built inside the first handler but kept out here, since the key stays down after
            // that handler has returned and its window has closed.
            std::unique_ptr<HeldKey> held;
            QString second;
            ModalScript script({[&](QWidget* modal) {
                                    focusAsTheDesktopDoes(modal);
                                    held = std::make_unique<HeldKey>(c.key, std::chrono::milliseconds(1200), form.get());
                                },
                                [&](QWidget* modal) {
                                    // The second window is left alone until the key has been up
                                    // for a while. If a repeat had answered it, it would be gone
                                    // before its text was noted and `second` would stay empty.
                                    QTRY_VERIFY_WITH_TIMEOUT(held->released(), 5000);
                                    QTest::qWait(200);
                                    noteAndCancel(&second)(modal);
                                }});
            control<QPushButton>("Command2")->setFocus();
            QTest::keyClick(control<QPushButton>("Command2"), Qt::Key_Return);
            // The script can't be waited for here: where no second window opens, its second
            // handler is never used. The end of the hold is what is common to the cases.
            QTRY_VERIFY_WITH_TIMEOUT(held != nullptr && held->released(), 10000);
            // Time for a late effect of the last repeats, such as a new sort or a closed window,
            // to show before the checks.
            QTest::qWait(200);
            QVERIFY2(second == c.secondBox, qPrintable(QStringLiteral("%1: then %2").arg(c.name, second)));
            QVERIFY2(form->isVisible(), c.name);
            QVERIFY2(QApplication::activeModalWidget() == nullptr, c.name);
            QVERIFY2(folder.entries() == std::vector<std::string>{"g.txt"}, c.name);
        }
    }

    // Enter presses the button that has the focus in the progress window and in the boxes too.
    void enterPressesTheFocusedButtonOfTheBoxesAndTheProgressWindow() {
        // `tabs` picks the button: from OK, where a question starts, one Tab leads to Cancel.
        struct Case {
            const char* name;
            std::string glossary;
            bool slow;
            int tabs;    // Tab presses in the first window before Enter
            bool saved;  // the sort went on to the end
        };
        const Case cases[] = {
            {"Cancel of the progress window", slowGlossary(), true, 0, false},
            {"OK of a question", "no tab\r\n", false, 0, true},
            {"Cancel of a question", "no tab\r\n", false, 1, false},
        };
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            for (const Case& c : cases) {
                init();
                const TemporaryFolder folder;
                typePath(folder.write("g.txt", c.glossary));
                if (c.slow) form->setSortOptions(readInTinyBlocks());
                QString pressed, closing;
                ModalScript script({[&](QWidget* modal) {
                                        focusAsTheDesktopDoes(modal);
                                        for (int i = 0; i < c.tabs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                                        // The button's label is noted before the key is sent and
                                        // serves two ends: the wait below ends on it, and the
                                        // report tells which button really had the focus.
                                        pressed = qobject_cast<QPushButton*>(QApplication::focusWidget())->text();
                                        QTest::keyClick(QApplication::focusWidget(), key);
                                    },
                                    [&](QWidget* modal) {
                                        // Reached just when the sort goes on to its success box.
                                        // After a Cancel there is no second window, and `closing`
                                        // stays empty.
                                        closing = qobject_cast<QMessageBox*>(modal)->text();
                                        focusAsTheDesktopDoes(modal);
                                        QTest::keyClick(QApplication::focusWidget(), key);
                                    }});
                QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
                QTRY_VERIFY_WITH_TIMEOUT(!pressed.isEmpty(), 10000);
                QTest::qWait(100);
                const QString at = QStringLiteral("%1, key %2: pressed %3").arg(c.name).arg(key).arg(pressed);
                // A saved sort closes the form and a cancelled one leaves it open, so `saved`
                // decides this check and the two after it.
                QVERIFY2(form->isVisible() != c.saved, qPrintable(at));
                QVERIFY2(closing.endsWith(QStringLiteral(" was successfully sorted and saved.")) == c.saved, qPrintable(at + ", then " + closing));
                QVERIFY2(std::filesystem::exists(folder.path() / "g_sorted.txt") == c.saved, qPrintable(at));
            }
        }
    }

    // While a sort runs, Form1 takes no input, even before its first box or progress window opens.
    void whatForm1IsSentDuringASortIsDropped() {
        const TemporaryFolder folder;
        const auto input = folder.write("big.txt", slowGlossary());
        form->setSortOptions(readInTinyBlocks());
        typePath(input);
        bool sentDuringTheSort = false;
        // Fires while the click further down is still busy with the sort. The letter, the two
        // clicks and the Escape would change the path, start a second sort or end the program if
        // Form1 took them.
        QTimer::singleShot(100, this, [&] {
            QTest::keyClicks(control<QLineEdit>("Text1"), QStringLiteral("x"));
            QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
            QTest::mouseClick(control<QPushButton>("Command3"), Qt::LeftButton);
            QTest::keyClick(control<QPushButton>("Command2"), Qt::Key_Escape);
            sentDuringTheSort = true;
        });
        QString second;
        // The second handler is there for a window that shouldn't come: if the click on Sort had
        // been kept for later, it would answer that window and fill `second`.
        ModalScript script({[&](QWidget* modal) { qobject_cast<QProgressDialog*>(modal)->cancel(); }, noteAndCancel(&second)});
        QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
        // Waits for events that were perhaps held back during the sort and delivered after it;
        // they must have no effect either.
        QTest::qWait(300);
        // Makes sure that the input was really sent, as the checks after it would pass without it
        // too.
        QVERIFY(sentDuringTheSort);
        QCOMPARE(second, QString());
        QVERIFY(form->isVisible());
        QCOMPARE(control<QLineEdit>("Text1")->text(), nativeText(input));
        QCOMPARE(folder.entries(), std::vector<std::string>{"big.txt"});
    }

    void typedAndPastedNamesNameTheirFile() {
        const TemporaryFolder folder;
        const auto japanese = folder.path() / "\xE7\x94\xA8\xE8\xAA\x9E";  // 用語
        std::filesystem::create_directories(japanese / "My Files");
        const auto input = japanese / "My Files" / "g.txt";
        testing_support::writeBytes(input, "a\tb\r\nabc\td\r\n");
        const QString full = nativeText(input);
        // The same file written as an address: the bytes of the two Japanese letters and the space
        // are percent-encoded, while the temporary folder's part goes in as it is.
        const QString uri = "file://" + nativeText(folder.path()) + "/%E7%94%A8%E8%AA%9E/My%20Files/g.txt";
        const QString savedDir = QDir::currentPath();
        // The relative name is resolved from here. The current folder belongs to the whole
        // process, so it is set back at the end.
        QDir::setCurrent(nativeText(japanese));
        struct Typed {
            const char* name;
            QString text;
        };
        for (const Typed& typed : {Typed{"quoted", '"' + full + '"'}, Typed{"padded", "  \t" + full + " \t"},
                                   Typed{"file address", uri}, Typed{"quoted and padded address", " \"" + uri + "\" "},
                                   Typed{"address on localhost", QString(uri).replace("file://", "file://localhost")},
                                   Typed{"relative", QStringLiteral("My Files/g.txt")}}) {
            init();
            // Removed before each round, so that the output read below must come from this form of
            // the name and not from the one before.
            std::filesystem::remove(japanese / "My Files" / "g_sorted.txt");
            auto* text1 = control<QLineEdit>("Text1");
            text1->clear();
            QApplication::clipboard()->setText(typed.text);  // pasted, as such names mostly come
            text1->paste();
            std::vector<Seen> seen;
            ModalScript sort({answer(QMessageBox::Ok, &seen)});
            auto* sortButton = control<QPushButton>("Command2");
            QCOMPARE(runProgramLoop([sortButton] { sortButton->click(); }), 0);
            QVERIFY2(seen.size() == 1, typed.name);
            QCOMPARE(seen[0].text, savedMessage(japanese / "My Files" / "g_sorted.txt"));
            QCOMPARE(readBytes(japanese / "My Files" / "g_sorted.txt"), std::string("abc\td\r\na\tb\r\n"));
            QCOMPARE(text1->text(), typed.text);  // shown as typed
        }
        QDir::setCurrent(savedDir);
    }

    // Sorts what Text1 names, ending the program; returns the one box it showed.
    QString sortToTheEnd() {
        // Qt Test doesn't run this as a test although it stands among the slots, because it
        // returns a value. If the program didn't end with status 0 after exactly one box, the
        // result describes that instead, so the caller's comparison with the expected message
        // fails and shows why.
        std::vector<Seen> seen;
        ModalScript sort({answer(QMessageBox::Ok, &seen)});
        auto* sortButton = control<QPushButton>("Command2");
        const int status = runProgramLoop([sortButton] { sortButton->click(); });
        if (status != 0 || seen.size() != 1) return QStringLiteral("status %1, %2 boxes").arg(status).arg(seen.size());
        return seen[0].text;
    }

    void typingAtStartOrAfterTabReplacesTheInvitation() {
        const TemporaryFolder folder;
        const auto input = folder.write("g.txt", "a\tb\r\nabc\td\r\n");
        struct Case {
            const char* name;
            int tabs;  // Tab presses before the path comes: four go round to Text1 again
            bool pasted;
        };
        for (const Case& c : {Case{"typed at start", 0, false}, Case{"pasted at start", 0, true},
                              Case{"typed after Tab round", 4, false}}) {
            init();
            std::filesystem::remove(folder.path() / "g_sorted.txt");
            auto* text1 = control<QLineEdit>("Text1");
            // The focus is asked for again before each Tab, as it has moved on with the one
            // before.
            for (int i = 0; i < c.tabs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(QApplication::focusWidget() == text1, c.name);
            if (c.pasted) {
                QApplication::clipboard()->setText(nativeText(input));
                // Sent as the keys for pasting, so it goes the way of a user's Ctrl+V. The text
                // has to replace the invitation as a whole: left unselected, the invitation would
                // remain next to the path, and the comparison below would show both.
                QTest::keySequence(text1, QKeySequence::Paste);
            } else {
                QTest::keyClicks(text1, nativeText(input));
            }
            QVERIFY2(text1->text() == nativeText(input), qPrintable(QStringLiteral("%1: %2").arg(c.name, text1->text())));
            QCOMPARE(sortToTheEnd(), savedMessage(folder.path() / "g_sorted.txt"));
            QCOMPARE(readBytes(folder.path() / "g_sorted.txt"), std::string("abc\td\r\na\tb\r\n"));
        }
    }

    void whatAnAssistiveToolPutsInText1IsWhatSortTakes() {
        const TemporaryFolder folder;
        const auto chosen = folder.write("chosen.txt", "a\tb\r\n");
        const auto input = folder.write("g.txt", "a\tb\r\nabc\td\r\n");
        const QString path = nativeText(input);
        struct Case {
            const char* name;
            // Sets a chosen name first, to show that the text put in later is the one that is
            // sorted.
            bool browseFirst;
            std::function<void(QAccessibleInterface*)> put;
        };
        // As AT-SPI's EditableText reaches the widget: SetTextContents replaces, InsertText inserts.
        const Case cases[] = {
            {"contents replaced", false,
             [&](QAccessibleInterface* a) { a->editableTextInterface()->replaceText(0, a->textInterface()->characterCount(), path); }},
            {"value set", false, [&](QAccessibleInterface* a) { a->setText(QAccessible::Value, path); }},
            {"inserted into an emptied box", false,
             [&](QAccessibleInterface* a) {
                 // Emptying and filling are two separate changes here, so the box is empty in
                 // between, as it isn't when the contents are replaced in one go.
                 a->editableTextInterface()->deleteText(0, a->textInterface()->characterCount());
                 a->editableTextInterface()->insertText(0, path);
             }},
            {"replacing a name chosen with Browse", true,
             [&](QAccessibleInterface* a) { a->editableTextInterface()->replaceText(0, a->textInterface()->characterCount(), path); }},
        };
        for (const Case& c : cases) {
            init();
            std::filesystem::remove(folder.path() / "g_sorted.txt");
            if (c.browseFirst) {
                ModalScript browse({chooseFile(chosen)});
                QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
                waitFor(browse);
            }
            // Fetched after init() and Browse, since the interface belongs to the text box of the
            // present form.
            QAccessibleInterface* text1 = QAccessible::queryAccessibleInterface(control<QLineEdit>("Text1"));
            QVERIFY2(text1 != nullptr && text1->editableTextInterface() != nullptr, c.name);
            c.put(text1);
            QCOMPARE(control<QLineEdit>("Text1")->text(), path);
            QVERIFY2(sortToTheEnd() == savedMessage(folder.path() / "g_sorted.txt"), c.name);
            QCOMPARE(readBytes(folder.path() / "g_sorted.txt"), std::string("abc\td\r\na\tb\r\n"));
            // The file chosen with Browse must not be sorted once the box names another one.
            QVERIFY2(!std::filesystem::exists(folder.path() / "chosen_sorted.txt"), c.name);
        }
    }

    void aDroppedFileIsChosenAndAFolderIsRefused() {
        const TemporaryFolder folder;
        const auto first = folder.write("first.txt", "a\tb\r\nabc\td\r\n");
        const auto second = folder.write("second.txt", "x\ty\r\n");
        std::filesystem::create_directory(folder.path() / "sub");
        auto* text1 = control<QLineEdit>("Text1");
        const QString before = text1->text();
        // Dropped as a file manager drops: onto Text1, the addresses in the drag's data.
        auto drop = [&](const QList<QUrl>& urls) {
            // The data can be a local, because sendEvent() returns after the event has been
            // handled.
            QMimeData data;
            data.setUrls(urls);
            // The events go to the form, so the middle of Text1 is turned into the form's
            // coordinates.
            const QPoint at = text1->mapTo(form.get(), text1->rect().center());
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(form.get(), &enter);
            const bool accepted = enter.isAccepted();
            QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            // A desktop drops just where the entering drag was accepted, so a refused one gets no
            // drop here either. The result tells the test which it was.
            if (accepted) QApplication::sendEvent(form.get(), &dropped);
            return accepted;
        };
        QVERIFY(!drop({QUrl::fromLocalFile(nativeText(folder.path() / "sub"))}));
        QVERIFY(!drop({QUrl(QStringLiteral("https://example.org/g.txt"))}));
        QCOMPARE(text1->text(), before);
        // Of two files dropped together the first is taken; the output of the second must not
        // appear at the end.
        QVERIFY(drop({QUrl::fromLocalFile(nativeText(first)), QUrl::fromLocalFile(nativeText(second))}));
        QCOMPARE(text1->text(), nativeText(first));
        const std::vector<Seen> seen = [&] {
            std::vector<Seen> shown;
            ModalScript sort({answer(QMessageBox::Ok, &shown)});
            auto* sortButton = control<QPushButton>("Command2");
            runProgramLoop([sortButton] { sortButton->click(); });
            return shown;
        }();
        QCOMPARE(seen.at(0).text, savedMessage(folder.path() / "first_sorted.txt"));
        QVERIFY(!std::filesystem::exists(folder.path() / "second_sorted.txt"));
    }

    void browseOpensInTheFolderOfTheFileChosenLast() {
        const TemporaryFolder folder;
        std::filesystem::create_directory(folder.path() / "one");
        std::filesystem::create_directory(folder.path() / "two");
        const auto first = folder.write("one/g.txt", "a\tb\r\n");
        const auto typed = folder.write("two/h.txt", "a\tb\r\n");
        QString openedIn;
        // Notes where the dialog opened and closes it with nothing chosen, so the dismissal can't
        // itself change the folder for the next Browse.
        auto noteFolderAndDismiss = [&](QWidget* modal) {
            openedIn = qobject_cast<QFileDialog*>(modal)->directory().absolutePath();
            QTest::keyClick(modal, Qt::Key_Escape);
        };
        ModalScript choose({chooseFile(first)});
        QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
        waitFor(choose);
        ModalScript again({noteFolderAndDismiss});
        QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
        waitFor(again);
        QCOMPARE(openedIn, nativeText(folder.path() / "one"));
        // A typed path counts as well: the next dialog has to open in the typed file's folder and
        // not in that of the last file picked with Browse.
        typePath(typed);
        ModalScript afterTyping({noteFolderAndDismiss});
        QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
        waitFor(afterTyping);
        QCOMPARE(openedIn, nativeText(folder.path() / "two"));
    }

    void theDialogListsFoldersFirstInNaturalOrderWithEveryColumnInFull() {
        const TemporaryFolder folder;
        for (const char* name : {"alpha", "Zeta"}) std::filesystem::create_directory(folder.path() / name);
        for (const char* name : {"c.txt", "B.txt", "file10.txt", "a.txt", "file2.txt"}) folder.write(name, "a\tb\r\n");
        // Replaces the short file2.txt written just above. At 5000 bytes against 5 for each of the
        // others, it has a known place when sorted by size.
        folder.write("file2.txt", std::string(5000, 'x'));  // the largest, for sorting by size
        QStringList byName, bySize, sideBar;
        bool columnsInFull = true;
        QString clipped;
        ModalScript browse({[&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog != nullptr);
            dialog->setDirectory(nativeText(folder.path()));
            auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            QVERIFY(view != nullptr && view->isVisible());
            // Two folders and five files make the 7 names to wait for.
            auto rows = [view] { return listedNames(view, 7); };
            byName = rows();
            QTest::qWait(100);
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
                // Starts at 1: the column of names is left out, and the others have to show their
                // text uncut.
                for (int column = 1; column < view->header()->count(); ++column) {
                    const QString shown = view->model()->index(row, column, view->rootIndex()).data().toString();
                    if (view->fontMetrics().horizontalAdvance(shown) > view->header()->sectionSize(column)) {
                        columnsInFull = false;
                        clipped = shown;
                    }
                }
            }
            // Five pixels inside the header of column 1, which holds the size, so that the click
            // falls on the header and not on its left edge.
            const int sizeAt = view->header()->sectionViewportPosition(1) + 5;
            QTest::mouseClick(view->header()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(sizeAt, 5));
            if (view->header()->sortIndicatorOrder() != Qt::AscendingOrder) {  // a second click turns it round
                QTest::mouseClick(view->header()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(sizeAt, 5));
            }
            QCOMPARE(view->header()->sortIndicatorSection(), 1);
            bySize = rows();
            for (const QUrl& url : dialog->sidebarUrls()) sideBar << url.toLocalFile();
            QTest::keyClick(dialog, Qt::Key_Escape);
        }});
        QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
        waitFor(browse);
        // Folders come first; then case is ignored, so B.txt stands between a.txt and c.txt, and
        // numbers count as numbers, so 2 comes before 10. A plain comparison of characters would
        // put B.txt first and file10.txt before file2.txt.
        QCOMPARE(byName, QStringList({"alpha", "Zeta", "a.txt", "B.txt", "c.txt", "file2.txt", "file10.txt"}));
        QVERIFY2(columnsInFull, qPrintable(clipped));
        // The four small files are equally large, so their order among themselves is left open.
        // The folders at the top and the largest file at the end are certain.
        QCOMPARE(bySize.mid(0, 2), QStringList({"alpha", "Zeta"}));
        QCOMPARE(bySize.last(), QStringLiteral("file2.txt"));
        QVERIFY(sideBar.contains(QDir::homePath()));
    }

    void aShortBoxIsWideEnoughForItsCaption() {
        QRect box;
        QString caption;
        ModalScript look({[&](QWidget* modal) {
            box = modal->geometry();
            caption = modal->windowTitle();
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
        }});
        QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);  // no file chosen: a short box
        waitFor(look);
        // The caption is drawn in the window's frame, outside the box's own layout, so its width
        // is estimated with the form's font in bold and 100 pixels to spare. A caption measuring
        // 90 pixels asks for a box at least 190 wide.
        QFont bold = form->font();
        bold.setBold(true);
        QVERIFY2(box.width() >= QFontMetrics(bold).horizontalAdvance(caption) + 100,
                 qPrintable(QStringLiteral("box %1 wide").arg(box.width())));
    }

    void aLongSortShowsItsProgressAndCancelThereLeavesEveryFileAsItWas() {
        for (const bool byEscape : {false, true}) {
            init();
            const TemporaryFolder folder;
            const auto input = folder.write("big.txt", slowGlossary());
            // An output from an earlier run, which the cancelled sort has to leave byte for byte
            // as it was.
            const auto output = folder.write("big_sorted.txt", "the earlier sorted file\r\n");
            form->setSortOptions(readInTinyBlocks());
            typePath(input);
            QString caption, label;
            int maximum = 0;
            // Starts as true, so the check further down also fails if the handler never gets to
            // set it.
            bool form1TookInput = true;
            ModalScript cancel({[&](QWidget* modal) {
                auto* progress = qobject_cast<QProgressDialog*>(modal);
                QVERIFY2(progress != nullptr, "the progress window should be open");
                caption = progress->windowTitle();
                label = progress->labelText();
                maximum = progress->maximum();
                // Form1 counts as open to input if it is enabled and the progress window isn't the
                // active modal one. Either a disabled form or the modal window is enough to keep
                // input out.
                form1TookInput = form->isEnabled() && QApplication::activeModalWidget() != progress;
                QTRY_VERIFY(progress->value() > 0);
                if (byEscape) {
                    QTest::keyClick(progress, Qt::Key_Escape);
                } else {
                    progress->findChild<QPushButton*>()->click();
                }
            }});
            QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
            waitFor(cancel);
            QCOMPARE(caption, QStringLiteral("Sort Sources"));
            QCOMPARE(label, QStringLiteral("Sorting ") + QChar(0x2068) + nativeText(input) + QChar(0x2069) + QString::fromUtf8(" \xE2\x80\xA6"));
            QCOMPARE(maximum, 1000);
            QVERIFY(!form1TookInput);
            QVERIFY(form->isVisible());
            QCOMPARE(folder.entries(), (std::vector<std::string>{"big.txt", "big_sorted.txt"}));
            QCOMPARE(readBytes(output), std::string("the earlier sorted file\r\n"));
            // and the window works again
            form->setSortOptions({});
            const std::vector<Seen> seen = sortAnswering({QMessageBox::Ok});
            QCOMPARE(seen.at(0).text, savedMessage(output));
        }
    }

    void screenReadersHearText1NamedByLabel1() {
        QAccessibleInterface* text1 = QAccessible::queryAccessibleInterface(control<QLineEdit>("Text1"));
        QAccessibleInterface* label1 = QAccessible::queryAccessibleInterface(control<QLabel>("Label1"));
        QVERIFY(text1 != nullptr && label1 != nullptr);
        QCOMPARE(text1->text(QAccessible::Name), control<QLabel>("Label1")->text());
        QCOMPARE(text1->text(QAccessible::Value), QStringLiteral("Enter or browse a file name to sort"));
        // The link is checked from both ends: the text box names its label here, and the label
        // names the text box below. An assistive tool may follow it from either side.
        const auto labelledBy = text1->relations(QAccessible::Label);
        QCOMPARE(labelledBy.size(), 1);
        QCOMPARE(labelledBy.front().first->object(), control<QLabel>("Label1"));
        const auto labels = label1->relations(QAccessible::Labelled);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.front().first->object(), control<QLineEdit>("Text1"));
    }

    void theProgressBarIsNamedAndReadAsAPercentageWithNothingToDo() {
        const TemporaryFolder folder;
        const auto input = folder.write("big.txt", slowGlossary());
        form->setSortOptions(readInTinyBlocks());
        typePath(input);
        QString name, valueText, shownText;
        QAccessible::Role role = QAccessible::NoRole;
        // The start values can't pass for results: -1 and -2 differ from each other and from the
        // limits 0 and 100, so a handler that stopped early fails the comparisons.
        double current = -1, minimum = -1, maximum = -1, expected = -2;
        bool hasActions = true;
        ModalScript cancel({[&](QWidget* modal) {
            auto* bar = modal->findChild<QProgressBar*>();
            QVERIFY2(bar != nullptr, "the progress window should have a bar");
            QTRY_VERIFY(bar->value() > 0);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
            QVERIFY(accessible != nullptr && accessible->valueInterface() != nullptr);
            role = accessible->role();
            name = accessible->text(QAccessible::Name);
            valueText = accessible->text(QAccessible::Value);
            shownText = bar->text();
            current = accessible->valueInterface()->currentValue().toDouble();
            // The bar counts to 1000, so a value of 437 has to be read out as 43.7 percent. It is
            // read right after the accessible value, so that both belong to the same moment.
            expected = bar->value() / 10.0;
            minimum = accessible->valueInterface()->minimumValue().toDouble();
            maximum = accessible->valueInterface()->maximumValue().toDouble();
            hasActions = accessible->actionInterface() != nullptr && !accessible->actionInterface()->actionNames().isEmpty();
            modal->findChild<QPushButton*>()->click();
        }});
        QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
        waitFor(cancel);
        QCOMPARE(role, QAccessible::ProgressBar);
        QCOMPARE(name, QStringLiteral("Sorting ") + QChar(0x2068) + nativeText(input) + QChar(0x2069) + QString::fromUtf8(" \xE2\x80\xA6"));
        QCOMPARE(minimum, 0.0);
        QCOMPARE(maximum, 100.0);
        QCOMPARE(current, expected);  // of a thousand steps, the share in percent
        QVERIFY2(valueText.endsWith('%') && valueText == shownText, qPrintable(valueText));
        QVERIFY(!hasActions);
    }

    void aQuestionDuringALongSortComesAboveTheProgressWindow() {
        const TemporaryFolder folder;
        // The line without a TAB stands at the very end, so the slow reading gives the progress
        // window time to open before the question is due.
        const auto input = folder.write("big.txt", slowGlossary() + "no tab\r\n");
        form->setSortOptions(readInTinyBlocks());
        typePath(input);
        QString questionOver;
        ModalScript script({[&](QWidget* modal) { QVERIFY(qobject_cast<QProgressDialog*>(modal) != nullptr); },
                            [&](QWidget* modal) {
                                // The parent decides which window the box stands above. Were it
                                // Form1, the question could open behind the progress window.
                                questionOver = modal->parentWidget() ? modal->parentWidget()->metaObject()->className() : "";
                                answer(QMessageBox::Cancel)(modal);
                            }});
        QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
        waitFor(script);
        QCOMPARE(questionOver, QStringLiteral("QProgressDialog"));
        QCOMPARE(folder.entries(), std::vector<std::string>{"big.txt"});
    }

    void aShortSortShowsNoProgressWindow() {
        const TemporaryFolder folder;
        typePath(folder.write("g.txt", "ab\tx\r\n"));
        QStringList modals;
        // Looks every millisecond for an open modal window and notes its class, so a progress
        // window that flashes up for a moment has a good chance of being caught.
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) modals << modal->metaObject()->className();
        });
        watch.start(1);
        // The script notes what it answers too: on a busy machine its poll may come first and close
        // the box before the watch sees it.
        ModalScript script({[&](QWidget* modal) {
            modals << modal->metaObject()->className();
            answer(QMessageBox::Ok)(modal);
        }});
        QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
        waitFor(script);
        watch.stop();
        // The same box is noted at many ticks. With repeats removed, the list has to come down to
        // the message box alone.
        modals.removeDuplicates();
        QCOMPARE(modals, QStringList{"QMessageBox"});
    }

    void sortBeforeChoosingAFileAsksForOne() {
        // A new form still shows its invitation. That text must be taken as "nothing chosen" and
        // not as the name of a file that doesn't exist.
        const std::vector<Seen> seen = sortAnswering({QMessageBox::Ok});
        QCOMPARE(seen.at(0).text, QStringLiteral("No file has been chosen yet. Press Browse to choose the text file to "
                                                 "sort, or enter its full path."));
        QVERIFY(form->isVisible());
    }
};

// Supplies main() with a QApplication and runs the slots above. The moc file has to be included
// after the class, because a class with Q_OBJECT that is defined in a source file gets its
// meta-object code this way.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
