/*
 * Checks the rules for ticket-form samples: how sample numbers are formed and assigned per
 * contract, how a user's flags map to a role, how a typed face value is parsed, when an end date
 * is suggested, and how saves, deletes and lookups behave on a real database. Rows are seeded
 * directly with AddSampleRow to stand for another workstation's state. The code under test is then
 * driven through TicketFormWriter::save, the delete statement or the lookup queries, and stored
 * rows are compared column by column. Concurrency cases start a second save on another connection
 * from inside the writer's beforeWrite hook, so the first save still holds its lock. Both
 * parameterised suites are instantiated by QUORVANE_INSTANTIATE_BACKENDS at the end.
 */
#include "samples/rules/TicketForms.h"

#include "core/Failure.h"
#include "db/FieldReaders.h"
#include "support/Fixtures.h"
#include "support/TestDatabase.h"
#include "support/Workstation.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <thread>

namespace quorvane {
namespace {

using test::AddApplication;
using test::AddIssuer;
using test::Application;
using test::ChangedColumns;
using test::CountRows;
using test::kBoth;
using test::kClerk;
using test::kGuest;
using test::kSupervisor;
using test::PrintVouchers;
using test::StoredRow;
using test::StoredVerdict;
using test::Verdict;

// The contract most cases use. SetUp registers its issuer, so saves on it pass the issuer check;
// any other contract needs its own AddIssuer first.
const QString kContract = QStringLiteral("A123");

// A sample as another workstation left it: confirmed or not, with a verdict, both stamp pairs
// filled, its texts set and no template name yet.
QString AddSampleRow(Database& db, const QString& contract, int noItem, bool confirmed,
                     Verdict verdict,
                     const QString& timeAddNew = QStringLiteral("2024-03-05 10:00:00.000")) {
    // Built with the same formatting the writer uses, so the returned number is the key that later
    // saves, prints and lookups find. For example, contract C7 with item 999 gives C7-999.
    const QString number = FormatNoTicketForm(contract, noItem);
    // The insert goes around the writer, so no rule or lock applies and a sample can be placed in
    // any state. DateConfirm gets a string-typed null QVariant when unconfirmed, so it is stored
    // as NULL. Active is 0 only for a Returned verdict. NameFileTemplate and the modify stamps are
    // left out, so they start null; that is why every later save shows them as changed.
    db.ConnExecute(Statement(
        QStringLiteral(
            "INSERT INTO OR_TicketForm (NoTicketForm, NoContract, NoItem, TitleTicket, "
            "NameTicket, AmountTicket, NoteTicket, DateBeginning, DateEnd, ConfirmCustomer, "
            "DateConfirm, NoteHandling, VerifyApprove, IdUserVerifyApprove, TimeVerifyApprove, "
            "IdUserVerifyReturn, TimeVerifyReturn, NoteVerify, Active, IdUserAddNew, TimeAddNew) "
            "VALUES (?, ?, ?, '原標題', '原商品', 500, '原說明', '2024/01/01', '2025/02/01', ?, "
            "?, '原備註', ?, 'OLDSUP', '2024-01-02 03:04:05.000', 'OLDRET', "
            "'2024-02-03 04:05:06.000', '原核定備註', ?, 'SEED', ?)"),
        {number, contract, noItem, confirmed ? 1 : 0,
         confirmed ? QVariant(QStringLiteral("2024-01-05 09:00:00.000"))
                   : QVariant(QMetaType::fromType<QString>()),
         test::VerdictValue(verdict), verdict == Verdict::Returned ? 0 : 1, timeAddNew}));
    // Returned so callers can hand it on to StoredSample, PrintVouchers or Modified.
    return number;
}

// An empty record means no row has that number, and the delete checks rely on this.
QSqlRecord StoredSample(Database& db, const QString& number) {
    return StoredRow(db, QStringLiteral("OR_TicketForm"), QStringLiteral("NoTicketForm"), number);
}

// Counts rows of every contract, so a refused save is detected by an unchanged total.
qint64 CountSamples(Database& db) {
    return CountRows(db, QStringLiteral("OR_TicketForm"));
}

// A sample as the screen holds it when a clerk saves a new one.
TicketSample NewSample(const QString& contract, const QString& amount = QStringLiteral("100")) {
    // noTicketForm stays unset, and the writer then treats the save as an addition. Modified fills
    // it in to make the save a modification instead.
    TicketSample sample;
    sample.noContract = contract;
    // The CRLF inside the title checks that line breaks survive storage unchanged.
    sample.titleTicket = QStringLiteral("禮券\r\n第二行");
    sample.nameTicket = QStringLiteral("百貨禮券");
    sample.amountTicket = amount;
    // This start and end pair is the one GuaranteeEndDate suggests for such a start, so the sample
    // is consistent with the screen's own proposal.
    sample.dateBeginning = QStringLiteral("2024/01/31");
    sample.dateEnd = QStringLiteral("2025/02/28");
    sample.noteTicket = QStringLiteral("本券不得兌換現金");
    sample.noteHandling = QStringLiteral("經辦備註");
    return sample;
}

// The sample on display, every field changed on the screen, saved as a modification.
TicketSample Modified(const QString& number, SampleVerdict verdict, bool confirm = true) {
    // 800 differs from the seeded 500, so a clerk's save shows amountticket as changed.
    TicketSample sample = NewSample(kContract, QStringLiteral("800"));
    sample.noTicketForm = number;
    // Each text differs from AddSampleRow's seed, so any column a role is allowed to write appears
    // in ChangedColumns.
    sample.titleTicket = QStringLiteral("新標題");
    sample.nameTicket = QStringLiteral("新商品");
    sample.dateBeginning = QStringLiteral("2024/06/01");
    sample.dateEnd = QStringLiteral("2025/07/01");
    sample.noteTicket = QStringLiteral("新說明");
    sample.noteHandling = QStringLiteral("新備註");
    // Seeded confirmed rows carry a fixed past DateConfirm. A ticked clerk save stamps a new time,
    // so dateconfirm shows as changed while confirmcustomer, already 1, does not.
    sample.confirmCustomer = confirm;
    sample.verdict = verdict;
    // Differs from the seeded verify note, so a supervisor's save shows noteverify as changed.
    sample.noteVerify = QStringLiteral("新核定備註");
    return sample;
}

// Every row of a statement, each as its columns' texts, after the column names.
QList<QStringList> Rows(Database& db, const Statement& statement) {
    // The first entry holds the column names. Callers drop it with mid(1) when they compare data
    // only.
    QList<QStringList> rows;
    UnitOfWork unit(db);
    QSqlQuery query = db.Query(statement);
    // Read once before stepping through the rows; its field count bounds both the header loop and
    // the row loop.
    const QSqlRecord record = query.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i) {
        names << record.fieldName(i);
    }
    rows << names;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < record.count(); ++i) {
            // A NULL value becomes an empty string here, so rows compare as plain text.
            row << query.value(i).toString();
        }
        rows << row;
    }
    return rows;
}

