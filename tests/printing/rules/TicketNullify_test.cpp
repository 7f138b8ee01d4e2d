/*
 * Tests the rules for nullifying printed vouchers, pure ones first and then database-backed ones.
 * ParseSerial turns typed text into a serial or a named problem, and the text helpers build the
 * dialog strings. ValidateNullifyRange checks sample, first serial, count and last serial in a
 * fixed order without writing anything. TicketNullifier::TicketsNullify checks the numeric range
 * again and then sets Active = 0, the user and one server time on the sample's printed vouchers in
 * it. Every fixture test runs once per backend, and the final test puts two connections on one
 * database to show the second writer waits for the first's lock.
 */
#include "printing/rules/TicketNullify.h"

#include "core/Failure.h"
#include "support/Fixtures.h"
#include "support/TestDatabase.h"
#include "support/Workstation.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

using test::AddApplication;
using test::AddIssuer;
using test::AddSample;
using test::Application;
using test::ChangedColumns;
using test::CountRows;
using test::kClerk;
using test::kSupervisor;
using test::PrintVouchers;
using test::StoredRow;
using test::Verdict;

// ---------------------------------------------------------------------------------------------
// Serials as typed.

struct SerialCase {
    QString typed;
    // The expected outcome; value is compared only when this is None.
    SerialProblem problem;
    qint64 value;
};

// The accepted inputs show surrounding spaces, leading zeros, a plus sign and an all-zero fraction
// are allowed, within 1 to 9999999999. Fraction is decided before sign, so "-0.5" is Fraction, not
// BelowOne. Any run of digits past ten is TooLarge, even 26 of them. Exponents, inner spaces,
// separators and full-width digits are NotNumeric.
TEST(ParseSerial, TakesWholeSerialsExactlyAndNamesWhatIsWrongWithAnythingElse) {
    const std::vector<SerialCase> cases = {
        {u"103"_s, SerialProblem::None, 103},
        {u"  103 "_s, SerialProblem::None, 103},
        {u"0000000103"_s, SerialProblem::None, 103},
        {u"+103"_s, SerialProblem::None, 103},
        {u"103.000"_s, SerialProblem::None, 103},
        {u"1"_s, SerialProblem::None, 1},
        {u"9999999999"_s, SerialProblem::None, 9999999999LL},
        {u"00009999999999"_s, SerialProblem::None, 9999999999LL},
        {u"103.5"_s, SerialProblem::Fraction, 0},
        {u"103.0000001"_s, SerialProblem::Fraction, 0},
        {u".5"_s, SerialProblem::Fraction, 0},
        {u"-0.5"_s, SerialProblem::Fraction, 0},
        {u"0"_s, SerialProblem::BelowOne, 0},
        {u"0.0"_s, SerialProblem::BelowOne, 0},
        {u"-3"_s, SerialProblem::BelowOne, 0},
        {u"10000000000"_s, SerialProblem::TooLarge, 0},
        {u"99999999999999999999999999"_s, SerialProblem::TooLarge, 0},
        {u""_s, SerialProblem::NotNumeric, 0},
        {u"   "_s, SerialProblem::NotNumeric, 0},
        {u"abc"_s, SerialProblem::NotNumeric, 0},
        {u"1e3"_s, SerialProblem::NotNumeric, 0},
        {u"1 03"_s, SerialProblem::NotNumeric, 0},
        {u"1,003"_s, SerialProblem::NotNumeric, 0},
        {u"10-3"_s, SerialProblem::NotNumeric, 0},
        {u"-"_s, SerialProblem::NotNumeric, 0},
        {u"."_s, SerialProblem::NotNumeric, 0},
        {u"１０３"_s, SerialProblem::NotNumeric, 0},  // full-width digits
    };
    for (const SerialCase& c : cases) {
        const SerialValue parsed = ParseSerial(c.typed);
        EXPECT_EQ(parsed.problem, c.problem) << c.typed.toStdString();
        // A failed parse's value is left unchecked.
        if (c.problem == SerialProblem::None) {
            EXPECT_EQ(parsed.value, c.value) << c.typed.toStdString();
        }
    }
}

