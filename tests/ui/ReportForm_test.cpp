/*
 * Exercises the report screen base class through SampleReport, a concrete screen whose query fills
 * its grid with two data rows and one pinned totals row, and which counts how often its query and
 * export run. The toolbar tests check the action keys, their order, captions and shortcuts, and
 * that triggering an action reaches the screen's overrides. The ReportInArea fixture opens the
 * screen inside a QMdiArea sub-window, with the grid model under a fatal QAbstractItemModelTester.
 * Tests on that fixture send keys and mouse clicks to the active sub-window, flush deferred
 * deletes after closing, and compare sizes in twips converted to pixels. The remaining tests use a
 * screen on its own to check its design size and how the grid follows resizing.
 */
#include "ui/ReportForm.h"

#include "support/ScriptedDialogs.h"
#include "ui/ReportGrid.h"
#include "ui/Twips.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

// A report screen as the reports build on the base: its query fills the grid with a totals row.
class SampleReport : public ReportForm {
public:
    explicit SampleReport(Design design = {u"D9-測試報表"_s}) : ReportForm(std::move(design)) {
        setObjectName(u"frmRP_Sample"_s);
        // One pinned row is set before any query, so each setTable keeps a totals row at model row
        // 0. After a query, rows() therefore counts 4: the caption row, the totals row and the two
        // data rows.
        flxMain()->setPinnedRowCount(1);
    }

    // Counts each run so tests can tell which toolbar action or key reached the screen. The title
    // is rebuilt from designTitle() each time, so repeated queries do not stack suffixes.
    void runQuery() override {
        ++queries;
        // The first column asks for 2000 twips. HeaderClickSortsWhatTheQueryFilled expects exactly
        // this width plus the 240-twip arrow step after a sort.
        ReportTable table(
            {{u"契約編號"_s, CellType::Text, Qt::AlignLeft, SortKind::Generic, {}, 2000},
             {u"剩餘額度"_s, CellType::Integer, Qt::AlignRight, SortKind::Generic, u"###,##0"_s}});
        // The rows are appended with their keys in descending order, so an ascending header sort
        // visibly swaps them.
        table.appendRow({u"C0002"_s, 2000});
        table.appendRow({u"C0001"_s, 500});
        flxMain()->setTable(table);
        // Pinned row 0, column 1 holds the total. textMatrix reads it back at row 1, because
        // textMatrix row 0 is the caption row.
        flxMain()->setPinnedText(0, 1, u"2,500"_s);
        setWindowTitle(designTitle() + u"：查詢共 2 筆"_s);
    }

    // Export only counts calls, so the tests can check whether F7 or the Export action reached it.
    void exportGrid() override { ++exports; }

    int queries = 0;
    int exports = 0;
};

