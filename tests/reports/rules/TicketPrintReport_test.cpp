/*
 * Tests the voucher print report (TicketPrintReport::FormQuery) and the print-run report
 * (TicketTaskRows) against each backend. SetUp files three issuers, two samples and seven vouchers
 * directly into OR_TicketPrint through AddVoucher, placing print times on day and month boundaries
 * and nullifying one voucher. Queries go through the query helper, which reads the returned row
 * source to the end into a ReportTable. The cases compare serials, count, face-value total and any
 * swapped serial range against criteria given in field order. Other tests pin refusals, column
 * types and formats, totals beyond 32 bits, the run report's columns, and the caption and criteria
 * texts.
 */
#include "reports/rules/TicketPrintReport.h"
#include "reports/rules/TicketTaskReport.h"

#include "support/Fixtures.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

using test::AddIssuer;
using test::AddSample;

// A printed voucher as the print run and the nullification leave it.
struct Voucher {
    QString sample;
    qint64 serial = 0;
    QDateTime printed;
    bool active = true;
    qint64 checkCode = -1;  // -1: 1000000000000 + serial
};

// Writes one voucher row as printing and nullifying would leave it. A live voucher gets a null
// nullifier and nullify time; a nullified one is nullified by SUPER one day after it was printed.
// noItem is the sample item number the report shows in column 9.
void AddVoucher(Database& db, const Voucher& voucher, int noItem) {
    // A null QVariant that still carries the QDateTime type, bound as the nullify time of a live
    // voucher.
    const QVariant noTime(QMetaType::fromType<QDateTime>());
    db.ConnExecute(Statement(
        u"INSERT INTO OR_TicketPrint (NoTicket, NoTicketForm, NoItem, NoTicketCheck, Active, "
        u"IdUserPrint, TimePrint, IdUserNullify, TimeNullify) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {voucher.serial, voucher.sample, noItem,
         voucher.checkCode >= 0 ? voucher.checkCode : 1000000000000LL + voucher.serial,
         voucher.active ? 1 : 0, u"CLERK"_s, voucher.printed,
         voucher.active ? QVariant(QMetaType::fromType<QString>()) : QVariant(u"SUPER"_s),
         voucher.active ? noTime : QVariant(voucher.printed.addDays(1))}));
}

// Arguments follow TicketPrintCriteria's field order, and omitted ones stay empty strings.
TicketPrintCriteria Criteria(const QString& contract = {}, const QString& first = {},
                             const QString& last = {}, const QString& date1 = {},
                             const QString& date2 = {}, bool includeInActive = false) {
    return {contract, first, last, date1, date2, includeInActive};
}

// The time defaults to 10:00:00, the time the rows test expects to see printed.
QDateTime At(int year, int month, int day, int hour = 10, int minute = 0, int second = 0) {
    return {QDate(year, month, day), QTime(hour, minute, second)};
}