// Each test starts from BackendTest's database with the issuer of kContract added.
class TicketFormsTest : public test::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        AddIssuer(db(), kContract, QStringLiteral("晨曦百貨股份有限公司"));
    }

    // A fresh writer on every call means no beforeWrite hook is ever set through this helper.
    SampleSaveResult save(const TicketSample& sample, const User& user) {
        TicketFormWriter writer(db());
        return writer.save(sample, user);
    }
    // Runs the delete statement itself and returns the affected row count. The count is 1 when the
    // row went, and 0 when the statement's own conditions kept the row or it was already gone.
    qint32 remove(const QString& number) {
        return db().ConnExecute(TicketForms::DeleteStatement(number));
    }
};

// Items are zero-padded to three digits, and wider numbers are kept whole: 12 gives 012, while
// 1000 stays 1000 rather than being cut.
TEST(TicketFormNumbering, TheRunningNumberHasAtLeastThreeDigits) {
    const struct {
        const char* contract;
        int item;
        const char* number;
    } cases[] = {
        {"A123", 1, "A123-001"},     {"A123", 12, "A123-012"},  {"A123", 999, "A123-999"},
        {"A123", 1000, "A123-1000"}, {"T0012", 7, "T0012-007"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNoTicketForm(QString::fromLatin1(c.contract), c.item),
                  QString::fromLatin1(c.number));
    }
}

// kBoth holds both flags and resolves to Clerk, so a user with both can never act as a supervisor
// on a sample.
TEST(SampleRoles, ClerkPermissionWinsOverSupervisor) {
    EXPECT_EQ(SampleRoleOf(kClerk), SampleRole::Clerk);
    EXPECT_EQ(SampleRoleOf(kBoth), SampleRole::Clerk);
    EXPECT_EQ(SampleRoleOf(kSupervisor), SampleRole::Supervisor);
    EXPECT_EQ(SampleRoleOf(kGuest), SampleRole::Neither);
}

// Only unsigned decimal digits that fit in qint32 are accepted. Leading zeros and leading spaces
// pass ("007" gives 7, " 12" gives 12). A sign, a thousands separator, a decimal point, an inner
// space or letters each fail. 2147483647 is the qint32 maximum, and one more already fails.
TEST(SampleFaceValue, OnlyWholeDollarsThatFitAreTaken) {
    const struct {
        const char* typed;
        std::optional<qint32> value;
    } cases[] = {
        {"100", 100},
        {"0", 0},
        {"007", 7},
        {" 12", 12},
        {"2147483647", 2147483647},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"1.5", std::nullopt},
        {"100.0", std::nullopt},
        {"-3", std::nullopt},
        {"+5", std::nullopt},
        {"1,000", std::nullopt},
        {"2147483648", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"abc", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto& c : cases) {
        // The typed text is streamed in quotes, so a failing case shows its exact input, spaces
        // included.
        EXPECT_EQ(ParseFaceValue(QString::fromLatin1(c.typed)), c.value) << '"' << c.typed << '"';
    }
    // An empty value is asked for; a wrong one is quoted back with what is allowed.
    EXPECT_EQ(SampleBadFaceValueText(QString()),
              QStringLiteral("「票卷價格」尚未輸入，請重新輸入"));
    // Only the opening is pinned: it quotes the typed value back. The wording that follows, about
    // what is allowed, is left unchecked.
    EXPECT_TRUE(SampleBadFaceValueText(QStringLiteral("1.5"))
                    .startsWith(QStringLiteral("「票卷價格」錯誤\r\n\r\n您輸入的票卷價格：1.5 ")));
}

// The suggestion is the start plus one year and one month, clamped to the last day of that month.
// A start on the last day of January gives the last day of the following February, which is the
// 29th when that year is a leap year. An unpadded start yields a padded result. An invalid end,
// such as month 13 or free text, is treated like an empty one. Any valid end, even an unpadded
// one, means no suggestion, and so does an invalid or impossible start.
TEST(SampleGuaranteePeriod, AnEndDateIsSuggestedOnlyForAValidStartAndNoValidEnd) {
    const struct {
        const char* begin;
        const char* end;
        std::optional<QString> suggested;
    } cases[] = {
        {"2024/01/31", "", QStringLiteral("2025/02/28")},
        {"2023/01/31", "", QStringLiteral("2024/02/29")},
        {"2024/3/5", "", QStringLiteral("2025/04/05")},
        {"2024/01/15", "2024/13/01", QStringLiteral("2025/02/15")},
        {"2024/01/15", "不詳", QStringLiteral("2025/02/15")},
        {"2024/01/15", "2024/12/31", std::nullopt},
        {"2024/01/15", "2024/2/3", std::nullopt},
        {"", "", std::nullopt},
        {"2024/02/30", "", std::nullopt},
        {"下月", "", std::nullopt},
    };
    for (const auto& c : cases) {
        // Both inputs are streamed, so a failing case names its start and its end.
        EXPECT_EQ(GuaranteeEndDate(QString::fromUtf8(c.begin), QString::fromUtf8(c.end)),
                  c.suggested)
            << c.begin << " ~ " << c.end;
    }
}

