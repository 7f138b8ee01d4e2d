#include "reports/rules/IssuerReports.h"
#include "reports/rules/TicketPrintReport.h"
#include "reports/rules/TicketTaskReport.h"

#include "support/Fixtures.h"
#include "support/TestDatabase.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

using test::Backend;
using test::PrintVouchers;

// The demo data a newcomer's ./run.sh loads (quorvane-db demo), with K1-001 (1,000 dollars)
// printed 1 to 5 in one run and T0012-001 (800 dollars) 6 to 7, voucher 3 nullified: the four
// reports agree with each other and with what was printed.
class ReportsOnDemoData : public test::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        QProcess tool;
        tool.start(QStringLiteral(QUORVANE_DB_TOOL),
                   {u"demo"_s, GetParam() == Backend::Sqlite ? u"--sqlite"_s : u"--postgres"_s,
                    scratch().target().location()});
        ASSERT_TRUE(tool.waitForFinished(60000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

        db().ConnExecute(
            Statement(u"INSERT INTO ST_TicketTask (IdUser, NoTicketForm, "
                      "NoTicketBeginning, NoTicketEndOriginal, NoTicketEndActual, "
                      "TaskComplete) VALUES ('CLERK', 'K1-001', 1, 5, 5, 1)"_s));
        PrintVouchers(db(), u"K1-001"_s, 1, 5);
        PrintVouchers(db(), u"T0012-001"_s, 6, 2);
        db().ConnExecute(Statement(u"UPDATE OR_TicketPrint SET Active = 0 WHERE NoTicket = 3"_s));
        db().ConnExecute(Statement(
            u"UPDATE OR_TicketPrint SET IdTicketTask = (SELECT MAX(IdTicketTask) FROM "
            "ST_TicketTask), StatePrintJob = 'completed' WHERE NoTicketForm = 'K1-001'"_s));
    }

    static qint64 ColumnSum(const ReportTable& rows, int column) {
        qint64 sum = 0;
        for (int row = 0; row < rows.rowCount(); ++row) {
            sum += rows.wholeNumber(row, column);
        }
        return sum;
    }
};

TEST_P(ReportsOnDemoData, TheFourReportsAgreeWithWhatWasPrinted) {
    // D1: every demo issuer, with its balance.
    const ReportTable issuers = IssuerReportRows(db());
    EXPECT_EQ(issuers.rowCount(), test::CountRows(db(), u"BF_Customer"_s));
    EXPECT_EQ(issuers.column(0).caption, u"契約編號"_s);

    // D2: the totals are the sums of the rows; K1 has 4 live vouchers of 1,000 printed.
    const std::optional<QuotaReportResult> quota = QueryQuotaReport(db(), QString());
    ASSERT_TRUE(quota.has_value());
    EXPECT_EQ(quota->rows.rowCount(), issuers.rowCount());
    EXPECT_EQ(quota->totals.amountApprove, ColumnSum(quota->rows, 3));
    EXPECT_EQ(quota->totals.amountTicketPrint, ColumnSum(quota->rows, 4));
    EXPECT_EQ(quota->totals.amountRemain, ColumnSum(quota->rows, 5));
    EXPECT_EQ(quota->totals.amountTicketPrint, 4 * 1000 + 2 * 800);

    // D3: live vouchers only, then with the nullified one; the total is the face values summed.
    for (const bool includeInActive : {false, true}) {
        TicketPrintCriteria criteria;
        criteria.includeInActive = includeInActive;
        TicketPrintResult result = TicketPrintReport(db()).FormQuery(criteria);
        ASSERT_FALSE(result.refused());
        ASSERT_NE(result.rows, nullptr);
        const ReportTable rows = result.rows->readAll();
        const qint64 expected = includeInActive ? 7 : 6;
        EXPECT_EQ(result.count, expected);
        EXPECT_EQ(rows.rowCount(), expected);
        EXPECT_EQ(result.faceValueTotal, ColumnSum(rows, TicketPrintReport::kFaceValueColumn));
        EXPECT_EQ(result.faceValueTotal, includeInActive ? 5 * 1000 + 2 * 800 : 4 * 1000 + 2 * 800);
        // The demo samples' guarantee periods are dates the export can write as dates.
        EXPECT_EQ(rows.column(5).type, CellType::Date);
        EXPECT_FALSE(rows.isEmpty(0, 5));
    }

    // D4: the one run, with the vouchers it recorded and none whose job failed.
    const ReportTable tasks = TicketTaskRows(db());
    ASSERT_EQ(tasks.rowCount(), 1);
    QStringList captions;
    for (const ReportColumn& column : tasks.columns()) {
        captions << column.caption;
    }
    const int printed = static_cast<int>(captions.indexOf(u"列印張數"_s));
    const int notCompleted = static_cast<int>(captions.indexOf(u"未完成列印工作張數"_s));
    ASSERT_GE(printed, 0);
    ASSERT_GE(notCompleted, 0);
    EXPECT_EQ(tasks.wholeNumber(0, printed), 5);
    EXPECT_EQ(tasks.wholeNumber(0, notCompleted), 0);
}

QUORVANE_INSTANTIATE_BACKENDS(ReportsOnDemoData);

}  // namespace
}  // namespace quorvane
