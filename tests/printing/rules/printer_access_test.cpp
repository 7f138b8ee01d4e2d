/*
 * Tests how a printer is chosen and judged, first through two rules that need no spooler, then
 * against a private CUPS scheduler. Both rules are checked from tables of cases: matching a name
 * by its end, and folding an IPP state, the accepting flag and the reasons into a word of flags.
 * The fixture's cases share one process-wide current printer, which UsePrint sets and
 * CurrentPrinter, GetPrinterStatus and TestPrinterQueue read, so each case first selects a known
 * queue. Any change a case makes to a queue is undone before the next case, and SchedulerDown
 * points libcups at a dead socket for the span of a scope.
 */
#include "printing/rules/PrinterAccess.h"

#include "core/Failure.h"
#include "core/Settings.h"
#include "support/ScriptedFailures.h"
#include "support/TestCups.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

// ---------------------------------------------------------------------------------------------
// The rules without a spooler.

struct EndingCase {
    // Labels the case in the failure output.
    const char* what;
    QStringList names;
    QString name;
    // Index into `names` of the printer that should match, or -1 for none.
    qsizetype expected;
};

// The match is a case-sensitive test on the end of each name, taken in list order. "qv-voucher"
// therefore picks index 0, because "branch-qv-voucher" ends with it and comes before the equal
// name. The empty name matches nothing, though every name ends with it.
TEST(FirstPrinterEndingWith, MatchesTheFirstNameThatEndsWithTheGivenName) {
    const QStringList queues = {u"branch-qv-voucher"_s, u"qv-held"_s, u"qv-voucher"_s};
    const std::vector<EndingCase> cases = {
        {"the whole name", queues, u"qv-held"_s, 1},
        {"an end of the name", queues, u"held"_s, 1},
        {"the first of two that end alike, though the second is equal", queues, u"qv-voucher"_s, 0},
        {"a single last character", queues, u"d"_s, 1},
        {"other letter case", queues, u"QV-HELD"_s, -1},
        {"one letter in other case", queues, u"qv-Held"_s, -1},
        {"the start of a name", queues, u"qv-"_s, -1},
        {"longer than every name", queues, u"xbranch-qv-voucher"_s, -1},
        {"the empty name", queues, QString(), -1},
        {"no printers", {}, u"qv-held"_s, -1},
        {"a network printer's name without its server",
         {u"//PRTSRV01/禮卷印表機"_s, u"禮卷印表機-2"_s},
         u"禮卷印表機"_s,
         0},
    };
    // Each case is checked on its own, so one wrong answer does not hide the others.
    for (const EndingCase& c : cases) {
        EXPECT_EQ(FirstPrinterEndingWith(c.names, c.name), c.expected) << c.what;
    }
}

// `state` holds the IPP printer-state number: 3 idle, 4 processing, 5 stopped. `expected` is the
// OR of the PrinterStatus flags.
struct StatusCase {
    const char* what;
    int state;
    bool accepting;
    QStringList reasons;
    qint32 expected;
};