class TicketPrintReportTest : public test::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // K1 and T0012 get tax numbers; M305 gets none and has no vouchers.
        AddIssuer(db(), u"K1"_s, u"晨曦百貨股份有限公司"_s, u"23456789"_s);
        AddIssuer(db(), u"T0012"_s, u"福泰餐飲股份有限公司"_s, u"34567890"_s);
        AddIssuer(db(), u"M305"_s, u"海洋影城股份有限公司"_s);
        k1_ = AddSample(db(), u"K1"_s, 1, 1000);
        t12_ = AddSample(db(), u"T0012"_s, 1, 800);
        // The guarantee period is stored as text. "2025/1/31" is shown as 2025/01/31, so the
        // report parses it into a date.
        db().ConnExecute(
            Statement(u"UPDATE OR_TicketForm SET NameTicket = ?, DateBeginning = ?, "
                      u"DateEnd = ? WHERE NoTicketForm = ?"_s,
                      {u"百貨商品禮券"_s, u"2024/02/01"_s, u"2025/1/31"_s, k1_}));
        // T0012-001 was recorded without a guarantee period.
        db().ConnExecute(Statement(
            u"UPDATE OR_TicketForm SET NameTicket = ?, DateBeginning = '', DateEnd = NULL "
            u"WHERE NoTicketForm = ?"_s,
            {u"自助餐券"_s, t12_}));
        // Serial 42 uses check code 42 itself, while the others take 1000000000000 + serial.
        // Serial 100 falls on the last second of January, 150 on the first instant of February and
        // 200 on the first instant of January, to test whole-day bounds. Serial 201 is nullified.
        const std::vector<Voucher> vouchers = {
            {k1_, 42, At(2010, 1, 15), true, 42}, {k1_, 100, At(2010, 1, 31, 23, 59, 59)},
            {k1_, 150, At(2010, 2, 1, 0, 0, 0)},  {k1_, 200, At(2010, 1, 1, 0, 0, 0)},
            {k1_, 201, At(2010, 1, 20), false},   {t12_, 5, At(2010, 1, 10)},
            {t12_, 300, At(2010, 3, 1)},
        };
        // Item numbers run from 1 to 7 in this list's order, and the rows test reads them back in
        // column 9.
        int noItem = 0;
        for (const Voucher& voucher : vouchers) {
            AddVoucher(db(), voucher, ++noItem);
        }
    }

    // A query with its rows read to the end.
    struct Queried {
        TicketPrintResult result;
        ReportTable table;
    };
    // A refused query has no row source, so the table stays empty.
    Queried query(const TicketPrintCriteria& criteria) {
        Queried queried;
        queried.result = TicketPrintReport(db()).FormQuery(criteria);
        if (queried.result.rows) {
            queried.table = queried.result.rows->readAll();
        }
        return queried;
    }

    // Column 10 holds the serial.
    static std::vector<qint64> serials(const ReportTable& table) {
        std::vector<qint64> listed;
        for (int row = 0; row < table.rowCount(); ++row) {
            listed.push_back(table.wholeNumber(row, 10));
        }
        return listed;
    }

    QString k1_;
    QString t12_;
};

TEST_P(TicketPrintReportTest, CriteriaSelectTheVouchersAndTheTotalsCountTheSame) {
    struct Case {
        const char* name;
        TicketPrintCriteria criteria;
        std::vector<qint64> serials;  // by contract number, then serial
        qint64 total;
        std::optional<qint64> exchangedFirst;
    };
    // Live totals: K1's 42, 100, 150 and 200 at 1,000 each plus T0012's 5 and 300 at 800 each give
    // 4,000 + 1,600 = 5,600. A serial range is inclusive, so 100 to 200 keeps 100, 150 and 200 for
    // 3,000.
    const Case cases[] = {
        {"every issuer's live vouchers", Criteria(), {42, 100, 150, 200, 5, 300}, 5600, {}},
        {"one issuer", Criteria(u"K1"_s), {42, 100, 150, 200}, 4000, {}},
        {"a blank contract", Criteria(u"  "_s), {42, 100, 150, 200, 5, 300}, 5600, {}},
        {"an issuer without vouchers", Criteria(u"M305"_s), {}, 0, {}},
        {"a serial range", Criteria({}, u"100"_s, u"200"_s), {100, 150, 200}, 3000, {}},
        {"a first serial above the last is exchanged with it",
         Criteria({}, u"200"_s, u"100"_s),
         {100, 150, 200},
         3000,
         100},
        {"a last serial without a first sets no serial filter",
         Criteria({}, {}, u"100"_s),
         {42, 100, 150, 200, 5, 300},
         5600,
         {}},
        {"serials with spaces and leading zeros",
         Criteria({}, u" 0000000042 "_s, u"42"_s),
         {42},
         1000,
         {}},
        {"whole days: 31 Jan 23:59:59 in, 1 Feb 00:00:00 out",
         Criteria({}, {}, {}, u"2010/01/01"_s, u"2010/01/31"_s),
         {42, 100, 200, 5},
         3800,
         {}},
        {"dates typed with other separators",
         Criteria({}, {}, {}, u"2010-2-1"_s, u"2010.2.1"_s),
         {150},
         1000,
         {}},
        {"one date only: no date filter",
         Criteria({}, {}, {}, u"2010/01/01"_s, {}),
         {42, 100, 150, 200, 5, 300},
         5600,
         {}},
        {"a date that does not exist: no date filter",
         Criteria({}, {}, {}, u"2010/13/01"_s, u"2010/01/31"_s),
         {42, 100, 150, 200, 5, 300},
         5600,
         {}},
        {"dates the wrong way round",
         Criteria({}, {}, {}, u"2010/02/01"_s, u"2010/01/01"_s),
         {},
         0,
         {}},
        {"nullified vouchers included",
         Criteria(u"K1"_s, {}, {}, {}, {}, true),
         {42, 100, 150, 200, 201},
         5000,
         {}},
        {"every filter at once",
         Criteria(u"K1"_s, u"300"_s, u"100"_s, u"2010/01/16"_s, u"2010/01/31"_s, true),
         {100, 201},
         2000,
         100},
    };
    // The January range keeps 42, 100 (23:59:59 on the 31st), 200 and T0012's 5, for 3 × 1,000 +
    // 800 = 3,800, and drops 150 at 1 Feb 00:00. With every filter at once, 300/100 is swapped to
    // 100–300, the dates keep 16–31 January and nullified vouchers count, leaving 100 and 201 for
    // 2,000. Unlike serials, dates given the wrong way round are not swapped and match nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Queried queried = query(c.criteria);
        const TicketPrintResult& result = queried.result;
        EXPECT_FALSE(result.refused()) << result.refusal.toStdString();
        EXPECT_EQ(serials(queried.table), c.serials);
        EXPECT_EQ(result.count, static_cast<qint64>(c.serials.size()));
        EXPECT_EQ(result.faceValueTotal, c.total);
        EXPECT_EQ(result.exchangedFirst, c.exchangedFirst);
        // When the range was swapped, exchangedLast holds the first serial as typed, e.g. 200 for
        // the input 200/100, and exchangedFirst holds the typed last.
        if (c.exchangedFirst) {
            EXPECT_EQ(result.exchangedLast, c.criteria.noTicketBeginning.toLongLong());
        } else {
            EXPECT_FALSE(result.exchangedLast.has_value());
        }
    }
}