TEST(NullifyTexts, QuestionAndClosingTexts) {
    // Serials are zero-padded to ten digits and the count, last - first + 1, is right-aligned in
    // ten columns: 103 to 105 gives nine spaces and "3".
    const QString question = NullifyQuestionText(103, 105);
    EXPECT_EQ(question,
              u"確認作廢以下票卷？\r\n\r\n票卷流水號(首)：0000000103\r\n"
              u"票卷流水號(尾)：0000000105\r\n總計張數　　　：         3"_s);
    // The widest range fills both fields exactly, with a count of 9999999999.
    EXPECT_EQ(NullifyQuestionText(1, 9999999999LL),
              u"確認作廢以下票卷？\r\n\r\n票卷流水號(首)：0000000001\r\n"
              u"票卷流水號(尾)：9999999999\r\n總計張數　　　：9999999999"_s);
    EXPECT_EQ(NullifyClosingText(103, 105, 3), u"作廢完成\r\n\r\n已作廢 3 筆紀錄"_s);
    // Nothing of the sample in the range: the box shows the question again.
    EXPECT_EQ(NullifyClosingText(103, 105, 0), question);
    EXPECT_EQ(NullifyCancelledText(), u"使用者已取消作業"_s);
    EXPECT_EQ(kNullifyTitle, u"票卷作廢"_s);
    EXPECT_EQ(kNullifyCheckTitle, u"作廢"_s);
}

// ---------------------------------------------------------------------------------------------
// On a database: issuer K1 with quota 100,000 approved; sample K1-001 (face value 1,000) has
// serials 101 to 110 printed, sample K1-002 (face value 500) has 116 to 120; 111 to 115 are not
// printed.

class TicketNullifyTest : public test::BackendTest {
protected:
    // Each test starts from this state; the gap 111 to 115 is what the range checks must catch.
    void SetUp() override {
        BackendTest::SetUp();
        AddIssuer(db(), u"K1"_s, u"晨曦百貨股份有限公司"_s);
        AddApplication(db(), Application(u"K1"_s, 1, 100000, Verdict::Approved));
        sampleA_ = AddSample(db(), u"K1"_s, 1, 1000);
        sampleB_ = AddSample(db(), u"K1"_s, 2, 500);
        // PrintVouchers takes a first serial and a count, so this prints 101 to 110.
        PrintVouchers(db(), sampleA_, 101, 10);
        PrintVouchers(db(), sampleB_, 116, 5);
    }

    // Looks a voucher up by serial alone, which works because no two samples here share a serial.
    QSqlRecord voucher(qint64 serial) {
        return StoredRow(db(), u"OR_TicketPrint"_s, u"NoTicket"_s, serial);
    }

    // The serials of the sample with Active = 0.
    std::set<qint64> nullified(const QString& sample) {
        std::set<qint64> serials;
        UnitOfWork unit(db());
        QSqlQuery rows =
            db().Query(Statement(u"SELECT NoTicket FROM OR_TicketPrint "
                                 u"WHERE NoTicketForm = ? AND Active = 0"_s,
                                 {sample}));
        while (rows.next()) {
            serials.insert(rows.value(0).toLongLong());
        }
        return serials;
    }

    // Before any nullifying this reads 10 x 1,000 + 5 x 500 = 12,500.
    qint64 usedQuota() {
        return db().LookupInt64(
            Statement(u"SELECT AmountTicketPrint FROM v_BF_Customer_ApproveAmount_TicketPrint "
                      u"WHERE NoContract = 'K1'"_s));
    }
    // Approved quota less used: 100,000 - 12,500 = 87,500 at the start.
    qint64 remainingQuota() {
        return db().LookupInt64(
            Statement(u"SELECT AmountRemain FROM v_BF_Customer_ApproveAmount_TicketPrint "
                      u"WHERE NoContract = 'K1'"_s));
    }

    // A fresh nullifier per call; the clerk is the default user.
    NullifyOutcome nullify(const QString& sample, qint64 first, qint64 last,
                           const User& user = kClerk) {
        return TicketNullifier(db()).TicketsNullify(sample, first, last, user);
    }

