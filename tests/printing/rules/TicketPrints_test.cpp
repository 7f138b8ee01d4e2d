/*
 * Checks TicketPrints on each backend the suite instantiates. It covers a sample's grid rows and
 * shading groups, its counters and its issuer's quota, the list and picker queries, the default
 * first serial, the sample lookup, the last-serial arithmetic, and the order and wording of the
 * print-range refusals. The fixture gives issuer K1 an approved 500,000 and sample k1_ with a face
 * value of 1,000. It gives T0012 a 500 sample and no approval, so T0012 starts without quota.
 */
#include "printing/rules/TicketPrints.h"

#include "db/TableReader.h"
#include "support/Fixtures.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using test::AddApplication;
using test::AddIssuer;
using test::AddSample;
using test::Application;
using test::PrintVouchers;
using test::Verdict;

class TicketPrintsTest : public test::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        AddIssuer(db(), QStringLiteral("K1"), QStringLiteral("晨曦百貨股份有限公司"));
        AddIssuer(db(), QStringLiteral("T0012"), QStringLiteral("福泰餐飲股份有限公司"));
        // K1: 500,000 approved; sample K1-001 of 1,000 dollars. T0012: nothing approved.
        AddApplication(db(), Application(QStringLiteral("K1"), 1, 500000, Verdict::Approved));
        // The returned sample numbers are the K1-001 and T0012-001 that later expectations spell
        // out literally.
        k1_ = AddSample(db(), QStringLiteral("K1"), 1, 1000);
        t12_ = AddSample(db(), QStringLiteral("T0012"), 1, 500);
    }

    // Joins the first two columns of each row with " | " so that list and picker queries compare
    // as whole rows; further columns are ignored.
    QStringList rowsOf(const Statement& statement) {
        QStringList rows;
        TableReader reader(db(), statement);
        while (reader.next()) {
            rows << reader.value(0).toString() + QStringLiteral(" | ") + reader.value(1).toString();
        }
        return rows;
    }

    QString k1_;
    QString t12_;
};

TEST_P(TicketPrintsTest, GridRowsComeBySerialWithRunsSharingAShadingGroup) {
    // Printed out of serial order; 1002 nullified.
    PrintVouchers(db(), k1_, 1005, 2);
    PrintVouchers(db(), k1_, 1001, 1);
    // A last argument of 0 makes the voucher inactive. The UPDATE below then gives 1002 its
    // nullifying and printing user and times.
    PrintVouchers(db(), k1_, 1002, 1, 0);
    PrintVouchers(db(), k1_, 1003, 1);
    // T0012's 1004 sits between K1's serials but is not a row of k1_, so it leaves a gap there.
    PrintVouchers(db(), t12_, 1004, 1);
    db().ConnExecute(Statement(QStringLiteral(
        "UPDATE OR_TicketPrint SET IdUserNullify = 'CLERK', TimeNullify = '2026-03-01 "
        "10:20:30.000', IdUserPrint = 'CLERK', TimePrint = '2026-03-01 09:00:00.000' "
        "WHERE NoTicket = 1002")));

    // Rows come sorted by serial whatever the printing order. The gap at 1004 starts group 1 for
    // 1005 and 1006, while the nullified 1002 stays in group 0.
    const QVector<TicketPrintRow> rows = TicketPrints(db()).rows(k1_);
    ASSERT_EQ(rows.size(), 5);
    QVector<qint64> serials;
    QVector<int> groups;
    for (const TicketPrintRow& row : rows) {
        serials << row.noTicket;
        groups << row.group;
        EXPECT_EQ(row.noTicketForm, k1_);
        // The fixture's check code is 1,000,000,000,000 plus the serial, e.g. 1,000,000,001,001
        // for 1001.
        EXPECT_EQ(row.noTicketCheck, 1000000000000LL + row.noTicket);
        EXPECT_EQ(row.active, row.noTicket != 1002) << row.noTicket;
    }
    EXPECT_EQ(serials, (QVector<qint64>{1001, 1002, 1003, 1005, 1006}));
    EXPECT_EQ(groups, (QVector<int>{0, 0, 0, 1, 1}));
    EXPECT_EQ(rows[1].idUserNullify, QStringLiteral("CLERK"));
    EXPECT_EQ(rows[1].timeNullify, QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30)));
    EXPECT_EQ(rows[1].timePrint, QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    // An active row's nullify time is an invalid QDateTime, not a zero time.
    EXPECT_FALSE(rows[0].timeNullify.isValid());
    EXPECT_TRUE(TicketPrints(db()).rows(QStringLiteral("K1-999")).isEmpty());
}

