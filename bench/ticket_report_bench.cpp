// The voucher report (D3) over 1,000,000 printed vouchers (2,000 issuers with five samples each,
// one voucher in twenty nullified), on one backend: `bench_ticket_report sqlite` or
// `bench_ticket_report postgres` (the database $QUORVANE_BENCH_PG names). With nullified
// vouchers included, every voucher is listed. Medians of 3 runs, wall-clock:
// - the report's query (TicketPrintReport::FormQuery: the rows read into the ReportTable through
//   the table reader, and the totals) against the same rows' statement read bare through
//   QSqlQuery to its end, forward only, each value taken once;
// - the Query key on the screen (frmRP_TicketPrint, offscreen) until the grid's first screen is
//   painted;
// - a caption click (GridMouseUP: the sort with the arrow and the current cell) on a text column
//   and on a number column, against std::sort of a copy of the same column's values;
// - the heap in use for the rows the screen holds (glibc mallinfo2, mapped blocks included),
//   and the process's peak resident memory.

#include "core/CurrentUser.h"
#include "core/Settings.h"
#include "db/Database.h"
#include "db/SchemaInstaller.h"
#include "reports/rules/TicketPrintReport.h"
#include "reports/screens/frmRP_TicketPrint.h"
#include "ui/ReportGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace quorvane;

// Vouchers printed; a second argument gives another number (fewer, for a quick look).
int kVouchers = 1000000;
constexpr int kRuns = 3;

std::size_t BytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The process's peak resident memory in MB (VmHWM).
double PeakResidentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Milliseconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// 2,000 issuers, five samples each, 100 vouchers a sample, printed a second apart; every
// twentieth voucher nullified a day later. The database may be shared with the other
// benchmarks: their rows of these tables go first.
void Fill(Database& db) {
    if (!SchemaInstaller::HasTables(db)) {
        SchemaInstaller::Install(db);
    }
    const bool sqlite = db.dialect().isSqlite();
    const QString printed =
        sqlite ? QStringLiteral(
                     "strftime('%Y-%m-%d %H:%M:%f', '2024-01-01 08:00:00', '+' || i || ' seconds')")
               : QStringLiteral("TIMESTAMP '2024-01-01 08:00:00' + i * INTERVAL '1 second'");
    const QString nullified =
        sqlite ? QStringLiteral(
                     "strftime('%Y-%m-%d %H:%M:%f', '2024-01-02 08:00:00', '+' || i || "
                     "' seconds')")
               : QStringLiteral("TIMESTAMP '2024-01-02 08:00:00' + i * INTERVAL '1 second'");
    Transaction transaction(db);
    for (const char* table :
         {"OR_TicketPrint", "ST_TicketTask", "OR_TicketForm", "OR_Account", "BF_Customer"}) {
        db.ConnExecute(Statement(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    }
    db.ConnExecute(Statement(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
        "INSERT INTO BF_Customer (NoContract, NameCompany, NoVAT) "
        "SELECT 'C' || CAST(i AS VARCHAR(10)), '發行業者股份有限公司' || CAST(i AS VARCHAR(10)), "
        "CAST(20000000 + i AS VARCHAR(10)) FROM n")));
    db.ConnExecute(Statement(QStringLiteral(
        "WITH RECURSIVE s(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM s WHERE k < 5) "
        "INSERT INTO OR_TicketForm (NoTicketForm, NoContract, NoItem, NameTicket, AmountTicket, "
        "DateBeginning, DateEnd, VerifyApprove, Active) "
        "SELECT c.NoContract || '-00' || CAST(s.k AS VARCHAR(1)), c.NoContract, s.k, "
        "'百貨商品禮券' || CAST(s.k AS VARCHAR(1)), 500 * s.k, '2024/02/01', '2025/01/31', 1, 1 "
        "FROM BF_Customer c CROSS JOIN s")));
    db.ConnExecute(Statement(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO OR_TicketPrint (NoTicket, NoTicketForm, NoItem, NoTicketCheck, Active, "
            "IdUserPrint, TimePrint, IdUserNullify, TimeNullify) "
            "SELECT i + 1, 'C' || CAST(i / 500 AS VARCHAR(10)) || '-00' || "
            "CAST((i / 100) % 5 + 1 AS VARCHAR(1)), i % 100 + 1, 1000000000 + CAST(i AS BIGINT) * "
            "7919, "
            "CASE WHEN i % 20 = 19 THEN 0 ELSE 1 END, 'CLERK', %2, "
            "CASE WHEN i % 20 = 19 THEN 'SUPER' END, CASE WHEN i % 20 = 19 THEN %3 END FROM n")
            .arg(kVouchers - 1)
            .arg(printed, nullified)));
    transaction.commit();
    if (!sqlite) {
        db.ConnExecute(Statement(QStringLiteral("ANALYZE")));
    }
}

// The report's two statements for every voucher, nullified included: the serials listed with
// their face values, and the rows.
const QString kSource = QStringLiteral(
    "FROM BF_Customer CU CROSS JOIN OR_TicketForm TF CROSS JOIN OR_TicketPrint TP "
    "WHERE (TF.NoContract = CU.NoContract) AND (TP.NoTicketForm = TF.NoTicketForm) ");
const QString kReportSerials = QStringLiteral("SELECT TP.NoTicket, TF.AmountTicket ") + kSource +
                               QStringLiteral("ORDER BY TP.NoTicket");
const QString kReportRows =
    QStringLiteral(
        "SELECT TP.NoTicket AS \"查詢項次\", "
        "TP.NoTicketForm AS \"票樣編號\", CU.NoVAT AS \"客戶統編\", "
        "CU.NameCompany AS \"公司名稱\", CU.NoContract AS \"契約編號\", "
        "TF.DateBeginning AS \"信託保證期間起\", TF.DateEnd AS \"信託保證期間訖\", "
        "TF.NameTicket AS \"商品名稱\", TF.AmountTicket AS \"票卷價格\", "
        "TP.NoItem AS \"票樣項次\", TP.NoTicket AS \"票卷流水號\", "
        "TP.NoTicketCheck AS \"禮卷識別碼\", "
        "CASE TP.Active WHEN 0 THEN '作廢' WHEN 1 THEN '' END AS \"作廢\", "
        "TP.IdUserPrint AS \"列印人員\", TP.TimePrint AS \"列印時間\", "
        "TP.IdUserNullify AS \"作廢人員\", TP.TimeNullify AS \"作廢時間\" ") +
    kSource + QStringLiteral("ORDER BY CU.NoContract, TP.NoTicket");

// Reads a statement to its end through QSqlQuery, forward only, taking each value once.
void ReadBare(const QString& connection, const QString& sql) {
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    query.exec(sql);
    const int columns = query.record().count();
    while (query.next()) {
        for (int column = 0; column < columns; ++column) {
            static_cast<void>(query.value(column));
        }
    }
}

// Notes when a widget is first painted after start().
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* widget) { widget->installEventFilter(this); }
    void start() {
        timer_.start();
        milliseconds_ = -1;
    }
    double milliseconds() const { return milliseconds_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && milliseconds_ < 0 && timer_.isValid() && armed_()) {
            milliseconds_ = static_cast<double>(timer_.nsecsElapsed()) / 1e6;
        }
        return QObject::eventFilter(watched, event);
    }