// Reasons ending in -warning or -report leave the word at 0, while any other reason except "none"
// and "connecting-to-device" counts as an error, for example "media-jam". A "paused" reason alone
// sets Stopped, even on an idle printer. A state outside 3…5 gives UnknownState. Several
// conditions OR their flags together.
TEST(PrinterStatusWord, IsZeroOnlyForAnIdleOrBusyPrinterThatAcceptsJobsAndReportsNoError) {
    const std::vector<StatusCase> cases = {
        {"idle", 3, true, {u"none"_s}, 0},
        {"idle, no reasons at all", 3, true, {}, 0},
        {"printing", 4, true, {u"none"_s}, 0},
        {"printing, connecting", 4, true, {u"connecting-to-device"_s}, 0},
        {"warnings and reports", 3, true, {u"toner-low-warning"_s, u"offline-report"_s}, 0},
        {"stopped with cupsdisable", 5, true, {u"paused"_s}, PrinterStatusStopped},
        {"stopped, no reason given", 5, true, {}, PrinterStatusStopped},
        {"paused reason on an idle printer", 3, true, {u"paused"_s}, PrinterStatusStopped},
        {"rejecting jobs", 3, false, {u"none"_s}, PrinterStatusNotAccepting},
        {"an error reason", 3, true, {u"media-empty-error"_s}, PrinterStatusErrorReason},
        {"a reason without severity", 4, true, {u"media-jam"_s}, PrinterStatusErrorReason},
        {"a warning beside an error",
         3,
         true,
         {u"toner-low-warning"_s, u"door-open-error"_s},
         PrinterStatusErrorReason},
        {"stopped, rejecting, in error",
         5,
         false,
         {u"paused"_s, u"cover-open-error"_s},
         PrinterStatusStopped | PrinterStatusNotAccepting | PrinterStatusErrorReason},
        {"no state reported", 0, true, {u"none"_s}, PrinterStatusUnknownState},
        {"a state IPP does not define", 7, true, {u"none"_s}, PrinterStatusUnknownState},
    };
    // The state is passed as a plain int, so undefined values such as 0 and 7 can be tried.
    for (const StatusCase& c : cases) {
        EXPECT_EQ(PrinterStatusWord(c.state, c.accepting, c.reasons), c.expected) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Against the private CUPS scheduler ./test.sh starts (scripts/test-cups.sh).

const QString kLocation = u"例外程序：\tmodPrint.UsePrint\r\n"_s;
using test::CupsTool;
using test::TestCups;
using test::Undo;

// Points libcups at a socket nobody listens on, as when the scheduler is down; puts the real
// one back when it goes.
class SchedulerDown {
public:
    // The old value is kept so the destructor can put it back.
    SchedulerDown() : saved_(qgetenv("CUPS_SERVER")) {
        // The socket would live in a fresh empty directory, so nothing listens there and every
        // request fails as if the scheduler were down.
        qputenv("CUPS_SERVER", folder_.filePath(u"cups.sock"_s).toLocal8Bit());
        // Forget the server libcups read before (and its connection to it).
        cupsSetServer(nullptr);
    }
    // Puts the variable back first, then makes libcups forget the dead server so the next call
    // reads the real one again.
    ~SchedulerDown() {
        qputenv("CUPS_SERVER", saved_);
        cupsSetServer(nullptr);
    }
    // A copy would restore the variable a second time and drop the socket's directory too soon.
    SchedulerDown(const SchedulerDown&) = delete;
    SchedulerDown& operator=(const SchedulerDown&) = delete;

private:
    // Owns the directory the dead socket path points into, for as long as the object lives.
    QTemporaryDir folder_;
    QByteArray saved_;
};

// Each test reads the scheduler's queue names and ports from the environment through TestCups.
class PrinterAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        cups_ = TestCups::FromEnvironment();
        // FromEnvironment reports a missing or unusable scheduler as a test failure, and the test
        // stops here when it does.
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(folder_.isValid());
    }

    // Makes `queue` the current printer, as a starting point.
    void select(const QString& queue) {
        // Fails and returns from the calling test at once when the queue cannot be selected, so
        // later checks never run on a wrong starting printer.
        ASSERT_TRUE(UsePrint(queue)) << queue.toStdString();
        ASSERT_EQ(CurrentPrinter().name, queue);
    }

    // A new store on the same ini file each time, so a value written through one call is read back
    // through the next.
    SettingsStore settings() const { return SettingsStore(folder_.filePath(u"Quorvane.ini"_s)); }

    TestCups cups_;
    QTemporaryDir folder_;
};

struct UseCase {
    const char* what;
    QString name;
    QString selects;  // empty: no printer matches
};

