/*
 * Tests two report screens against every database backend. QuotaReportTest seeds two issuers,
 * gives K1 an approved application with its vouchers printed, and opens frmRP_AccountList with a
 * settings file in a temporary folder. The tests drive the screen as a user would: F5 queries,
 * Enter on the contract field opens a selection dialog, Escape closes, and closing saves the
 * contract so reopening restores it. IssuerReportTest opens frmRP_Customer on its own and checks
 * that an export is refused before any query.
 */
#include "reports/screens/frmRP_AccountList.h"

#include "core/Settings.h"
#include "reports/screens/frmRP_Customer.h"
#include "support/ActivateReport.h"
#include "support/Fixtures.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"
#include "ui/ReportGrid.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

using test::AddApplication;
using test::AddIssuer;
using test::AddSample;
using test::Application;
using test::PrintVouchers;
using test::Verdict;

const QString kDesign = u"D2-發行業者額度查詢報表"_s;

class QuotaReportTest : public test::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        AddIssuer(db(), u"K1"_s, u"晨曦百貨股份有限公司"_s);
        AddIssuer(db(), u"T0012"_s, u"福泰餐飲股份有限公司"_s);
        AddApplication(db(), Application(u"K1"_s, 1, 500000, Verdict::Approved));
        // Two vouchers at 1000 each are printed, starting at serial 1, so K1 has 2,000 issued.
        PrintVouchers(db(), AddSample(db(), u"K1"_s, 1, 1000), 1, 2);
        open();
    }
    void TearDown() override {
        // The screen was built on db(), so it is destroyed before the backend is torn down.
        screen_.reset();
        BackendTest::TearDown();
    }

    void open() {
        // Called again after close() to show the contract comes back from settings_.
        screen_ = std::make_unique<frmRP_AccountList>(db(), settings_);
        test::ActivateReport(screen_.get());
    }
    QLineEdit* contract() { return screen_->findChild<QLineEdit*>(u"txtNoContract"_s); }
    QLabel* name() { return screen_->findChild<QLabel*>(u"sspNameCompany"_s); }
    ReportGrid* grid() { return screen_->flxMain(); }
    void query() { QTest::keyClick(grid(), Qt::Key_F5); }

    QTemporaryDir folder_;
    // folder_ is declared first, so it exists when the settings path is built from it.
    SettingsStore settings_{folder_.filePath(u"settings.ini"_s)};
    ScriptedDialogs dialogs_;
    std::unique_ptr<frmRP_AccountList> screen_;
};

TEST_P(QuotaReportTest, AllIssuersWithTheirTotalsUnderTheCaptions) {
    ASSERT_NE(contract(), nullptr);
    EXPECT_EQ(name()->text(), u"（所有發行業者）"_s);
    // Prepared before any query: the captions with their widths, an empty totals row.
    EXPECT_EQ(grid()->rows(), 2);
    EXPECT_EQ(grid()->textMatrix(0, 5), u"剩餘額度"_s);
    // Widths go through whole pixels.
    EXPECT_NEAR(grid()->columnWidthTwips(1), 2150, 15);

    query();

    EXPECT_EQ(screen_->rowCount(), 2);
    EXPECT_EQ(screen_->windowTitle(), kDesign + u"：（所有發行業者）／查詢共 2 筆發行業者紀錄"_s);
    // Both the captions row and the totals row stay fixed above the data.
    EXPECT_EQ(grid()->fixedRows(), 2);
    EXPECT_EQ(grid()->textMatrix(1, 3), u"500,000"_s);
    EXPECT_EQ(grid()->textMatrix(1, 4), u"2,000"_s);
    // Remaining quota is the approved 500,000 minus the 2,000 issued: 498,000.
    EXPECT_EQ(grid()->textMatrix(1, 5), u"498,000"_s);
    EXPECT_EQ(grid()->textMatrix(2, 0), u"K1"_s);
    EXPECT_EQ(grid()->textMatrix(3, 0), u"T0012"_s);
    // T0012 has no application, so its quota cell is empty.
    EXPECT_EQ(grid()->textMatrix(3, 3), QString());
}