// The number goes inside square brackets and the count as a plain integer. Lines are separated by
// CRLF pairs, the same as in the other message texts.
TEST(SampleTexts, NumbersAndCountsAreSetIntoTheMessages) {
    EXPECT_EQ(SamplePrintedEditRefusalText(QStringLiteral("A123-002"), 3),
              QStringLiteral("禁止修改！\r\n\r\n不允許主管人員修改本票樣 [A123-002] \r\n"
                             "因為本票樣已發行並列印票卷，目前已列印 3 張票卷"));
    EXPECT_EQ(SampleForceLoadQuestion(QStringLiteral("C2-禮卷票樣確認單"),
                                      QStringLiteral("修改模式"), QStringLiteral("A123-002")),
              QStringLiteral("表單使用中，是否強制載入？\r\n\r\n目前表單〔C2-禮卷票樣確認單〕"
                             "正處於〔修改模式〕是否欲放棄目前的作業並載入票樣編號 A123-002 ？"));
}

// A new sample takes the contract's highest NoItem plus one. Gaps left by deletes are never
// refilled. A contract left with no rows starts again at item 1.
TEST_P(TicketFormsTest, ANewSampleTakesOneMoreThanTheContractsHighestItem) {
    const SampleSaveResult first = save(NewSample(kContract), kClerk);
    ASSERT_TRUE(first.saved) << first.message.toStdString();
    EXPECT_EQ(first.noTicketForm, QStringLiteral("A123-001"));
    EXPECT_EQ(first.noItem, 1);
    EXPECT_EQ(save(NewSample(kContract), kClerk).noTicketForm, QStringLiteral("A123-002"));

    // A deleted number below the highest is not given again.
    EXPECT_EQ(remove(QStringLiteral("A123-001")), 1);
    // After 001 is removed, the highest remaining item is still 2, so the next item is 3.
    EXPECT_EQ(save(NewSample(kContract), kClerk).noTicketForm, QStringLiteral("A123-003"));

    // A contract whose only sample was deleted starts again at 001.
    AddIssuer(db(), QStringLiteral("B9"), QStringLiteral("福泰餐飲"));
    EXPECT_EQ(save(NewSample(QStringLiteral("B9")), kClerk).noTicketForm, QStringLiteral("B9-001"));
    EXPECT_EQ(remove(QStringLiteral("B9-001")), 1);
    EXPECT_EQ(save(NewSample(QStringLiteral("B9")), kClerk).noTicketForm, QStringLiteral("B9-001"));

    // The thousandth sample gets a fourth digit and still follows the 999th.
    AddIssuer(db(), QStringLiteral("C7"), QStringLiteral("大地書店"));
    // The seeded row makes 999 the highest item, so the next item is 1000 and is printed with four
    // digits.
    AddSampleRow(db(), QStringLiteral("C7"), 999, false, Verdict::None);
    const SampleSaveResult thousandth = save(NewSample(QStringLiteral("C7")), kClerk);
    EXPECT_EQ(thousandth.noTicketForm, QStringLiteral("C7-1000"));
    EXPECT_EQ(thousandth.noItem, 1000);
    // In text order C7-999 sorts after C7-1000, so getting 1001 shows the highest is taken by item
    // number, not by the sample's text.
    EXPECT_EQ(save(NewSample(QStringLiteral("C7")), kClerk).noTicketForm,
              QStringLiteral("C7-1001"));
}

TEST_P(TicketFormsTest, AClerksNewSampleIsStoredAsTyped) {
    // Server time is read first, so each stamp written by the save can be checked as not earlier.
    const QDateTime before = db().GetServerTime();
    // The spaces around the contract are trimmed on save; the row stores plain kContract.
    TicketSample sample = NewSample(QStringLiteral(" A123 "), QStringLiteral("1500"));
    // Single and double quotes check that values are bound rather than pasted into the SQL.
    sample.titleTicket = QStringLiteral("O'Brien's \"禮券\"\r\n第二行");
    // A 10,000-character note with a quote in front checks long text and quoting together.
    sample.noteTicket = QString(10000, QChar(0x5238));  // 券
    sample.noteTicket[0] = QLatin1Char('\'');
    sample.confirmCustomer = true;
    sample.verdict = SampleVerdict::Approve;  // not the clerk's to give
    sample.noteVerify = QStringLiteral("不該寫入");
    const SampleSaveResult result = save(sample, kClerk);
    ASSERT_TRUE(result.saved) << result.message.toStdString();
    const QSqlRecord row = StoredSample(db(), QStringLiteral("A123-001"));
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(FieldText(row, QStringLiteral("NoContract")), kContract);
    EXPECT_EQ(FieldLong(row, QStringLiteral("NoItem")), 1);
    EXPECT_EQ(FieldText(row, QStringLiteral("TitleTicket")), sample.titleTicket);
    EXPECT_EQ(FieldText(row, QStringLiteral("NameTicket")), sample.nameTicket);
    EXPECT_EQ(FieldLong(row, QStringLiteral("AmountTicket")), 1500);
    EXPECT_EQ(FieldText(row, QStringLiteral("NoteTicket")), sample.noteTicket);
    EXPECT_EQ(FieldText(row, QStringLiteral("DateBeginning")), sample.dateBeginning);
    EXPECT_EQ(FieldText(row, QStringLiteral("DateEnd")), sample.dateEnd);
    EXPECT_EQ(FieldText(row, QStringLiteral("NoteHandling")), sample.noteHandling);
    EXPECT_TRUE(FieldBoolean(row, QStringLiteral("ConfirmCustomer")));
    // A sample confirmed on addition gets its confirmation stamped at save time.
    EXPECT_LE(before, FieldDateTime(row, QStringLiteral("DateConfirm")));
    // The template name is a fixed prefix followed by the new sample's number.
    EXPECT_EQ(FieldText(row, QStringLiteral("NameFileTemplate")),
              QStringLiteral("票卷範本-A123-001"));
    EXPECT_EQ(FieldLong(row, QStringLiteral("Active")), 1);
    EXPECT_EQ(FieldText(row, QStringLiteral("IdUserAddNew")), QStringLiteral("CLERK"));
    EXPECT_LE(before, FieldDateTime(row, QStringLiteral("TimeAddNew")));
    // On an addition the verdict columns, the verify note and the modify stamps all stay null,
    // even though the sample carried a verdict and a note.
    for (const char* column :
         {"VerifyApprove", "IdUserVerifyApprove", "TimeVerifyApprove", "IdUserVerifyReturn",
          "TimeVerifyReturn", "NoteVerify", "IdUserModifyFirst", "TimeModifyLast"}) {
        EXPECT_TRUE(row.value(QString::fromLatin1(column)).isNull()) << column;
    }
}

