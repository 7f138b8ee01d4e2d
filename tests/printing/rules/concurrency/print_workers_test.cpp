#include "printing/rules/PdfVoucherSink.h"
#include "quota/rules/QuotaRules.h"

#include "printing/rules/PrintFixtures.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;

// Workstations printing the same sample at once, each a process of its own (the worker:
// printing_print_worker), against one database: the money invariants hold whatever the
// interleaving, and a workstation that dies part-way leaves nothing half-written.

namespace quorvane {
namespace {

// Only a guard against a hung worker; nothing depends on how long the workers take.
constexpr int kWorkerTimeoutMilliseconds = 240000;

class PrintWorkersTest : public test::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        templatePath_ = folder_.filePath(u"票卷範本-K9-001.dotx"_s);
        test::WriteCheckCodeTemplate(templatePath_);
    }

    // The PDF folder of worker `n`.
    QString Output(int n) const { return folder_.filePath(u"out-%1"_s.arg(n)); }

    std::unique_ptr<QProcess> Start(int n, qint64 first, qint64 count) {
        auto worker = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        worker->setProcessEnvironment(environment);
        const ConnectionTarget& target = scratch().target();
        worker->start(
            QStringLiteral(QUORVANE_PRINT_WORKER),
            {target.kind() == ConnectionTarget::Kind::Sqlite ? u"sqlite"_s : u"postgres"_s,
             target.location(), sample_, QString::number(first), QString::number(count),
             templatePath_, Output(n)});
        EXPECT_TRUE(worker->waitForStarted()) << worker->errorString().toStdString();
        return worker;
    }

    // The serials of the voucher files worker `n` produced.
    std::vector<qint64> Produced(int n) const {
        std::vector<qint64> serials;
        const QRegularExpression name(u"^禮卷-(\\d{10})\\.pdf$"_s);
        for (const QString& file : QDir(Output(n)).entryList(QDir::Files)) {
            const QRegularExpressionMatch match = name.match(file);
            if (match.hasMatch()) {
                serials.push_back(match.captured(1).toLongLong());
            }
        }
        return serials;
    }

    qint64 Count(const QString& sql) { return db().LookupInt64(Statement(sql)); }

    QTemporaryDir folder_;
    QString templatePath_;
    QString sample_;
};

TEST_P(PrintWorkersTest, FourWorkstationsAtOnceUseTheQuotaExactlyWithoutSharingSerialsOrCodes) {
    sample_ = test::AddSampleWithQuota(db(), 600);
    // Each wants 250 vouchers; the ranges overlap, so workstations run into serials another
    // one took, and together they want more than the quota covers.
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int n = 0; n < 4; ++n) {
        workers.push_back(Start(n, 1 + 150 * n, 250));
    }
    qint64 printed = 0;
    for (int n = 0; n < 4; ++n) {
        QProcess& worker = *workers[static_cast<std::size_t>(n)];
        ASSERT_TRUE(worker.waitForFinished(kWorkerTimeoutMilliseconds)) << "worker " << n;
        const QString output = QString::fromUtf8(worker.readAllStandardOutput());
        EXPECT_EQ(worker.exitCode(), 0)
            << "worker " << n << ": " << output.toStdString()
            << QString::fromUtf8(worker.readAllStandardError()).toStdString();
        const QRegularExpressionMatch total =
            QRegularExpression(u"^printed (\\d+)$"_s, QRegularExpression::MultilineOption)
                .match(output);
        ASSERT_TRUE(total.hasMatch()) << output.toStdString();
        printed += total.captured(1).toLongLong();
    }
    EXPECT_EQ(printed, 600);

    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM OR_TicketPrint"_s), 600);
    EXPECT_EQ(Count(u"SELECT COUNT(DISTINCT NoTicket) FROM OR_TicketPrint"_s), 600);
    EXPECT_EQ(Count(u"SELECT COUNT(DISTINCT NoTicketCheck) FROM OR_TicketPrint"_s), 600);
    EXPECT_EQ(Count(u"SELECT COUNT(DISTINCT NoItem) FROM OR_TicketPrint"_s), 600);
    qint64 approved = 0;
    qint64 spent = 0;
    qint64 remain = -1;
    GetAccountAmount(db(), u"K9"_s, approved, spent, remain);
    EXPECT_EQ(remain, 0);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM ST_TicketTask WHERE TimeTaskEnd IS NULL"_s), 0);

    // Every voucher file has its row, naming that file; no serial was produced twice.
    std::set<qint64> produced;
    for (int n = 0; n < 4; ++n) {
        const PdfVoucherSink sink(Output(n));
        for (const qint64 serial : Produced(n)) {
            EXPECT_TRUE(produced.insert(serial).second) << serial << " produced twice";
            EXPECT_EQ(
                db().LookupText(Statement(
                    u"SELECT NamePrinterJob FROM OR_TicketPrint WHERE NoTicket = ?"_s, {serial})),
                sink.filePath(serial));
        }
    }
    EXPECT_EQ(produced.size(), 600u);
}