// CUPS lists its queues sorted by name, so the order of queue creation does not decide the winner.
TEST_F(PrinterAccessTest, UsePrintSelectsTheFirstPrinterInCupsOrderWhoseNameEndsWithTheName) {
    // CUPS lists its queues by name, so branch-qv-voucher comes before qv-voucher, which the
    // scheduler's set-up created first.
    const std::vector<UseCase> cases = {
        {"the whole name", cups_.idle, cups_.idle},
        {"the whole name of the one that comes first", cups_.branch, cups_.branch},
        {"an end of the name", cups_.held.right(4), cups_.held},
        {"two end alike: the first in CUPS's order", cups_.voucher, cups_.branch},
        {"other letter case", cups_.idle.toUpper(), QString()},
        {"one letter in other case",
         cups_.idle.left(cups_.idle.size() - 1) + cups_.idle.right(1).toUpper(), QString()},
        {"the start of a name", cups_.idle.left(4), QString()},
        {"longer than the name", u"x"_s + cups_.idle, QString()},
        {"the empty name", QString(), QString()},
        {"a name no queue has", u"qv-nowhere"_s, QString()},
    };
    // The current printer carries over between iterations, so each case resets it first.
    for (const UseCase& c : cases) {
        // Start from a printer no case selects, so that a selection shows.
        select(cups_.stopped);
        const bool matched = UsePrint(c.name);
        // A failed match must leave both the name and the port of the earlier selection untouched.
        if (c.selects.isEmpty()) {
            EXPECT_FALSE(matched) << c.what;
            EXPECT_EQ(CurrentPrinter().name, cups_.stopped) << c.what << ": changed";
            EXPECT_EQ(CurrentPrinter().port, cups_.port(cups_.stopped)) << c.what;
        } else {
            EXPECT_TRUE(matched) << c.what;
            EXPECT_EQ(CurrentPrinter().name, c.selects) << c.what;
            EXPECT_EQ(CurrentPrinter().port, cups_.port(c.selects)) << c.what;
        }
    }
}

struct DownCase {
    const char* what;
    std::vector<Answer> answers;
};

// Each scripted answer is consumed by one shown failure. Retry makes UsePrint ask the scheduler
// again, so "Retry, then Exit" shows two failures.
TEST_F(PrinterAccessTest, UsePrintShowsASpoolerFailureAndSelectsNothing) {
    const std::vector<DownCase> cases = {
        {"Exit", {Answer::Exit}},
        {"Ignore", {Answer::Ignore}},
        {"Retry, then Exit", {Answer::Retry, Answer::Exit}},
    };
    // A known selection before each case shows that a failed call changes nothing.
    for (const DownCase& c : cases) {
        select(cups_.idle);
        test::ScriptedFailures failures;
        for (const Answer answer : c.answers) {
            failures.expect(answer, kLocation);
        }
        {
            // Scoped so the real scheduler is back before the checks and the next case.
            SchedulerDown down;
            EXPECT_FALSE(UsePrint(cups_.idle)) << c.what;
        }
        EXPECT_EQ(CurrentPrinter().name, cups_.idle) << c.what;
        ASSERT_EQ(failures.shown().size(), c.answers.size()) << c.what;
        // Every shown text names CUPS as the source and ends with the location that was passed to
        // `expect`.
        for (const QString& text : failures.shown()) {
            EXPECT_TRUE(text.startsWith(u"例外編號　　　　："_s)) << text.toStdString();
            EXPECT_TRUE(text.contains(u"例外來源　　　　：CUPS\r\n"_s)) << text.toStdString();
            EXPECT_TRUE(text.endsWith(kLocation)) << text.toStdString();
        }
    }
    // With the scheduler back the same call selects the printer again.
    select(cups_.branch);
    EXPECT_TRUE(UsePrint(cups_.idle));
    EXPECT_EQ(CurrentPrinter().name, cups_.idle);
}

struct CheckCase {
    const char* what;
    QString stored;
    DefaultPrinterCheck::Outcome outcome;
    QString current;
};

