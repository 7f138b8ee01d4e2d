#pragma once

#include <QString>
#include <QStringList>

#include <QByteArray>

#include <map>
#include <optional>
#include <vector>

// What the print spooler (the CUPS scheduler that libcups addresses: CUPS_SERVER, the user's
// client.conf, or the local default) says about its queues and jobs, and the submission of a
// voucher's job. The printing rules use this; it keeps libcups out of every other header.
//
// Every call that cannot reach the scheduler, or asks about a queue it does not have, throws
// a Failure whose number is the IPP status and whose description is libcups's error text.
namespace quorvane::cupsqueue {

// One installed queue as cupsGetDests2 lists it.
struct Destination {
    QString name;
    QString deviceUri;  // empty when the scheduler does not tell
    bool isDefault = false;
};

// The IPP status (client-error-not-found) of a Failure about a queue or job the scheduler does
// not have.
constexpr long kStatusNotFound = 0x0406;

// printer-state values (RFC 8011).
enum PrinterState : int { StateIdle = 3, StateProcessing = 4, StateStopped = 5 };

// job-state values (RFC 8011). A job has ended when its state is cancelled, aborted or
// completed.
enum JobState : int {
    JobPending = 3,
    JobHeld = 4,
    JobProcessing = 5,
    JobStopped = 6,
    JobCancelled = 7,
    JobAborted = 8,
    JobCompleted = 9,
};

// The attributes of one queue the program looks at.
struct PrinterAttributes {
    QString name;          // printer-name
    QString deviceUri;     // device-uri
    QString makeAndModel;  // printer-make-and-model
    QString info;          // printer-info
    QString location;      // printer-location
    int state = 0;         // printer-state; 0 when not reported
    bool acceptingJobs = false;
    QStringList stateReasons;  // printer-state-reasons as reported ("none" included)
};

// The installed queues in the scheduler's order (by name, ignoring letter case). Instances
// the user defined in lpoptions are left out: they are options, not printers. No queue at all
// gives an empty list.
std::vector<Destination> Destinations();

// The scheduler's (or the user's lpoptions, LPDEST, PRINTER) default destination; none when
// there is no default or the scheduler cannot be reached.
std::optional<Destination> DefaultDestination();

// IPP Get-Printer-Attributes on the queue's URI.
PrinterAttributes ReadPrinter(const QString& name);

// The number of the queue's jobs that are not completed (pending, held, processing, stopped).
int ActiveJobCount(const QString& name);

// Submits `pdf` to the queue as one job titled `title` on the media `media` (an IPP media name,
// e.g. "Custom.70x180mm"; the page is printed at its own size, not fitted to the queue's
// default paper) (Create-Job, then the whole document as application/pdf) and returns the job
// id the scheduler gave it. When the document cannot be
// sent after the job was created, the job is cancelled, so that no job without its document
// waits in the queue, and the failure is thrown.
int SubmitPdf(const QString& name, const QString& title, const QString& media,
              const QByteArray& pdf);

// The job-state of every job of the queue the scheduler still knows (the active ones and those
// kept in its job history), by job id. A queue that no longer exists has no jobs.
std::map<int, int> JobStates(const QString& name);

}  // namespace quorvane::cupsqueue