TEST_P(TicketFormsTest, ASaveWritesOnlyTheColumnsOfTheUsersRole) {
    // Every case starts from a confirmed sample judged twice before (both stamp pairs filled),
    // returned last; the return is judged on one approved last.
    const std::set<std::string> always{"namefiletemplate", "idusermodifyfirst", "timemodifyfirst",
                                       "idusermodifylast", "timemodifylast"};
    // Adds the always-changed columns to a role's own set, so each case lists only what differs.
    const auto with = [&always](std::set<std::string> columns) {
        columns.insert(always.begin(), always.end());
        return columns;
    };
    // dateconfirm is included because a ticked save restamps it. confirmcustomer is absent because
    // the seed already holds 1.
    const std::set<std::string> clerks{"titleticket",  "nameticket",    "amountticket",
                                       "noteticket",   "datebeginning", "dateend",
                                       "notehandling", "dateconfirm"};
    // verdictAfter is the stored verdict read back and activeAfter is the Active column. A clerk's
    // save leaves a returned row at verdict 0 and Active 0. Approving sets both to 1 together with
    // the approve stamps. Returning resets both to 0 and fills the return stamps. Unchanged writes
    // only the note.
    const struct {
        const char* what;
        User user;
        SampleVerdict verdict;
        Verdict before;
        std::set<std::string> changed;
        std::optional<int> verdictAfter;
        int activeAfter;
    } cases[] = {
        {"clerk", kClerk, SampleVerdict::Approve, Verdict::Returned, with(clerks), 0, 0},
        {"both flags", kBoth, SampleVerdict::Approve, Verdict::Returned, with(clerks), 0, 0},
        {"supervisor approving", kSupervisor, SampleVerdict::Approve, Verdict::Returned,
         with(
             {"verifyapprove", "iduserverifyapprove", "timeverifyapprove", "active", "noteverify"}),
         1, 1},
        {"supervisor returning", kSupervisor, SampleVerdict::Return, Verdict::Approved,
         with({"verifyapprove", "iduserverifyreturn", "timeverifyreturn", "active", "noteverify"}),
         0, 0},
        {"supervisor with neither option", kSupervisor, SampleVerdict::Unchanged, Verdict::Returned,
         with({"noteverify"}), 0, 0},
        {"neither permission", kGuest, SampleVerdict::Approve, Verdict::Returned, always, 0, 0},
    };
    // Each case gets its own item, so no case sees another case's writes.
    int item = 1;
    for (const auto& c : cases) {
        const QString number = AddSampleRow(db(), kContract, item++, true, c.before);
        const QSqlRecord before = StoredSample(db(), number);
        TicketSample sample = Modified(number, c.verdict);
        // Only non-clerks get an unparsable amount; their save still succeeding shows the amount
        // is neither checked nor written for them.
        if (SampleRoleOf(c.user) != SampleRole::Clerk) {
            sample.amountTicket = QStringLiteral("abc");  // not theirs to write, so not checked
        }
        const SampleSaveResult result = save(sample, c.user);
        ASSERT_TRUE(result.saved) << c.what << ": " << result.message.toStdString();
        EXPECT_EQ(result.noTicketForm, number) << c.what;
        const QSqlRecord after = StoredSample(db(), number);
        // Column names come back lower-cased, matching the sets above.
        EXPECT_EQ(ChangedColumns(before, after), c.changed) << c.what;
        EXPECT_EQ(StoredVerdict(after), c.verdictAfter) << c.what;
        EXPECT_EQ(FieldLong(after, QStringLiteral("Active")), c.activeAfter) << c.what;
        EXPECT_EQ(FieldText(after, QStringLiteral("NameFileTemplate")),
                  QStringLiteral("票卷範本-") + number)
            << c.what;
        // The last modifier is the saving user in every case, the guest included.
        EXPECT_EQ(FieldText(after, QStringLiteral("IdUserModifyLast")), c.user.IdUser) << c.what;
        // The stamp's user is checked only for cases that write that stamp.
        if (c.changed.count("iduserverifyapprove") > 0) {
            EXPECT_EQ(FieldText(after, QStringLiteral("IdUserVerifyApprove")), c.user.IdUser);
        }
        if (c.changed.count("iduserverifyreturn") > 0) {
            EXPECT_EQ(FieldText(after, QStringLiteral("IdUserVerifyReturn")), c.user.IdUser);
        }
    }
}