TEST_P(TicketPrintReportTest, RefusedCriteriaNameTheirFieldAndQueryNothing) {
    // Longer than any valid contract or serial, to show that excess length is refused rather than
    // passed to the query.
    const QString longText(10000, u'K');
    struct Case {
        const char* name;
        TicketPrintCriteria criteria;
        TicketPrintField field;
    };
    // The contract is validated before the serials, so "K9" with a bad first serial still names
    // the contract. A first serial needs a last, while a last alone is accepted. Serials take at
    // most 10 digits, so the 11-digit 12345678901 fails.
    const Case cases[] = {
        {"a contract that does not exist", Criteria(u"K9"_s), TicketPrintField::NoContract},
        {"a contract in another letter case", Criteria(u"k1"_s), TicketPrintField::NoContract},
        {"a space after the contract", Criteria(u"K1 "_s), TicketPrintField::NoContract},
        {"quotes in the contract", Criteria(u"K1' OR '1'='1"_s, u"1"_s, u"2"_s),
         TicketPrintField::NoContract},
        {"10,000 characters of contract", Criteria(longText), TicketPrintField::NoContract},
        {"the contract is checked first", Criteria(u"K9"_s, u"abc"_s),
         TicketPrintField::NoContract},
        {"letters in the first serial", Criteria({}, u"12A"_s, u"100"_s),
         TicketPrintField::NoTicketBeginning},
        {"more than 10 digits in the first serial", Criteria({}, u"12345678901"_s, u"1"_s),
         TicketPrintField::NoTicketBeginning},
        {"a quote in the first serial", Criteria({}, u"1'"_s, u"2"_s),
         TicketPrintField::NoTicketBeginning},
        {"10,000 characters of first serial", Criteria({}, longText, u"2"_s),
         TicketPrintField::NoTicketBeginning},
        {"a first serial without a last", Criteria(u"K1"_s, u"100"_s),
         TicketPrintField::NoTicketEnd},
        {"letters in the last serial", Criteria({}, u"100"_s, u"2OO"_s),
         TicketPrintField::NoTicketEnd},
        {"more than 10 digits in the last serial", Criteria({}, u"1"_s, u"99999999999"_s),
         TicketPrintField::NoTicketEnd},
        {"a fraction in the last serial", Criteria({}, u"1"_s, u"2.5"_s),
         TicketPrintField::NoTicketEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TicketPrintResult result = TicketPrintReport(db()).FormQuery(c.criteria);
        EXPECT_TRUE(result.refused());
        EXPECT_EQ(result.field, c.field);
        // Each refused field gets its own message naming that field.
        EXPECT_EQ(result.refusal, c.field == TicketPrintField::NoContract
                                      ? u"「契約編號」輸入不正確，請重新輸入"_s
                                  : c.field == TicketPrintField::NoTicketBeginning
                                      ? u"「票卷流水號（首）」輸入不正確，請重新輸入"_s
                                      : u"「票卷流水號（尾）」輸入不正確，請重新輸入"_s);
        EXPECT_EQ(result.rows, nullptr);
        EXPECT_EQ(result.count, 0);
        EXPECT_EQ(result.faceValueTotal, 0);
    }
    // The refusals add or remove no voucher, and openUnits() still reports none left open.
    EXPECT_EQ(test::CountRows(db(), u"OR_TicketPrint"_s), 7);
    EXPECT_EQ(db().openUnits(), 0);
}

TEST_P(TicketPrintReportTest, RowsCarryTheReportsColumnsTypedAndFormatted) {
    TicketPrintCriteria criteria;
    criteria.includeInActive = true;
    // With nullified vouchers included, all seven rows come back.
    const ReportTable table = query(criteria).table;
    ASSERT_EQ(table.rowCount(), 7);
    QStringList captions;
    for (const ReportColumn& column : table.columns()) {
        captions << column.caption;
    }
    EXPECT_EQ(captions,
              (QStringList{u"查詢項次"_s, u"票樣編號"_s, u"客戶統編"_s, u"公司名稱"_s,
                           u"契約編號"_s, u"信託保證期間起"_s, u"信託保證期間訖"_s, u"商品名稱"_s,
                           u"票卷價格"_s, u"票樣項次"_s, u"票卷流水號"_s, u"禮卷識別碼"_s,
                           u"作廢"_s, u"列印人員"_s, u"列印時間"_s, u"作廢人員"_s, u"作廢時間"_s}));

    const auto shown = [&table](int row) {
        QStringList texts;
        for (int column = 0; column < table.columnCount(); ++column) {
            texts << table.text(row, column);
        }
        return texts;
    };
    // Rows by contract and serial; the query's item numbers count by serial alone, so
    // T0012's serial 5 is item 1.
    EXPECT_EQ(shown(0),
              (QStringList{u"2"_s, u"K1-001"_s, u"23456789"_s, u"晨曦百貨股份有限公司"_s, u"K1"_s,
                           u"2024/02/01"_s, u"2025/01/31"_s, u"百貨商品禮券"_s, u"1000"_s, u"1"_s,
                           u"0000000042"_s, u"0000000000042"_s, QString(), u"CLERK"_s,
                           u"2010/01/15 10:00:00"_s, QString(), QString()}));
    // The nullified row shows 作廢, the nullifier and a nullify time one day after printing, as
    // AddVoucher wrote them.
    EXPECT_EQ(shown(4),
              (QStringList{u"6"_s, u"K1-001"_s, u"23456789"_s, u"晨曦百貨股份有限公司"_s, u"K1"_s,
                           u"2024/02/01"_s, u"2025/01/31"_s, u"百貨商品禮券"_s, u"1000"_s, u"5"_s,
                           u"0000000201"_s, u"1000000000201"_s, u"作廢"_s, u"CLERK"_s,
                           u"2010/01/20 10:00:00"_s, u"SUPER"_s, u"2010/01/21 10:00:00"_s}));
    // T0012's empty-string and null guarantee dates both show as blank, and its padded check code
    // comes from 1000000000000 + 5.
    EXPECT_EQ(shown(5),
              (QStringList{u"1"_s, u"T0012-001"_s, u"34567890"_s, u"福泰餐飲股份有限公司"_s,
                           u"T0012"_s, QString(), QString(), u"自助餐券"_s, u"800"_s, u"6"_s,
                           u"0000000005"_s, u"1000000000005"_s, QString(), u"CLERK"_s,
                           u"2010/01/10 10:00:00"_s, QString(), QString()}));
    // Values as they are, for the grid's sort and the export.
    EXPECT_EQ(table.value(0, 5), QVariant(QDate(2024, 2, 1)));
    EXPECT_EQ(table.value(0, 14), QVariant(At(2010, 1, 15)));
    EXPECT_EQ(table.value(0, 11), QVariant::fromValue<qlonglong>(42));

    // The export's formats and the grid's widths.
    struct Format {
        int column;
        CellType type;
        QString format;
        int width;
    };
    // The date columns carry a width of 0; the other columns carry their widths in twips. The
    // face-value column is an Integer without a number format.
    const Format formats[] = {
        {0, CellType::Integer, {}, 1100},
        {5, CellType::Date, u"[$-404]emmdd;@"_s, 0},
        {6, CellType::Date, u"[$-404]emmdd;@"_s, 0},
        {8, CellType::Integer, {}, 1050},
        {10, CellType::Integer, u"0000000000"_s, 1600},
        {11, CellType::Integer, u"0000000000000"_s, 1600},
        {14, CellType::Time, u"yyyy/mm/dd HH:MM:SS"_s, 1900},
        {16, CellType::Time, u"yyyy/mm/dd HH:MM:SS"_s, 1900},
        {3, CellType::Text, {}, 2000},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.column);
        EXPECT_EQ(table.column(f.column).type, f.type);
        EXPECT_EQ(table.column(f.column).numberFormat, f.format);
        EXPECT_EQ(table.column(f.column).widthTwips, f.width);
    }
    // Seventeen columns in all, matching the captions checked above.
    EXPECT_EQ(TicketPrintReport::Columns().size(), 17);
}

