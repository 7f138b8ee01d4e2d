/*
 * Tests the issuer quota report against each backend the fixture macro instantiates.
 * QueryQuotaReport returns one row per issuer plus 64-bit totals, or no result when the contract
 * names no issuer, and a blank contract selects every issuer. IssuerReportRows lists the issuers
 * for the other view. QuotaReportCaption builds the caption from a title, the issuer text and a
 * row count.
 */
#include "reports/rules/IssuerReports.h"

#include "support/Fixtures.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

using test::AddApplication;
using test::AddIssuer;
using test::AddSample;
using test::Application;
using test::PrintVouchers;
using test::Verdict;

// Four issuers, filed out of contract order: K1 with 500,000 approved and 3 vouchers of 1,000
// printed (one nullified), A7 and C3 with 2,100,000,000 approved each (their sum is beyond 32
// bits), T0012 with nothing approved.
class IssuerReportsTest : public test::BackendTest {
protected:
    // Only K1's live vouchers count as printed: 2 × 1,000 = 2,000 against its 500,000 approved.
    void SetUp() override {
        BackendTest::SetUp();
        AddIssuer(db(), u"K1"_s, u"晨曦百貨股份有限公司"_s);
        AddIssuer(db(), u"T0012"_s, u"福泰餐飲股份有限公司"_s);
        AddIssuer(db(), u"A7"_s, u"岷澐商行"_s);
        AddIssuer(db(), u"C3"_s, u"大同百貨"_s);
        AddApplication(db(), Application(u"K1"_s, 1, 500000, Verdict::Approved));
        AddApplication(db(), Application(u"A7"_s, 1, 2100000000, Verdict::Approved));
        AddApplication(db(), Application(u"C3"_s, 1, 2100000000, Verdict::Approved));
        const QString k1 = AddSample(db(), u"K1"_s, 1, 1000);
        PrintVouchers(db(), k1, 1, 2);
        PrintVouchers(db(), k1, 3, 1, 0);
    }

    // Collects a column's display texts, so the checks see the same thousands separators and
    // blanks the grid would show.
    static QStringList Column(const ReportTable& table, int column) {
        QStringList texts;
        for (int row = 0; row < table.rowCount(); ++row) {
            texts << table.text(row, column);
        }
        return texts;
    }
};

TEST_P(IssuerReportsTest, EveryIssuerInContractOrderWithTotalsOverAll) {
    const std::optional<QuotaReportResult> all = QueryQuotaReport(db(), QString());
    ASSERT_TRUE(all.has_value());
    const ReportTable& rows = all->rows;
    ASSERT_EQ(rows.columnCount(), 6);
    QStringList captions;
    for (const ReportColumn& column : rows.columns()) {
        captions << column.caption;
    }
    EXPECT_EQ(captions, (QStringList{u"契約編號"_s, u"發行業者"_s, u"統一編號"_s, u"已核定額度"_s,
                                     u"已列印額度"_s, u"剩餘額度"_s}));
    // Rows come sorted by contract text rather than by filing order: A7, C3, K1, T0012.
    EXPECT_EQ(Column(rows, 0), (QStringList{u"A7"_s, u"C3"_s, u"K1"_s, u"T0012"_s}));
    // T0012 has no approved application, so its amount cells are blank rather than 0. K1's
    // remaining 498,000 is 500,000 less the 2,000 printed.
    EXPECT_EQ(Column(rows, 3),
              (QStringList{u"2,100,000,000"_s, u"2,100,000,000"_s, u"500,000"_s, QString()}));
    EXPECT_EQ(Column(rows, 4), (QStringList{QString(), QString(), u"2,000"_s, QString()}));
    EXPECT_EQ(Column(rows, 5),
              (QStringList{u"2,100,000,000"_s, u"2,100,000,000"_s, u"498,000"_s, QString()}));
    // Behind the display text, the cell holds a number.
    EXPECT_EQ(rows.value(0, 3).toLongLong(), 2100000000);
    // 4,200,500,000 = 2 × 2,100,000,000 + 500,000, which is past 2,147,483,647, so the totals need
    // 64 bits.
    EXPECT_EQ(all->totals.amountApprove, 4200500000LL);
    EXPECT_EQ(all->totals.amountTicketPrint, 2000);
    EXPECT_EQ(all->totals.amountRemain, 4200498000LL);
    // Blanks are no contract either.
    ASSERT_TRUE(QueryQuotaReport(db(), u"  "_s).has_value());
    EXPECT_EQ(QueryQuotaReport(db(), u"  "_s)->rows.rowCount(), 4);
}

TEST_P(IssuerReportsTest, OneContractAndOneWithoutApprovedQuota) {
    const std::optional<QuotaReportResult> k1 = QueryQuotaReport(db(), u"K1"_s);
    ASSERT_TRUE(k1.has_value());
    EXPECT_EQ(Column(k1->rows, 0), QStringList{u"K1"_s});
    EXPECT_EQ(k1->totals.amountApprove, 500000);
    EXPECT_EQ(k1->totals.amountRemain, 498000);

    const std::optional<QuotaReportResult> none = QueryQuotaReport(db(), u"T0012"_s);
    ASSERT_TRUE(none.has_value());
    ASSERT_EQ(none->rows.rowCount(), 1);
    // The approved amount is blank for T0012, yet the totals still come back as zeros rather than
    // as no result.
    EXPECT_TRUE(none->rows.isEmpty(0, 3));
    EXPECT_EQ(none->totals.amountApprove, 0);
    EXPECT_EQ(none->totals.amountTicketPrint, 0);
    EXPECT_EQ(none->totals.amountRemain, 0);
}

TEST_P(IssuerReportsTest, AContractThatIsNoIssuersIsRefused) {
    // Contracts must match exactly. Another letter case, a trailing space, quoted text or a
    // 10,000-character string each give no result instead of rows.
    for (const QString& contract :
         {u"K9"_s, u"k1"_s, u"K1 "_s, u"K1' OR '1'='1"_s, QString(10000, u'K')}) {
        EXPECT_FALSE(QueryQuotaReport(db(), contract).has_value())
            << contract.left(20).toStdString();
    }
}

TEST_P(IssuerReportsTest, TheIssuerViewListsEveryIssuer) {
    const ReportTable issuers = IssuerReportRows(db());
    EXPECT_EQ(issuers.rowCount(), 4);
    // The issuer view carries more columns than the quota report's six, in the same contract
    // order.
    EXPECT_GT(issuers.columnCount(), 6);
    EXPECT_EQ(Column(issuers, 0), (QStringList{u"A7"_s, u"C3"_s, u"K1"_s, u"T0012"_s}));
}

TEST(IssuerReportCaption, NamesTheIssuersAndTheRows) {
    // The title comes first, then the issuer text after a full-width colon, then the row count
    // after a full-width slash.
    EXPECT_EQ(QuotaReportCaption(u"D2-發行業者額度查詢報表"_s, kAllIssuers, 12),
              u"D2-發行業者額度查詢報表：（所有發行業者）／查詢共 12 筆發行業者紀錄"_s);
}

QUORVANE_INSTANTIATE_BACKENDS(IssuerReportsTest);

}  // namespace
}  // namespace quorvane