// Needs no database: groups number from 0, and a new one starts whenever a serial is not the
// previous one plus one.
TEST(TicketPrintShading, EveryBreakInTheSerialsStartsTheNextGroup) {
    const struct {
        const char* what;
        QVector<qint64> serials;
        QVector<int> groups;
    } cases[] = {
        {"none", {}, {}},
        {"one run", {7, 8, 9}, {0, 0, 0}},
        {"gap of one", {1001, 1002, 1003, 1005, 1006}, {0, 0, 0, 1, 1}},
        {"single vouchers", {1, 3, 5, 7, 9, 11, 13}, {0, 1, 2, 3, 4, 5, 6}},
        {"a repeated serial breaks the run", {4, 4, 5}, {0, 1, 1}},
    };
    // A repeat is a break, since 4 after 4 is not 4 + 1, so {4, 4, 5} gives {0, 1, 1}; empty input
    // gives empty groups.
    for (const auto& c : cases) {
        EXPECT_EQ(TicketPrints::ShadeGroups(c.serials), c.groups) << c.what;
    }
}

TEST_P(TicketPrintsTest, CountersCountTheSampleAndShowItsIssuersQuotaIn64Bits) {
    PrintVouchers(db(), k1_, 1, 3);
    PrintVouchers(db(), k1_, 4, 2, 0);
    // These four T0012 vouchers must not reach k1_'s counts.
    PrintVouchers(db(), t12_, 10, 4);
    TicketPrintCounters counters = TicketPrints(db()).counters(k1_);
    // Only active vouchers spend quota: 3 × 1,000 = 3,000 of 500,000 leaves 497,000. The total is
    // printed plus nullified, 3 + 2.
    EXPECT_EQ(counters.printed, 3);
    EXPECT_EQ(counters.nullified, 2);
    EXPECT_EQ(counters.total, 5);
    EXPECT_EQ(counters.amountApprove, 500000);
    EXPECT_EQ(counters.amountTicketPrint, 3000);
    EXPECT_EQ(counters.amountRemain, 497000);

    // Three vouchers of two billion dollars: six billion printed, beyond 32 bits.
    const QString big = AddSample(db(), QStringLiteral("K1"), 2, 2000000000);
    PrintVouchers(db(), big, 100, 3);
    counters = TicketPrints(db()).counters(big);
    // The printed amount is the issuer's, not the sample's: 3 × 2,000,000,000 plus k1_'s 3,000 is
    // 6,000,003,000, past 32 bits, and the remainder goes negative.
    EXPECT_EQ(counters.amountTicketPrint, 6000003000LL);
    EXPECT_EQ(counters.amountRemain, 500000 - 6000003000LL);

    // An unknown sample gives all-zero counters rather than a failure.
    counters = TicketPrints(db()).counters(QStringLiteral("NONE-001"));
    EXPECT_EQ(counters.total, 0);
    EXPECT_EQ(counters.amountApprove, 0);
    EXPECT_EQ(counters.amountRemain, 0);
}

TEST_P(TicketPrintsTest, ListPickerAndDefaultSerial) {
    TicketPrints prints(db());
    // With no vouchers the default is 1; afterwards it is one past the highest serial of any
    // sample, here 500 + 1.
    EXPECT_EQ(prints.defaultFirstSerial(), 1);
    EXPECT_TRUE(rowsOf(TicketPrints::ListQuery()).isEmpty());

    PrintVouchers(db(), t12_, 1, 250);
    PrintVouchers(db(), k1_, 251, 250);
    EXPECT_EQ(prints.defaultFirstSerial(), 501) << "serials run on across samples";
    EXPECT_EQ(rowsOf(TicketPrints::ListQuery()),
              (QStringList{QStringLiteral("晨曦百貨：K1-001 | K1-001"),
                           QStringLiteral("福泰餐飲：T0012-001 | T0012-001")}));

    // The picker offers approved samples of issuers with quota left: not T0012's (no quota),
    // not an unapproved one of K1.
    AddSample(db(), QStringLiteral("K1"), 2, 100);
    // Only the approval flag keeps K1-002 off the picker, and only the lack of quota keeps
    // T0012-001 off.
    db().ConnExecute(Statement(QStringLiteral(
        "UPDATE OR_TicketForm SET VerifyApprove = 0 WHERE NoTicketForm = 'K1-002'")));
    db().ConnExecute(Statement(
        QStringLiteral("UPDATE OR_TicketForm SET NameTicket = '禮券' WHERE NoTicketForm = ?"),
        {k1_}));
    EXPECT_EQ(rowsOf(TicketPrints::PickerQuery()),
              QStringList{QStringLiteral("K1-001 | 晨曦百貨股份有限公司：禮券")});

    // Any existing sample number is found, whatever its length; other texts are not.
    const std::optional<TicketPrintSample> sample = prints.sample(k1_);
    ASSERT_TRUE(sample.has_value());
    EXPECT_EQ(sample->noContract, QStringLiteral("K1"));
    EXPECT_EQ(sample->amountTicket, 1000);
    EXPECT_EQ(sample->nameTicket, QStringLiteral("禮券"));
    EXPECT_TRUE(sample->approved);
    EXPECT_FALSE(prints.sample(QStringLiteral("K1-00")).has_value());
    EXPECT_FALSE(prints.sample(QStringLiteral("k1-001")).has_value());
    EXPECT_FALSE(prints.sample(QString()).has_value());
}

