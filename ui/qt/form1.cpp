#include "form1.h"

#include "form1_design.h"
#include "form1_flow.h"
#include "qt_sort_services.h"
#include "sort_command.h"

#include "typed_name.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QUrl>
#include <QWindow>

namespace {

QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Qt lays out in logical pixels, which high-DPI screens scale: twips at 96 dots per inch.
constexpr int kLogicalDpi = 96;
// Label1's sentence fits its box on two lines in a font a little smaller than the design's.
constexpr int kLabelPixelsAtDesignFont = 10;
// Flowing on a narrow screen: the space between the controls, as the page has it; the room
// Text1's frame and margins take beside its text; what a desktop's frame takes beside the window.
constexpr int kFlowGapPixels = 8;
constexpr int kText1FrameTwips = 180;
constexpr int kFrameAllowance = 16;

std::filesystem::path pathOf(const QString& name) { return std::filesystem::path(QFile::encodeName(name).toStdString()); }
QString nameOf(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

// The program's icon from the desktop's theme, where it is installed; else the one built in.
QIcon programIcon() {
    QIcon builtIn;
    const QDir sizes(QStringLiteral(":/icon"));
    for (const QString& file : sizes.entryList(QDir::Files)) builtIn.addFile(sizes.filePath(file));
    return QIcon::fromTheme(QStringLiteral("sort-sources"), builtIn);
}

// A typed or pasted name as the file it names: a file manager copies a file:// address.
QString localName(const QString& typed) {
    const QString name = QString::fromStdString(typed_name::cleaned(typed.toStdString()));
    QUrl address(name);
    if (address.scheme() != QLatin1String("file")) return name;
    if (address.host() == QLatin1String("localhost")) address.setHost(QString());
    return address.host().isEmpty() ? address.toLocalFile() : name;  // another computer's file is not here
}

// The file a drop brings: the first of its addresses, when that is a local file (not a folder).
QString droppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return {};
    const QUrl& first = data->urls().front();
    if (!first.isLocalFile() || !QFileInfo(first.toLocalFile()).isFile()) return {};
    return first.toLocalFile();
}

}  // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent),
      Label1(new QLabel(this)),
      Text1(new QLineEdit(this)),
      Command1(new QPushButton(this)),
      Command2(new QPushButton(this)),
      Command3(new QPushButton(this)),
      CommonDialog1(this),
      freshInput_(this) {
    setWindowTitle(text(form1_design::kCaption));
    setWindowIcon(programIcon());  // the message boxes and dialogs over Form1 show it too
    // A window of fixed size: it can be moved, minimised and closed, not resized or maximised.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    for (const auto& [control, design] : controls()) control->setObjectName(text(design->name));
    Label1->setText(text(form1_design::kLabel1.text));
    Label1->setWordWrap(true);  // the whole sentence fits its box on two lines
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setBuddy(Text1);  // names Text1 for screen readers
    Text1->setText(text(form1_design::kText1.text));
    for (auto [button, design] : {std::pair{Command1, &form1_design::kCommand1}, std::pair{Command2, &form1_design::kCommand2},
                                  std::pair{Command3, &form1_design::kCommand3}}) {
        button->setText(text(design->text));
        button->setAutoDefault(false);  // no default button: Enter in Text1 presses nothing
        button->setDefault(false);
        button->installEventFilter(this);  // but Enter presses the button that has the focus
    }
    layOut();

    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
    Text1->setFocus();
    Text1->selectAll();  // typing or pasting replaces the invitation, as Tab into it does

    connect(Command1, &QPushButton::clicked, this, &Form1::browse);
    connect(Command2, &QPushButton::clicked, this, &Form1::sort);
    connect(Command3, &QPushButton::clicked, this, &Form1::cancel);
    // Cancel is the window's cancel button: Esc presses it from any control.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    escape->setAutoRepeat(false);  // the repeats of an Esc held at a question do not end the program
    connect(escape, &QShortcut::activated, Command3, &QPushButton::click);
    // What Text1 shows names the file to sort, however it got there: typed, pasted, or set by an
    // assistive tool. The invitation it opens with names none.
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString& shown) {
        FileName = nameOf(typed_name::fullPath(localName(shown).toStdString()));
    });
    // A file dropped anywhere on the window, Text1 included, is chosen as Browse would choose it.
    setAcceptDrops(true);
    Text1->setAcceptDrops(false);
}