    QString sampleA_;
    QString sampleB_;
};

struct RangeCase {
    const char* what;
    QString sample;
    QString first;
    QString count;
    QString last;
    QString message;  // empty: the range passes
    // The input the message points the user at; None for sample errors, for a gap, and for a
    // passing range.
    NullifyField field;
    // Checked only when the range passes.
    qint64 passedFirst;
    qint64 passedLast;
};

// The cases trace the check order. An unknown sample wins even with every other box empty. The
// first serial is checked for emptiness, format, fraction, bounds, and then for having been
// printed, before the count is looked at. The last serial then gets format, bounds, printed, and
// not-below-first checks, and a gap inside the range comes last. Messages echo the typed text as
// it stands when it fails format, but show the parsed number once it parses, so "000111" appears
// as 111.
TEST_P(TicketNullifyTest, RangeChecksRunInOrderWithTheirMessages) {
    const QString a = sampleA_;
    const QString notNumeric = u" ]並非數值格式，請重新輸入"_s;
    const QString bounds = u"禮卷序號須為 1 至 9999999999 的整數，請重新輸入"_s;
    const std::vector<RangeCase> cases = {
        {"an unknown sample, before every other check", u"K9-001"_s, u""_s, u""_s, u""_s,
         u"票樣編號不正確\r\n\r\n不存在此票樣編號：[K9-001] "_s, NullifyField::None, 0, 0},
        {"no sample", u""_s, u"103"_s, u"3"_s, u"105"_s,
         u"票樣編號不正確\r\n\r\n不存在此票樣編號：[] "_s, NullifyField::None, 0, 0},
        {"no first serial", a, u""_s, u"3"_s, u""_s, u"「禮卷序號（首)」輸入錯誤，請重新輸入"_s,
         NullifyField::First, 0, 0},
        {"a first serial that is not a number", a, u"1O3"_s, u"3"_s, u""_s,
         u"禮卷起始序號錯誤\r\n\r\n此禮卷序號：[ 1O3"_s + notNumeric, NullifyField::First, 0, 0},
        {"a first serial of spaces", a, u"  "_s, u"3"_s, u""_s,
         u"禮卷起始序號錯誤\r\n\r\n此禮卷序號：[   "_s + notNumeric, NullifyField::First, 0, 0},
        {"a first serial with a fraction", a, u"103.5"_s, u"3"_s, u"105.5"_s,
         u"禮卷起始序號錯誤\r\n\r\n此禮卷序號：[ 103.5 ]含有小數，"_s + bounds, NullifyField::First,
         0, 0},
        {"a first serial of 0", a, u"0"_s, u"3"_s, u"2"_s,
         u"禮卷起始序號錯誤\r\n\r\n此禮卷序號：[ 0 ]小於 1，"_s + bounds, NullifyField::First, 0,
         0},
        {"a negative first serial", a, u"-5"_s, u"3"_s, u"-3"_s,
         u"禮卷起始序號錯誤\r\n\r\n此禮卷序號：[ -5 ]小於 1，"_s + bounds, NullifyField::First, 0,
         0},
        {"a first serial beyond ten digits", a, u"10000000000"_s, u"1"_s, u"10000000000"_s,
         u"禮卷起始序號錯誤\r\n\r\n此禮卷序號：[ 10000000000 ]大於 9999999999，"_s + bounds,
         NullifyField::First, 0, 0},
        {"a first serial not printed, before the count", a, u"111"_s, u""_s, u""_s,
         u"禮卷起始序號錯誤\r\n\r\n此禮卷序號：[ 111 ]尚未有列印紀錄"_s, NullifyField::First, 0, 0},
        {"a first serial with leading zeros is named by its number", a, u"000111"_s, u"1"_s,
         u"111"_s, u"禮卷起始序號錯誤\r\n\r\n此禮卷序號：[ 111 ]尚未有列印紀錄"_s,
         NullifyField::First, 0, 0},
        {"a count of spaces", a, u"103"_s, u"   "_s, u""_s, u"「連續張數」輸入錯誤，請重新輸入"_s,
         NullifyField::Count, 0, 0},
        {"a count of 0 leaves no last serial", a, u"103"_s, u"0"_s, u""_s,
         u"禮卷序號(尾)錯誤\r\n\r\n此禮卷序號：[ "_s + notNumeric, NullifyField::Count, 0, 0},
        {"a last serial beyond ten digits", a, u"103"_s, u"1"_s, u"99999999999"_s,
         u"禮卷序號(尾)錯誤\r\n\r\n此禮卷序號：[ 99999999999 ]大於 9999999999，"_s + bounds,
         NullifyField::Count, 0, 0},
        {"a last serial not printed", a, u"101"_s, u"15"_s, u"115"_s,
         u"禮卷序號(尾)錯誤\r\n\r\n此禮卷序號：[ 115 ]尚未有列印紀錄"_s, NullifyField::Count, 0, 0},
        {"a last serial below the first", a, u"105"_s, u"3"_s, u"103"_s,
         u"禮卷序號首尾列印範圍不正確\r\n\r\n禮卷序號(尾)：[ 103 ]小於禮卷序號(首)：[ 105 ]，"
         u"請重新輸入連續張數"_s,
         NullifyField::Count, 0, 0},
        {"a gap of unprinted serials inside the range", a, u"101"_s, u"20"_s, u"120"_s,
         u"禮卷序號首尾列印範圍不正確\r\n\r\n此禮卷序號的首尾連續範圍包含尚未有列印紀錄的票卷"_s,
         NullifyField::None, 0, 0},
        {"a printed range of the sample", a, u"103"_s, u"3"_s, u"105"_s, u""_s, NullifyField::None,
         103, 105},
        {"one voucher, typed with zeros and spaces", a, u" 0000000110"_s, u"1"_s, u"110"_s, u""_s,
         NullifyField::None, 110, 110},
        {"a range printed under another sample passes", a, u"116"_s, u"3"_s, u"118"_s, u""_s,
         NullifyField::None, 116, 118},
    };
    // Every failure carries the dialog title; a pass carries an empty title and the parsed range.
    for (const RangeCase& c : cases) {
        const NullifyRangeCheck check =
            ValidateNullifyRange(db(), c.sample, c.first, c.count, c.last);
        EXPECT_EQ(check.message, c.message) << c.what;
        EXPECT_EQ(check.field, c.field) << c.what;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(check.passed()) << c.what;
            EXPECT_TRUE(check.title.isEmpty()) << c.what;
            EXPECT_EQ(check.first, c.passedFirst) << c.what;
            EXPECT_EQ(check.last, c.passedLast) << c.what;
        } else {
            EXPECT_FALSE(check.passed()) << c.what;
            EXPECT_EQ(check.title, u"作廢"_s) << c.what;
        }
    }
    // Running all cases wrote nothing, so the checks are read-only.
    EXPECT_TRUE(nullified(sampleA_).empty()) << "a check wrote something";
}