// Both texts are trimmed and parsed as numbers, and last = first + count − 1. Any count below 1 or
// an unparsable text gives "". Nothing is capped or rounded: 9999999999 + 2 − 1 = 10000000000 and
// 1.5 + 2 − 1 = 2.5, leaving limits to validatePrintRange.
TEST(TicketPrintRange, LastSerialFollowsTheTexts) {
    const struct {
        const char* first;
        const char* count;
        const char* last;
    } cases[] = {
        {"1001", "250", "1250"}, {"1001", "1", "1001"},  {"1001", "0", ""},
        {"1001", "-3", ""},      {"", "5", ""},          {"12a", "5", ""},
        {"1001", "", ""},        {" 501 ", "10", "510"}, {"9999999999", "2", "10000000000"},
        {"1.5", "2", "2.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TicketPrints::NoTicketEnd(QString::fromUtf8(c.first), QString::fromUtf8(c.count)),
                  QString::fromUtf8(c.last))
            << c.first << " + " << c.count;
    }
}

// Cases follow the check order: sample, first serial, count, last serial, overlap, then quota. The
// fixture puts T0012-001 on 1…500 and K1-001 on 1100, and leaves K1-002 with a NULL approval.
TEST_P(TicketPrintsTest, PrintRangeChecksRefuseWithTheirMessages) {
    PrintVouchers(db(), t12_, 1, 500);  // T0012-001: 1 … 500
    PrintVouchers(db(), k1_, 1100, 1);  // K1-001: 1100
    const QString unapproved = AddSample(db(), QStringLiteral("K1"), 2, 100);
    db().ConnExecute(Statement(
        QStringLiteral("UPDATE OR_TicketForm SET VerifyApprove = NULL WHERE NoTicketForm = ?"),
        {unapproved}));
    // K1 remains 500,000 − 1,000 = 499,000: 499 vouchers of 1,000.
    const struct {
        const char* what;
        QString sample;
        const char* first;
        const char* count;
        PrintRangeField field;
        QString message;  // empty: passes
    } cases[] = {
        {"unknown sample", QStringLiteral("K1-777"), "501", "1", PrintRangeField::Sample,
         QStringLiteral("票樣編號不正確\r\n\r\n不存在此票樣編號：[K1-777] ")},
        {"empty sample", QString(), "501", "1", PrintRangeField::Sample,
         QStringLiteral("票樣編號不正確\r\n\r\n不存在此票樣編號：[] ")},
        {"not approved", unapproved, "501", "1", PrintRangeField::Sample,
         QStringLiteral("票樣編號不正確\r\n\r\n此票樣編號：[K1-002] 尚未核准，不允許列印")},
        {"no first serial", k1_, " ", "1", PrintRangeField::First,
         QStringLiteral("「禮卷序號（首)」輸入錯誤，請重新輸入")},
        {"first not a number", k1_, "5-1", "1", PrintRangeField::First,
         QStringLiteral("禮卷起始序號錯誤\r\n\r\n此禮卷序號：[ 5-1 ]並非數值格式，請重新輸入")},
        {"first with a fraction", k1_, "501.5", "1", PrintRangeField::First,
         QStringLiteral("禮卷起始序號錯誤\r\n\r\n此禮卷序號：[ 501.5 ]須為 1 至 9999999999 "
                        "之間的整數，請重新輸入")},
        {"first below 1", k1_, "0", "1", PrintRangeField::First,
         QStringLiteral("禮卷起始序號錯誤\r\n\r\n此禮卷序號：[ 0 ]須為 1 至 9999999999 "
                        "之間的整數，請重新輸入")},
        {"first printed", k1_, "250", "1", PrintRangeField::First,
         QStringLiteral("禮卷起始序號錯誤\r\n\r\n此禮卷序號：[ 250 ]已有列印紀錄，"
                        "並存在於票樣編號：[ T0012-001 ]的紀錄中")},
        {"no count", k1_, "501", "", PrintRangeField::Count,
         QStringLiteral("「連續張數」輸入錯誤，請重新輸入")},
        {"count 0", k1_, "501", "0", PrintRangeField::Count,
         QStringLiteral("「連續張數」輸入錯誤\r\n\r\n連續張數：[ 0 ]須為 1 至 9999 "
                        "之間的整數，請重新輸入")},
        {"count of letters", k1_, "501", "ab", PrintRangeField::Count,
         QStringLiteral("「連續張數」輸入錯誤\r\n\r\n連續張數：[ ab ]須為 1 至 9999 "
                        "之間的整數，請重新輸入")},
        {"count above the limit", k1_, "501", "10000", PrintRangeField::Count,
         QStringLiteral("「連續張數」輸入錯誤\r\n\r\n連續張數：[ 10000 ]須為 1 至 9999 "
                        "之間的整數，請重新輸入")},
        {"past the last serial", k1_, "9999999999", "2", PrintRangeField::Count,
         QStringLiteral("禮卷序號(尾)錯誤\r\n\r\n此禮卷序號：[ 10000000000 ]超過最大的禮卷序號 "
                        "9999999999，請減少連續張數")},
        {"last printed", k1_, "1001", "100", PrintRangeField::Count,
         QStringLiteral("禮卷序號(尾)錯誤\r\n\r\n此禮卷序號：[ 1100 ]已有列印紀錄，"
                        "並存在於票樣編號：[ K1-001 ]的紀錄中")},
        {"range overlaps a printed serial", k1_, "1001", "250", PrintRangeField::Count,
         QStringLiteral("禮卷序號首尾列印範圍不正確\r\n\r\n此禮卷序號的首尾列印連續範圍將與現有"
                        "列印紀錄重疊，被重疊的記錄存在於票樣編號：[ K1-001 ]中")},
        {"quota one voucher short", k1_, "501", "500", PrintRangeField::Count,
         QStringLiteral(
             "禮卷額度不足，不允許列印\r\n\r\n契約編號　　：K1\r\n本樣票卷價格：1,000\r\n"
             "預訂列印張數：500\r\n預訂支用總額：500,000\r\n目前剩餘額度：499,000")},
        {"issuer with more printed than approved", t12_, "501", "1", PrintRangeField::Count,
         QStringLiteral(
             "禮卷額度不足，不允許列印\r\n\r\n契約編號　　：T0012\r\n本樣票卷價格：500\r\n"
             "預訂列印張數：1\r\n預訂支用總額：500\r\n目前剩餘額度：-250,000")},
        {"quota exactly enough", k1_, "501", "499", PrintRangeField::Sample, QString()},
        {"range just below a printed serial", k1_, "1000", "100", PrintRangeField::Sample,
         QString()},
    };
    TicketPrints prints(db());
    // Worked ranges: 250 lies in T0012's 1…500, and 1001 + 100 − 1 = 1100 ends on K1's voucher.
    // 1001 + 250 − 1 = 1250 has free ends but spans 1100, and 1000 + 100 − 1 = 1099 stops just
    // below it. 500 × 1,000 = 500,000 exceeds the 499,000 left, while 499 fits exactly. T0012 has
    // 0 − 500 × 500 = −250,000 left.
    for (const auto& c : cases) {
        const PrintRangeCheck check = prints.validatePrintRange(
            {c.sample, QString::fromUtf8(c.first), QString::fromUtf8(c.count)});
        EXPECT_EQ(check.passed, c.message.isEmpty()) << c.what;
        EXPECT_EQ(check.message, c.message) << c.what;
        // The field only matters on refusal, so a passing case's Sample is never compared.
        if (!check.passed) {
            EXPECT_EQ(check.field, c.field) << c.what;
        }
    }

    // A pass returns the parsed numbers, last = 501 + 10 − 1 = 510, and the sample it looked up,
    // so the caller need not parse or query again.
    const PrintRangeCheck passed =
        prints.validatePrintRange({k1_, QStringLiteral("501"), QStringLiteral("10")});
    ASSERT_TRUE(passed.passed);
    EXPECT_EQ(passed.first, 501);
    EXPECT_EQ(passed.count, 10);
    EXPECT_EQ(passed.last, 510);
    EXPECT_EQ(passed.sample.noContract, QStringLiteral("K1"));
    EXPECT_EQ(passed.sample.amountTicket, 1000);
}

QUORVANE_INSTANTIATE_BACKENDS(TicketPrintsTest);

}  // namespace
}  // namespace quorvane
