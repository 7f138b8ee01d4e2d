#pragma once

#include "db/Database.h"
#include "db/Serials.h"
#include "printing/rules/VoucherSink.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorvane {

class VoucherRenderer;

// What the print run tells, and asks, whoever follows it (the print job screen's wait dialog).
class PrintRunObserver {
public:
    virtual ~PrintRunObserver() = default;

    // The status line of the wait dialog. The observer may let pending events run here.
    virtual void RefreshStatus(const QString& text) = 0;

    // The operator's cancel request, read before each voucher; the observer may let pending
    // events run (and bring the wait dialog to the front) here.
    virtual bool CancelJob() = 0;

    // The voucher's record was committed (the screen shows it in its grid).
    virtual void TicketSaved(qint64 serial) = 0;

    // The sample's template file does not exist: generate it at `templatePath` without showing
    // it. True when it was generated.
    virtual bool GenerateTemplate(const QString& sample, const QString& templatePath) = 0;
};

// One print job: the vouchers first … last of a sample.
struct TicketPrintJob {
    QString sample;           // NoTicketForm
    qint64 firstSerial = 0;   // 1 … kLargestSerial
    qint64 lastSerial = 0;    // firstSerial … kLargestSerial
    QString printerName;      // the configured voucher printer, for the task row
    QString templatePath;     // the sample's voucher template (.dotx)
    QString idUser;           // the logged-in user (CurrentUser().IdUser)
    QString workstationName;  // GetComputerNameText()
    QString workstationIP;    // GetLocalIP()
    QString userNameOS;       // GetUserNameOS()
};

// A message box for the screen to show, with the run's exact texts.
struct RunMessage {
    enum class Icon { None, Information, Warning, Critical };
    Icon icon = Icon::None;
    QString title;  // empty: the program's default title
    QString text;
};

// One printed voucher as the sink reported it.
struct PrintedVoucher {
    qint64 serial = 0;
    qint64 checkCode = 0;
    PrintReceipt receipt;
};

// What a run came to.
struct TicketPrintOutcome {
    bool complete = false;     // every voucher of the range was saved and printed
    qint64 lastCompleted = 0;  // the last serial saved and printed; first − 1 when none was
    qint64 printedCount = 0;   // lastCompleted − first + 1
    qint32 idTicketTask = 0;   // the task row; 0 when it could not be opened
    bool taskClosed = false;   // the task row received its closing values
    // The boxes raised during the run (a stop's reason, a voucher saved but not printed, a
    // receipt not recorded, a task row not closed), in the order they arose, shown before the
    // closing box.
    std::vector<RunMessage> messages;
    // "印票作業": the result word, the range completed and the count.
    RunMessage closing;
    // The vouchers handed to the sink, in serial order, for following their spooler jobs.
    std::vector<PrintedVoucher> printed;
    // Serials whose record committed but whose printing failed: recorded, not printed.
    std::vector<qint64> savedNotPrinted;
};

// The print run: records and prints the vouchers of a job one after the other. Per voucher:
// draw a check code no stored voucher has; in one transaction serialised on the sample's issuer,
// check that the remaining quota covers this voucher and that its serial is free, insert its
// record and commit; only then draw and submit the voucher through the sink and record the
// spooler's job id and destination in its row; then check that the remaining quota still
// covers the vouchers to come. A voucher whose record did not commit is never printed. A task
// row in ST_TicketTask is opened before the first voucher and closed after the run, whatever
// ended it.
//
// Database failures go to the exception dialog (core/FailureRouting) with the location of the
// step; the run's own refusals are in the outcome's messages.
class TicketPrintRun {
public:
    TicketPrintRun(Database& db, VoucherSink& sink, PrintRunObserver& observer);

    // Runs the job and returns what it came to; the print job screen checks the range first,
    // and a range outside 1 … kLargestSerial, or reversed, is refused here with nothing written.
    // Never throws a database failure.
    TicketPrintOutcome run(const TicketPrintJob& job);

    // The steps of a run, in order.

    // Inserts the task row with the job's values and the server time; returns its number, read
    // back from the insert itself. Raises DatabaseFailure.
    qint32 StartTicketTask(const TicketPrintJob& job);

    // Prints first … last; `last` comes back as the last serial completed. True when the whole
    // range was completed.
    bool FormTicketPrint(const TicketPrintJob& job, qint64& last, qint32 idTicketTask,
                         TicketPrintOutcome& outcome);

    // What became of saving one voucher's record.
    enum class SaveResult {
        Saved,        // committed: the voucher may be printed
        Failed,       // a database failure, answered Exit or Ignore: nothing committed
        SerialTaken,  // another workstation recorded this serial meanwhile
        QuotaShort,   // the remaining quota does not cover this voucher
        CodesTaken,   // every drawn check code was already used
    };
    // Draws the voucher's code and commits its record (see the class comment); the code is
    // returned through `checkCode`. Refusals add their message to `outcome`.
    SaveResult TicketSave(const TicketPrintJob& job, qint64 serial, qint32 idTicketTask,
                          qint64& checkCode, TicketPrintOutcome& outcome);

    // Submits the saved voucher through the sink and records its receipt in the row; false
    // when the sink failed (the record stays; the voucher is reported, never printed again).
    bool TicketPrint(const VoucherRenderer& renderer, qint64 serial, qint64 checkCode,
                     TicketPrintOutcome& outcome);

    // Writes the task row's closing values: the server time, the last serial completed and
    // TaskComplete. Raises DatabaseFailure.
    void EndTicketTask(qint32 idTicketTask, qint64 lastCompleted);

private:
    Database& db_;
    VoucherSink& sink_;
    PrintRunObserver& observer_;
};

// The exact texts of the run.
inline const QString kPrintRunTitle = QStringLiteral("印票作業");
inline const QString kPrintSucceeded = QStringLiteral("列印成功");
inline const QString kPrintFailed = QStringLiteral("列印失敗");

}  // namespace quorvane
