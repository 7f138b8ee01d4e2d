/*
 * Checks the quota application rules and QuotaApplicationWriter against each database backend:
 * running numbers, role mapping, which columns each role may write, edit rules checked again at
 * write time, the amount checked against the printed total, refusals that write nothing, rollback
 * on a thrown failure, retries when a number is taken, and saves from two workstations at once.
 * The fixture adds issuer K1 before every test, and save() builds a fresh writer without a hook
 * for each call. Several tests install a setBeforeWrite hook instead. It receives the item number
 * about to be written and runs inside the save's transaction, so tests use it to throw, to take
 * the number first, or to start a second workstation's save while the first one holds its lock.
 */
#include "quota/rules/QuotaApplications.h"

#include "core/Failure.h"
#include "quota/rules/QuotaRules.h"
#include "support/Fixtures.h"
#include "support/TestDatabase.h"
#include "support/Workstation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>

namespace quorvane {
namespace {

using test::AddApplication;
using test::AddIssuer;
using test::AddSample;
using test::Application;
using test::ApplicationRow;
using test::ChangedColumns;
using test::CountApplications;
using test::kBoth;
using test::kClerk;
using test::kGuest;
using test::kSupervisor;
using test::PrintVouchers;
using test::StoredApplication;
using test::StoredVerdict;
using test::Verdict;

// Leaves noAccount empty, which the writer treats as a new application; tests that want a clerk's
// edit set noAccount afterwards.
QuotaApplication NewApplication(const QString& contract, qint64 amount,
                                const QString& note = QString()) {
    QuotaApplication application;
    application.noContract = contract;
    application.amount = amount;
    application.noteHandling = note;
    return application;
}

// amountSeen is the amount the supervisor saw on screen, and the writer compares it with the
// stored amount before an approval; the note goes to noteVerify, not noteHandling.
QuotaApplication Review(const QString& noAccount, const QString& contract, ReviewChoice choice,
                        qint64 amountSeen, const QString& note = QString()) {
    QuotaApplication application;
    application.noAccount = noAccount;
    application.noContract = contract;
    application.amount = amountSeen;
    application.review = choice;
    application.noteVerify = note;
    return application;
}

class QuotaApplicationsTest : public test::BackendTest {
protected:
    // Most tests save under contract K1, and a save for a contract with no issuer row is refused
    // as unknown (see RefusalsWriteNothing).
    void SetUp() override {
        BackendTest::SetUp();
        AddIssuer(db(), QStringLiteral("K1"), QStringLiteral("晨曦百貨股份有限公司"));
    }