// A ticked save always stamps DateConfirm again. Unticking sets ConfirmCustomer to false and
// DateConfirm back to NULL.
TEST_P(TicketFormsTest, TheConfirmationIsStampedAtEachTickedSaveAndTakenBackByUnticking) {
    const QString number = AddSampleRow(db(), kContract, 1, false, Verdict::None);
    const auto confirmedAt = [&] {
        return FieldDateTime(StoredSample(db(), number), QStringLiteral("DateConfirm"));
    };
    ASSERT_TRUE(save(Modified(number, SampleVerdict::Unchanged, true), kClerk).saved);
    const QDateTime first = confirmedAt();
    ASSERT_TRUE(first.isValid());
    // The pause lets the second stamp be strictly later even at millisecond resolution.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // kBoth counts as a clerk, so this second save also writes the confirmation.
    ASSERT_TRUE(save(Modified(number, SampleVerdict::Unchanged, true), kBoth).saved);
    EXPECT_LT(first, confirmedAt()) << "the second confirmed save takes a new time";

    ASSERT_TRUE(save(Modified(number, SampleVerdict::Unchanged, false), kClerk).saved);
    const QSqlRecord row = StoredSample(db(), number);
    EXPECT_FALSE(FieldBoolean(row, QStringLiteral("ConfirmCustomer")));
    EXPECT_TRUE(row.value(QStringLiteral("DateConfirm")).isNull());
    // The first modifier is kept; the last is the latest.
    EXPECT_EQ(FieldText(row, QStringLiteral("IdUserModifyFirst")), QStringLiteral("CLERK"));
    EXPECT_EQ(FieldText(row, QStringLiteral("IdUserModifyLast")), QStringLiteral("CLERK"));
    // Three saves ran, and the first stamp stays earlier than the last, so the first modifier is
    // never overwritten.
    EXPECT_LT(FieldDateTime(row, QStringLiteral("TimeModifyFirst")),
              FieldDateTime(row, QStringLiteral("TimeModifyLast")));
}

// The life of a sample: who may modify it in each state. The rule is asked twice: as the screen
// asks it of what it shows, and by the save itself of the row as stored (the screen may show a
// state another workstation has changed since).
TEST_P(TicketFormsTest, TheEditRuleFollowsTheSamplesLifeAndTheSaveChecksItAgain) {
    // Active and nullified print counts are kept apart, because only active prints block a
    // supervisor.
    const struct {
        const char* state;
        bool confirmed;
        Verdict verdict;
        int activePrints;
        int nullifiedPrints;
    } states[] = {
        {"new", false, Verdict::None, 0, 0},
        {"confirmed", true, Verdict::None, 0, 0},
        {"returned unconfirmed", false, Verdict::Returned, 0, 0},
        {"returned", true, Verdict::Returned, 0, 0},
        {"approved", true, Verdict::Approved, 0, 0},
        {"approved and printed", true, Verdict::Approved, 3, 2},
        {"approved, only nullified prints", true, Verdict::Approved, 0, 2},
    };
    // A clerk is refused on any approved state. A supervisor is refused on an unconfirmed sample
    // and on an approved one with active prints. A guest is never refused by this rule, yet can
    // write only the always-changed columns.
    const struct {
        User user;
        const char* refusals[7];  // by state: "" allowed, "clerk", "unconfirmed", "printed"
    } users[] = {
        {kClerk, {"", "", "", "", "clerk", "clerk", "clerk"}},
        {kBoth, {"", "", "", "", "clerk", "clerk", "clerk"}},
        {kSupervisor, {"unconfirmed", "", "unconfirmed", "", "", "printed", ""}},
        {kGuest, {"", "", "", "", "", "", ""}},
    };
    int item = 1;
    // Serial numbers run on across every state and user, so no two vouchers share one.
    qint64 serial = 1;
    for (const auto& u : users) {
        const SampleRole role = SampleRoleOf(u.user);
        for (std::size_t s = 0; s < std::size(states); ++s) {
            const auto& state = states[s];
            const QString number =
                AddSampleRow(db(), kContract, item++, state.confirmed, state.verdict);
            PrintVouchers(db(), number, serial, state.activePrints);
            serial += state.activePrints;
            // The nullified prints are recorded with the trailing 0 and take serials after the
            // active ones.
            PrintVouchers(db(), number, serial, state.nullifiedPrints, 0);
            serial += state.nullifiedPrints;
            const std::string refusal = u.refusals[s];
            QString expected;
            if (refusal == "clerk") {
                expected = SampleClerkEditRefusalText(number);
            } else if (refusal == "unconfirmed") {
                expected = SampleUnconfirmedRefusalText();
            } else if (refusal == "printed") {
                // The count is 3 because only the active prints are counted; the 2 nullified ones
                // are ignored.
                expected = SamplePrintedEditRefusalText(number, 3);
            }
            const std::string what = u.user.IdUser.toStdString() + " on " + state.state;
            // The approved and confirmed flags passed here are what the screen shows, taken from
            // the state table.
            EXPECT_EQ(SampleEditRefusal(db(), role, number, state.verdict == Verdict::Approved,
                                        state.confirmed),
                      expected)
                << what;

            // The screen showed a confirmed, unjudged sample; the stored row is what counts.
            const QSqlRecord before = StoredSample(db(), number);
            // The save claims a confirmed, approving sample whatever is stored. Its refusal must
            // therefore come from the stored row and equal the screen's answer.
            const SampleSaveResult result =
                save(Modified(number, SampleVerdict::Approve, true), u.user);
            EXPECT_EQ(result.saved, expected.isEmpty()) << what;
            if (!expected.isEmpty()) {
                // Edit refusals carry this title; the message is the same text the screen rule
                // gave.
                EXPECT_EQ(result.title, QStringLiteral("修改")) << what;
                EXPECT_EQ(result.message, expected) << what;
                EXPECT_TRUE(ChangedColumns(before, StoredSample(db(), number)).empty())
                    << what << ": nothing written";
            }
        }
    }
}