std::array<std::pair<QWidget*, const form1_design::Control*>, 5> Form1::controls() const {
    return {{{Label1, &form1_design::kLabel1},
             {Text1, &form1_design::kText1},
             {Command1, &form1_design::kCommand1},
             {Command2, &form1_design::kCommand2},
             {Command3, &form1_design::kCommand3}}};
}

void Form1::layOut() {
    // The font as the desktop sets it, in points, or in pixels, which Qt gives in points as matched.
    const double points = font().pointSizeF() > 0 ? font().pointSizeF() : QFontInfo(font()).pointSizeF();
    const double growth = form1_design::growthFor(points);
    auto pixels = [growth](int twips) { return form1_design::toPixels(twips, kLogicalDpi, growth); };
    QFont labelFont = font();
    labelFont.setPixelSize(static_cast<int>(kLabelPixelsAtDesignFont * growth + 0.5));
    Label1->setFont(labelFont);

    const int room = widthOnTheScreen();
    if (pixels(form1_design::kClientWidthTwips) <= room) {
        setFixedSize(pixels(form1_design::kClientWidthTwips), pixels(form1_design::kClientHeightTwips));
        for (const auto& [control, design] : controls()) {
            control->setGeometry(pixels(design->left), pixels(design->top), pixels(design->width), pixels(design->height));
        }
        return;
    }
    form1_flow::Sizes sizes;
    sizes.buttonWidth = pixels(form1_design::kCommand1.width);
    sizes.buttonHeight = pixels(form1_design::kCommand1.height);
    sizes.text1Height = pixels(form1_design::kText1.height);
    sizes.text1Narrowest = Text1->fontMetrics().horizontalAdvance(text(form1_design::kText1.text)) + pixels(kText1FrameTwips);
    sizes.gap = static_cast<int>(kFlowGapPixels * growth + 0.5);
    const QFontMetrics labelMetrics(labelFont);
    const form1_flow::Layout flow = form1_flow::flowWithin(room, sizes, [&](int width) {
        return labelMetrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, Label1->text()).height();
    });
    setFixedSize(flow.width, flow.height);
    const std::pair<QWidget*, form1_flow::Box> placed[] = {
        {Label1, flow.label1}, {Text1, flow.text1}, {Command1, flow.command1}, {Command2, flow.command2}, {Command3, flow.command3}};
    for (const auto& [control, box] : placed) control->setGeometry(box.left, box.top, box.width, box.height);
}

// The width of the screen's work area that the window's client area may take: all but the
// desktop's frame, or room for one while the window is not shown yet.
int Form1::widthOnTheScreen() const {
    const QScreen* shownOn = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    const int frame = windowHandle() != nullptr ? windowHandle()->frameMargins().left() + windowHandle()->frameMargins().right() : 0;
    return shownOn->availableGeometry().width() - qMax(frame, kFrameAllowance);
}

void Form1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) layOut();  // the desktop's font changed while the window is open
    QWidget::changeEvent(event);
}

void Form1::showEvent(QShowEvent* event) {
    // Moved to another screen, the window lays itself out for that one's width.
    if (windowHandle() != nullptr) connect(windowHandle(), &QWindow::screenChanged, this, &Form1::layOut, Qt::UniqueConnection);
    QWidget::showEvent(event);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button != nullptr && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            button->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Entering the window is moving over it for the first time.
void Form1::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void Form1::dragMoveEvent(QDragMoveEvent* event) {
    if (droppedFile(event->mimeData()).isEmpty()) {
        event->ignore();  // the cursor shows the refusal
    } else {
        event->acceptProposedAction();
    }
}

void Form1::dropEvent(QDropEvent* event) {
    const QString file = droppedFile(event->mimeData());
    if (file.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    choose(file);
}

// A chosen name is taken exactly as the dialog or the drop reports it, not trimmed as typing is.
void Form1::choose(const QString& fileName) {
    Text1->setText(fileName);
    FileName = fileName;
}

void Form1::browse() {
    CommonDialog1.Filter = text(form1_design::kBrowseFilter);
    CommonDialog1.InitDir = nameOf(typed_name::existingFolderOf(pathOf(FileName)));  // empty: where it opens by default
    if (!CommonDialog1.ShowOpen()) return;
    choose(CommonDialog1.FileName);
}

void Form1::sort() {
    freshInput_.whileBusy([this] {
        QtSortServices services(this, FileName);
        sorting::runSortCommand(pathOf(FileName), services, sortOptions_);
    });
}

void Form1::setSortOptions(const sorting::SortOptions& options) { sortOptions_ = options; }

void Form1::cancel() {
    close();
}
