/*
 * Tests CupsVoucherSink against a test print scheduler named by the environment. Each voucher
 * becomes its own job at the voucher's media size, and a printer that is missing, stopped or
 * rejecting is refused with a Failure before any job exists. FollowPrintJobs and
 * UncompletedJobsText report every voucher whose job did not complete. The IPP attribute query and
 * the lp-based helpers read back what the scheduler holds.
 */
#include "printing/rules/CupsVoucherSink.h"

#include "core/Failure.h"
#include "documents/rules/VoucherRenderer.h"
#include "printing/rules/CupsQueue.h"
#include "printing/rules/SpoolFollowUp.h"

#include "printing/rules/PrintFixtures.h"
#include "support/PlacedText.h"
#include "support/TestCups.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;

// Each voucher goes to the spooler as its own job; a printer that cannot print is refused before
// anything is drawn, and the jobs are followed to their end.

namespace quorvane {
namespace {

using test::CupsTool;
using test::TestCups;
using test::Undo;

// The media a job was submitted with, as the scheduler keeps it.
QString JobMedia(int jobId) {
    // cupsDoRequest frees the request, so only the response is deleted here.
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "media");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString media;
    // The media stays empty when the scheduler returns no media attribute.
    if (ipp_attribute_t* found = ippFindAttribute(response, "media", IPP_TAG_ZERO)) {
        media = QString::fromUtf8(ippGetString(found, 0, nullptr));
    }
    ippDelete(response);
    return media;
}

class CupsVoucherSinkTest : public testing::Test {
protected:
    void SetUp() override {
        // FromEnvironment reports its own failures, so SetUp stops on them before touching the
        // template.
        cups_ = TestCups::FromEnvironment();
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(folder_.isValid());
        templatePath_ = folder_.filePath(u"票卷範本-A01.dotx"_s);
        test::WriteCheckCodeTemplate(templatePath_);
        renderer_.emplace(templatePath_);
    }

    // The id of a job lp submitted, held.
    static qint64 HeldJob(const QString& queue) {
        // A held job stays pending, giving a job that has not completed. The number after the last
        // hyphen of "queue-N" is the job id.
        const QString submitted =
            CupsTool(u"lp"_s, {u"-d"_s, queue, u"-H"_s, u"hold"_s, u"-t"_s, u"voucher"_s},
                     QByteArrayLiteral("voucher\n"));
        const QRegularExpressionMatch id =
            QRegularExpression(u"request id is \\S+-(\\d+)"_s).match(submitted);
        EXPECT_TRUE(id.hasMatch()) << submitted.toStdString();
        return id.captured(1).toLongLong();
    }