TEST_P(QuotaReportTest, AnUnknownContractIsWarnedAndNothingListed) {
    contract()->setText(u"K9"_s);
    // Typing an unknown contract clears the issuer name at once, before any query.
    EXPECT_EQ(name()->text(), QString());
    dialogs_.expectMessage(Dialogs::Icon::Warning, u"查詢"_s,
                           u"「契約編號」輸入不正確，請重新輸入"_s);
    query();
    EXPECT_EQ(screen_->rowCount(), 0);
    EXPECT_EQ(grid()->rows(), 2);
    // The title still uses the template, with an empty name and a count of 0.
    EXPECT_EQ(screen_->windowTitle(), kDesign + u"：／查詢共 0 筆發行業者紀錄"_s);
}

TEST_P(QuotaReportTest, EnterPicksAnIssuerAndTheContractSurvivesAReopen) {
    contract()->setFocus();
    // The selection dialog is scripted to return T0012; the contract field and the name label take
    // it from there.
    dialogs_.expectSelection(QString(), {u"福泰餐飲股份有限公司"_s}, {u"T0012"_s});
    QTest::keyClick(contract(), Qt::Key_Return);
    EXPECT_EQ(contract()->text(), u"T0012"_s);
    EXPECT_EQ(name()->text(), u"福泰餐飲股份有限公司"_s);
    query();
    EXPECT_EQ(screen_->rowCount(), 1);
    EXPECT_EQ(screen_->windowTitle(),
              kDesign + u"：福泰餐飲股份有限公司／查詢共 1 筆發行業者紀錄"_s);

    screen_->close();
    // Closing the screen writes the contract to the settings under this screen's own key.
    EXPECT_EQ(settings_.GetRecentNoContractAccountList(), u"T0012"_s);
    open();
    EXPECT_EQ(contract()->text(), u"T0012"_s);
}

TEST_P(QuotaReportTest, PrintDoesNothingAndEscapeCloses) {
    screen_->toolbarAction(u"Print"_s)->trigger();
    EXPECT_EQ(grid()->rows(), 2);
    // Print opens no dialog and leaves the grid as prepared.
    EXPECT_TRUE(dialogs_.records().empty());
    QTest::keyClick(grid(), Qt::Key_Escape);
    EXPECT_FALSE(screen_->isVisible());
}

class IssuerReportTest : public test::BackendTest {};

TEST_P(IssuerReportTest, QueryListsTheIssuerViewAndExportWithoutDataIsRefused) {
    AddIssuer(db(), u"K1"_s, u"晨曦百貨股份有限公司"_s);
    ScriptedDialogs dialogs;
    frmRP_Customer screen(db());
    test::ActivateReport(&screen);
    EXPECT_EQ(screen.windowTitle(), u"D1-發行業者基本資料查詢"_s);
    dialogs.expectMessage(Dialogs::Icon::Warning, u"列印"_s, u"無資料，無法列印！"_s);
    // F7 exports before F5 queries, so the grid is empty and the scripted warning is consumed.
    QTest::keyClick(screen.flxMain(), Qt::Key_F7);
    QTest::keyClick(screen.flxMain(), Qt::Key_F5);
    EXPECT_EQ(screen.flxMain()->rows(), 2);
    EXPECT_EQ(screen.flxMain()->textMatrix(1, 0), u"K1"_s);
    EXPECT_EQ(screen.flxMain()->textMatrix(1, 1), u"晨曦百貨股份有限公司"_s);
}

// Runs each test once per database backend.
QUORVANE_INSTANTIATE_BACKENDS(QuotaReportTest);
QUORVANE_INSTANTIATE_BACKENDS(IssuerReportTest);

}  // namespace
}  // namespace quorvane
