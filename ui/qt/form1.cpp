#include "form1.h"

#include "form1_design.h"
#include "message_box.h"
#include "sort_command.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace {

QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Qt lays out in logical pixels, which high-DPI screens scale: twips at 96 dots per inch.
int pixels(int twips) { return form1_design::toPixels(twips, 96); }

void place(QWidget* widget, const form1_design::Control& design) {
    widget->setObjectName(text(design.name));
    widget->setGeometry(pixels(design.left), pixels(design.top), pixels(design.width), pixels(design.height));
}

// What the Sort command needs of this desktop: its message boxes, the end of the program, and the
// encoding of the user's locale.
class QtSortServices : public sorting::SortServices {
public:
    explicit QtSortServices(QWidget* window) : window_(window), encoding_(sorting::systemTextEncoding()) {}

    int messageBox(const std::string& message, int style) override {
        return showMessageBox(window_, text(message), style);
    }
    // The window is the program's only one: once it closes, the event loop ends with status 0.
    void endProgram() override { window_->close(); }
    const sorting::TextEncoding& textEncoding() const override { return encoding_; }

private:
    QWidget* window_;
    sorting::TextEncoding encoding_;
};

}  // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent),
      Label1(new QLabel(this)),
      Text1(new QLineEdit(this)),
      Command1(new QPushButton(this)),
      Command2(new QPushButton(this)),
      Command3(new QPushButton(this)),
      CommonDialog1(this) {
    setWindowTitle(text(form1_design::kCaption));
    // A window of fixed size: it can be moved, minimised and closed, not resized or maximised.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(pixels(form1_design::kClientWidthTwips), pixels(form1_design::kClientHeightTwips));

    place(Label1, form1_design::kLabel1);
    Label1->setText(text(form1_design::kLabel1.text));
    Label1->setWordWrap(true);  // the whole sentence fits its box on two lines
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont labelFont = Label1->font();
    labelFont.setPixelSize(10);
    Label1->setFont(labelFont);

    place(Text1, form1_design::kText1);
    Text1->setText(text(form1_design::kText1.text));

    for (auto [button, design] : {std::pair{Command1, &form1_design::kCommand1}, std::pair{Command2, &form1_design::kCommand2},
                                  std::pair{Command3, &form1_design::kCommand3}}) {
        place(button, *design);
        button->setText(text(design->text));
        button->setAutoDefault(false);  // Enter presses no button
        button->setDefault(false);
    }

    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
    Text1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &Form1::browse);
    connect(Command2, &QPushButton::clicked, this, &Form1::sort);
    connect(Command3, &QPushButton::clicked, this, &Form1::cancel);
    // Cancel is the window's cancel button: Esc presses it from any control.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, Command3, &QPushButton::click);
    // The label invites typing the path, so what is typed is the file to sort.
    connect(Text1, &QLineEdit::textEdited, this, [this](const QString& typed) { FileName = typed; });
}

void Form1::browse() {
    CommonDialog1.Filter = text(form1_design::kBrowseFilter);
    if (!CommonDialog1.ShowOpen()) return;
    FileName = CommonDialog1.FileName;
    Text1->setText(FileName);
}

void Form1::sort() {
    QtSortServices services(this);
    sorting::runSortCommand(std::filesystem::path(QFile::encodeName(FileName).toStdString()), services);
}

void Form1::cancel() {
    close();
}
