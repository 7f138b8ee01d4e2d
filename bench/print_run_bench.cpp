// The print run's cost per voucher, on SQLite and on PostgreSQL ($QUORVANE_BENCH_PG), printing
// 1,000 vouchers of a demo-like sample:
// - whole runs (TicketPrintRun::run) into the PDF sink (a file per voucher) and into a CUPS queue
//   ($QUORVANE_BENCH_CUPS_QUEUE on the scheduler $CUPS_SERVER names; a raw queue into /dev/null,
//   so that only the submission is measured, not a printer's filters);
// - and the pieces of a voucher, each repeated 1,000 times on its own: drawing a check code no
//   stored voucher has (DrawFreeCheckCode), the locked insert (TicketSave: the draw, then the
//   transaction serialised on the issuer with its quota and serial checks, the insert and the
//   commit; the draw's time is taken off), drawing the voucher onto a PDF page in memory
//   (VoucherPdf) and submitting that page to the queue as a job (cupsqueue::SubmitPdf).
// Wall-clock milliseconds per voucher.

#include "core/Failure.h"
#include "core/FailureRouting.h"
#include "core/PrintOffsets.h"
#include "db/Database.h"
#include "db/SchemaInstaller.h"
#include "documents/rules/TicketTemplates.h"
#include "documents/rules/VoucherRenderer.h"
#include "printing/rules/CupsQueue.h"
#include "printing/rules/CupsVoucherSink.h"
#include "printing/rules/PdfVoucherSink.h"
#include "printing/rules/TicketCheckCode.h"
#include "printing/rules/TicketPrintRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using namespace quorvane;

constexpr int kVouchers = 1000;
const QString kSample = QStringLiteral("K1-001");

class Quiet : public PrintRunObserver {
public:
    void RefreshStatus(const QString&) override {}
    bool CancelJob() override { return false; }
    void TicketSaved(qint64) override {}
    bool GenerateTemplate(const QString&, const QString&) override { return false; }
};