// Closes whatever deleteLater() left to close.
void FlushDeletes() {
    // A closed sub-window is destroyed through deleteLater(). Until the DeferredDelete events are
    // processed, the QPointers in the fixture would still be non-null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Checks each toolbar action by object name, in toolbar order, with its caption and shortcut.
TEST(ReportForm, ToolbarKeysCaptionsAndShortcuts) {
    SampleReport report;
    ASSERT_NE(report.tlbOrder(), nullptr);
    EXPECT_EQ(report.tlbOrder()->objectName(), u"tlbOrder"_s);
    EXPECT_EQ(report.flxMain()->objectName(), u"flxMain"_s);
    const struct {
        const char16_t* key;
        const char16_t* caption;
        Qt::Key shortcut;
    } keys[] = {{u"Query", u"查詢", Qt::Key_F5},
                {u"Print", u"列印", Qt::Key_unknown},
                {u"Export", u"匯出", Qt::Key_F7},
                {u"Quit", u"離開", Qt::Key_Escape}};
    QStringList order;
    for (QAction* action : report.tlbOrder()->actions()) {
        order << action->objectName();
    }
    EXPECT_EQ(order, (QStringList{u"Query"_s, u"Print"_s, u"Export"_s, u"Quit"_s}));
    for (const auto& key : keys) {
        QAction* action = report.toolbarAction(QString::fromUtf16(key.key));
        ASSERT_NE(action, nullptr) << QString::fromUtf16(key.key).toStdString();
        EXPECT_EQ(action->text(), QString::fromUtf16(key.caption));
        // Key_unknown marks the Print action, which must carry an empty key sequence rather than a
        // key.
        EXPECT_EQ(action->shortcut(),
                  key.shortcut == Qt::Key_unknown ? QKeySequence() : QKeySequence(key.shortcut));
    }
}

// Print must run neither the query nor the export. The design title stays as given while the
// window title gains the query's suffix.
TEST(ReportForm, ToolbarRunsTheScreensQueryAndExport) {
    SampleReport report;
    report.toolbarAction(u"Query"_s)->trigger();
    EXPECT_EQ(report.queries, 1);
    EXPECT_EQ(report.flxMain()->rows(), 4);
    EXPECT_EQ(report.flxMain()->textMatrix(1, 1), u"2,500"_s);
    report.toolbarAction(u"Print"_s)->trigger();
    EXPECT_EQ(report.queries, 1);
    EXPECT_EQ(report.exports, 0);
    report.toolbarAction(u"Export"_s)->trigger();
    EXPECT_EQ(report.exports, 1);
    EXPECT_EQ(report.designTitle(), u"D9-測試報表"_s);
    EXPECT_EQ(report.windowTitle(), u"D9-測試報表：查詢共 2 筆"_s);
}

// Report screens open in the main window's area, as the program opens them.
class ReportInArea : public ::testing::Test {
protected:
    // The report is created with new because addSubWindow gives the area ownership of it. The
    // tester watches the grid model from before the screen is shown until TearDown.
    void SetUp() override {
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1100, 800);
        report_ = new SampleReport;
        tester_ = std::make_unique<QAbstractItemModelTester>(
            report_->flxMain()->gridModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        window_ = area_->addSubWindow(report_);
        // As the main window opens a screen: its window at the size the screen asks for.
        window_->resize(window_->sizeHint());
        area_->show();
        window_->show();
        area_->setActiveSubWindow(window_);
        area_->activateWindow();
        // Key clicks reach window shortcuts only once the area is the active window. If activation
        // never happens, the test stops here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(area_.get()));
        // Keys are sent to the grid, so the screen's F5, F7 and Escape must work while focus is in
        // the grid.
        report_->flxMain()->setFocus();
    }

    // The tester is dropped while the model it watches still exists. Resetting the area afterwards
    // deletes the sub-windows and the reports inside them.
    void TearDown() override {
        tester_.reset();
        area_.reset();
    }

    std::unique_ptr<QMdiArea> area_;
    // QPointer fields become null when the area deletes the screen or its window, which the close
    // tests rely on.
    QPointer<SampleReport> report_;
    QPointer<QMdiSubWindow> window_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

// The screen's inner size is 11724 by 7812 twips. With the default design, the grid is 11632 by
// 5692 twips.
TEST_F(ReportInArea, OpensAtItsDesignedInnerSize) {
    EXPECT_EQ(report_->size(), TwipsToPixels(11724, 7812, report_));
    EXPECT_EQ(report_->flxMain()->size(), TwipsToPixels(11632, 5692, report_));
    EXPECT_TRUE(report_->flxMain()->isVisible());
}

// dataRowCount() excludes the pinned totals row, so a query gives 2 here while rows() gives 4.
TEST_F(ReportInArea, FunctionKeysRunQueryAndExportFromTheGrid) {
    QTest::keyClick(report_->flxMain(), Qt::Key_F5);
    EXPECT_EQ(report_->queries, 1);
    EXPECT_EQ(report_->flxMain()->gridModel()->dataRowCount(), 2);
    QTest::keyClick(report_->flxMain(), Qt::Key_F7);
    EXPECT_EQ(report_->exports, 1);
}

// The second screen is owned by the area like the first. Once it is active, F5 must run only its
// query, not that of the inactive screen.
TEST_F(ReportInArea, KeysReachOnlyTheActiveScreen) {
    auto* other = new SampleReport;
    QMdiSubWindow* otherWindow = area_->addSubWindow(other);
    otherWindow->show();
    area_->setActiveSubWindow(otherWindow);
    other->flxMain()->setFocus();
    QTest::keyClick(other->flxMain(), Qt::Key_F5);
    EXPECT_EQ(other->queries, 1);
    EXPECT_EQ(report_->queries, 0);
}

// Escape closes the sub-window. Once deferred deletes are flushed, the window, the report and the
// area's list of sub-windows are all gone.
TEST_F(ReportInArea, EscapeClosesTheScreensWindow) {
    QTest::keyClick(report_->flxMain(), Qt::Key_Escape);
    FlushDeletes();
    EXPECT_TRUE(window_.isNull());
    EXPECT_TRUE(report_.isNull());
    EXPECT_TRUE(area_->subWindowList().isEmpty());
}

TEST_F(ReportInArea, QuitClosesTheScreensWindow) {
    report_->toolbarAction(u"Quit"_s)->trigger();
    FlushDeletes();
    EXPECT_TRUE(window_.isNull());
    EXPECT_TRUE(area_->subWindowList().isEmpty());
}

// A left click at the middle of column 0's caption sorts the query's rows ascending, so C0001
// moves above C0002. The totals row stays second, with an empty first cell.
TEST_F(ReportInArea, HeaderClickSortsWhatTheQueryFilled) {
    QTest::keyClick(report_->flxMain(), Qt::Key_F5);
    ReportGridHeader* header = report_->flxMain()->gridHeader();
    // The y coordinate is half of captionHeight(), so the click lands on the caption and not on
    // the pinned band beneath it.
    const QPoint caption(header->sectionViewportPosition(0) + header->sectionSize(0) / 2,
                         header->captionHeight() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, caption);
    const QList<QStringList> shown = {
        {u"契約編號△"_s, u"剩餘額度"_s},
        {QString(), u"2,500"_s},
        {u"C0001"_s, u"500"_s},
        {u"C0002"_s, u"2,000"_s},
    };
    EXPECT_EQ(report_->flxMain()->shownRows(), shown);
    // The width the query gave the column, and the arrow's room.
    EXPECT_EQ(report_->flxMain()->columnWidth(0),
              TwipsToPixelsX(2000, report_->flxMain()) + TwipsToPixelsX(240, report_->flxMain()));
}

// A screen outside any MDI area has no sub-window to close, so Quit is checked only to hide the
// screen itself.
TEST(ReportFormAlone, QuitClosesTheScreenItself) {
    SampleReport report;
    report.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&report));
    report.toolbarAction(u"Quit"_s)->trigger();
    EXPECT_FALSE(report.isVisible());
}