    TestCups cups_;
    QTemporaryDir folder_;
    QString templatePath_;
    std::optional<VoucherRenderer> renderer_;
};

TEST_F(CupsVoucherSinkTest, EachVoucherIsItsOwnJobThatCompletes) {
    CupsVoucherSink sink(cups_.sink);
    std::vector<PrintedVoucher> printed;
    std::set<qint64> ids;
    for (qint64 serial = 501; serial <= 504; ++serial) {
        const qint64 code = 1000000000000 + serial;
        const PrintReceipt receipt = sink.print(*renderer_, serial, code);
        EXPECT_GT(receipt.jobId, 0);
        EXPECT_EQ(receipt.destination, cups_.sink);
        // Printed at the voucher's own size, not fitted to the queue's default paper.
        EXPECT_EQ(JobMedia(static_cast<int>(receipt.jobId)), u"Custom.70x180mm"_s);
        ids.insert(receipt.jobId);
        printed.push_back(PrintedVoucher{serial, code, receipt});
    }
    EXPECT_EQ(ids.size(), printed.size()) << "job ids repeat";

    // Following the jobs waits for their end. An empty result means every job completed, which the
    // states then confirm one by one.
    EXPECT_TRUE(FollowPrintJobs(printed).empty());
    const std::map<int, int> states = cupsqueue::JobStates(cups_.sink);
    for (const PrintedVoucher& voucher : printed) {
        const auto state = states.find(static_cast<int>(voucher.receipt.jobId));
        ASSERT_NE(state, states.end()) << voucher.serial;
        EXPECT_EQ(state->second, cupsqueue::JobCompleted) << voucher.serial;
    }
    // The queue prints into a file: the last voucher, its check code in full.
    bool found = false;
    // The sink queue writes into a file: its port, minus its first seven characters, gives the PDF
    // path whose text is searched.
    for (const test::PdfWord& word : test::FirstPdfPage(cups_.port(cups_.sink).mid(7)).words) {
        found = found || word.text == u"1000000000504"_s;
    }
    EXPECT_TRUE(found) << "the last voucher's check code is not on the printed page";
}

struct RefusalCase {
    const char* what;
    QString printer;
    QString make;  // the CUPS tool that puts the printer in its condition, and its undo
    QString undo;
    QString says;
};

TEST_F(CupsVoucherSinkTest, APrinterThatCannotPrintIsRefusedBeforeAnyVoucher) {
    const std::vector<RefusalCase> cases = {
        {"no printer configured", QString(), {}, {}, u"尚未設定票卷印表機"_s},
        {"a queue the scheduler does not have",
         u"qv-nowhere"_s,
         {},
         {},
         u"找不到印表機[ qv-nowhere ]"_s},
        {"stopped", cups_.sink, u"cupsdisable"_s, u"cupsenable"_s, u"已暫停"_s},
        {"not accepting jobs", cups_.sink, u"cupsreject"_s, u"cupsaccept"_s, u"不接受列印工作"_s},
    };
    for (const RefusalCase& c : cases) {
        // The condition is set before the Undo exists, and the Undo restores the queue even when
        // an expectation fails, so later cases start clean.
        if (!c.make.isEmpty()) {
            CupsTool(c.make, {c.printer});
        }
        const Undo undo([&] {
            if (!c.undo.isEmpty()) {
                CupsTool(c.undo, {c.printer});
            }
        });
        try {
            CupsVoucherSink sink(c.printer);
            sink.begin();
            ADD_FAILURE() << c.what << ": the sink took vouchers";
        } catch (const Failure& failure) {
            // For the unconfigured printer the name is empty, so the name check below holds
            // trivially.
            EXPECT_TRUE(failure.description().contains(c.says))
                << c.what << ": " << failure.description().toStdString();
            EXPECT_TRUE(failure.description().contains(c.printer)) << c.what;
        }
    }
    // Back to normal, the same queue prints.
    CupsVoucherSink sink(cups_.sink);
    EXPECT_GT(sink.print(*renderer_, 1, 1).jobId, 0);
}

TEST_F(CupsVoucherSinkTest, APrinterThatStopsAcceptingMidRunFailsTheVoucherWithoutAJob) {
    CupsVoucherSink sink(cups_.sink);
    const PrintReceipt first = sink.print(*renderer_, 701, 7010000000001);
    {
        CupsTool(u"cupsreject"_s, {cups_.sink});
        const Undo undo([&] { CupsTool(u"cupsaccept"_s, {cups_.sink}); });
        try {
            // Rejection set after a successful print must still stop the next voucher before
            // submission.
            sink.print(*renderer_, 702, 7020000000002);
            ADD_FAILURE() << "a voucher was submitted to a printer that rejects jobs";
        } catch (const Failure& failure) {
            EXPECT_TRUE(failure.description().contains(cups_.sink))
                << failure.description().toStdString();
            EXPECT_TRUE(failure.description().contains(u"不接受列印工作"_s))
                << failure.description().toStdString();
        }
    }
    const std::map<int, int> states = cupsqueue::JobStates(cups_.sink);
    // Job ids grow and the map is ordered by id, so the highest id being the first job's shows no
    // job was made for 702.
    EXPECT_EQ(states.rbegin()->first, first.jobId) << "a job was created for the refused voucher";
}

TEST_F(CupsVoucherSinkTest, TheFollowUpNamesEveryVoucherWhoseJobDidNotComplete) {
    CupsVoucherSink good(cups_.sink);
    CupsVoucherSink failing(cups_.aborting);
    // A held job, a held job cancelled, and an id the scheduler never issued cover the unfinished
    // ends.
    const qint64 held = HeldJob(cups_.sink);
    const qint64 cancelled = HeldJob(cups_.sink);
    CupsTool(u"cancel"_s, {cups_.sink + u"-"_s + QString::number(cancelled)});
    const Undo undo([&] { CupsTool(u"cancel"_s, {u"-a"_s, cups_.sink}); });
    const qint64 unknown = 999999;

    const std::vector<PrintedVoucher> printed = {
        {801, 1, good.print(*renderer_, 801, 8010000000001)},
        {802, 2, failing.print(*renderer_, 802, 8020000000002)},
        {803, 3, PrintReceipt{held, cups_.sink}},
        {804, 4, good.print(*renderer_, 804, 8040000000004)},
        {805, 5, PrintReceipt{cancelled, cups_.sink}},
        {806, 6, PrintReceipt{unknown, cups_.sink}},
        {807, 7, PrintReceipt{0, folder_.filePath(u"禮卷-0000000807.pdf"_s)}},
    };
    // 801 and 804 complete, and 807, with id 0 and a file path, is not a spooler job. The other
    // four come back in serial order, and serial − 801 indexes back into printed.
    const std::vector<UncompletedJob> jobs = FollowPrintJobs(printed);
    ASSERT_EQ(jobs.size(), 4u);
    const std::vector<std::pair<qint64, UncompletedJob::End>> expected = {
        {802, UncompletedJob::End::Aborted},
        {803, UncompletedJob::End::NotCompleted},
        {805, UncompletedJob::End::Cancelled},
        {806, UncompletedJob::End::Unknown},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(jobs[i].serial, expected[i].first);
        EXPECT_EQ(jobs[i].end, expected[i].second) << jobs[i].serial;
        EXPECT_EQ(jobs[i].jobId,
                  printed[static_cast<std::size_t>(jobs[i].serial - 801)].receipt.jobId);
    }

    // A job is named as queue-id, and serials are padded to ten digits.
    const QString job802 = cups_.aborting + u"-"_s + QString::number(printed[1].receipt.jobId);
    EXPECT_EQ(UncompletedJobsText(jobs),
              u"\r\n\r\n下列票卷的列印工作未完成，請檢查票卷實物，必要時作廢後重新列印："_s
              u"\r\n禮卷流水號：0000000802　列印工作："_s +
                  job802 + u"　已中止"_s + u"\r\n禮卷流水號：0000000803　列印工作："_s +
                  cups_.sink + u"-"_s + QString::number(held) + u"　尚未完成"_s +
                  u"\r\n禮卷流水號：0000000805　列印工作："_s + cups_.sink + u"-"_s +
                  QString::number(cancelled) + u"　已取消"_s +
                  u"\r\n禮卷流水號：0000000806　列印工作："_s + cups_.sink +
                  u"-999999　列印佇列已無紀錄"_s);
    // With nothing uncompleted the text is empty, so it can be appended unconditionally.
    EXPECT_EQ(UncompletedJobsText({}), QString());
}

}  // namespace
}  // namespace quorvane