TEST_P(TicketPrintReportTest, FaceValueTotalsGoBeyond32Bits) {
    AddIssuer(db(), u"B1"_s, u"大額公司"_s);
    const QString sample = AddSample(db(), u"B1"_s, 1, 2000000000);
    for (int i = 0; i < 3; ++i) {
        // Serials 9,000,000,000 to 9,000,000,002 exceed 32 bits, as does the total 3 ×
        // 2,000,000,000 = 6,000,000,000.
        AddVoucher(db(), {sample, 9000000000LL + i, At(2011, 5, 5)}, i + 1);
    }
    const Queried queried = query(Criteria(u"B1"_s));
    EXPECT_EQ(queried.result.count, 3);
    EXPECT_EQ(queried.result.faceValueTotal, 6000000000LL);
    // A ten-digit serial needs no zero padding.
    EXPECT_EQ(queried.table.text(2, 10), u"9000000002"_s);
}

TEST_P(TicketPrintReportTest, TheTaskReportListsEveryRunWithItsVouchersAndUnfinishedJobs) {
    // Each run starts start.addSecs(run) seconds later, giving 09:30:15 and 09:30:16.
    const QDateTime start = At(2024, 3, 5, 9, 30, 15);
    for (int run = 0; run < 2; ++run) {
        // Run 0 ends at start + 60 s with actual end 502 and the complete flag set. Run 1 has a
        // null end time, actual end and complete flag, and these show as blanks.
        db().ConnExecute(Statement(
            u"INSERT INTO ST_TicketTask (IdUser, IdUserOS, TimeTaskStart, TimeTaskEnd, "
            u"NoTicketForm, NoTicketBeginning, NoTicketEndOriginal, NoTicketEndActual, "
            u"TaskComplete, NameClientName, NameClientIP, NamePrinterDevice) "
            u"VALUES ('CLERK', 'clerk', ?, ?, ?, 501, 503, ?, ?, 'QV-WS-01', '10.0.0.5', "
            u"'禮卷印表機')"_s,
            {start.addSecs(run),
             run == 0 ? QVariant(start.addSecs(60)) : QVariant(QMetaType::fromType<QDateTime>()),
             run == 0 ? k1_ : t12_,
             run == 0 ? QVariant(502) : QVariant(QMetaType::fromType<qint64>()),
             run == 0 ? QVariant(1) : QVariant(QMetaType::fromType<int>())}));
    }
    // The first run recorded two vouchers: one job completed, one aborted.
    db().ConnExecute(
        Statement(u"UPDATE OR_TicketPrint SET IdTicketTask = 1, StatePrintJob = "
                  u"CASE NoTicket WHEN 42 THEN 'completed' ELSE 'aborted' END "
                  u"WHERE NoTicket IN (42, 100)"_s));

    // The per-run counts come from the two voucher rows tied to task 1. Both are recorded and one
    // is aborted, giving 2 and 1 in the last two columns, while run 2 has none and shows 0 and 0.
    const ReportTable table = TicketTaskRows(db());
    ASSERT_EQ(table.rowCount(), 2);
    QStringList captions;
    for (const ReportColumn& column : table.columns()) {
        captions << column.caption;
    }
    EXPECT_EQ(
        captions,
        (QStringList{
            u"作業編號"_s,   u"列印人員"_s,       u"作業系統使用者"_s, u"開始時間"_s,
            u"結束時間"_s,   u"票樣編號"_s,       u"契約編號"_s,       u"發行業者"_s,
            u"起始流水號"_s, u"預定終止流水號"_s, u"實際終止流水號"_s, u"列印"_s,
            u"儲存"_s,       u"作廢"_s,           u"完成"_s,           u"電腦名稱"_s,
            u"IP位址"_s,     u"印表機"_s,         u"列印張數"_s,       u"未完成列印工作張數"_s}));
    const auto shown = [&table](int row) {
        QStringList texts;
        for (int column = 0; column < table.columnCount(); ++column) {
            texts << table.text(row, column);
        }
        return texts;
    };
    // Serials 501, 503 and 502 appear zero-padded to ten digits.
    EXPECT_EQ(shown(0), (QStringList{u"1"_s,
                                     u"CLERK"_s,
                                     u"clerk"_s,
                                     u"2024/03/05 09:30:15"_s,
                                     u"2024/03/05 09:31:15"_s,
                                     u"K1-001"_s,
                                     u"K1"_s,
                                     u"晨曦百貨股份有限公司"_s,
                                     u"0000000501"_s,
                                     u"0000000503"_s,
                                     u"0000000502"_s,
                                     u"1"_s,
                                     u"1"_s,
                                     u"0"_s,
                                     u"1"_s,
                                     u"QV-WS-01"_s,
                                     u"10.0.0.5"_s,
                                     u"禮卷印表機"_s,
                                     u"2"_s,
                                     u"1"_s}));
    // A run that never reached its end.
    EXPECT_EQ(shown(1),
              (QStringList{u"2"_s,          u"CLERK"_s,      u"clerk"_s, u"2024/03/05 09:30:16"_s,
                           QString(),       u"T0012-001"_s,  u"T0012"_s, u"福泰餐飲股份有限公司"_s,
                           u"0000000501"_s, u"0000000503"_s, QString(),  u"1"_s,
                           u"1"_s,          u"0"_s,          QString(),  u"QV-WS-01"_s,
                           u"10.0.0.5"_s,   u"禮卷印表機"_s, u"0"_s,     u"0"_s}));
    // The start time is a typed Time value equal to the inserted QDateTime.
    EXPECT_EQ(table.column(3).type, CellType::Time);
    EXPECT_EQ(table.value(0, 3), QVariant(start));
}