TEST_P(PrintWorkersTest,
       AWorkstationKilledPartWayLeavesEveryProducedVoucherRecordedAndItsTaskOpen) {
    sample_ = test::AddSampleWithQuota(db(), 1000);
    const std::unique_ptr<QProcess> worker = Start(0, 1, 400);
    while (Count(u"SELECT COUNT(*) FROM OR_TicketPrint"_s) < 20) {
        ASSERT_EQ(worker->state(), QProcess::Running)
            << QString::fromUtf8(worker->readAllStandardError()).toStdString();
        QThread::msleep(10);
    }
    worker->kill();
    ASSERT_TRUE(worker->waitForFinished(kWorkerTimeoutMilliseconds));
    EXPECT_EQ(worker->exitStatus(), QProcess::CrashExit);

    if (scratch().backend() == test::Backend::Sqlite) {
        EXPECT_EQ(db().LookupText(Statement(u"PRAGMA integrity_check"_s)), u"ok"_s);
    }
    const qint64 rows = Count(u"SELECT COUNT(*) FROM OR_TicketPrint"_s);
    EXPECT_GE(rows, 20);
    EXPECT_LT(rows, 400) << "the worker was not stopped part-way";
    // The rows are the serials from the first on, each complete; only the last may lack its
    // print job, when the worker died between its commit and its printing.
    EXPECT_EQ(Count(u"SELECT MIN(NoTicket) FROM OR_TicketPrint"_s), 1);
    EXPECT_EQ(Count(u"SELECT MAX(NoTicket) FROM OR_TicketPrint"_s), rows);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM OR_TicketPrint WHERE NoTicketCheck IS NULL "
                    u"OR TimePrint IS NULL OR IdUserPrint IS NULL OR IdTicketTask IS NULL "
                    u"OR NoItem IS NULL OR Active <> 1"_s),
              0);
    EXPECT_LE(Count(u"SELECT COUNT(*) FROM OR_TicketPrint WHERE NamePrinterJob IS NULL"_s), 1);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM OR_TicketPrint WHERE NamePrinterJob IS NULL "
                    u"AND NoTicket <> "_s +
                    QString::number(rows)),
              0);

    // Every voucher the sink produced has its committed row.
    const std::vector<qint64> produced = Produced(0);
    EXPECT_GE(produced.size(), static_cast<std::size_t>(rows - 1));
    for (const qint64 serial : produced) {
        EXPECT_TRUE(db().HasRows(
            Statement(u"SELECT NoTicket FROM OR_TicketPrint WHERE NoTicket = ?"_s, {serial})))
            << serial << " was produced without its row";
    }

    // The task row never got its closing values.
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM ST_TicketTask"_s), 1);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM ST_TicketTask WHERE TimeTaskEnd IS NULL "
                    u"AND NoTicketEndActual IS NULL AND TaskComplete IS NULL"_s),
              1);
}

QUORVANE_INSTANTIATE_BACKENDS(PrintWorkersTest);

}  // namespace
}  // namespace quorvane
