// The data window: opened on a relation of the open database, it shows the first rows at once and
// reads more as the grid scrolls; what the user types into a cell reaches the database when the row
// is posted or left; failures are shown and nothing is lost or crashes.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "startup/application.h"
#include "app/ib_master_dm.h"
#include "app/ui/edit_data_frm.h"
#include "app/ui/relations_page.h"
#include "app/ui/row_cursor_model.h"
#include "catalog/relations_dm.h"
#include "db/connection.h"
#include "db/row_cursor.h"
#include "db/statement.h"
#include "support/test_db.h"
#include "ui_test_support.h"

namespace {

using app::ui::RowCursorModel;
using app::ui::TEditRelDataFrm;

constexpr const char* kSchema = R"(
CREATE TABLE BIG_ROWS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));
CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(30) NOT NULL, NOTE BLOB SUB_TYPE 1);
COMMIT;
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I INTEGER = 1;
BEGIN
  WHILE (I <= 100000) DO
  BEGIN
    INSERT INTO BIG_ROWS VALUES (:I, 'Row ' || :I);
    I = I + 1;
  END
END^
SET TERM ; ^
INSERT INTO ITEMS VALUES (1, 'Anna', 'First note');
INSERT INTO ITEMS VALUES (2, 'Bert', NULL);
INSERT INTO ITEMS VALUES (3, 'Carla', NULL);
COMMIT;
)";

db::Value committed(const std::string& path, const std::string& sql) {
    db::Connection c;
    c.databaseName = path;
    c.userName = "SYSDBA";
    c.connect();
    db::Statement st(c, sql);
    st.open();
    return st.fetch() ? st.value(0) : db::Value();
}

// Types text into a cell of the grid as a user does: F2 and the text, then Enter unless the
// editor is to stay open.
void typeInto(QTableView* grid, const QModelIndex& index, const QString& text, bool enter = true) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // editors closed before
    grid->setCurrentIndex(index);
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
    ASSERT_NE(editor, nullptr) << "no cell editor opened";
    editor->selectAll();
    QTest::keyClicks(editor, text);
    if (!enter) return;
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the delegate writes the editor back once the key is handled
}

class EditDataWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        uitest::ensureApplication();
        templateDir_ = new testsupport::TempDir;
        testsupport::createDatabase(templateDir_->file("template.fdb"), 3, kSchema);
    }
    static void TearDownTestSuite() {
        delete templateDir_;
        templateDir_ = nullptr;
    }

    void SetUp() override {
        path_ = dir_.file("data.fdb");
        std::filesystem::copy_file(templateDir_->file("template.fdb"), path_);
        application_ = std::make_unique<startup::Application>();
        db::Connection& c = app::IbMasterDM->DefaultDatabase;
        c.databaseName = path_;
        c.userName = "SYSDBA";
        c.connect();
    }
    void TearDown() override { application_.reset(); }

    // Runs the data window on relation; handler drives it while it is open and must close it.
    void runWindow(const std::string& relation, std::function<void(TEditRelDataFrm*)> handler) {
        bool shown = false;
        uitest::onNextModalOf<TEditRelDataFrm>([&](TEditRelDataFrm* w) {
            shown = true;
            handler(w);
            if (w->isVisible()) w->reject();
        });
        app::ui::EditData(relation, nullptr);
        EXPECT_TRUE(shown) << "the data window did not open";
    }

    static inline testsupport::TempDir* templateDir_ = nullptr;
    testsupport::TempDir dir_;
    std::string path_;
    std::unique_ptr<startup::Application> application_;
};

