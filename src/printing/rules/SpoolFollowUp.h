#pragma once

#include "db/Database.h"
#include "printing/rules/TicketPrintRun.h"

#include <QString>

#include <chrono>
#include <vector>

namespace quorvane {

// A printed voucher whose spooler job did not complete. Nothing here prints again: the operator
// checks the voucher stock and nullifies and reprints what is missing.
struct UncompletedJob {
    enum class End {
        Aborted,       // the printer or its filters failed the job
        Cancelled,     // someone cancelled the job
        NotCompleted,  // pending, held, processing or stopped
        Unknown,       // the scheduler no longer has the job
    };
    qint64 serial = 0;
    qint64 jobId = 0;
    QString printer;  // the queue the job went to
    End end = End::Unknown;
};

// How long FollowPrintJobs waits for jobs still under way, at most.
inline constexpr std::chrono::milliseconds kJobFollowUpWait = std::chrono::seconds(10);

// Follows the spooler jobs of the vouchers a run printed to their end: asks the scheduler
// for their states, again every fifth of a second while a job is pending, held or processing,
// until each has ended or `wait` has passed. Returns the vouchers whose job did not complete,
// in serial order. Vouchers without a job (PDF proofs) are not followed. A scheduler that
// cannot be reached is a Failure.
std::vector<UncompletedJob> FollowPrintJobs(const std::vector<PrintedVoucher>& printed,
                                            std::chrono::milliseconds wait = kJobFollowUpWait);

// Records in the row of each voucher of a run that went to the spooler (a job id) the end its
// job came to, as the run's follow-up found it (OR_TicketPrint.StatePrintJob): 'aborted',
// 'cancelled', 'unfinished' (still pending, held, processing or stopped) or 'unknown' (the
// scheduler no longer had the job) for the vouchers among `uncompleted`, 'completed' for the
// others. Vouchers without a job keep NULL. One statement per voucher, all in one transaction:
// every row or none. Raises DatabaseFailure.
void RecordPrintJobEnds(Database& db, const std::vector<PrintedVoucher>& printed,
                        const std::vector<UncompletedJob>& uncompleted);

// What the print run's closing box appends about these vouchers: CR LF CR LF, a heading saying
// what to do, and one line per voucher with its serial, its job ("queue-id", as lp names jobs)
// and what became of the job. Empty when the list is empty.
QString UncompletedJobsText(const std::vector<UncompletedJob>& jobs);

// The sample's active printed vouchers, printed on this workstation (the task row's
// NameClientName is `workstationName`), whose recorded job (IdPrintJob on NamePrinterJob) the
// scheduler reports now as aborted, cancelled or not completed; in serial order, without
// waiting. A job the scheduler no longer keeps in its history is not listed: its end cannot be
// told. Raises DatabaseFailure, and a Failure when the scheduler cannot be reached.
std::vector<UncompletedJob> UncompletedVoucherJobs(Database& db, const QString& sample,
                                                   const QString& workstationName);

}  // namespace quorvane