TEST(TicketPrintReportTexts, CaptionAndCriteriaInWords) {
    // The total is written with thousands separators after a dollar sign and ends with a period
    // and a space. A zero total and empty issuer text still keep this layout.
    EXPECT_EQ(
        TicketPrintReport::Caption(u"D3-票卷發行查詢報表"_s, u"（所有發行業者）"_s, 6,
                                   6000000000LL),
        u"D3-票卷發行查詢報表：（所有發行業者）／查詢共 6 筆票卷紀錄／小計發行 $6,000,000,000. "_s);
    EXPECT_EQ(TicketPrintReport::Caption(u"D3-票卷發行查詢報表"_s, QString(), 0, 0),
              u"D3-票卷發行查詢報表：／查詢共 0 筆票卷紀錄／小計發行 $0. "_s);

    struct Case {
        TicketPrintCriteria criteria;
        QString name;
        QString text;
    };
    // Parts are joined with full-width spaces. Dates are rewritten as yyyy/MM/dd, so 2010/1/1
    // becomes 2010/01/01, and the include flag adds 包含作廢票卷. In the third case, the lone last
    // serial is not named either.
    const Case cases[] = {
        {Criteria(), u"（所有發行業者）"_s, u"發行業者：（所有發行業者）"_s},
        {Criteria(u"K1"_s, u"100"_s, u"200"_s, u"2010/1/1"_s, u"2010/01/31"_s, true),
         u"晨曦百貨股份有限公司"_s,
         u"發行業者：晨曦百貨股份有限公司　票卷區間：100 ～ 200　列印日期：2010/01/01 ～ "
         u"2010/01/31　包含作廢票卷"_s},
        // Dates the query does not take are not named.
        {Criteria({}, {}, u"100"_s, u"2010/13/01"_s, u"2010/01/31"_s), u"（所有發行業者）"_s,
         u"發行業者：（所有發行業者）"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TicketPrintReport::CriteriaText(c.criteria, c.name), c.text);
    }
}

// Runs every TEST_P above once for each backend the macro sets up.
QUORVANE_INSTANTIATE_BACKENDS(TicketPrintReportTest);

}  // namespace
}  // namespace quorvane