TEST_P(TicketNullifyTest, NullifiedVouchersAreStillSeenAsPrintedByTheChecks) {
    // The extra 0 fills the gap with vouchers the test name calls nullified; 101 to 120 then has
    // no unprinted serial and passes.
    PrintVouchers(db(), sampleA_, 111, 5, 0);
    EXPECT_TRUE(ValidateNullifyRange(db(), sampleA_, u"101"_s, u"20"_s, u"120"_s).passed());
}

// A nullify changes exactly Active, IdUserNullify and TimeNullify on the sample's vouchers in
// range and touches nothing else.
TEST_P(TicketNullifyTest, NullifiesThreeOfTenAndMovesThemFromPrintedToNullified) {
    const QSqlRecord before = voucher(104);
    // Server times taken before and after bound the stamp.
    const QDateTime startedAt = db().GetServerTime();
    const NullifyOutcome outcome = nullify(sampleA_, 103, 105);
    const QDateTime endedAt = db().GetServerTime();
    ASSERT_TRUE(outcome.refusal.isEmpty()) << outcome.refusal.toStdString();
    EXPECT_EQ(outcome.nullified, 3);
    EXPECT_EQ(NullifyClosingText(103, 105, outcome.nullified),
              u"作廢完成\r\n\r\n已作廢 3 筆紀錄"_s);
    EXPECT_EQ(nullified(sampleA_), (std::set<qint64>{103, 104, 105}));

    const QSqlRecord after = voucher(104);
    // ChangedColumns gives lower-case column names.
    EXPECT_EQ(ChangedColumns(before, after),
              (std::set<std::string>{"active", "idusernullify", "timenullify"}));
    EXPECT_EQ(FieldText(after, u"IdUserNullify"_s), kClerk.IdUser);
    const QDateTime stamped = FieldDateTime(after, u"TimeNullify"_s);
    EXPECT_LE(startedAt, stamped);
    EXPECT_LE(stamped, endedAt);
    // All three carry the one time of the statement.
    EXPECT_EQ(FieldDateTime(voucher(103), u"TimeNullify"_s), stamped);
    EXPECT_EQ(FieldDateTime(voucher(105), u"TimeNullify"_s), stamped);
    for (const qint64 untouched : {101, 102, 106, 110}) {
        EXPECT_EQ(FieldLong(voucher(untouched), u"Active"_s), 1) << untouched;
        EXPECT_TRUE(voucher(untouched).value(u"IdUserNullify"_s).isNull()) << untouched;
    }
    // 10 + 5 rows still: nullifying updates rows and neither adds nor removes any.
    EXPECT_EQ(CountRows(db(), u"OR_TicketPrint"_s), 15);
}