TEST_F(EditDataWindow, ShowsTheFirstRowsOfALargeRelationAtOnceAndReadsMoreOnScrolling) {
    uitest::ErrorBoxCatcher errors;
    const auto started = std::chrono::steady_clock::now();
    double openedAfterMs = -1;
    runWindow("BIG_ROWS", [&](TEditRelDataFrm* w) {
        openedAfterMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(w->windowTitle(), "Edit Data");
        EXPECT_EQ(w->objectName(), "EditRelDataFrm");
        RowCursorModel* model = w->model();
        EXPECT_EQ(model->rowCount(), 100);
        EXPECT_TRUE(model->canFetchMore({}));
        EXPECT_EQ(model->rows().fetchedCount(), 100u);
        EXPECT_EQ(model->rows().sql(), "SELECT * FROM BIG_ROWS");
        EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "NAME");
        EXPECT_EQ(model->index(0, 1).data().toString(), "Row 1");
        ASSERT_NE(w->findChild<QPushButton*>("CloseBtn"), nullptr);
        ASSERT_NE(w->findChild<QPushButton*>("HelpBtn"), nullptr);
        ASSERT_NE(w->findChild<QWidget*>("DataNavigator"), nullptr);

        QTableView* grid = w->grid();
        QApplication::processEvents();
        QScrollBar* bar = grid->verticalScrollBar();
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        EXPECT_EQ(model->rowCount(), 200);
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        EXPECT_EQ(model->rowCount(), 300);
        EXPECT_EQ(model->index(299, 1).data().toString(), "Row 300");
        EXPECT_TRUE(model->canFetchMore({}));

        // "Next" past the rows read reads the next ones.
        grid->setCurrentIndex(model->index(299, 0));
        w->button(TEditRelDataFrm::Next)->click();
        EXPECT_EQ(grid->currentIndex().row(), 300);
        EXPECT_EQ(model->index(300, 0).data().toString(), "301");
        w->findChild<QPushButton*>("CloseBtn")->click();
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_LT(openedAfterMs, 3000);
    EXPECT_TRUE(errors.errors().empty()) << errors.errors().front();
}

TEST_F(EditDataWindow, WhatIsTypedIntoACellReachesTheDatabaseOnPostAndOnLeavingTheRow) {
    uitest::ErrorBoxCatcher errors;
    runWindow("ITEMS", [&](TEditRelDataFrm* w) {
        QTableView* grid = w->grid();
        RowCursorModel* model = w->model();
        ASSERT_EQ(model->rowCount(), 3);
        typeInto(grid, model->index(1, 1), "Bertram");
        EXPECT_EQ(model->rows().state(), db::DataSetState::Edit);
        EXPECT_EQ(model->index(1, 1).data().toString(), "Bertram");
        w->button(TEditRelDataFrm::Post)->click();
        EXPECT_EQ(model->rows().state(), db::DataSetState::Browse);
        EXPECT_EQ(committed(path_, "SELECT NAME FROM ITEMS WHERE ID = 2").asString(), "Bertram");

        // Typing into a row and moving to another one posts it.
        typeInto(grid, model->index(2, 2), "A note for Carla");
        QTest::keyClick(grid, Qt::Key_Up);
        QApplication::processEvents();
        EXPECT_EQ(grid->currentIndex().row(), 1);
        EXPECT_EQ(model->rows().state(), db::DataSetState::Browse);
        EXPECT_EQ(committed(path_, "SELECT NOTE FROM ITEMS WHERE ID = 3").asString(), "A note for Carla");

        // A new row from the navigator, typed and posted.
        w->button(TEditRelDataFrm::Insert)->click();
        EXPECT_EQ(model->rowCount(), 4);
        EXPECT_EQ(grid->currentIndex().row(), 1);
        EXPECT_EQ(model->headerData(1, Qt::Vertical).toString(), "*");
        typeInto(grid, model->index(1, 0), "10");
        typeInto(grid, model->index(1, 1), "Dora");
        w->button(TEditRelDataFrm::Post)->click();
        EXPECT_EQ(committed(path_, "SELECT NAME FROM ITEMS WHERE ID = 10").asString(), "Dora");

        // Delete asks first.
        grid->setCurrentIndex(model->index(0, 0));
        uitest::answerNextBox(QMessageBox::Yes, nullptr, w);
        w->button(TEditRelDataFrm::Delete)->click();
        EXPECT_EQ(model->rowCount(), 3);
        EXPECT_EQ(committed(path_, "SELECT COUNT(*) FROM ITEMS WHERE ID = 1").asInt(), 0);

        // Post takes what the open cell editor holds.
        typeInto(grid, model->index(1, 1), "Still typing", false);
        w->button(TEditRelDataFrm::Post)->click();
        EXPECT_EQ(committed(path_, "SELECT NAME FROM ITEMS WHERE ID = 2").asString(), "Still typing");

        // Post and Cancel are for a row being changed only.
        EXPECT_EQ(model->rows().state(), db::DataSetState::Browse);
        EXPECT_FALSE(w->button(TEditRelDataFrm::Post)->isEnabled());
        EXPECT_FALSE(w->button(TEditRelDataFrm::Cancel)->isEnabled());
        typeInto(grid, model->index(0, 1), "Half typed", false);
        EXPECT_TRUE(w->button(TEditRelDataFrm::Post)->isEnabled()) << "an open cell editor is a change";
        EXPECT_TRUE(w->button(TEditRelDataFrm::Cancel)->isEnabled());
        w->button(TEditRelDataFrm::Cancel)->click();
        EXPECT_FALSE(w->button(TEditRelDataFrm::Post)->isEnabled());

        // A row typed into and the window closed: the user is asked. Cancel keeps the window and
        // the row as typed, Discard drops the change, Save posts it.
        auto* close = w->findChild<QPushButton*>("CloseBtn");
        typeInto(grid, model->index(0, 1), "Closing");
        uitest::answerNextBox(QMessageBox::Cancel, nullptr, w);
        close->click();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(model->rows().state(), db::DataSetState::Edit);
        EXPECT_EQ(model->index(0, 1).data().toString(), "Closing");
        uitest::answerNextBox(QMessageBox::Save, nullptr, w);
        close->click();
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_EQ(committed(path_, "SELECT COUNT(*) FROM ITEMS WHERE NAME = 'Closing'").asInt(), 1);
    runWindow("ITEMS", [&](TEditRelDataFrm* w) {
        typeInto(w->grid(), w->model()->index(0, 1), "Dropped");
        uitest::answerNextBox(QMessageBox::Discard, nullptr, w);
        w->reject();  // Escape
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_EQ(committed(path_, "SELECT COUNT(*) FROM ITEMS WHERE NAME = 'Dropped'").asInt(), 0);
    EXPECT_EQ(committed(path_, "SELECT COUNT(*) FROM ITEMS WHERE NAME = 'Closing'").asInt(), 1);
    EXPECT_TRUE(errors.errors().empty()) << errors.errors().front();
}

TEST_F(EditDataWindow, AFailingPostIsShownAndTheRowStaysEditable) {
    uitest::ErrorBoxCatcher errors;
    runWindow("ITEMS", [&](TEditRelDataFrm* w) {
        QTableView* grid = w->grid();
        RowCursorModel* model = w->model();
        // A new row without the NOT NULL name.
        w->button(TEditRelDataFrm::Insert)->click();
        typeInto(grid, model->index(0, 0), "20");
        w->button(TEditRelDataFrm::Post)->click();
        QTest::qWait(100);
        ASSERT_EQ(errors.errors().size(), 1u);
        EXPECT_NE(errors.errors()[0].find("NAME"), std::string::npos) << errors.errors()[0];
        EXPECT_EQ(model->rows().state(), db::DataSetState::Insert);
        EXPECT_EQ(model->index(0, 0).data().toString(), "20");

        // Leaving the row tries to post it again: the error is shown and the grid goes back to it.
        grid->setCurrentIndex(model->index(2, 0));
        QTest::qWait(100);
        EXPECT_EQ(errors.errors().size(), 2u);
        EXPECT_EQ(grid->currentIndex().row(), 0);
        EXPECT_EQ(model->rows().state(), db::DataSetState::Insert);

        // A key taken by another row.
        typeInto(grid, model->index(0, 0), "1");
        typeInto(grid, model->index(0, 1), "Twin");
        w->button(TEditRelDataFrm::Post)->click();
        QTest::qWait(100);
        EXPECT_EQ(errors.errors().size(), 3u);
        EXPECT_EQ(model->rows().state(), db::DataSetState::Insert);

        // Closing and saving tries the post too; when it fails the window stays open with the row.
        uitest::answerNextBox(QMessageBox::Save, nullptr, w);
        w->findChild<QPushButton*>("CloseBtn")->click();
        QTest::qWait(100);
        EXPECT_EQ(errors.errors().size(), 4u);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(model->rows().state(), db::DataSetState::Insert);

        w->button(TEditRelDataFrm::Cancel)->click();
        EXPECT_EQ(model->rowCount(), 3);
        EXPECT_EQ(model->rows().state(), db::DataSetState::Browse);
        w->findChild<QPushButton*>("CloseBtn")->click();
    });
    EXPECT_EQ(committed(path_, "SELECT COUNT(*) FROM ITEMS").asInt(), 3);
}

TEST_F(EditDataWindow, AnUnknownRelationShowsTheErrorAndNoWindow) {
    std::string text;
    bool windowShown = false;
    uitest::onNextModal(
        [&](QWidget* box) {
            text = qobject_cast<QMessageBox*>(box)->text().toStdString();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<TEditRelDataFrm*>(w) && w->isVisible()) windowShown = true;
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
        },
        nullptr, [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; });
    app::ui::EditData("NO_SUCH_RELATION", nullptr);
    EXPECT_NE(text.find("NO_SUCH_RELATION"), std::string::npos) << text;
    EXPECT_FALSE(windowShown);
}

TEST_F(EditDataWindow, TheRelationsPageOpensItOnTheCurrentRelation) {
    uitest::ErrorBoxCatcher errors;
    catalog::TRelationsDM& dm = *app::RelationsDM;
    dm.OpenRelationQuerys();
    app::ui::RelationsPage page(nullptr);
    ASSERT_TRUE(dm.Relations.locate({"RDB$RELATION_NAME"}, {"ITEMS"}));
    auto* button = page.findChild<QPushButton*>("ViewEditDataBtn");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), "View / Edit Data");
    std::string relation;
    int rows = -1;
    uitest::onNextModalOf<TEditRelDataFrm>([&](TEditRelDataFrm* w) {
        relation = w->model()->rows().relationName();
        rows = w->model()->rowCount();
        w->reject();
    });
    button->click();
    EXPECT_EQ(relation, "ITEMS");
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(errors.errors().empty()) << errors.errors().front();
}

TEST_F(EditDataWindow, TheModelKeepsItsViewsRightThroughEveryChange) {
    QStringList failures;
    {
        uitest::ModelTestLog log;
        // Qt's tester asks for more rows from inside its own change checks, which no view does: it
        // watches a relation read to its end, and the rows read in chunks are checked below.
        db::RowCursor rows(app::IbMasterDM->DefaultDatabase, "ITEMS");
        rows.open();
        RowCursorModel model(rows);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        EXPECT_FALSE(model.canFetchMore({}));
        ASSERT_EQ(model.rowCount(), 3);
        rows.insert(1);
        EXPECT_EQ(model.rowCount(), 4);
        EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), "*");
        EXPECT_TRUE(model.setData(model.index(1, 0), "40"));
        EXPECT_TRUE(model.setData(model.index(1, 1), "New"));
        rows.post();
        EXPECT_EQ(model.index(1, 1).data().toString(), "New");
        EXPECT_EQ(model.headerData(1, Qt::Vertical).toInt(), 2);
        // Writing a cell starts the edit of its row; another row cannot be written meanwhile.
        EXPECT_TRUE(model.setData(model.index(2, 1), "Bert B."));
        EXPECT_EQ(rows.state(), db::DataSetState::Edit);
        EXPECT_FALSE(model.setData(model.index(0, 1), "Anna A."));
        rows.cancel();
        EXPECT_EQ(model.index(2, 1).data().toString(), "Bert");
        rows.remove(1);
        EXPECT_EQ(model.rowCount(), 3);
        rows.insert(0);
        rows.cancel();
        EXPECT_EQ(model.index(0, 1).data().toString(), "Anna");
        rows.refresh();
        EXPECT_EQ(model.rowCount(), 3);
        rows.close();
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_EQ(model.columnCount(), 0);
        failures = log.failures;
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();

    // Rows read in chunks are announced as rows added at the end, after those already shown.
    db::RowCursor big(app::IbMasterDM->DefaultDatabase, "BIG_ROWS");
    big.open();
    RowCursorModel model(big);
    std::vector<std::pair<int, int>> announced;
    int countBefore = -1;
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, [&](const QModelIndex&, int first, int last) {
        announced.emplace_back(first, last);
        countBefore = model.rowCount();
    });
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], std::make_pair(100, 199));
    EXPECT_EQ(countBefore, 100);
    EXPECT_EQ(model.rowCount(), 200);
    EXPECT_EQ(model.index(199, 1).data().toString(), "Row 200");
}

}  // namespace