// An issuer with quota for far more vouchers than the bench prints, and its sample.
// The database may be shared with the other benchmarks: their rows of these tables go first.
void fill(Database& db) {
    if (!SchemaInstaller::HasTables(db)) {
        SchemaInstaller::Install(db);
    }
    for (const char* table :
         {"OR_TicketPrint", "ST_TicketTask", "OR_TicketForm", "OR_Account", "BF_Customer"}) {
        db.ConnExecute(Statement(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    }
    db.ConnExecute(Statement(
        QStringLiteral("INSERT INTO BF_Customer (NoContract, NameCompany, NoVAT, NameCEO, "
                       "TelCompany, AddressCompany, AddressWeb) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("K1"), QStringLiteral("晨曦百貨股份有限公司"), QStringLiteral("23456789"),
         QStringLiteral("王大明"), QStringLiteral("(02)2720-1234"),
         QStringLiteral("台北市信義區松高路 11 號"), QStringLiteral("www.chenxi.example")}));
    db.ConnExecute(
        Statement(QStringLiteral("INSERT INTO OR_Account (NoAccount, NoContract, NoItem, Amount, "
                                 "VerifyApprove, Active, IdUserAddNew, TimeAddNew) "
                                 "VALUES ('K1-01', 'K1', 1, ?, 1, 1, 'BENCH', ?)"),
                  {qint64{2000000000}, QStringLiteral("2024-03-05 10:00:00.000")}));
    db.ConnExecute(Statement(
        QStringLiteral("INSERT INTO OR_TicketForm (NoTicketForm, NoContract, NoItem, TitleTicket, "
                       "NameTicket, AmountTicket, NoteTicket, DateBeginning, DateEnd, "
                       "VerifyApprove, Active) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1)"),
        {kSample, QStringLiteral("K1"), 1, QStringLiteral("晨曦百貨\n商品禮券"),
         QStringLiteral("百貨商品禮券"), 1000,
         QStringLiteral("1. 本禮券可於晨曦百貨各分店使用。\n2. 本禮券不得兌換現金，遺失恕不補發。"),
         QStringLiteral("2024/02/01"), QStringLiteral("2025/01/31")}));
}

TicketPrintJob job(qint64 first, const QString& printer, const QString& templatePath) {
    TicketPrintJob job;
    job.sample = kSample;
    job.firstSerial = first;
    job.lastSerial = first + kVouchers - 1;
    job.printerName = printer;
    job.templatePath = templatePath;
    job.idUser = QStringLiteral("BENCH");
    job.workstationName = QStringLiteral("BENCH");
    job.workstationIP = QStringLiteral("127.0.0.1");
    job.userNameOS = QStringLiteral("bench");
    return job;
}

// Milliseconds per voucher of `times` calls of `piece`.
double perVoucher(int times, const std::function<void(int)>& piece) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < times; ++i) {
        piece(i);
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6 / times;
}

// Runs the pieces and the whole runs that touch the database on one backend.
bool measure(const char* backend, const ConnectionTarget& target, const QString& queue,
             QTemporaryDir& folder) {
    Database db(target, QStringLiteral("bench_%1").arg(QLatin1String(backend)));
    fill(db);
    const QString templatePath = folder.filePath(
        QStringLiteral("%1-%2").arg(QLatin1String(backend), TicketTemplateFileName(kSample)));
    if (!CreateTicketDocumentsTemplate(db, templatePath, StoredTicketTemplateTexts(db, kSample),
                                       PrintOffsetValues{})
             .built) {
        std::fprintf(stderr, "the template was not built\n");
        return false;
    }

    PdfVoucherSink pdf(folder.filePath(QStringLiteral("%1-pdf").arg(QLatin1String(backend))));
    CupsVoucherSink cups(queue);
    Quiet quiet;
    TicketPrintRun pieces(db, pdf, quiet);
    const TicketPrintJob saves = job(1, queue, templatePath);
    const qint32 task = pieces.StartTicketTask(saves);

    const double draw = perVoucher(kVouchers, [&](int) {
        if (!DrawFreeCheckCode(db, GetNoTicketCheck)) {
            throw Failure(0, QStringLiteral("no free check code"), QStringLiteral("bench"));
        }
    });
    TicketPrintOutcome outcome;
    const double save = perVoucher(kVouchers, [&](int i) {
        qint64 code = 0;
        if (pieces.TicketSave(saves, 1 + i, task, code, outcome) !=
            TicketPrintRun::SaveResult::Saved) {
            throw Failure(0, QStringLiteral("a voucher was not saved"), QStringLiteral("bench"));
        }
    });
    const double pdfRun = perVoucher(1,
                                     [&](int) {
                                         if (!TicketPrintRun(db, pdf, quiet)
                                                  .run(job(100001, queue, templatePath))
                                                  .complete) {
                                             throw Failure(0, QStringLiteral("the PDF run stopped"),
                                                           QStringLiteral("bench"));
                                         }
                                     }) /
                          kVouchers;
    const double cupsRun =
        perVoucher(1,
                   [&](int) {
                       if (!TicketPrintRun(db, cups, quiet)
                                .run(job(200001, queue, templatePath))
                                .complete) {
                           throw Failure(0, QStringLiteral("the CUPS run stopped"),
                                         QStringLiteral("bench"));
                       }
                   }) /
        kVouchers;
    std::printf(
        "%-9s draw %6.2f ms | locked insert %6.2f ms | whole run: PDF sink %6.2f ms, "
        "CUPS queue %6.2f ms\n",
        backend, draw, save - draw, pdfRun, cupsRun);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString queue = qEnvironmentVariable("QUORVANE_BENCH_CUPS_QUEUE");
    const QString postgres = qEnvironmentVariable("QUORVANE_BENCH_PG");
    if (queue.isEmpty() || postgres.isEmpty()) {
        std::fprintf(stderr, "run through bench/run.sh: it starts the scheduler and the server\n");
        return 1;
    }
    InstallFailureHandler([](const Failure* failure, const QString& text) {
        std::fprintf(stderr, "%s\n%s\n", failure ? qPrintable(failure->description()) : "",
                     qPrintable(text));
        return Answer::Exit;
    });
    QTemporaryDir folder;
    try {
        const QString file = folder.filePath(QStringLiteral("bench.db"));
        QFile(file).open(QIODevice::WriteOnly);
        if (!measure("sqlite", ConnectionTarget::Sqlite(file), queue, folder) ||
            !measure("postgres", ConnectionTarget::Postgres(postgres), queue, folder)) {
            return 1;
        }
        const VoucherRenderer renderer(
            folder.filePath(QStringLiteral("sqlite-") + TicketTemplateFileName(kSample)));
        QByteArray page;
        const double render =
            perVoucher(kVouchers, [&](int i) { page = VoucherPdf(renderer, 1000000000000 + i); });
        const double spool = perVoucher(kVouchers, [&](int i) {
            cupsqueue::SubmitPdf(queue, QStringLiteral("禮卷 %1").arg(i), VoucherMedia(), page);
        });
        std::printf(
            "render (VoucherPdf) %6.2f ms | spool (SubmitPdf) %6.2f ms | %d vouchers "
            "each, target 50 ms per voucher\n",
            render, spool, kVouchers);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.description()));
        return 1;
    }
    return 0;
}