// With 111 to 115 filled under sample B, 103 to 113 has no gap and passes, but only sample A's 103
// to 110 are written. 104, already nullified by the supervisor, counts again and takes the clerk's
// stamp, while B's 112 stays as it was.
TEST_P(TicketNullifyTest, ARangeWithNullifiedAndOtherSamplesVouchersRenewsOnlyTheSamplesOwn) {
    PrintVouchers(db(), sampleB_, 111, 5);  // the gap filled under the other sample
    ASSERT_EQ(nullify(sampleA_, 104, 104, kSupervisor).nullified, 1);
    const QDateTime firstNullify = FieldDateTime(voucher(104), u"TimeNullify"_s);
    const QSqlRecord otherSampleBefore = voucher(112);

    const NullifyOutcome outcome = nullify(sampleA_, 103, 113);
    ASSERT_TRUE(outcome.refusal.isEmpty()) << outcome.refusal.toStdString();
    // 103 to 110 of the sample, 104 among them set again; 111 to 113 are the other sample's.
    EXPECT_EQ(outcome.nullified, 8);
    EXPECT_EQ(nullified(sampleA_), (std::set<qint64>{103, 104, 105, 106, 107, 108, 109, 110}));
    EXPECT_TRUE(nullified(sampleB_).empty());
    EXPECT_TRUE(ChangedColumns(otherSampleBefore, voucher(112)).empty());
    EXPECT_EQ(FieldText(voucher(104), u"IdUserNullify"_s), kClerk.IdUser);
    EXPECT_LE(firstNullify, FieldDateTime(voucher(104), u"TimeNullify"_s));
}

// Already-nullified vouchers are not skipped: the count stays 3 and user and time are stamped
// anew.
TEST_P(TicketNullifyTest, NullifyingTheSameRangeAgainReportsItAgainWithTheNewUser) {
    ASSERT_EQ(nullify(sampleA_, 103, 105, kClerk).nullified, 3);
    const QDateTime firstTime = FieldDateTime(voucher(103), u"TimeNullify"_s);
    const NullifyOutcome again = nullify(sampleA_, 103, 105, kSupervisor);
    EXPECT_EQ(again.nullified, 3);
    EXPECT_EQ(nullified(sampleA_), (std::set<qint64>{103, 104, 105}));
    for (const qint64 serial : {103, 104, 105}) {
        EXPECT_EQ(FieldText(voucher(serial), u"IdUserNullify"_s), kSupervisor.IdUser) << serial;
        EXPECT_LE(firstTime, FieldDateTime(voucher(serial), u"TimeNullify"_s)) << serial;
    }
}

