// A workstation printing vouchers of one sample through the print run into PDF files, for the
// tests that run several at once or kill one part-way:
//
//   printing_print_worker sqlite|postgres LOCATION SAMPLE FIRST COUNT TEMPLATE FOLDER
//
// Prints up to COUNT vouchers from serial FIRST on, as an operator would: one run of the
// vouchers still to print; when another workstation took a serial, the next run starts after
// it; when the quota no longer covers the vouchers still to come, the next run is as many as the
// remaining quota covers. It stops when COUNT vouchers are printed or no quota is left.
// Standard output: one line per run, "run FIRST LAST printed N", then "printed TOTAL".
// Exit 0; 1 when a failure reached the exception dialog (shown on standard error), 2 on bad
// arguments.

#include "core/Failure.h"
#include "core/FailureRouting.h"
#include "db/Database.h"
#include "printing/rules/PdfVoucherSink.h"
#include "printing/rules/TicketPrintRun.h"
#include "quota/rules/QuotaRules.h"

#include "printing/rules/PrintFixtures.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

namespace {

using namespace quorvane;

// How many vouchers of the sample the issuer's remaining quota still covers.
qint64 CoveredVouchers(Database& db, const QString& sample) {
    const QString contract = db.LookupText(Statement(
        QStringLiteral("SELECT NoContract FROM OR_TicketForm WHERE NoTicketForm = ?"), {sample}));
    const qint64 faceValue = db.LookupInt64(Statement(
        QStringLiteral("SELECT AmountTicket FROM OR_TicketForm WHERE NoTicketForm = ?"), {sample}));
    qint64 approved = 0;
    qint64 printed = 0;
    qint64 remain = 0;
    GetAccountAmount(db, contract, approved, printed, remain);
    return faceValue > 0 ? std::max<qint64>(remain / faceValue, 0) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 8) {
        std::fprintf(stderr,
                     "usage: printing_print_worker sqlite|postgres LOCATION SAMPLE FIRST COUNT "
                     "TEMPLATE FOLDER\n");
        return 2;
    }
    const ConnectionTarget target = args[1] == QStringLiteral("sqlite")
                                        ? ConnectionTarget::Sqlite(args[2])
                                        : ConnectionTarget::Postgres(args[2]);
    const QString sample = args[3];
    qint64 next = args[4].toLongLong();
    qint64 left = args[5].toLongLong();

    bool failed = false;
    InstallFailureHandler([&](const Failure* failure, const QString& text) {
        failed = true;
        std::fprintf(stderr, "%s\n%s\n",
                     failure != nullptr ? qPrintable(failure->description()) : "",
                     qPrintable(text));
        return Answer::Exit;
    });

    Database db(target);
    PdfVoucherSink sink(args[7]);
    test::QuietObserver observer;
    TicketPrintRun run(db, sink, observer);
    const QString workstation = QStringLiteral("WORKER-%1").arg(app.applicationPid());
    qint64 total = 0;
    try {
        while (left > 0) {
            const qint64 size = std::min(left, CoveredVouchers(db, sample));
            if (size == 0) {
                break;
            }
            const TicketPrintOutcome outcome = run.run(test::PrintJob(
                sample, next, next + size - 1, QStringLiteral("PDF"), args[6], workstation));
            if (failed) {
                return 1;
            }
            std::printf("run %lld %lld printed %lld\n", next, next + size - 1,
                        outcome.printedCount);
            std::fflush(stdout);
            total += outcome.printedCount;
            left -= outcome.printedCount;
            // Stopped short: past the serial another workstation took (or the one the quota
            // check stopped before, which is as good as any other free serial).
            next = outcome.complete ? next + size : outcome.lastCompleted + 2;
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.description()));
        return 1;
    }
    std::printf("printed %lld\n", total);
    return 0;
}