TEST_P(TicketFormsTest, RefusedSavesWriteNothing) {
    const QString stored = AddSampleRow(db(), kContract, 1, false, Verdict::None);
    // This number was never stored, so the save finds nothing to modify.
    TicketSample gone = Modified(QStringLiteral("A123-077"), SampleVerdict::Unchanged);
    TicketSample tooLarge = Modified(stored, SampleVerdict::Unchanged);
    // One past the qint32 maximum, so parsing fails.
    tooLarge.amountTicket = QStringLiteral("2147483648");
    // Refusals to add have an empty title and no field. Validation refusals name the field to
    // focus. A vanished sample gets the plain save title.
    const struct {
        const char* what;
        TicketSample sample;
        User user;
        QString title;
        QString message;
        SampleField field;
    } cases[] = {
        {"supervisor adding", NewSample(kContract), kSupervisor, QString(), SampleAddRefusalText(),
         SampleField::None},
        {"no permission adding", NewSample(kContract), kGuest, QString(), SampleAddRefusalText(),
         SampleField::None},
        {"no contract", NewSample(QStringLiteral("  ")), kClerk, QStringLiteral("儲存檢核"),
         SampleNoContractText(), SampleField::Contract},
        {"contract without an issuer", NewSample(QStringLiteral("NOSUCH")), kClerk,
         QStringLiteral("儲存檢核"), SampleUnknownContractText(QStringLiteral("NOSUCH")),
         SampleField::Contract},
        {"a fraction", NewSample(kContract, QStringLiteral("1.5")), kClerk,
         QStringLiteral("儲存檢核"), SampleBadFaceValueText(QStringLiteral("1.5")),
         SampleField::Amount},
        {"no face value", NewSample(kContract, QString()), kClerk, QStringLiteral("儲存檢核"),
         SampleBadFaceValueText(QString()), SampleField::Amount},
        {"too large a face value", tooLarge, kClerk, QStringLiteral("儲存檢核"),
         SampleBadFaceValueText(QStringLiteral("2147483648")), SampleField::Amount},
        {"a sample deleted meanwhile", gone, kClerk, QStringLiteral("儲存"),
         SampleVanishedText(QStringLiteral("A123-077")), SampleField::None},
    };
    // Snapshot of the one stored row, so a write made by any refused case would show.
    const QSqlRecord before = StoredSample(db(), stored);
    for (const auto& c : cases) {
        const SampleSaveResult result = save(c.sample, c.user);
        EXPECT_FALSE(result.saved) << c.what;
        EXPECT_EQ(result.title, c.title) << c.what;
        EXPECT_EQ(result.message, c.message) << c.what;
        EXPECT_EQ(result.field, c.field) << c.what;
    }
    // Only the seeded row remains; no refused addition slipped in.
    EXPECT_EQ(CountSamples(db()), 1);
    EXPECT_TRUE(ChangedColumns(before, StoredSample(db(), stored)).empty());
}

// The checks run in a fixed order and the first failure wins: a missing contract, a shown number
// that differs from the key, an approved flag from the screen, then any print record even if
// nullified. When none of these applies the result is empty.
TEST_P(TicketFormsTest, TheDeleteRefusalsComeInTheirOrder) {
    const QString returned = AddSampleRow(db(), kContract, 1, true, Verdict::Returned);
    const QString nullified = AddSampleRow(db(), kContract, 2, true, Verdict::Returned);
    // Two nullified vouchers: no active print, but print records exist.
    PrintVouchers(db(), nullified, 1, 2, 0);
    const QString approved = AddSampleRow(db(), kContract, 3, true, Verdict::Approved);
    const struct {
        const char* what;
        QString contract;
        QString shown;
        QString key;
        bool approved;
        QString refusal;
    } cases[] = {
        {"no contract, everything else wrong too", QString(), returned, approved, true,
         SampleDeleteNoContractText()},
        {"shown number not the key", kContract, returned, approved, true,
         SampleDeleteKeyMismatchText()},
        {"approved", kContract, approved, approved, true, SampleDeleteApprovedText()},
        {"approved on screen, printed", kContract, nullified, nullified, true,
         SampleDeleteApprovedText()},
        {"only nullified vouchers", kContract, nullified, nullified, false,
         SampleDeletePrintedText()},
        {"returned without vouchers", kContract, returned, returned, false, QString()},
    };
    // The approved flag comes from the screen, which is why a returned row marked approved there
    // gets the approved refusal.
    for (const auto& c : cases) {
        EXPECT_EQ(SampleDeleteRefusal(db(), c.contract, c.shown, c.key, c.approved), c.refusal)
            << c.what;
    }
    // The deleted notice puts the number in square brackets and ends with a space.
    EXPECT_EQ(SampleDeletedText(returned), QStringLiteral("已刪除 [A123-001] "));
}

// The delete statement carries its own conditions, so a row approved or printed after the screen
// showed it survives with a count of 0.
TEST_P(TicketFormsTest, TheDeleteKeepsASampleApprovedOrPrintedMeanwhile) {
    // All three looked deletable on the screen: returned and never printed.
    const QString approvedSince = AddSampleRow(db(), kContract, 1, true, Verdict::Returned);
    const QString printedSince = AddSampleRow(db(), kContract, 2, true, Verdict::Returned);
    const QString deletable = AddSampleRow(db(), kContract, 3, true, Verdict::None);
    // The supervisor's approval turns the seeded Returned verdict into 1.
    ASSERT_TRUE(save(Modified(approvedSince, SampleVerdict::Approve), kSupervisor).saved);
    // A single nullified voucher is still a print record and keeps the row.
    PrintVouchers(db(), printedSince, 1, 1, 0);

    EXPECT_EQ(remove(approvedSince), 0);
    EXPECT_EQ(remove(printedSince), 0);
    EXPECT_EQ(remove(deletable), 1);
    EXPECT_EQ(remove(deletable), 0) << "gone already";
    EXPECT_FALSE(StoredSample(db(), approvedSince).isEmpty());
    EXPECT_FALSE(StoredSample(db(), printedSince).isEmpty());
    EXPECT_TRUE(StoredSample(db(), deletable).isEmpty());

    // The refusal, asked again of the fresh rows, tells why.
    const auto refusalNow = [&](const QString& number) {
        // The refusal is recomputed from the current row, with approved meaning a stored verdict
        // of 1.
        const QSqlRecord row = TicketForms(db()).row(number);
        return SampleDeleteRefusal(db(), FieldText(row, QStringLiteral("NoContract")),
                                   FieldText(row, QStringLiteral("NoTicketForm")), number,
                                   StoredVerdict(row) == 1);
    };
    EXPECT_EQ(refusalNow(approvedSince), SampleDeleteApprovedText());
    EXPECT_EQ(refusalNow(printedSince), SampleDeletePrintedText());
}