// 116 to 118 pass the checks as printed, yet belong to sample B, so no row of A matches and
// nothing is refused or written.
TEST_P(TicketNullifyTest, ARangeOfAnotherSampleChangesNothingAndClosesWithTheQuestion) {
    const QSqlRecord before = voucher(117);
    const NullifyOutcome outcome = nullify(sampleA_, 116, 118);
    EXPECT_TRUE(outcome.refusal.isEmpty());
    EXPECT_EQ(outcome.nullified, 0);
    // A zero count makes the closing text fall back to the question.
    EXPECT_EQ(NullifyClosingText(116, 118, outcome.nullified), NullifyQuestionText(116, 118));
    EXPECT_TRUE(ChangedColumns(before, voucher(117)).empty());
    EXPECT_TRUE(nullified(sampleB_).empty());
}

// The view counts only active vouchers, so each nullified one frees its face value from the used
// amount.
TEST_P(TicketNullifyTest, NullifiedVouchersFreeTheirFaceValueOfTheQuotaOnce) {
    // 10 x 1,000 + 5 x 500 printed.
    ASSERT_EQ(usedQuota(), 12500);
    ASSERT_EQ(remainingQuota(), 87500);
    ASSERT_EQ(nullify(sampleA_, 103, 105).nullified, 3);
    EXPECT_EQ(usedQuota(), 9500);
    EXPECT_EQ(remainingQuota(), 90500);
    // Setting them again frees nothing more.
    ASSERT_EQ(nullify(sampleA_, 101, 105).nullified, 5);
    EXPECT_EQ(usedQuota(), 7500);
    EXPECT_EQ(remainingQuota(), 92500);
}

// TicketsNullify repeats the checks on the numbers it gets, refusing with the same texts as the
// dialog checks. A range with nothing printed at all fails as a gap.
TEST_P(TicketNullifyTest, TheRangeIsCheckedAgainWhenTheVouchersAreWritten) {
    struct Case {
        const char* what;
        qint64 first;
        qint64 last;
        QString refusal;
    };
    const std::vector<Case> cases = {
        {"a gap of unprinted serials", 101, 115,
         u"禮卷序號首尾列印範圍不正確\r\n\r\n此禮卷序號的首尾連續範圍包含尚未有列印紀錄的票卷"_s},
        {"a range nothing is printed in", 5000, 5002,
         u"禮卷序號首尾列印範圍不正確\r\n\r\n此禮卷序號的首尾連續範圍包含尚未有列印紀錄的票卷"_s},
        {"a reversed range", 105, 103,
         u"禮卷序號首尾列印範圍不正確\r\n\r\n禮卷序號(尾)：[ 103 ]小於禮卷序號(首)：[ 105 ]，"
         u"請重新輸入連續張數"_s},
        {"a first serial of 0", 0, 105,
         u"禮卷起始序號錯誤\r\n\r\n此禮卷序號：[ 0 ]小於 1，禮卷序號須為 1 至 9999999999 的整數，"
         u"請重新輸入"_s},
        {"a last serial beyond ten digits", 101, 10000000000LL,
         u"禮卷序號(尾)錯誤\r\n\r\n此禮卷序號：[ 10000000000 ]大於 9999999999，"
         u"禮卷序號須為 1 至 9999999999 的整數，請重新輸入"_s},
    };
    for (const Case& c : cases) {
        const NullifyOutcome outcome = nullify(sampleA_, c.first, c.last);
        EXPECT_EQ(outcome.refusal, c.refusal) << c.what;
        EXPECT_EQ(outcome.nullified, 0) << c.what;
    }
    EXPECT_TRUE(nullified(sampleA_).empty());
    // A refusal leaves no transaction open.
    EXPECT_EQ(db().transactionDepth(), 0);
}