// The stored name is written to the ini file and then read back through `settings()`, which points
// at the same file.
TEST_F(PrinterAccessTest, CheckDefaultPrinterSelectsTheStoredPrinterOrSaysWhyItFellBack) {
    // A network-style name that no local queue has.
    const QString missing = u"//PRTSRV01/禮卷印表機"_s;
    const std::vector<CheckCase> cases = {
        {"the whole name", cups_.idle, DefaultPrinterCheck::Outcome::Selected, cups_.idle},
        {"an end of the name", cups_.held.right(4), DefaultPrinterCheck::Outcome::Selected,
         cups_.held},
        // Without the configured printer the scheduler's default destination is current.
        {"nothing stored", QString(), DefaultPrinterCheck::Outcome::NoneConfigured, cups_.voucher},
        {"a name no queue has", missing, DefaultPrinterCheck::Outcome::NotInstalled, cups_.voucher},
    };
    for (const CheckCase& c : cases) {
        ASSERT_TRUE(settings().SetNamePrinterDefault(c.stored));
        // The branch queue is never an expected result here, so a fallback or a selection shows.
        select(cups_.branch);
        const DefaultPrinterCheck check = CheckDefaultPrinter(settings());
        EXPECT_EQ(check.outcome, c.outcome) << c.what;
        // The name stays configured even when no queue has it: the print run still names it.
        EXPECT_EQ(check.configuredName, c.stored) << c.what;
        EXPECT_EQ(ConfiguredPrinterName(), c.stored) << c.what;
        // When nothing matches, the scheduler's default destination, the voucher queue, becomes
        // current.
        EXPECT_EQ(check.current.name, c.current) << c.what;
        EXPECT_EQ(check.current.port, cups_.port(c.current)) << c.what;
        EXPECT_EQ(CurrentPrinter().name, c.current) << c.what;
        // Vouchers never go to the default standing in: without a match the configured name
        // stands, and the voucher sink refuses it.
        EXPECT_EQ(VoucherPrinterName(),
                  c.outcome == DefaultPrinterCheck::Outcome::Selected ? c.current : c.stored)
            << c.what;
    }
}

// The queue is returned to enabled, accepting and empty, whatever earlier tests left on it.
TEST_F(PrinterAccessTest, AnIdlePrinterWithAnEmptyQueuePassesTheTest) {
    CupsTool(u"cupsenable"_s, {cups_.idle});
    CupsTool(u"cupsaccept"_s, {cups_.idle});
    CupsTool(u"cancel"_s, {u"-a"_s, cups_.idle});
    select(cups_.idle);

    // -1 shows whether the call writes the job count at all.
    qint32 jobs = -1;
    EXPECT_EQ(GetPrinterStatus(jobs), 0);
    EXPECT_EQ(jobs, 0);
    const PrinterInfo& info = LastPrinterInfo();
    EXPECT_EQ(info.printerName, cups_.idle);
    EXPECT_EQ(info.portName, cups_.port(cups_.idle));
    // 3 is the IPP idle state.
    EXPECT_EQ(info.state, 3);
    EXPECT_TRUE(info.acceptingJobs);
    EXPECT_EQ(info.driverName, u"Generic PDF Printer"_s);

    // The test passes only with a zero status word and an empty queue.
    const PrinterTest test = TestPrinterQueue();
    EXPECT_TRUE(test.passed());
    EXPECT_EQ(test.status, 0);
    EXPECT_EQ(test.jobs, 0);
    EXPECT_EQ(test.printer.name, cups_.idle);
    EXPECT_EQ(test.printer.port, cups_.port(cups_.idle));
}

struct ConditionCase {
    const char* what;
    QString make;
    QString undo;
    qint32 flag;
};

TEST_F(PrinterAccessTest, AStoppedOrRejectingPrinterFailsTheTest) {
    const std::vector<ConditionCase> cases = {
        {"stopped", u"cupsdisable"_s, u"cupsenable"_s, PrinterStatusStopped},
        {"not accepting jobs", u"cupsreject"_s, u"cupsaccept"_s, PrinterStatusNotAccepting},
    };
    // The queue is emptied so that only the state flags can fail the test.
    CupsTool(u"cancel"_s, {u"-a"_s, cups_.stopped});
    for (const ConditionCase& c : cases) {
        select(cups_.stopped);
        {
            CupsTool(c.make, {cups_.stopped});
            // Undo runs the reverse command when the scope ends, even if a check inside fails.
            const Undo undo([&] { CupsTool(c.undo, {cups_.stopped}); });

            qint32 jobs = -1;
            const qint32 status = GetPrinterStatus(jobs);
            EXPECT_EQ(status, c.flag) << c.what;
            EXPECT_EQ(jobs, 0) << c.what;

            const PrinterTest test = TestPrinterQueue();
            EXPECT_FALSE(test.passed()) << c.what;
            EXPECT_EQ(test.status, c.flag) << c.what;
            EXPECT_EQ(test.jobs, 0) << c.what;
            EXPECT_EQ(test.printer.name, cups_.stopped) << c.what;
            EXPECT_EQ(test.printer.port, cups_.port(cups_.stopped)) << c.what;
            // The test only looks.
            EXPECT_EQ(GetPrinterStatus(jobs), c.flag) << c.what;
        }
        // The Undo has run by now, so the printer must report a clear status again.
        qint32 jobs = -1;
        EXPECT_EQ(GetPrinterStatus(jobs), 0) << c.what << ": not back to normal";
    }
}

