#include "printing/rules/CupsVoucherSink.h"
#include "printing/rules/SpoolFollowUp.h"
#include "printing/rules/TicketPrintRun.h"

#include "printing/rules/PrintFixtures.h"
#include "support/Fixtures.h"
#include "support/TestCups.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace Qt::StringLiterals;

// Whole print runs through the private CUPS scheduler against a real database: each voucher's
// job is recorded in its row, and the jobs that did not complete are named after the run and
// found again later.

namespace quorvane {
namespace {

using test::TestCups;

const QString kWorkstation = u"QV-WS-01"_s;

class PrintRunCupsTest : public test::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        cups_ = TestCups::FromEnvironment();
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(folder_.isValid());
        templatePath_ = folder_.filePath(u"票卷範本-K9-001.dotx"_s);
        test::WriteCheckCodeTemplate(templatePath_);
        sample_ = test::AddSampleWithQuota(db(), 100);
    }

    TicketPrintOutcome Print(const QString& printer, qint64 first, qint64 last,
                             const QString& workstation = kWorkstation) {
        CupsVoucherSink sink(printer);
        test::QuietObserver observer;
        return TicketPrintRun(db(), sink, observer)
            .run(test::PrintJob(sample_, first, last, printer, templatePath_, workstation));
    }

    // Job id and printer of each recorded voucher of the serial range, by serial.
    std::map<qint64, PrintReceipt> RecordedJobs(qint64 first, qint64 last) {
        std::map<qint64, PrintReceipt> jobs;
        UnitOfWork unit(db());
        QSqlQuery query =
            db().Query(Statement(u"SELECT NoTicket, IdPrintJob, NamePrinterJob FROM OR_TicketPrint "
                                 u"WHERE NoTicket BETWEEN ? AND ? ORDER BY NoTicket"_s,
                                 {first, last}));
        while (query.next()) {
            jobs[query.value(0).toLongLong()] =
                PrintReceipt{query.value(1).toLongLong(), query.value(2).toString()};
        }
        return jobs;
    }

    // The end of each voucher's job as its row records it ("<NULL>" for none), by serial.
    std::map<qint64, QString> RecordedEnds(qint64 first, qint64 last) {
        std::map<qint64, QString> ends;
        UnitOfWork unit(db());
        QSqlQuery query =
            db().Query(Statement(u"SELECT NoTicket, StatePrintJob FROM OR_TicketPrint "
                                 u"WHERE NoTicket BETWEEN ? AND ?"_s,
                                 {first, last}));
        while (query.next()) {
            ends[query.value(0).toLongLong()] =
                query.value(1).isNull() ? u"<NULL>"_s : query.value(1).toString();
        }
        return ends;
    }

    TestCups cups_;
    QTemporaryDir folder_;
    QString templatePath_;
    QString sample_;
};

TEST_P(PrintRunCupsTest, EachVoucherIsItsOwnCompletedJobRecordedInItsRow) {
    const TicketPrintOutcome outcome = Print(cups_.run, 501, 506);
    ASSERT_TRUE(outcome.complete);
    ASSERT_EQ(outcome.printed.size(), 6u);

    const std::map<qint64, PrintReceipt> recorded = RecordedJobs(501, 506);
    ASSERT_EQ(recorded.size(), 6u);
    std::set<qint64> ids;
    for (const PrintedVoucher& voucher : outcome.printed) {
        const PrintReceipt& row = recorded.at(voucher.serial);
        EXPECT_GT(row.jobId, 0) << voucher.serial;
        EXPECT_EQ(row.jobId, voucher.receipt.jobId) << voucher.serial;
        EXPECT_EQ(row.destination, cups_.run) << voucher.serial;
        ids.insert(row.jobId);
    }
    EXPECT_EQ(ids.size(), 6u) << "vouchers share a job";

    const std::vector<UncompletedJob> followed = FollowPrintJobs(outcome.printed);
    EXPECT_TRUE(followed.empty());
    RecordPrintJobEnds(db(), outcome.printed, followed);
    for (const auto& [serial, end] : RecordedEnds(501, 506)) {
        EXPECT_EQ(end, u"completed"_s) << serial;
    }
    EXPECT_TRUE(UncompletedVoucherJobs(db(), sample_, kWorkstation).empty());
}

