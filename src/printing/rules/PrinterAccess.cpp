/*
 * Keeps the program's printer choice in one process-wide PrinterState. CheckDefaultPrinter fills
 * it at start-up through UsePrint or CUPS's default destination. VoucherPrinterName and
 * CurrentPrinter read it, and GetPrinterStatus refreshes the current printer's port and the last
 * PrinterInfo. Status reads combine ReadPrinter and ActiveJobCount, and PrinterStatusWord
 * condenses the IPP state, accepting flag and state reasons into flag bits.
 */
#include "printing/rules/PrinterAccess.h"

#include "core/Failure.h"
#include "core/FailureRouting.h"
#include "core/Settings.h"
#include "printing/rules/CupsQueue.h"

#include <optional>

namespace quorvane {

namespace {

// The printer state of the whole program: one UI thread, for the whole run.
struct PrinterState {
    QString configuredName;
    PrinterDevice current;
    // The printer UsePrint last matched: the voucher printer, never a default standing in.
    QString voucherQueue;
    PrinterInfo lastInfo;
};

PrinterState& state() {
    // A function-local static is built on first use and then shared by every function here.
    static PrinterState printers;
    return printers;
}

PrinterDevice device(const cupsqueue::Destination& destination) {
    return PrinterDevice{destination.name, destination.deviceUri};
}

// IPP's severity suffixes below error.
bool belowErrorSeverity(const QString& reason) {
    // A reason such as "media-low-warning" is informational under IPP, so it sets no status bit.
    return reason.endsWith(QStringLiteral("-report")) ||
           reason.endsWith(QStringLiteral("-warning"));
}

// Keywords without a suffix that CUPS backends set while a job is under way; they say how
// the job is getting on, not that the printer is in trouble.
bool progressReason(const QString& reason) {
    return reason == QStringLiteral("connecting-to-device") ||
           reason == QStringLiteral("cups-waiting-for-job-completed");
}

}  // namespace

const QString& ConfiguredPrinterName() {
    return state().configuredName;
}

QString VoucherPrinterName() {
    const PrinterState& printers = state();
    // If no voucher printer has been matched, the configured name is returned unchanged, so the
    // voucher sink rejects it rather than printing on a fallback printer.
    return printers.voucherQueue.isEmpty() ? printers.configuredName : printers.voucherQueue;
}

PrinterDevice CurrentPrinter() {
    return state().current;
}

qsizetype FirstPrinterEndingWith(const QStringList& names, const QString& name) {
    // Every string ends with an empty string, so without this check an empty name would match the
    // first printer.
    if (name.isEmpty()) {
        return -1;
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The first match in order wins. For example, with {"HP-Office", "Office"} and name
        // "Office", the result is 0.
        if (names[i].endsWith(name, Qt::CaseSensitive)) {
            return i;
        }
    }
    return -1;
}

bool UsePrint(const QString& name) {
    bool matched = false;
    Procedure proc(QStringLiteral("例外程序：\tmodPrint.UsePrint\r\n"));
    const StepOutcome outcome = proc.step([&] {
        const std::vector<cupsqueue::Destination> destinations = cupsqueue::Destinations();
        QStringList names;
        names.reserve(static_cast<qsizetype>(destinations.size()));
        for (const cupsqueue::Destination& destination : destinations) {
            names.append(destination.name);
        }
        const qsizetype found = FirstPrinterEndingWith(names, name);
        if (found >= 0) {
            // The current printer and voucherQueue change only on a match, and only after
            // Destinations succeeded.
            state().current = device(destinations[static_cast<std::size_t>(found)]);
            state().voucherQueue = state().current.name;
            matched = true;
        }
    });
    // If the step does not report Done, the result is false even when a match was recorded before
    // the failure.
    return outcome == StepOutcome::Done && matched;
}

DefaultPrinterCheck CheckDefaultPrinter(const SettingsStore& settings) {
    DefaultPrinterCheck check;
    check.configuredName = settings.GetNamePrinterDefault();
    state().configuredName = check.configuredName;
    // This is cleared first so that an unmatched configured name leaves VoucherPrinterName
    // returning the configured name, not a queue matched earlier.
    state().voucherQueue.clear();
    if (!check.configuredName.isEmpty() && UsePrint(check.configuredName)) {
        check.outcome = DefaultPrinterCheck::Outcome::Selected;
        check.current = state().current;
        return check;
    }
    check.outcome = check.configuredName.isEmpty() ? DefaultPrinterCheck::Outcome::NoneConfigured
                                                   : DefaultPrinterCheck::Outcome::NotInstalled;

    // Without the configured printer the program prints on CUPS's default destination.
    const std::optional<cupsqueue::Destination> fallback = cupsqueue::DefaultDestination();
    // The fallback sets only the current printer and never voucherQueue, so vouchers are not sent
    // to the default destination.
    state().current = fallback ? device(*fallback) : PrinterDevice{};
    check.current = state().current;
    return check;
}

qint32 PrinterStatusWord(int printerState, bool acceptingJobs, const QStringList& stateReasons) {
    qint32 status = 0;
    switch (printerState) {
        case cupsqueue::StateIdle:
        case cupsqueue::StateProcessing:
            break;
        case cupsqueue::StateStopped:
            status |= PrinterStatusStopped;
            break;
        // A missing printer-state reads as 0 and lands here. For example, state 0 with accepting
        // true and reasons {"none"} gives 0x0008.
        default:
            status |= PrinterStatusUnknownState;
            break;
    }
    if (!acceptingJobs) {
        status |= PrinterStatusNotAccepting;
    }
    // For example, state 3, not accepting, and reasons {"none", "media-low-warning",
    // "toner-empty-error"} give 0x0002 | 0x0004 = 0x0006.
    for (const QString& reason : stateReasons) {
        if (reason.isEmpty() || reason == QStringLiteral("none") || belowErrorSeverity(reason) ||
            progressReason(reason)) {
            continue;
        }
        if (reason == QStringLiteral("paused")) {
            status |= PrinterStatusStopped;
        } else {
            status |= PrinterStatusErrorReason;
        }
    }
    return status;
}

qint32 GetPrinterStatus(qint32& jobs) {
    PrinterState& printers = state();
    if (printers.current.name.isEmpty()) {
        throw Failure(0, QStringLiteral("沒有可用的印表機"), QStringLiteral("modPrint"));
    }
    // Both reads come before any state changes, so a throw from either leaves lastInfo and the
    // port untouched.
    const cupsqueue::PrinterAttributes attributes = cupsqueue::ReadPrinter(printers.current.name);
    const int activeJobs = cupsqueue::ActiveJobCount(printers.current.name);

    PrinterInfo info;
    info.printerName = attributes.name;
    info.portName = attributes.deviceUri;
    info.driverName = attributes.makeAndModel;
    info.comment = attributes.info;
    info.location = attributes.location;
    info.state = attributes.state;
    info.acceptingJobs = attributes.acceptingJobs;
    info.stateReasons = attributes.stateReasons;
    info.status =
        PrinterStatusWord(attributes.state, attributes.acceptingJobs, attributes.stateReasons);
    info.jobs = activeJobs;
    printers.lastInfo = info;
    // Only the port is refreshed; the current name and voucherQueue stay as they were.
    printers.current.port = info.portName;

    jobs = info.jobs;
    return info.status;
}

const PrinterInfo& LastPrinterInfo() {
    return state().lastInfo;
}

PrinterTest TestPrinterQueue() {
    PrinterTest test;
    test.status = GetPrinterStatus(test.jobs);
    // Read after GetPrinterStatus, so the printer carries the port that was just read.
    test.printer = CurrentPrinter();
    return test;
}

}  // namespace quorvane