    // A new writer per call, so no beforeWrite hook is installed on these saves.
    QuotaSaveResult save(const QuotaApplication& application, const User& user) {
        QuotaApplicationWriter writer(db());
        return writer.save(application, user);
    }
};

// The item is zero-padded to two digits and never cut: 7 gives "-07", while 100 and 1234 keep all
// their digits.
TEST(QuotaNumbering, TheRunningNumberHasAtLeastTwoDigits) {
    const struct {
        const char* contract;
        int item;
        const char* number;
    } cases[] = {
        {"K1", 1, "K1-01"},      {"K1", 9, "K1-09"},    {"K1", 10, "K1-10"},
        {"K1", 99, "K1-99"},     {"K1", 100, "K1-100"}, {"T0012", 7, "T0012-07"},
        {"K1", 1234, "K1-1234"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNoAccount(QString::fromLatin1(c.contract), c.item),
                  QString::fromLatin1(c.number));
    }
}

// A user holding both flags counts as a clerk, so the clerk flag is checked first.
TEST(QuotaRoles, ClerkPermissionWinsOverSupervisor) {
    EXPECT_EQ(QuotaRoleOf(kClerk), QuotaRole::Clerk);
    EXPECT_EQ(QuotaRoleOf(kBoth), QuotaRole::Clerk);
    EXPECT_EQ(QuotaRoleOf(kSupervisor), QuotaRole::Supervisor);
    EXPECT_EQ(QuotaRoleOf(kGuest), QuotaRole::Neither);
}

// Each case gets its own contract so the counts don't mix. A4 shows that inactive items still
// count toward the highest number: items 4 and 5 are inactive, yet the new one is 06, not 04.
TEST_P(QuotaApplicationsTest, ANewApplicationTakesOneMoreThanTheContractsHighestItem) {
    const struct {
        const char* contract;
        int existing;      // items 1 … existing already filed
        int inactiveFrom;  // items from here on are inactive (0: none)
        const char* expected;
    } cases[] = {
        {"A1", 0, 0, "A1-01"},
        {"A2", 9, 0, "A2-10"},
        {"A3", 99, 0, "A3-100"},
        {"A4", 5, 4, "A4-06"},
    };
    for (const auto& c : cases) {
        const QString contract = QString::fromLatin1(c.contract);
        AddIssuer(db(), contract, QStringLiteral("業者"));
        for (int item = 1; item <= c.existing; ++item) {
            ApplicationRow row = Application(contract, item, 1000);
            // For A4 (existing 5, inactiveFrom 4), items 1 to 3 get Active 1 and items 4 and 5 get
            // 0; inactiveFrom 0 leaves every row active.
            row.active = c.inactiveFrom > 0 && item >= c.inactiveFrom ? 0 : 1;
            AddApplication(db(), row);
        }
        const QuotaSaveResult result = save(NewApplication(contract, 1000), kClerk);
        ASSERT_TRUE(result.saved) << result.message.toStdString();
        EXPECT_EQ(result.noAccount, QString::fromLatin1(c.expected));
        EXPECT_EQ(result.noItem, c.existing + 1);
        EXPECT_FALSE(StoredApplication(db(), result.noAccount).isEmpty());
    }
}

TEST_P(QuotaApplicationsTest, AClerksNewApplicationCarriesOnlyTheClerksColumns) {
    const QDateTime before = db().GetServerTime();
    QuotaApplication application =
        NewApplication(QStringLiteral("K1"), 500000, QStringLiteral("首次申請 O'Brien"));
    // Both review fields are filled on purpose; the loop below checks that a clerk's save leaves
    // them and every other supervisor column NULL. The apostrophe in the note checks that it is
    // stored as typed.
    application.review = ReviewChoice::Approve;  // not the clerk's to give
    application.noteVerify = QStringLiteral("不該寫入");
    const QuotaSaveResult result = save(application, kClerk);
    ASSERT_TRUE(result.saved);
    const QSqlRecord row = StoredApplication(db(), QStringLiteral("K1-01"));
    EXPECT_EQ(FieldText(row, QStringLiteral("NoContract")), QStringLiteral("K1"));
    EXPECT_EQ(FieldLong(row, QStringLiteral("NoItem")), 1);
    EXPECT_EQ(FieldInt64(row, QStringLiteral("Amount")), 500000);
    EXPECT_EQ(FieldText(row, QStringLiteral("NoteHandling")), QStringLiteral("首次申請 O'Brien"));
    EXPECT_EQ(FieldLong(row, QStringLiteral("Active")), 1);
    EXPECT_EQ(FieldText(row, QStringLiteral("IdUserAddNew")), QStringLiteral("CLERK"));
    // The lower bound is read from the server clock, because TimeAddNew is compared against it and
    // not against the local clock.
    EXPECT_LE(before, FieldDateTime(row, QStringLiteral("TimeAddNew")));
    for (const char* column :
         {"VerifyApprove", "IdUserVerifyApprove", "TimeVerifyApprove", "IdUserVerifyReturn",
          "TimeVerifyReturn", "NoteVerify", "IdUserModifyFirst", "TimeModifyLast"}) {
        EXPECT_TRUE(row.value(QString::fromLatin1(column)).isNull()) << column;
    }
}

// Each case seeds its own row with earlier approval and return stamps, saves as one role, and
// compares the exact set of columns that changed. Every role, even one with no permission, updates
// the modify stamps; only the role's own columns change beyond them.
TEST_P(QuotaApplicationsTest, ASaveWritesOnlyTheColumnsOfTheUsersRole) {
    // A returned application that was approved once before: both stamp pairs are filled.
    const std::set<std::string> stamps{"idusermodifyfirst", "timemodifyfirst", "idusermodifylast",
                                       "timemodifylast"};
    // Adds the four modify-stamp columns to a role's own columns, in the lower-case form the test
    // compares with ChangedColumns.
    const auto with = [&stamps](std::set<std::string> columns) {
        columns.insert(stamps.begin(), stamps.end());
        return columns;
    };
    const struct {
        const char* what;
        User user;
        ReviewChoice choice;
        qint64 amount;
        std::set<std::string> changed;
        // Expected StoredVerdict after the save: 1 only when a supervisor approves, otherwise the
        // seeded VerifyApprove of 0 remains.
        std::optional<int> verdict;
    } cases[] = {
        {"clerk", kClerk, ReviewChoice::Approve, 650000, with({"amount", "notehandling"}), 0},
        {"both flags", kBoth, ReviewChoice::Approve, 650000, with({"amount", "notehandling"}), 0},
        {"supervisor approving", kSupervisor, ReviewChoice::Approve, 500000,
         with({"verifyapprove", "iduserverifyapprove", "timeverifyapprove", "noteverify"}), 1},
        {"supervisor returning", kSupervisor, ReviewChoice::Return, 500000,
         with({"iduserverifyreturn", "timeverifyreturn", "noteverify"}), 0},
        {"supervisor with neither option", kSupervisor, ReviewChoice::Unchanged, 500000,
         with({"noteverify"}), 0},
        {"neither permission", kGuest, ReviewChoice::Approve, 650000, stamps, 0},
    };
    // Each case uses the next item, K1-01 to K1-06, so the seeded rows never collide.
    int item = 1;
    for (const auto& c : cases) {
        const QString number = FormatNoAccount(QStringLiteral("K1"), item);
        // Seeded with raw SQL rather than AddApplication so that both the approval and the return
        // stamps and NoteVerify start filled.
        db().ConnExecute(Statement(
            QStringLiteral("INSERT INTO OR_Account (NoAccount, NoContract, NoItem, Amount, "
                           "NoteHandling, VerifyApprove, IdUserVerifyApprove, TimeVerifyApprove, "
                           "IdUserVerifyReturn, TimeVerifyReturn, NoteVerify, Active, "
                           "IdUserAddNew, TimeAddNew) VALUES (?, 'K1', ?, 500000, '原備註', 0, "
                           "'OLDSUP', '2024-01-02 03:04:05.000', 'OLDRET', "
                           "'2024-02-03 04:05:06.000', '原核定備註', 1, 'SEED', "
                           "'2024-01-01 00:00:00.000')"),
            {number, item}));
        ++item;
        const QSqlRecord before = StoredApplication(db(), number);
        // Supervisor cases send 500000, equal to the stored amount, so the approval is not
        // refused; clerk and guest cases send 650000, yet only the clerk's save changes Amount.
        QuotaApplication application =
            Review(number, QStringLiteral("K1"), c.choice, c.amount, QStringLiteral("新核定備註"));
        application.noteHandling = QStringLiteral("新備註");
        const QuotaSaveResult result = save(application, c.user);
        ASSERT_TRUE(result.saved) << c.what << ": " << result.message.toStdString();
        const QSqlRecord after = StoredApplication(db(), number);
        EXPECT_EQ(ChangedColumns(before, after), c.changed) << c.what;
        EXPECT_EQ(StoredVerdict(after), c.verdict) << c.what;
        EXPECT_EQ(FieldText(after, QStringLiteral("IdUserModifyLast")), c.user.IdUser) << c.what;
        // Who approved or returned is checked only in the cases where that column is expected to
        // change.
        if (c.changed.count("iduserverifyapprove") > 0) {
            EXPECT_EQ(FieldText(after, QStringLiteral("IdUserVerifyApprove")), c.user.IdUser);
        }
        if (c.changed.count("iduserverifyreturn") > 0) {
            EXPECT_EQ(FieldText(after, QStringLiteral("IdUserVerifyReturn")), c.user.IdUser);
        }
    }
}

// The writer reads the stored row again during the save instead of trusting the form. A clerk may
// not edit an approved application, a supervisor may review only the contract's newest item (first
// is older than second), and an approval is refused when the stored amount differs from the one
// seen.
TEST_P(QuotaApplicationsTest, TheEditRuleIsCheckedAgainAgainstTheRowAsItIsNow) {
    const QString first =
        AddApplication(db(), Application(QStringLiteral("K1"), 1, 500000, Verdict::Approved));
    const QString second =
        AddApplication(db(), Application(QStringLiteral("K1"), 2, 800000, Verdict::Approved));
    const struct {
        const char* what;
        QuotaApplication application;
        User user;
        QString message;
    } cases[] = {
        {"clerk on an approved application", NewApplication(QStringLiteral("K1"), 900000), kClerk,
         ClerkEditRefusalText(second)},
        {"supervisor on an older application",
         Review(first, QStringLiteral("K1"), ReviewChoice::Return, 500000), kSupervisor,
         SupervisorEditRefusalText(first, second)},
        {"supervisor approving an amount changed meanwhile",
         Review(second, QStringLiteral("K1"), ReviewChoice::Approve, 700000), kSupervisor,
         AmountChangedText(second, 800000, 700000)},
    };
    // Copied by value so the clerk case, built without a number, can be pointed at the second
    // application.
    for (auto c : cases) {
        if (c.application.noAccount.isEmpty()) {
            c.application.noAccount = second;
        }
        const QSqlRecord before = StoredApplication(db(), c.application.noAccount);
        const QuotaSaveResult result = save(c.application, c.user);
        EXPECT_FALSE(result.saved) << c.what;
        EXPECT_EQ(result.title, QStringLiteral("修改")) << c.what;
        EXPECT_EQ(result.message, c.message) << c.what;
        // A refused save must leave the target row exactly as it was.
        EXPECT_TRUE(
            ChangedColumns(before, StoredApplication(db(), c.application.noAccount)).empty())
            << c.what << ": nothing written";
    }
    // The supervisor may still review the newest one again.
    EXPECT_TRUE(
        save(Review(second, QStringLiteral("K1"), ReviewChoice::Return, 800000), kSupervisor)
            .saved);
}

// The cases bracket the printed total of 200000: 199999 and 0 are refused and 200000 is accepted,
// so an amount equal to what is printed passes.
TEST_P(QuotaApplicationsTest, TheAmountIsCheckedAgainstWhatIsPrintedWhenItIsWritten) {
    AddApplication(db(), Application(QStringLiteral("K1"), 1, 500000, Verdict::Approved));
    const QString sample = AddSample(db(), QStringLiteral("K1"), 1, 100000);
    PrintVouchers(db(), sample, 1, 2);  // 200000 printed since the screen's summary
    const struct {
        qint64 amount;
        bool saved;
    } cases[] = {{199999, false}, {0, false}, {200000, true}, {200001, true}};
    for (const auto& c : cases) {
        // Counted before each case because accepted saves add new rows, so the expected count
        // grows from case to case.
        const qint64 rows = CountApplications(db());
        const QuotaSaveResult result = save(NewApplication(QStringLiteral("K1"), c.amount), kClerk);
        EXPECT_EQ(result.saved, c.saved) << c.amount;
        EXPECT_EQ(CountApplications(db()), rows + (c.saved ? 1 : 0)) << c.amount;
        // A refusal also names the amount field, so the caller knows which field it concerns.
        if (!c.saved) {
            EXPECT_EQ(result.title, QStringLiteral("表單查核"));
            EXPECT_EQ(result.message, BelowPrintedText(200000, c.amount));
            EXPECT_EQ(result.field, QuotaField::Amount);
        }
    }
    // Pins the message layout: thousands separators and CRLF line breaks around the two amounts.
    EXPECT_EQ(BelowPrintedText(200000, 199999),
              QStringLiteral("「申請額度」錯誤\r\n\r\n目前的使用額度為：200,000\r\n"
                             "目前申請的額度為：199,999\r\n\r\n此作業將造成剩餘額度不足"));
}

// Each case is refused before anything is written: an unknown contract, adding as a supervisor or
// as a user with neither flag, a negative amount, and a ten-digit amount, whose message quotes the
// amount as entered.
TEST_P(QuotaApplicationsTest, RefusalsWriteNothing) {
    const struct {
        const char* what;
        QuotaApplication application;
        User user;
        QString title;
        QString message;
    } cases[] = {
        {"unknown contract", NewApplication(QStringLiteral("NOSUCH"), 1000), kClerk,
         QStringLiteral("表單查核"), UnknownContractText(QStringLiteral("NOSUCH"))},
        {"supervisor adding", NewApplication(QStringLiteral("K1"), 1000), kSupervisor,
         QStringLiteral("新增"), AddRefusalText()},
        {"no permission adding", NewApplication(QStringLiteral("K1"), 1000), kGuest,
         QStringLiteral("新增"), AddRefusalText()},
        {"negative amount", NewApplication(QStringLiteral("K1"), -5), kClerk,
         QStringLiteral("表單查核"), BadAmountText(QStringLiteral("-5"))},
        {"ten digits", NewApplication(QStringLiteral("K1"), 1000000000), kClerk,
         QStringLiteral("表單查核"), BadAmountText(QStringLiteral("1000000000"))},
    };
    for (const auto& c : cases) {
        const QuotaSaveResult result = save(c.application, c.user);
        EXPECT_FALSE(result.saved) << c.what;
        EXPECT_EQ(result.title, c.title) << c.what;
        EXPECT_EQ(result.message, c.message) << c.what;
    }
    // Checked once at the end: no case may have added a row.
    EXPECT_EQ(CountApplications(db()), 0);
}

// The hook changes another table and then throws. The later checks show that the change was undone
// with the save, that no transaction or unit was left open, and that the next save still gets
// K1-01, so the failed attempt used up no number.
TEST_P(QuotaApplicationsTest, AFailureInsideTheSaveRollsBackAndLeavesTheConnectionUsable) {
    QuotaApplicationWriter writer(db());
    writer.setBeforeWrite([this](int) {
        // Written inside the transaction, then undone with it.
        db().ConnExecute(Statement(
            QStringLiteral("UPDATE BF_Customer SET NameCompany = '改名' WHERE NoContract = 'K1'")));
        throw Failure(0, QStringLiteral("中途失敗"), QStringLiteral("test"));
    });
    EXPECT_THROW(writer.save(NewApplication(QStringLiteral("K1"), 1000), kClerk), Failure);
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(db().openUnits(), 0);
    EXPECT_EQ(CountApplications(db()), 0);
    EXPECT_EQ(db().LookupText(Statement(
                  QStringLiteral("SELECT NameCompany FROM BF_Customer WHERE NoContract = 'K1'"))),
              QStringLiteral("晨曦百貨股份有限公司"));

    // An empty function removes the hook, so the next save runs normally.
    writer.setBeforeWrite({});
    const QuotaSaveResult result = writer.save(NewApplication(QStringLiteral("K1"), 1000), kClerk);
    EXPECT_TRUE(result.saved);
    EXPECT_EQ(result.noAccount, QStringLiteral("K1-01")) << "the number was not used up";
}

// On the first attempt the hook inserts the row the writer is about to insert, so that insert
// collides. The conflicting row is rolled back with the attempt, so the retry computes item 1
// again and succeeds (calls is 2, only K1-01 exists). When the hook collides on every attempt, the
// writer gives up after kAttempts and refuses with a save message.
TEST_P(QuotaApplicationsTest, ANumberTakenMeanwhileIsTakenAgainThenRefusedClearly) {
    // The conflicting row lands just before the insert, as another workstation's would that
    // did not wait for the issuer's lock.
    const auto takeNumber = [this](int noItem) {
        db().ConnExecute(
            Statement(QStringLiteral("INSERT INTO OR_Account (NoAccount, NoContract, NoItem, "
                                     "Amount) VALUES (?, 'K1', ?, 1)"),
                      {FormatNoAccount(QStringLiteral("K1"), noItem), noItem}));
    };
    // The hook runs once per attempt, so calls counts attempts.
    int calls = 0;
    QuotaApplicationWriter writer(db());
    writer.setBeforeWrite([&](int noItem) {
        if (++calls == 1) {
            takeNumber(noItem);
        }
    });
    const QuotaSaveResult retried = writer.save(NewApplication(QStringLiteral("K1"), 1000), kClerk);
    EXPECT_TRUE(retried.saved) << retried.message.toStdString();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(retried.noAccount, QStringLiteral("K1-01"));
    EXPECT_EQ(CountApplications(db()), 1);

    calls = 0;
    writer.setBeforeWrite([&](int noItem) {
        ++calls;
        takeNumber(noItem);
    });
    const QuotaSaveResult refused = writer.save(NewApplication(QStringLiteral("K1"), 2000), kClerk);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(calls, QuotaApplicationWriter::kAttempts);
    EXPECT_EQ(refused.title, QStringLiteral("儲存"));
    EXPECT_TRUE(refused.message.startsWith(QStringLiteral("儲存失敗\r\n\r\n")));
    // Still one row: each colliding insert from the hook was rolled back with its attempt.
    EXPECT_EQ(CountApplications(db()), 1);
    EXPECT_EQ(db().transactionDepth(), 0);

    writer.setBeforeWrite({});
    // Once the hook is gone, numbering resumes from the one stored row.
    EXPECT_EQ(writer.save(NewApplication(QStringLiteral("K1"), 2000), kClerk).noAccount,
              QStringLiteral("K1-02"));
}

// --- Two workstations on one database ---

using Workstation = test::Workstation<QuotaSaveResult>;

// Saves `application` as `user` on a second workstation.
std::unique_ptr<Workstation> SaveOnASecondWorkstation(test::ScratchDatabase& scratch,
                                                      QuotaApplication application, User user) {
    // The application and user are moved into the callable, so the second workstation keeps its
    // own copies after this function returns.
    return std::make_unique<Workstation>(
        scratch, [application = std::move(application), user = std::move(user)](Database& db) {
            return QuotaApplicationWriter(db).save(application, user);
        });
}

class TwoWorkstationsTest : public QuotaApplicationsTest {};

// The hook runs while the first save holds the lock, so the second save is started there and must
// block. After the first commits, the second sees item 1 and takes 2, and each number keeps its
// own note.
TEST_P(TwoWorkstationsTest, TwoClerksAddingAtOnceGetDistinctNumbers) {
    std::unique_ptr<Workstation> other;
    bool waited = false;
    QuotaApplicationWriter writer(db());
    writer.setBeforeWrite([&](int noItem) {
        // The hook must run only once; a second run would start another workstation and overwrite
        // other.
        EXPECT_EQ(noItem, 1);
        other = SaveOnASecondWorkstation(
            scratch(), NewApplication(QStringLiteral("K1"), 300000, QStringLiteral("乙")), kClerk);
        // Only waits until the second save is blocked on the lock; joining here would never
        // return, since that save can finish only after this one commits.
        waited = test::WaitsForTheLock(scratch(), *other);
    });
    const QuotaSaveResult mine =
        writer.save(NewApplication(QStringLiteral("K1"), 500000, QStringLiteral("甲")), kClerk);
    ASSERT_TRUE(other);
    other->join();
    EXPECT_TRUE(waited) << "the second workstation did not wait for the first one's lock";
    ASSERT_TRUE(other->error().empty()) << other->error();
    ASSERT_TRUE(mine.saved);
    ASSERT_TRUE(other->outcome().saved) << other->outcome().message.toStdString();
    EXPECT_EQ(mine.noAccount, QStringLiteral("K1-01"));
    EXPECT_EQ(other->outcome().noAccount, QStringLiteral("K1-02"));
    EXPECT_EQ(
        FieldText(StoredApplication(db(), QStringLiteral("K1-01")), QStringLiteral("NoteHandling")),
        QStringLiteral("甲"));
    EXPECT_EQ(
        FieldText(StoredApplication(db(), QStringLiteral("K1-02")), QStringLiteral("NoteHandling")),
        QStringLiteral("乙"));
}

// Two threads each save kEach applications on separate connections. Sixteen rows with sixteen
// distinct items and a maximum of sixteen mean items 1 to 16 were each used once, with no gap and
// no repeat.
TEST_P(TwoWorkstationsTest, ManySavesFromTwoWorkstationsLoseNothingAndReuseNoNumber) {
    constexpr int kEach = 8;
    std::atomic<int> failures{0};
    // Exceptions are counted as failures inside the thread so that none escapes it.
    const auto clerkSaves = [&](Database& db) {
        QuotaApplicationWriter writer(db);
        for (int i = 0; i < kEach; ++i) {
            try {
                if (!writer.save(NewApplication(QStringLiteral("K1"), 1000 + i), kClerk).saved) {
                    ++failures;
                }
            } catch (const std::exception&) {
                ++failures;
            }
        }
    };
    std::thread other([&] {
        // The second thread needs its own connection; sharing db() would put both threads on one
        // connection.
        std::unique_ptr<Database> db = scratch().connect();
        clerkSaves(*db);
    });
    clerkSaves(db());
    other.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(CountApplications(db()), 2 * kEach);
    EXPECT_EQ(
        db().LookupLong(Statement(QStringLiteral("SELECT COUNT(DISTINCT NoItem) FROM OR_Account"))),
        2 * kEach);
    EXPECT_EQ(db().LookupLong(Statement(QStringLiteral("SELECT MAX(NoItem) FROM OR_Account"))),
              2 * kEach);
}

// The supervisor approves a pending application while a clerk's edit, opened earlier, waits on the
// lock. When the clerk's save runs, it finds the row already approved and is refused, so the
// amount and the supervisor's stamps stay as the approval left them.
TEST_P(TwoWorkstationsTest, AClerksSaveBehindASupervisorsApprovalIsRefused) {
    const QString number =
        AddApplication(db(), Application(QStringLiteral("K1"), 1, 500000, Verdict::None));
    std::unique_ptr<Workstation> clerk;
    bool waited = false;
    QuotaApplicationWriter supervisor(db());
    supervisor.setBeforeWrite([&](int) {
        // The clerk had opened the application while it was pending, and saves now.
        QuotaApplication change = NewApplication(QStringLiteral("K1"), 900000);
        change.noAccount = number;
        clerk = SaveOnASecondWorkstation(scratch(), change, kClerk);
        waited = test::WaitsForTheLock(scratch(), *clerk);
    });
    const QuotaSaveResult approved = supervisor.save(
        Review(number, QStringLiteral("K1"), ReviewChoice::Approve, 500000, QStringLiteral("同意")),
        kSupervisor);
    ASSERT_TRUE(clerk);
    clerk->join();
    EXPECT_TRUE(waited) << "the clerk's save did not wait for the supervisor's lock";
    ASSERT_TRUE(clerk->error().empty()) << clerk->error();
    ASSERT_TRUE(approved.saved);
    EXPECT_FALSE(clerk->outcome().saved);
    EXPECT_EQ(clerk->outcome().title, QStringLiteral("修改"));
    EXPECT_EQ(clerk->outcome().message, ClerkEditRefusalText(number));
    const QSqlRecord row = StoredApplication(db(), number);
    EXPECT_EQ(StoredVerdict(row), 1);
    EXPECT_EQ(FieldInt64(row, QStringLiteral("Amount")), 500000);
    EXPECT_EQ(FieldText(row, QStringLiteral("IdUserVerifyApprove")), QStringLiteral("SUPER"));
    EXPECT_EQ(FieldText(row, QStringLiteral("IdUserModifyLast")), QStringLiteral("SUPER"));
}

// The clerk raises the amount while the supervisor's approval of the 500000 they saw waits on the
// lock. When the approval runs, the stored amount no longer matches, so it is refused and the new
// amount stays unapproved.
TEST_P(TwoWorkstationsTest, AnApprovalBehindAClerksChangeIsRefused) {
    const QString number =
        AddApplication(db(), Application(QStringLiteral("K1"), 1, 500000, Verdict::None));
    std::unique_ptr<Workstation> supervisor;
    bool waited = false;
    QuotaApplicationWriter clerk(db());
    clerk.setBeforeWrite([&](int) {
        // The supervisor saw 500000 and approves it while the clerk raises the amount.
        supervisor = SaveOnASecondWorkstation(
            scratch(), Review(number, QStringLiteral("K1"), ReviewChoice::Approve, 500000),
            kSupervisor);
        waited = test::WaitsForTheLock(scratch(), *supervisor);
    });
    QuotaApplication change = NewApplication(QStringLiteral("K1"), 5000000);
    change.noAccount = number;
    const QuotaSaveResult changed = clerk.save(change, kClerk);
    ASSERT_TRUE(supervisor);
    supervisor->join();
    EXPECT_TRUE(waited);
    ASSERT_TRUE(supervisor->error().empty()) << supervisor->error();
    ASSERT_TRUE(changed.saved);
    EXPECT_FALSE(supervisor->outcome().saved);
    EXPECT_EQ(supervisor->outcome().message, AmountChangedText(number, 5000000, 500000));
    const QSqlRecord row = StoredApplication(db(), number);
    // nullopt means VerifyApprove is still NULL, as the Verdict::None seed left it.
    EXPECT_EQ(StoredVerdict(row), std::nullopt) << "an amount nobody approved stays unapproved";
    EXPECT_EQ(FieldInt64(row, QStringLiteral("Amount")), 5000000);
}

// Each fixture runs its tests once per database backend.
QUORVANE_INSTANTIATE_BACKENDS(QuotaApplicationsTest);
QUORVANE_INSTANTIATE_BACKENDS(TwoWorkstationsTest);

}  // namespace
}  // namespace quorvane
