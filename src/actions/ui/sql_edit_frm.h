#pragma once
// The review window: a script in an SQL editor, where the user edits, loads, saves, searches and
// prints it and runs a syntax check before the caller executes what was confirmed.
#include <QDialog>

#include "db/statement_list.h"
#include "app/compile.h"

class QFrame;
class QPlainTextEdit;
class QToolButton;
class QsciScintilla;

namespace actions::ui {

// The result of the "Cancel" button (OK closes with kEditSqlOk, the close box with 0).
inline constexpr int kSqlEditAbort = 3;

class TSqlEditFrm : public QDialog {
    Q_OBJECT
public:
    // Becomes the open review window: the syntax check's errors reach SetError while it lives.
    explicit TSqlEditFrm(QWidget* parent = nullptr);
    ~TSqlEditFrm() override;

    // Fills the editor with the lines, one editor line each.
    void setLines(const db::StatementList& lines);
    // The editor's lines; a line break after the last line adds no empty line.
    db::StatementList lines() const;

    // Shows a failing statement's report: the caret goes to its position (line and column counted
    // from 1, byte columns; line 0 leaves the caret alone) with that line centred, and the panel
    // along the bottom shows the SQL message lines and the error message lines.
    void SetError(const app::ScriptError& error);

    // The tool bar's commands.
    void SyntaxCheck();   // runs the editor's script in a transaction that is rolled back
    void OpenScript();    // file-open dialog; the file's text replaces the editor's lines
    void SaveScript();    // file-save dialog; the editor's lines go to the file
    void ShowFind();      // the find dialog
    void PrintScript();   // print dialog, then the editor's text

    // The file operations behind OpenScript and SaveScript. A file that cannot be read or written
    // is reported in an error box; the editor's text stays as it is. True on success.
    bool loadFile(const QString& path);
    bool saveFile(const QString& path);

    QsciScintilla* editor() const { return SqlMemo_; }

private:
    // The open or save dialog; empty when the user cancelled.
    QString chooseScriptFile(bool save);
    QsciScintilla* SqlMemo_;
    QFrame* ErrorPanel_;
    QPlainTextEdit* SqlMessage_;
    QPlainTextEdit* ErrorMsg_;
    QDialog* findDialog_ = nullptr;
};

// The open review window, or null when none is open.
TSqlEditFrm* SqlEditFrm();

// The review window on lines, shown modally. On OK the lines are replaced by the editor's lines and
// the result is kEditSqlOk; otherwise they stay as they are and the result is kEditSqlCancel. The
// window is gone when this returns; nothing is executed.
int EditSql(db::StatementList& lines, QWidget* parent = nullptr);

}  // namespace actions::ui