public:
    std::function<bool()> armed_;

private:
    QElapsedTimer timer_;
    double milliseconds_ = -1;
};

TicketPrintCriteria Everything() {
    TicketPrintCriteria criteria;
    criteria.includeInActive = true;
    return criteria;
}

int Measure(const char* backend, Database& db, const QString& connection) {
    Fill(db);
    std::printf("%-9s %d vouchers, medians of %d runs (offscreen platform)\n", backend, kVouchers,
                kRuns);

    // The query into the table against the bare reads.
    std::vector<double> report;
    std::vector<double> bare;
    for (int run = 0; run < kRuns; ++run) {
        report.push_back(Milliseconds([&] {
            TicketPrintResult result = TicketPrintReport(db).FormQuery(Everything());
            const ReportTable table = result.rows->readAll();
            if (table.rowCount() != kVouchers || result.count != kVouchers) {
                std::fprintf(stderr, "the report listed %d vouchers\n", table.rowCount());
                std::exit(EXIT_FAILURE);
            }
        }));
        db.ConnOpen();
        bare.push_back(Milliseconds([&] {
            ReadBare(connection, kReportSerials);
            ReadBare(connection, kReportRows);
        }));
        db.ConnClose();
    }
    const double r = Median(report);
    const double b = Median(bare);
    std::printf(
        "%-9s report query into the table %8.1f ms | bare QSqlQuery reads %8.1f ms | "
        "ratio %.2f\n",
        backend, r, b, r / b);

    // The Query key until the grid's first screen is painted, and until every row is in; the
    // heap the rows take.
    const QTemporaryDir folder;
    const SettingsStore settings(folder.filePath(QStringLiteral("settings.ini")));
    frmRP_TicketPrint screen(db, settings);
    screen.findChild<QCheckBox*>(QStringLiteral("sscIncludeInActive"))->setChecked(true);
    screen.show();
    QApplication::processEvents();
    FirstPaint painted(screen.flxMain()->viewport());
    painted.armed_ = [&screen] { return screen.flxMain()->gridModel()->dataRowCount() > 0; };
    std::vector<double> shown;
    std::vector<double> whole;
    double heldMegabytes = 0;
    for (int run = 0; run < kRuns; ++run) {
        screen.flxMain()->clear();
        QApplication::processEvents();
        const std::size_t before = BytesInUse();
        painted.start();
        whole.push_back(
            Milliseconds([&] { screen.toolbarAction(QStringLiteral("Query"))->trigger(); }));
        shown.push_back(painted.milliseconds());
        heldMegabytes = static_cast<double>(BytesInUse() - before) / 1e6;
        if (screen.rowCount() != kVouchers || painted.milliseconds() < 0) {
            std::fprintf(stderr, "the screen listed %d vouchers\n", screen.rowCount());
            return EXIT_FAILURE;
        }
    }
    std::printf(
        "%-9s Query to the grid's first screen painted %8.1f ms  (target 2000 ms); every "
        "row in %8.1f ms\n",
        backend, Median(shown), Median(whole));

    // Caption clicks against std::sort of the same values.
    ReportGrid* grid = screen.flxMain();
    ReportGridModel* model = grid->gridModel();
    const ReportTable& table = model->table();
    struct Column {
        int column;
        const char* what;
    };
    for (const Column& c : {Column{3, "公司名稱 (names, text)"}, Column{9, "票樣項次 (numbers)"}}) {
        std::vector<double> clicks;
        std::vector<double> sorts;
        for (int run = 0; run < kRuns; ++run) {
            // From the same order each time: by serial, without arrows.
            model->sort(10, Qt::AscendingOrder);
            for (int column = 0; column < model->columnCount(); ++column) {
                model->setCaption(column, CaptionWithoutArrow(model->caption(column)));
            }
            grid->horizontalScrollBar()->setValue(0);
            const QPoint caption(grid->gridHeader()->sectionViewportPosition(c.column) +
                                     grid->gridHeader()->sectionSize(c.column) / 2,
                                 grid->gridHeader()->captionHeight() / 2);
            clicks.push_back(
                Milliseconds([&] { GridMouseUP(grid, Qt::LeftButton, Qt::NoModifier, caption); }));
            if (table.column(c.column).type == CellType::Text) {
                QStringList texts;
                texts.reserve(table.rowCount());
                for (int row = 0; row < table.rowCount(); ++row) {
                    texts << table.textAt(row, c.column);
                }
                sorts.push_back(Milliseconds([&] { std::sort(texts.begin(), texts.end()); }));
            } else {
                std::vector<qint64> numbers(static_cast<std::size_t>(table.rowCount()));
                for (int row = 0; row < table.rowCount(); ++row) {
                    numbers[static_cast<std::size_t>(row)] = table.wholeNumber(row, c.column);
                }
                sorts.push_back(Milliseconds([&] { std::sort(numbers.begin(), numbers.end()); }));
            }
        }
        const double click = Median(clicks);
        const double sort = Median(sorts);
        std::printf(
            "%-9s caption click on %-24s %8.1f ms | bare std::sort %8.1f ms | ratio %.2f  "
            "(target 2)\n",
            backend, c.what, click, sort, click / sort);
    }

    std::printf(
        "%-9s rows held by the screen %6.0f MB of heap | process peak resident %6.0f MB  "
        "(target 400 MB)\n",
        backend, heldMegabytes, PeakResidentMegabytes());
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetCurrentUser({QStringLiteral("BENCH"), QString(), true, false, false});
    const char* backend = argc > 1 ? argv[1] : "sqlite";
    if (argc > 2) {
        kVouchers = std::atoi(argv[2]);
    }
    if (std::strcmp(backend, "postgres") == 0) {
        const QString conninfo = qEnvironmentVariable("QUORVANE_BENCH_PG");
        if (conninfo.isEmpty()) {
            std::fprintf(stderr, "QUORVANE_BENCH_PG names no database\n");
            return EXIT_FAILURE;
        }
        Database postgres(ConnectionTarget::Postgres(conninfo), QStringLiteral("postgres"));
        return Measure("postgres", postgres, QStringLiteral("postgres"));
    }
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bench.db"));
    QFile(file).open(QIODevice::WriteOnly);
    Database sqlite(ConnectionTarget::Sqlite(file), QStringLiteral("sqlite"));
    return Measure("sqlite", sqlite, QStringLiteral("sqlite"));
}