TEST_P(PrintRunCupsTest, VouchersWhoseJobsAbortAreNamedAfterTheRunAndFoundAgainLater) {
    ASSERT_TRUE(Print(cups_.run, 601, 602).complete);
    // The queue takes the jobs; its printer then fails every one of them.
    const TicketPrintOutcome outcome = Print(cups_.aborting, 603, 605);
    ASSERT_TRUE(outcome.complete);
    const std::map<qint64, PrintReceipt> recorded = RecordedJobs(603, 605);

    const std::vector<UncompletedJob> followed = FollowPrintJobs(outcome.printed);
    ASSERT_EQ(followed.size(), 3u);
    QString expected =
        u"\r\n\r\n下列票卷的列印工作未完成，請檢查票卷實物，必要時作廢後重新列印："_s;
    for (std::size_t i = 0; i < followed.size(); ++i) {
        const qint64 serial = 603 + static_cast<qint64>(i);
        EXPECT_EQ(followed[i].serial, serial);
        EXPECT_EQ(followed[i].end, UncompletedJob::End::Aborted) << serial;
        EXPECT_EQ(followed[i].jobId, recorded.at(serial).jobId) << serial;
        expected += u"\r\n禮卷流水號：%1　列印工作：%2-%3　已中止"_s.arg(SerialText(serial))
                        .arg(cups_.aborting)
                        .arg(recorded.at(serial).jobId);
    }
    EXPECT_EQ(UncompletedJobsText(followed), expected);

    // Each voucher's row keeps the end its job came to, and the print-task report counts them
    // for the run; a voucher that went to no spooler (a PDF proof) and those of a run whose
    // jobs were not followed keep none.
    std::vector<PrintedVoucher> printed = outcome.printed;
    printed.push_back(PrintedVoucher{601, 0, PrintReceipt{0, folder_.filePath(u"601.pdf"_s)}});
    RecordPrintJobEnds(db(), printed, followed);
    EXPECT_EQ(RecordedEnds(601, 605), (std::map<qint64, QString>{{601, u"<NULL>"_s},
                                                                 {602, u"<NULL>"_s},
                                                                 {603, u"aborted"_s},
                                                                 {604, u"aborted"_s},
                                                                 {605, u"aborted"_s}}));
    EXPECT_EQ(db().LookupText(
                  Statement(u"SELECT CAST(\"列印張數\" AS VARCHAR(10)) || '/' || "
                            u"CAST(\"未完成列印工作張數\" AS VARCHAR(10)) FROM v_ST_TicketTask "
                            u"WHERE \"作業編號\" = ?"_s,
                            {outcome.idTicketTask})),
              u"3/3"_s);

    // Later, from the stored job ids: a nullified voucher and one printed on another
    // workstation (whose job ids are another scheduler's) are left out.
    db().ConnExecute(Statement(u"UPDATE OR_TicketPrint SET Active = 0 WHERE NoTicket = 604"_s));
    ASSERT_TRUE(Print(cups_.aborting, 606, 606, u"QV-WS-02"_s).complete);
    const std::vector<UncompletedJob> later = UncompletedVoucherJobs(db(), sample_, kWorkstation);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0].serial, 603);
    EXPECT_EQ(later[1].serial, 605);
    for (const UncompletedJob& job : later) {
        EXPECT_EQ(job.end, UncompletedJob::End::Aborted) << job.serial;
        EXPECT_EQ(job.printer, cups_.aborting) << job.serial;
        EXPECT_EQ(job.jobId, recorded.at(job.serial).jobId) << job.serial;
    }
}

TEST_P(PrintRunCupsTest, APrinterThatCannotPrintStopsTheRunBeforeAnythingIsWritten) {
    test::CupsTool(u"cupsdisable"_s, {cups_.run});
    const TicketPrintOutcome outcome = Print(cups_.run, 701, 703);
    test::CupsTool(u"cupsenable"_s, {cups_.run});

    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.printedCount, 0);
    EXPECT_TRUE(outcome.printed.empty());
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].icon, RunMessage::Icon::Warning);
    EXPECT_TRUE(outcome.messages[0].text.contains(cups_.run))
        << outcome.messages[0].text.toStdString();
    EXPECT_TRUE(outcome.messages[0].text.contains(u"已暫停"_s))
        << outcome.messages[0].text.toStdString();
    // Neither a task row nor a voucher row.
    EXPECT_EQ(test::CountRows(db(), u"ST_TicketTask"_s), 0);
    EXPECT_EQ(test::CountRows(db(), u"OR_TicketPrint"_s), 0);
}

QUORVANE_INSTANTIATE_BACKENDS(PrintRunCupsTest);

}  // namespace
}  // namespace quorvane