// The grid is designed 5092 twips high at (46, 2674) twips. Its size then changes by exactly the
// amount the screen's size changes, while its position stays fixed. For example, a screen 300 by
// 200 pixels larger gives a grid 300 by 200 pixels larger.
TEST(ReportFormSize, OpensAtItsDesignSizeAndTheGridFollowsResizing) {
    ReportForm::Design design{u"D2-發行業者額度查詢報表"_s};
    design.gridHeightTwips = 5092;
    SampleReport report(design);
    ReportGrid* grid = report.flxMain();
    const QSize inner = TwipsToPixels(11724, 7812, &report);
    const QSize gridDesign = TwipsToPixels(11632, 5092, &report);
    const QPoint gridPlace(TwipsToPixelsX(46, &report), TwipsToPixelsY(2674, &report));
    EXPECT_EQ(report.size(), inner);
    EXPECT_EQ(grid->geometry(), QRect(gridPlace, gridDesign));
    report.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&report));
    EXPECT_EQ(grid->geometry(), QRect(gridPlace, gridDesign));

    report.resize(inner + QSize(300, 200));
    EXPECT_EQ(grid->geometry(), QRect(gridPlace, gridDesign + QSize(300, 200)));
    // The toolbar stretches to the screen's full width on each resize.
    EXPECT_EQ(report.tlbOrder()->width(), report.width());

    report.resize(inner - QSize(100, 50));
    EXPECT_EQ(grid->geometry(), QRect(gridPlace, gridDesign - QSize(100, 50)));

    // So low that the grid would have no height: it keeps the size it had.
    report.resize(inner.width(), inner.height() - gridDesign.height());
    EXPECT_EQ(grid->geometry(), QRect(gridPlace, gridDesign - QSize(100, 50)));
}

}  // namespace
}  // namespace quorvane
