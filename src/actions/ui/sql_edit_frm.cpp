/*
 * A modal review window for an SQL script: a Scintilla editor with open, save, find and print
 * tools, a syntax check, and an error panel that stays hidden until needed. EditSql puts a
 * statement list into the window, runs it, and copies the edited lines back only when OK closed
 * it. Each constructed window becomes the registered open window and installs an error-display
 * callback on the master data module. SyntaxCheck compiles the script through that module while
 * ShowErrors is set, and reported errors come back through the callback to SetError. SetError
 * fills the panel and moves the caret to the reported position.
 */
#include "actions/ui/sql_edit_frm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QSplitter>
#include <QKeySequence>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "actions/action_dialogs.h"
#include "app/data_modules.h"
#include "app/ib_master_dm.h"
#include "catalog/ui/dialog_parts.h"
#include "catalog/ui/message_boxes.h"

namespace actions::ui {

using catalog::ui::makeButton;
using catalog::ui::q;
using catalog::ui::showError;
using catalog::ui::showMessage;

namespace {

// The one open review window; the syntax check's reports go to it.
TSqlEditFrm* openWindow = nullptr;

// Used by both the open and the save dialog; the first filter is the one offered initially.
const QString kScriptFilter = "SQL scripts (*.sql);;All files (*)";

// The same fixed-pitch font is given to the editor, to every lexer style and to the line-number
// margin, so that columns line up everywhere.
QFont editorFont() {
    QFont font("Courier New");
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

// The icon comes from the parent's style, so parent must not be null; a null hint leaves the
// button without a tooltip.
QToolButton* makeToolButton(const char* name, QStyle::StandardPixmap icon, const QString& text, const char* hint,
                            QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setText(text);
    b->setAutoRaise(true);
    if (hint) b->setToolTip(hint);
    return b;
}

// Joins with '\n' and adds no break after the last line: {"a","b"} gives "a\nb", and an empty
// vector gives an empty text.
QString joinLines(const std::vector<std::string>& lines) {
    QStringList out;
    out.reserve(static_cast<qsizetype>(lines.size()));
    for (const auto& l : lines) out << q(l);
    return out.join('\n');
}

// Sets the show-errors flag for the lifetime of a syntax check, whatever way it ends.
class ShowErrorsScope {
public:
    // The destructor always sets the flag back to false rather than to an earlier value, and it
    // runs even when Compile throws.
    explicit ShowErrorsScope(app::TIbMasterDM& dm) : dm_(dm) { dm_.ShowErrors = true; }
    ~ShowErrorsScope() { dm_.ShowErrors = false; }
    ShowErrorsScope(const ShowErrorsScope&) = delete;
    ShowErrorsScope& operator=(const ShowErrorsScope&) = delete;

private:
    app::TIbMasterDM& dm_;
};

class WaitCursor {
public:
    // Pushes exactly one override cursor, and the destructor pops that same one, so nested uses
    // restore correctly.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// Null when no window is registered.
TSqlEditFrm* SqlEditFrm() { return openWindow; }

TSqlEditFrm::TSqlEditFrm(QWidget* parent) : QDialog(parent) {
    setObjectName("SqlEditFrm");
    setWindowTitle("sql editor");
    setModal(true);
    setSizeGripEnabled(true);

    // --- tool bar ---------------------------------------------------------------------------------
    auto* open = makeToolButton("SpeedButton1", QStyle::SP_DialogOpenButton, "Open", "Open Sql Script (Ctrl+O)", this);
    auto* save = makeToolButton("SpeedButton2", QStyle::SP_DialogSaveButton, "Save", "Edit Sql Script (Ctrl+S)", this);
    auto* search = makeToolButton("Search", QStyle::SP_FileDialogContentsView, "Find", "Find text in the script (Ctrl+F)", this);
    auto* snippets = makeToolButton("SpeedButton6", QStyle::SP_FileDialogDetailedView, "Snippets", "Code snippets ", this);
    // Snippets come from the snippet store, which this window does not reach yet.
    snippets->setEnabled(false);
    auto* print = makeToolButton("SpeedButton5", QStyle::SP_FileIcon, "Print", "Print the script (Ctrl+P)", this);
    auto* check = makeToolButton("SpeedButton3", QStyle::SP_DialogApplyButton, "Check", "Syntax Check (F9)", this);
    open->setShortcut(QKeySequence::Open);
    save->setShortcut(QKeySequence::Save);
    search->setShortcut(QKeySequence::Find);
    print->setShortcut(QKeySequence::Print);
    check->setShortcut(Qt::Key_F9);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    for (QToolButton* b : {open, save, search, snippets, print}) tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(check);

    // --- editor -----------------------------------------------------------------------------------
    SqlMemo_ = new QsciScintilla(this);
    SqlMemo_->setObjectName("SqlMemo");
    SqlMemo_->setUtf8(true);
    // Line breaks are typed as '\n', the same separator that setLines and saveFile use.
    SqlMemo_->setEolMode(QsciScintilla::EolUnix);
    const QFont font = editorFont();
    auto* lexer = new QsciLexerSQL(SqlMemo_);
    lexer->setDefaultFont(font);
    lexer->setFont(font);  // every style
    SqlMemo_->setFont(font);
    SqlMemo_->setLexer(lexer);
    SqlMemo_->setWrapMode(QsciScintilla::WrapNone);  // indented code stays as it is laid out
    SqlMemo_->setTabWidth(8);
    SqlMemo_->setIndentationsUseTabs(true);
    SqlMemo_->setMarginType(0, QsciScintilla::NumberMargin);
    SqlMemo_->setMarginLineNumbers(0, true);
    SqlMemo_->setMarginsFont(font);
    // The margin is sized to a five-digit sample, so line numbers up to 99999 fit.
    SqlMemo_->setMarginWidth(0, QStringLiteral("00000"));
    SqlMemo_->setBraceMatching(QsciScintilla::SloppyBraceMatch);

    // --- error panel ------------------------------------------------------------------------------
    ErrorPanel_ = new QFrame(this);
    ErrorPanel_->setObjectName("ErrorPanel");
    ErrorPanel_->setFrameShape(QFrame::StyledPanel);
    SqlMessage_ = new QPlainTextEdit(ErrorPanel_);
    SqlMessage_->setObjectName("SqlMessage");
    ErrorMsg_ = new QPlainTextEdit(ErrorPanel_);
    ErrorMsg_->setObjectName("ErrorMsg");
    for (QPlainTextEdit* memo : {SqlMessage_, ErrorMsg_}) {
        memo->setReadOnly(true);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    auto* messages = new QSplitter(Qt::Horizontal, ErrorPanel_);
    messages->addWidget(SqlMessage_);
    messages->addWidget(ErrorMsg_);
    auto* panelLayout = new QHBoxLayout(ErrorPanel_);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->addWidget(messages);
    // Hidden until SetError shows it; SyntaxCheck hides it again before every check.
    ErrorPanel_->hide();

    auto* body = new QSplitter(Qt::Vertical, this);
    // Neither the editor nor the error panel can be dragged down to zero height; extra height is
    // shared 4 to 1 in the editor's favour.
    body->setChildrenCollapsible(false);
    body->addWidget(SqlMemo_);
    body->addWidget(ErrorPanel_);
    body->setStretchFactor(0, 4);
    body->setStretchFactor(1, 1);

    // --- buttons ----------------------------------------------------------------------------------
    auto* ok = makeButton("BitBtn1", "OK", this);
    auto* cancel = makeButton("BitBtn2", "Cancel", this);
    auto* help = makeButton("BitBtn3", "Help", this);
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    // Ctrl+Enter runs the script as OK does (the editor keeps Enter for new lines).
    ok->setToolTip("Run the script (Ctrl+Enter)");
    // Two shortcuts are needed because Return on the main keyboard and Enter on the keypad are
    // distinct keys.
    auto* run = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    auto* runEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    connect(run, &QShortcut::activated, ok, &QPushButton::click);
    connect(runEnter, &QShortcut::activated, ok, &QPushButton::click);
    cancel->setToolTip("Close without running the script (Esc)");
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(body, 1);
    layout->addLayout(catalog::ui::buttonRow({}, {ok, cancel, help}));
    resize(720, 520);
    SqlMemo_->setFocus();

    connect(open, &QToolButton::clicked, this, &TSqlEditFrm::OpenScript);
    connect(save, &QToolButton::clicked, this, &TSqlEditFrm::SaveScript);
    connect(search, &QToolButton::clicked, this, &TSqlEditFrm::ShowFind);
    connect(print, &QToolButton::clicked, this, &TSqlEditFrm::PrintScript);
    connect(check, &QToolButton::clicked, this, &TSqlEditFrm::SyntaxCheck);
    // EditSql compares the exec result with kEditSqlOk only, so Cancel, Esc and closing the window
    // all count as not OK.
    connect(ok, &QPushButton::clicked, this, [this] { done(kEditSqlOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(kSqlEditAbort); });
    connect(help, &QPushButton::clicked, this, [this] {
        showMessage(this,
                    "Review and edit the script. OK hands it back to be executed, Cancel discards it. "
                    "The syntax check runs the script in a transaction that is rolled back and shows "
                    "the last error below the editor.");
    });

    // A newer window replaces any earlier registration. The callback looks up openWindow when it
    // runs instead of capturing this, so it always reaches whichever window is registered at that
    // moment.
    openWindow = this;
    if (app::IbMasterDM) {
        app::IbMasterDM->ErrorDisplay = [](const app::ScriptError& error) {
            if (openWindow) openWindow->SetError(error);
        };
    }
}

TSqlEditFrm::~TSqlEditFrm() {
    // Only the window that is still registered clears the pointer and the callback, so destroying
    // an older window leaves a newer one working.
    if (openWindow == this) {
        openWindow = nullptr;
        if (app::IbMasterDM) app::IbMasterDM->ErrorDisplay = nullptr;
    }
}

void TSqlEditFrm::setLines(const db::StatementList& lines) {
    // For example, {"a",""} joins to "a\n", which would read back as a single line; the extra
    // break makes "a\n\n".
    QString text = joinLines(lines.lines());
    // A break after the last line is read back as no line, so an empty last line needs one more.
    if (!lines.empty() && lines.lines().back().empty()) text += '\n';
    SqlMemo_->setText(text);
}

// The edited text is read back through fromText, the same parser loadFile uses.
db::StatementList TSqlEditFrm::lines() const { return db::StatementList::fromText(SqlMemo_->text().toStdString()); }

void TSqlEditFrm::SetError(const app::ScriptError& error) {
    ErrorPanel_->show();
    // Server messages go in the left pane and the other messages in the right pane.
    SqlMessage_->setPlainText(joinLines(error.sqlMessages));
    ErrorMsg_->setPlainText(joinLines(error.messages));
    // The panel takes its room now, so that the line is centred in what is left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    // When there is no usable position the panel still shows, but the caret stays where it is.
    if (error.line <= 0 || error.column < 0) return;
    // Server positions count from 1 and columns count bytes, as Scintilla's positions do.
    const long lineCount = SqlMemo_->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    const long line = std::min<long>(error.line - 1, lineCount - 1);
    const long start = SqlMemo_->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long end = SqlMemo_->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    // A column of 0 is treated as column 1, and a column past the end stops at the line end. For
    // example, start 100 with column 5 gives 104, but a line ending at 102 gives 102.
    long pos = std::min<long>(start + std::max(error.column - 1, 0), end);
    // Never inside a multi-byte character.
    if (pos < end) pos = SqlMemo_->SendScintilla(QsciScintillaBase::SCI_POSITIONBEFORE, pos + 1);
    SqlMemo_->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, pos);
    const long visible = SqlMemo_->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, line);
    const long onScreen = SqlMemo_->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    SqlMemo_->setFirstVisibleLine(static_cast<int>(std::max<long>(0, visible - onScreen / 2)));
    SqlMemo_->setFocus();
}

void TSqlEditFrm::SyntaxCheck() {
    // Hiding first means a check that reports nothing leaves no earlier error on screen.
    ErrorPanel_->hide();
    if (!app::IbMasterDM) return;
    try {
        const db::StatementList script = lines();
        // Both guards live inside the try, so they are destroyed before the catch runs: the error
        // box appears with the normal cursor and ShowErrors already reset.
        WaitCursor wait;
        ShowErrorsScope flag(*app::IbMasterDM);
        app::IbMasterDM->Compile(script, true, false, false);
    } catch (const std::exception& e) {
        showError(this, e);
    }
}

bool TSqlEditFrm::loadFile(const QString& path) {
    QFile file(path);
    // On an open or read failure the error is shown, false is returned, and the editor keeps its
    // text.
    if (!file.open(QIODevice::ReadOnly)) {
        showError(this, std::runtime_error("Cannot open file \"" + path.toStdString() + "\": " +
                                           file.errorString().toStdString()));
        return false;
    }
    const QByteArray content = file.readAll();
    // A read error is checked separately so that partially read content is never put into the
    // editor.
    if (file.error() != QFileDevice::NoError) {
        showError(this, std::runtime_error("Cannot read file \"" + path.toStdString() + "\": " +
                                           file.errorString().toStdString()));
        return false;
    }
    setLines(db::StatementList::fromText(std::string_view(content.constData(), static_cast<size_t>(content.size()))));
    return true;
}

bool TSqlEditFrm::saveFile(const QString& path) {
    std::string text;
    // Every line, the last included, is followed by '\n', so the file ends with a break; an empty
    // list writes an empty file.
    for (const auto& l : lines()) text += l + "\n";
    QFile file(path);
    // Any of these counts as a failure: an open failure, a short write, or a failed flush. All
    // three are reported with the file's error string.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.flush()) {
        showError(this, std::runtime_error("Cannot write file \"" + path.toStdString() + "\": " +
                                           file.errorString().toStdString()));
        return false;
    }
    return true;
}

QString TSqlEditFrm::chooseScriptFile(bool save) {
    QFileDialog dialog(this, save ? "Save Sql Script" : "Open Sql Script", QString(), kScriptFilter);
    dialog.setObjectName(save ? "SaveSqlDialog" : "OpenSqlDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a new file name, while opening accepts only a file that exists.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Cancel, or no file selected, gives an empty path, which OpenScript and SaveScript treat as
    // nothing to do.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

void TSqlEditFrm::OpenScript() {
    if (const QString path = chooseScriptFile(false); !path.isEmpty()) loadFile(path);
}

void TSqlEditFrm::SaveScript() {
    if (const QString path = chooseScriptFile(true); !path.isEmpty()) saveFile(path);
}

void TSqlEditFrm::ShowFind() {
    // The find dialog is built once on first use and then reused; Close only hides it, so its text
    // and options are kept for next time.
    if (!findDialog_) {
        findDialog_ = new QDialog(this, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        findDialog_->setObjectName("FindDialog");
        findDialog_->setWindowTitle("Find");
        auto* text = new QLineEdit(findDialog_);
        text->setObjectName("FindText");
        auto* matchCase = new QCheckBox("Match case", findDialog_);
        matchCase->setObjectName("MatchCase");
        auto* wholeWord = new QCheckBox("Whole words only", findDialog_);
        wholeWord->setObjectName("WholeWord");
        auto* next = makeButton("FindNextBtn", "Find Next", findDialog_);
        next->setDefault(true);
        auto* close = makeButton("CloseBtn", "Close", findDialog_);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel("Find what:", findDialog_));
        row->addWidget(text, 1);
        auto* layout = new QVBoxLayout(findDialog_);
        layout->addLayout(row);
        layout->addWidget(matchCase);
        layout->addWidget(wholeWord);
        layout->addLayout(catalog::ui::buttonRow({}, {next, close}));
        connect(close, &QPushButton::clicked, findDialog_, &QDialog::hide);
        // Searches plain text, not a regular expression, using the dialog's case and whole-word
        // options; a miss shows its message over the find dialog.
        connect(next, &QPushButton::clicked, this, [this, text, matchCase, wholeWord] {
            if (text->text().isEmpty()) return;
            // From the caret onwards, which stands after the last match, wrapping at the end.
            if (!SqlMemo_->findFirst(text->text(), false, matchCase->isChecked(), wholeWord->isChecked(), true))
                showMessage(findDialog_, "Search string '" + text->text().toStdString() + "' not found");
        });
    }
    // A selection is copied into the search field only when it lies on a single line.
    if (SqlMemo_->hasSelectedText() && !SqlMemo_->selectedText().contains('\n'))
        findDialog_->findChild<QLineEdit*>("FindText")->setText(SqlMemo_->selectedText());
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
    findDialog_->findChild<QLineEdit*>("FindText")->setFocus();
}

void TSqlEditFrm::PrintScript() {
    QsciPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName("PrintDialog");
    if (dialog.exec() != QDialog::Accepted) return;
    // With no range given, the whole document is printed.
    printer.printRange(SqlMemo_);
}

int EditSql(db::StatementList& lines, QWidget* parent) {
    // The window is destroyed when EditSql returns, and its destructor removes the registration
    // and the error callback.
    auto window = std::make_unique<TSqlEditFrm>(parent);
    window->setLines(lines);
    // Any result other than OK returns kEditSqlCancel and leaves the caller's lines untouched.
    if (window->exec() != kEditSqlOk) return kEditSqlCancel;
    lines = window->lines();
    return kEditSqlOk;
}

}  // namespace actions::ui
