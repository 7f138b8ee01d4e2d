/*
 * Follows the spooler jobs of printed vouchers and reports those that did not complete.
 * FollowPrintJobs and UncompletedVoucherJobs both fill FollowedJob records. readStates then sets
 * each record's state from the scheduler, and uncompleted sorts the records by serial and maps
 * their states to UncompletedJob::End. FollowPrintJobs polls until no job is pending or processing
 * or the wait runs out, and keeps jobs the scheduler has dropped. UncompletedVoucherJobs reads
 * once from stored rows and leaves those out. RecordPrintJobEnds writes each end code to the
 * voucher's row, and UncompletedJobsText builds the operator's message.
 */
#include "printing/rules/SpoolFollowUp.h"

#include "db/TableReader.h"
#include "printing/rules/CupsQueue.h"

#include <algorithm>
#include <map>
#include <thread>

namespace quorvane {

namespace {

using namespace std::chrono_literals;

// Time between two state reads in FollowPrintJobs; with the 10-second default wait this allows
// about fifty reads.
constexpr std::chrono::milliseconds kPollInterval = 200ms;

// A voucher's job and the state the scheduler last gave it; 0 when it does not have the job.
struct FollowedJob {
    qint64 serial = 0;
    qint64 jobId = 0;
    QString printer;
    int state = 0;
};

// Jobs the scheduler is still working through; held and stopped jobs wait for someone.
bool underWay(int state) {
    // Only these two states keep a job in the polling, so a held or stopped job ends its own
    // polling at once and is later reported as NotCompleted.
    return state == cupsqueue::JobPending || state == cupsqueue::JobProcessing;
}

// Reads the state of each of the jobs, one question per queue.
void readStates(std::vector<FollowedJob*>& jobs) {
    // Holds one JobStates answer per printer name, so five jobs on two queues cost two scheduler
    // queries; a job missing from its queue's answer gets state 0.
    std::map<QString, std::map<int, int>> statesByPrinter;
    for (FollowedJob* job : jobs) {
        auto printer = statesByPrinter.find(job->printer);
        if (printer == statesByPrinter.end()) {
            printer =
                statesByPrinter.emplace(job->printer, cupsqueue::JobStates(job->printer)).first;
        }
        const auto found = printer->second.find(static_cast<int>(job->jobId));
        job->state = found != printer->second.end() ? found->second : 0;
    }
}

// uncompleted drops completed jobs before calling this, so every state other than 0, aborted and
// cancelled becomes NotCompleted.
UncompletedJob::End endOf(int state) {
    switch (state) {
        case 0:
            return UncompletedJob::End::Unknown;
        case cupsqueue::JobAborted:
            return UncompletedJob::End::Aborted;
        case cupsqueue::JobCancelled:
            return UncompletedJob::End::Cancelled;
        default:
            return UncompletedJob::End::NotCompleted;
    }
}

// The jobs that did not complete, in serial order; those the scheduler no longer has only when
// `withUnknown`.
std::vector<UncompletedJob> uncompleted(std::vector<FollowedJob> jobs, bool withUnknown) {
    // The vector is taken by value, so the sort never touches the caller's copy; both callers move
    // theirs in.
    std::sort(jobs.begin(), jobs.end(),
              [](const FollowedJob& a, const FollowedJob& b) { return a.serial < b.serial; });
    std::vector<UncompletedJob> result;
    for (const FollowedJob& job : jobs) {
        // State 0 means the scheduler no longer has the job: FollowPrintJobs keeps such jobs as
        // Unknown, UncompletedVoucherJobs drops them.
        if (job.state == cupsqueue::JobCompleted || (job.state == 0 && !withUnknown)) {
            continue;
        }
        result.push_back(UncompletedJob{job.serial, job.jobId, job.printer, endOf(job.state)});
    }
    return result;
}

// A job's end as the voucher's row records it.
QString endCode(UncompletedJob::End end) {
    switch (end) {
        case UncompletedJob::End::Aborted:
            return QStringLiteral("aborted");
        case UncompletedJob::End::Cancelled:
            return QStringLiteral("cancelled");
        case UncompletedJob::End::NotCompleted:
            return QStringLiteral("unfinished");
        case UncompletedJob::End::Unknown:
            break;
    }
    return QStringLiteral("unknown");
}

QString endText(UncompletedJob::End end) {
    switch (end) {
        case UncompletedJob::End::Aborted:
            return QStringLiteral("已中止");
        case UncompletedJob::End::Cancelled:
            return QStringLiteral("已取消");
        case UncompletedJob::End::NotCompleted:
            return QStringLiteral("尚未完成");
        case UncompletedJob::End::Unknown:
            break;
    }
    return QStringLiteral("列印佇列已無紀錄");
}

}  // namespace

std::vector<UncompletedJob> FollowPrintJobs(const std::vector<PrintedVoucher>& printed,
                                            std::chrono::milliseconds wait) {
    std::vector<FollowedJob> jobs;
    for (const PrintedVoucher& voucher : printed) {
        // A job id of 0 means the voucher has no spooler job, so it is neither followed nor
        // reported.
        if (voucher.receipt.jobId != 0) {
            jobs.push_back(
                FollowedJob{voucher.serial, voucher.receipt.jobId, voucher.receipt.destination, 0});
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // The pointers into jobs stay valid because jobs is not resized after this point; erasing from
    // pending only drops pointers, and the states written through them stay in jobs for the final
    // report.
    std::vector<FollowedJob*> pending;
    for (FollowedJob& job : jobs) {
        pending.push_back(&job);
    }
    while (true) {
        readStates(pending);
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [](const FollowedJob* job) { return !underWay(job->state); }),
                      pending.end());
        // Stops once no job is pending or processing, or when one more sleep would pass the
        // deadline; with a wait of 0 the states are read exactly once.
        if (pending.empty() || std::chrono::steady_clock::now() + kPollInterval > deadline) {
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    // true keeps the jobs the scheduler no longer knows, reported as Unknown.
    return uncompleted(std::move(jobs), true);
}

void RecordPrintJobEnds(Database& db, const std::vector<PrintedVoucher>& printed,
                        const std::vector<UncompletedJob>& uncompleted) {
    // emplace keeps the first entry when the same serial appears twice in the list.
    std::map<qint64, UncompletedJob::End> ends;
    for (const UncompletedJob& job : uncompleted) {
        ends.emplace(job.serial, job.end);
    }
    Transaction transaction(db);
    for (const PrintedVoucher& voucher : printed) {
        if (voucher.receipt.jobId == 0) {
            continue;
        }
        const auto found = ends.find(voucher.serial);
        // A job-carrying voucher missing from the uncompleted list is recorded as completed.
        const QString code =
            found != ends.end() ? endCode(found->second) : QStringLiteral("completed");
        db.ConnExecute(Statement(
            QStringLiteral("UPDATE OR_TicketPrint SET StatePrintJob = ? WHERE (NoTicket = ?)"),
            {code, voucher.serial}));
    }
    transaction.commit();
}

QString UncompletedJobsText(const std::vector<UncompletedJob>& jobs) {
    if (jobs.empty()) {
        return {};
    }
    // The text starts with two CR LF pairs so it can be appended straight after the closing box's
    // own text.
    QString text =
        QStringLiteral("\r\n\r\n下列票卷的列印工作未完成，請檢查票卷實物，必要時作廢後重新列印：");
    for (const UncompletedJob& job : jobs) {
        text += QStringLiteral("\r\n禮卷流水號：") + SerialText(job.serial) +
                QStringLiteral("　列印工作：") + job.printer + QLatin1Char('-') +
                QString::number(job.jobId) + QStringLiteral("　") + endText(job.end);
    }
    return text;
}

std::vector<UncompletedJob> UncompletedVoucherJobs(Database& db, const QString& sample,
                                                   const QString& workstationName) {
    std::vector<FollowedJob> jobs;
    {
        // The reader lives in its own block, so it is destroyed before the scheduler is queried.
        TableReader rows(
            db, Statement(QStringLiteral("SELECT p.NoTicket, p.IdPrintJob, p.NamePrinterJob "
                                         "FROM OR_TicketPrint p "
                                         "JOIN ST_TicketTask t ON t.IdTicketTask = p.IdTicketTask "
                                         "WHERE p.NoTicketForm = ? AND p.Active = 1 "
                                         "AND p.IdPrintJob IS NOT NULL AND t.NameClientName = ? "
                                         "ORDER BY p.NoTicket"),
                          {sample, workstationName}));
        while (rows.next()) {
            jobs.push_back(FollowedJob{rows.value(0).toLongLong(), rows.value(1).toLongLong(),
                                       rows.value(2).toString(), 0});
        }
    }
    std::vector<FollowedJob*> all;
    for (FollowedJob& job : jobs) {
        all.push_back(&job);
    }
    readStates(all);
    // false leaves out jobs the scheduler no longer keeps, since their end cannot be told.
    return uncompleted(std::move(jobs), false);
}

}  // namespace quorvane