TEST_P(TicketFormsTest, TheLookupsListFindAndPickSamples) {
    TicketForms samples(db());
    // With an empty table there is no first number, and an empty string comes back.
    EXPECT_EQ(samples.firstNumber(), QString()) << "no sample yet";
    EXPECT_TRUE(samples.row(QStringLiteral("A123-001")).isEmpty());

    AddIssuer(db(), QStringLiteral("B9"), QStringLiteral("福泰餐飲股份有限公司"));
    AddIssuer(db(), QStringLiteral("C5"), QStringLiteral("大地書店"));
    AddIssuer(db(), QStringLiteral("D2"), QStringLiteral("無額度公司"));
    // Rows go in out of number order with distinct TimeAddNew values, so each query's ordering
    // shows.
    const QString b1 = AddSampleRow(db(), QStringLiteral("B9"), 1, true, Verdict::Approved,
                                    QStringLiteral("2024-11-20 23:59:59.000"));
    const QString a2 = AddSampleRow(db(), kContract, 2, true, Verdict::Returned,
                                    QStringLiteral("2023-12-31 08:00:00.000"));
    const QString a1 = AddSampleRow(db(), kContract, 1, false, Verdict::None,
                                    QStringLiteral("2024-03-05 10:00:00.000"));
    // A NULL name shows how the selection text handles a missing part.
    db().ConnExecute(Statement(
        QStringLiteral("UPDATE OR_TicketForm SET NameTicket = NULL WHERE NoTicketForm = ?"), {a2}));

    // Rows come back ordered by number, not by insert time. Each label holds the issuer's short
    // name, the number and the verdict in parentheses, and the second column is the number.
    EXPECT_EQ(Rows(db(), TicketForms::ListQuery()).mid(1),
              (QList<QStringList>{
                  {QStringLiteral("晨曦百貨：A123-001（未核）"), a1},
                  {QStringLiteral("晨曦百貨：A123-002（退回）"), a2},
                  {QStringLiteral("福泰餐飲：B9-001（核准）"), b1},
              }));
    // firstNumber picks the lowest number, the same row the list puts first.
    EXPECT_EQ(samples.firstNumber(), a1);
    EXPECT_EQ(FieldText(samples.row(a2), QStringLiteral("TitleTicket")), QStringLiteral("原標題"));

    // Ordered by TimeAddNew, newest first. The time shows as two-digit year, month and day, and
    // the NULL name leaves the label ending in its separator.
    EXPECT_EQ(Rows(db(), samples.selection()),
              (QList<QStringList>{
                  {QStringLiteral("票樣編號"), QStringLiteral("發行業者：建檔時間：票卷名稱")},
                  {b1, QStringLiteral("福泰餐飲：24.11.20：原商品")},
                  {a1, QStringLiteral("晨曦百貨：24.03.05：原商品")},
                  {a2, QStringLiteral("晨曦百貨：23.12.31：")},
              }));

    // Remaining quota: A123 500000 approved, 2 × 500 printed; B9 all used; C5 none approved;
    // D2 only a pending application.
    AddApplication(db(), Application(kContract, 1, 500000, Verdict::Approved));
    AddApplication(db(), Application(QStringLiteral("B9"), 1, 1000, Verdict::Approved));
    AddApplication(db(), Application(QStringLiteral("D2"), 1, 9000, Verdict::None));
    // Two active vouchers, serials 1 and 2; the next line adds a nullified one at serial 3.
    PrintVouchers(db(), a1, 1, 2);
    PrintVouchers(db(), a1, 3, 1, 0);
    PrintVouchers(db(), b1, 10, 2);
    EXPECT_EQ(Rows(db(), TicketForms::contractChoices()),
              (QList<QStringList>{
                  {QStringLiteral("契約編號"), QStringLiteral("發行業者：剩餘額度")},
                  {kContract, QStringLiteral("晨曦百貨股份有限公司：499000")},
              }));

    // activePrinted counts active vouchers only, while printRecords counts every record: 2 against
    // 3 here.
    EXPECT_EQ(samples.activePrinted(a1), 2);
    EXPECT_EQ(samples.printRecords(a1), 3);
    EXPECT_EQ(samples.activePrinted(a2), 0);
    EXPECT_EQ(samples.printRecords(a2), 0);
}

TEST_P(TicketFormsTest, AFailureInsideTheSaveRollsBackAndLeavesTheConnectionUsable) {
    TicketFormWriter writer(db());
    // The hook throws before the insert; save lets the Failure escape rather than turning it into
    // a result.
    writer.setBeforeWrite(
        [](int) { throw Failure(0, QStringLiteral("中途失敗"), QStringLiteral("test")); });
    EXPECT_THROW(writer.save(NewSample(kContract), kClerk), Failure);
    // After the throw the transaction depth and the open units are back to zero, so the connection
    // takes new work.
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(db().openUnits(), 0);
    EXPECT_EQ(CountSamples(db()), 0);

    // An empty function clears the hook.
    writer.setBeforeWrite({});
    const SampleSaveResult result = writer.save(NewSample(kContract), kClerk);
    EXPECT_TRUE(result.saved);
    // The rollback also undid the number, so the retry gets 001 again.
    EXPECT_EQ(result.noTicketForm, QStringLiteral("A123-001")) << "the number was not used up";
}