// A waiting job fails the test even though the status word stays 0.
TEST_F(PrinterAccessTest, AJobWaitingFailsTheTestThoughThePrinterReportsNoError) {
    CupsTool(u"cancel"_s, {u"-a"_s, cups_.held});
    select(cups_.held);
    {
        // "-H hold" keeps the job in the queue instead of letting it print. lp answers with
        // "request id is <id>", and the id is taken from that.
        const QString submitted =
            CupsTool(u"lp"_s, {u"-d"_s, cups_.held, u"-H"_s, u"hold"_s, u"-t"_s, u"printer test"_s},
                     QByteArrayLiteral("voucher\n"));
        const QRegularExpressionMatch id =
            QRegularExpression(u"request id is (\\S+)"_s).match(submitted);
        ASSERT_TRUE(id.hasMatch()) << submitted.toStdString();
        // The held job is cancelled when the scope ends.
        const Undo undo([&] { CupsTool(u"cancel"_s, {id.captured(1)}); });

        qint32 jobs = -1;
        EXPECT_EQ(GetPrinterStatus(jobs), 0);
        EXPECT_EQ(jobs, 1);
        EXPECT_EQ(LastPrinterInfo().state, 3);

        const PrinterTest test = TestPrinterQueue();
        EXPECT_FALSE(test.passed());
        EXPECT_EQ(test.status, 0);
        EXPECT_EQ(test.jobs, 1);
    }
    // A job count above 0 here would mean the cancelled job is still being counted.
    qint32 jobs = -1;
    GetPrinterStatus(jobs);
    EXPECT_EQ(jobs, 0) << "the cancelled job is still counted";
}

TEST_F(PrinterAccessTest, APrinterRemovedSinceItWasSelectedIsASpoolerFailure) {
    // The process id keeps the name apart from queues made by other test runs.
    const QString gone = u"qv-gone-"_s + QString::number(QCoreApplication::applicationPid());
    // -E enables the new queue and makes it accept jobs; -v gives the device URI that TestCups
    // would use as its port.
    CupsTool(u"lpadmin"_s, {u"-p"_s, gone, u"-E"_s, u"-v"_s, cups_.port(gone)});
    select(gone);
    // Removed after it was selected, so the current printer names a queue the scheduler no longer
    // has.
    CupsTool(u"lpadmin"_s, {u"-x"_s, gone});

    qint32 jobs = -1;
    try {
        GetPrinterStatus(jobs);
        ADD_FAILURE() << "no failure for a printer that is gone";
    } catch (const Failure& failure) {
        // The failure carries the IPP status the scheduler gave.
        EXPECT_EQ(failure.number(), static_cast<long>(IPP_STATUS_ERROR_NOT_FOUND));
        EXPECT_EQ(failure.source(), u"CUPS"_s);
        EXPECT_FALSE(failure.description().isEmpty());
    }
    // The printer test has no handling of its own: the failure reaches its caller (any
    // failure routed here instead would fail the test).
    EXPECT_THROW(TestPrinterQueue(), Failure);
}

TEST_F(PrinterAccessTest, GetPrinterStatusThrowsWhenTheSchedulerIsDown) {
    select(cups_.idle);
    SchedulerDown down;
    qint32 jobs = -1;
    try {
        GetPrinterStatus(jobs);
        ADD_FAILURE() << "no failure without a scheduler";
    } catch (const Failure& failure) {
        // Any status above the last successful IPP code counts as an error from libcups.
        EXPECT_GT(failure.number(), static_cast<long>(IPP_STATUS_OK_EVENTS_COMPLETE));
        EXPECT_EQ(failure.source(), u"CUPS"_s);
        EXPECT_FALSE(failure.description().isEmpty());
    }
    // The job count stays unwritten when the call throws.
    EXPECT_EQ(jobs, -1);
}

}  // namespace
}  // namespace quorvane