// A trigger aborts the update of serial 105. The error must come out as DatabaseFailure with the
// whole statement undone, so 103 and 104 stay active even though they come before 105.
TEST_P(TicketNullifyTest, AFailedStatementLeavesEveryVoucherAsItWas) {
    // SQLite raises from the trigger body; the other backend needs a plpgsql function fired for
    // each row.
    if (db().dialect().isSqlite()) {
        db().ConnExecute(
            Statement(u"CREATE TRIGGER RefuseNullify BEFORE UPDATE ON OR_TicketPrint "
                      u"WHEN NEW.NoTicket = 105 "
                      u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
    } else {
        db().ConnExecute(
            Statement(u"CREATE FUNCTION RefuseNullify() RETURNS trigger AS $$ "
                      u"BEGIN IF NEW.NoTicket = 105 THEN RAISE EXCEPTION 'refused'; "
                      u"END IF; RETURN NEW; END $$ LANGUAGE plpgsql"_s));
        db().ConnExecute(
            Statement(u"CREATE TRIGGER RefuseNullify BEFORE UPDATE ON OR_TicketPrint "
                      u"FOR EACH ROW EXECUTE FUNCTION RefuseNullify()"_s));
    }
    EXPECT_THROW(nullify(sampleA_, 103, 107), DatabaseFailure);
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_TRUE(nullified(sampleA_).empty());
    // The connection is usable again: a range without the refused voucher goes through.
    EXPECT_EQ(nullify(sampleA_, 101, 104).nullified, 4);
}

// --- Two workstations on one database ---

using Workstation = test::Workstation<NullifyOutcome>;

// The same fixture under its own name, so these tests get their own backend instantiation.
class TwoWorkstationsTest : public TicketNullifyTest {};

// The hook runs inside the first nullify just before its write. There it starts a second
// workstation on a separate connection for 104 to 106, and it records whether that workstation
// blocked on the first one's lock. After the first commits, the second sees 104 and 105 already
// inactive, still counts all three, and leaves its own stamps on them.
TEST_P(TwoWorkstationsTest, TheSecondOfTwoOverlappingNullificationsWaitsThenRenewsTheStamps) {
    std::unique_ptr<Workstation> other;
    bool waited = false;
    TicketNullifier nullifier(db());
    nullifier.setBeforeWrite([&] {
        other = std::make_unique<Workstation>(scratch(), [sample = sampleA_](Database& db) {
            return TicketNullifier(db).TicketsNullify(sample, 104, 106, kSupervisor);
        });
        waited = test::WaitsForTheLock(scratch(), *other);
    });
    const NullifyOutcome mine = nullifier.TicketsNullify(sampleA_, 103, 105, kClerk);
    ASSERT_TRUE(other);
    // The second workstation has to finish before its outcome and the table are read.
    other->join();
    EXPECT_TRUE(waited) << "the second workstation did not wait for the first one's lock";
    ASSERT_TRUE(other->error().empty()) << other->error();
    EXPECT_TRUE(mine.refusal.isEmpty());
    EXPECT_TRUE(other->outcome().refusal.isEmpty());
    EXPECT_EQ(mine.nullified, 3);
    // The second saw the first's work committed: 104 and 105 set again, 106 newly.
    EXPECT_EQ(other->outcome().nullified, 3);
    EXPECT_EQ(nullified(sampleA_), (std::set<qint64>{103, 104, 105, 106}));
    EXPECT_EQ(FieldText(voucher(103), u"IdUserNullify"_s), kClerk.IdUser);
    for (const qint64 serial : {104, 105, 106}) {
        EXPECT_EQ(FieldText(voucher(serial), u"IdUserNullify"_s), kSupervisor.IdUser) << serial;
    }
    // Four distinct vouchers, 103 to 106, became inactive, freeing 4 x 1,000 once, even though 104
    // and 105 were written twice.
    EXPECT_EQ(usedQuota(), 12500 - 4 * 1000);
}

// Registers each parameterised fixture for every backend the macro provides.
QUORVANE_INSTANTIATE_BACKENDS(TicketNullifyTest);
QUORVANE_INSTANTIATE_BACKENDS(TwoWorkstationsTest);

}  // namespace
}  // namespace quorvane