TEST_P(TicketFormsTest, ANumberTakenMeanwhileIsTakenAgainThenRefusedClearly) {
    // The conflicting row lands just before the insert, as another workstation's would that
    // did not wait for the issuer's lock.
    int calls = 0;
    TicketFormWriter writer(db());
    // The hook inserts the item it is offered on the same connection, inside the attempt's
    // transaction. Each failed attempt therefore rolls that row back too, which is why no row is
    // left afterwards.
    writer.setBeforeWrite([&](int noItem) {
        ++calls;
        AddSampleRow(db(), kContract, noItem, false, Verdict::None);
    });
    const SampleSaveResult refused = writer.save(NewSample(kContract), kClerk);
    EXPECT_FALSE(refused.saved);
    // The hook runs once per attempt, and the writer gives up after kAttempts.
    EXPECT_EQ(calls, TicketFormWriter::kAttempts);
    EXPECT_EQ(refused.title, QStringLiteral("儲存"));
    EXPECT_EQ(refused.message,
              NumberBusyText(kContract, QStringLiteral("票樣"), QStringLiteral("票樣編號")));
    EXPECT_EQ(CountSamples(db()), 0);
    EXPECT_EQ(db().transactionDepth(), 0);

    calls = 0;
    // Only the first attempt meets a conflict. The rollback removes the intruding row, so the
    // second attempt takes 001 and leaves one row.
    writer.setBeforeWrite([&](int noItem) {
        if (++calls == 1) {
            AddSampleRow(db(), kContract, noItem, false, Verdict::None);
        }
    });
    const SampleSaveResult retried = writer.save(NewSample(kContract), kClerk);
    EXPECT_TRUE(retried.saved) << retried.message.toStdString();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(retried.noTicketForm, QStringLiteral("A123-001"));
    EXPECT_EQ(CountSamples(db()), 1);
}

// --- Two workstations on one database ---

using Workstation = test::Workstation<SampleSaveResult>;

// Saves `sample` as `user` on a second workstation.
std::unique_ptr<Workstation> SaveOnASecondWorkstation(test::ScratchDatabase& scratch,
                                                      TicketSample sample, User user) {
    // The sample and user are moved into the lambda's captures, so the workstation's save outlives
    // this function's arguments. It runs on its own connection to the scratch database.
    return std::make_unique<Workstation>(
        scratch, [sample = std::move(sample), user = std::move(user)](Database& db) {
            return TicketFormWriter(db).save(sample, user);
        });
}

// A separate suite name lets the two-connection cases be instantiated on their own.
class TwoWorkstationsTest : public TicketFormsTest {};

TEST_P(TwoWorkstationsTest, TwoClerksAddingAtOnceGetDistinctNumbers) {
    std::unique_ptr<Workstation> other;
    bool waited = false;
    TicketFormWriter writer(db());
    TicketSample mine = NewSample(kContract);
    mine.nameTicket = QStringLiteral("甲");
    TicketSample theirs = NewSample(kContract);
    theirs.nameTicket = QStringLiteral("乙");
    // The hook runs while this writer holds its lock, before its insert. The second save started
    // there must block, and once released it sees item 1 taken and uses 2.
    writer.setBeforeWrite([&](int noItem) {
        EXPECT_EQ(noItem, 1);
        other = SaveOnASecondWorkstation(scratch(), theirs, kClerk);
        waited = test::WaitsForTheLock(scratch(), *other);
    });
    const SampleSaveResult saved = writer.save(mine, kClerk);
    ASSERT_TRUE(other);
    // Joined before its outcome or error is read.
    other->join();
    EXPECT_TRUE(waited) << "the second workstation did not wait for the first one's lock";
    ASSERT_TRUE(other->error().empty()) << other->error();
    ASSERT_TRUE(saved.saved);
    ASSERT_TRUE(other->outcome().saved) << other->outcome().message.toStdString();
    EXPECT_EQ(saved.noTicketForm, QStringLiteral("A123-001"));
    EXPECT_EQ(other->outcome().noTicketForm, QStringLiteral("A123-002"));
    EXPECT_EQ(
        FieldText(StoredSample(db(), QStringLiteral("A123-001")), QStringLiteral("NameTicket")),
        QStringLiteral("甲"));
    EXPECT_EQ(
        FieldText(StoredSample(db(), QStringLiteral("A123-002")), QStringLiteral("NameTicket")),
        QStringLiteral("乙"));
}

TEST_P(TwoWorkstationsTest, AClerksSaveBehindASupervisorsApprovalIsRefused) {
    const QString number = AddSampleRow(db(), kContract, 1, true, Verdict::None);
    std::unique_ptr<Workstation> clerk;
    bool waited = false;
    TicketFormWriter supervisor(db());
    // The clerk's save starts while the supervisor still holds the lock. Once let through, it
    // rereads the row, now approved, and is refused with the clerk's refusal.
    supervisor.setBeforeWrite([&](int) {
        // The clerk had opened the sample while it was pending, and saves now.
        clerk =
            SaveOnASecondWorkstation(scratch(), Modified(number, SampleVerdict::Unchanged), kClerk);
        waited = test::WaitsForTheLock(scratch(), *clerk);
    });
    const SampleSaveResult approved =
        supervisor.save(Modified(number, SampleVerdict::Approve), kSupervisor);
    ASSERT_TRUE(clerk);
    clerk->join();
    EXPECT_TRUE(waited) << "the clerk's save did not wait for the supervisor's lock";
    ASSERT_TRUE(clerk->error().empty()) << clerk->error();
    ASSERT_TRUE(approved.saved);
    EXPECT_FALSE(clerk->outcome().saved);
    EXPECT_EQ(clerk->outcome().message, SampleClerkEditRefusalText(number));
    const QSqlRecord row = StoredSample(db(), number);
    EXPECT_EQ(StoredVerdict(row), 1);
    // The seeded title and the supervisor as last modifier show the clerk wrote nothing.
    EXPECT_EQ(FieldText(row, QStringLiteral("TitleTicket")), QStringLiteral("原標題"));
    EXPECT_EQ(FieldText(row, QStringLiteral("IdUserModifyLast")), QStringLiteral("SUPER"));
}

// Each suite is instantiated through the project macro.
QUORVANE_INSTANTIATE_BACKENDS(TicketFormsTest);
QUORVANE_INSTANTIATE_BACKENDS(TwoWorkstationsTest);

}  // namespace
}  // namespace quorvane
