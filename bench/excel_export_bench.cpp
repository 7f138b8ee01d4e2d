// Exporting a report of 100,000 voucher rows to a spreadsheet (ExportToExcel: typed values,
// fitted widths, borders, header band, title rows, page set-up, temporary file renamed) against
// libxlsxwriter alone writing the same cells from values prepared beforehand (numbers, dates,
// UTF-8 texts), one format per column, in the same constant-memory mode. Medians of 5
// interleaved runs, wall-clock.

#include "reports/rules/ExcelExport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>

#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace quorvane;

namespace {

// Both paths write this many rows, and each path is timed kRuns times. With five runs, Median
// returns the third smallest time.
constexpr int kRows = 100000;
constexpr int kRuns = 5;

// There is one number format per column, indexed by column. VoucherRows gives the first four to
// the table's columns, and WriteRaw gives all six to libxlsxwriter, so both paths use the same
// formats. The two empty strings leave the text columns with a format that has no number format
// set.
const char* const kFormats[] = {
    "0000000000", "0000000000000", "###,##0", "yyyy/mm/dd hh:mm:ss", "", ""};

// Row 21, for example, gets serial 22 and identifier 1000000000000 + 21 × 7919 = 1000000166299.
// Its price is 500 + (21 % 20) × 500 = 1000. Prices cycle from 500 to 10000 in steps of 500 every
// twenty rows.
ReportTable VoucherRows() {
    ReportTable table({
        {QStringLiteral("禮卷序號"), CellType::Integer, Qt::AlignRight, SortKind::Numeric,
         QString::fromUtf8(kFormats[0])},
        {QStringLiteral("識別碼"), CellType::Integer, Qt::AlignRight, SortKind::Numeric,
         QString::fromUtf8(kFormats[1])},
        {QStringLiteral("票卷價格"), CellType::Integer, Qt::AlignRight, SortKind::Numeric,
         QString::fromUtf8(kFormats[2])},
        {QStringLiteral("列印時間"), CellType::Time, Qt::AlignLeft, SortKind::Generic,
         QString::fromUtf8(kFormats[3])},
        {QStringLiteral("公司名稱")},
        {QStringLiteral("列印人員")},
    });
    // Each row is printed 13 seconds after the one before it. Row 99999 lands 1,299,987 seconds
    // after the start, about fifteen days later.
    const QDateTime start(QDate(2024, 1, 2), QTime(9, 0, 0));
    for (int row = 0; row < kRows; ++row) {
        // qlonglong and the LL suffix keep the identifier's arithmetic in 64 bits, because its
        // values exceed the 32-bit range.
        table.appendRow({row + 1, qlonglong{1000000000000} + row * 7919LL, 500 + (row % 20) * 500,
                         start.addSecs(row * 13LL),
                         QStringLiteral("第%1信託商業股份有限公司").arg(row % 2000),
                         QStringLiteral("操作員%1").arg(row % 12)});
    }
    table.compact();
    return table;
}

// The same cells, ready for libxlsxwriter.
struct RawRows {
    // The values are held column by column, one vector per column, each indexed by row. numbers
    // covers columns 0 to 2 and texts covers columns 4 and 5.
    std::vector<double> numbers[3];
    std::vector<lxw_datetime> times;
    std::vector<std::string> texts[2];
};

RawRows Prepare(const ReportTable& table) {
    RawRows raw;
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < 3; ++column) {
            // The largest identifier is about 1.0008e12, well below 2^53, so converting it to
            // double loses nothing.
            raw.numbers[column].push_back(
                static_cast<double>(table.value(row, column).toLongLong()));
        }
        // Only whole seconds are kept, because QTime::second() drops any milliseconds.
        const QDateTime time = table.value(row, 3).toDateTime();
        raw.times.push_back({time.date().year(), time.date().month(), time.date().day(),
                             time.time().hour(), time.time().minute(),
                             static_cast<double>(time.time().second())});
        for (int column = 0; column < 2; ++column) {
            // toStdString yields UTF-8, the encoding that worksheet_write_string takes.
            raw.texts[column].push_back(table.value(row, 4 + column).toString().toStdString());
        }
    }
    return raw;
}

void WriteRaw(const RawRows& raw, const QString& path) {
    // Value-initialising the options leaves every other field at libxlsxwriter's default.
    // Constant-memory mode flushes rows as they are written, so rows must go out in ascending
    // order, as the loop below does.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* formats[6];
    for (int column = 0; column < 6; ++column) {
        formats[column] = workbook_add_format(book);
        // Empty format strings are skipped, so the two text columns keep a plain format.
        if (kFormats[column][0] != '\0') {
            format_set_num_format(formats[column], kFormats[column]);
        }
    }
    for (int row = 0; row < static_cast<int>(raw.times.size()); ++row) {
        // Data starts at zero-based row 7, so the first voucher lands on sheet row 8 and the rows
        // above it stay empty.
        const auto at = static_cast<lxw_row_t>(row + 7);
        const auto index = static_cast<std::size_t>(row);
        for (lxw_col_t column = 0; column < 3; ++column) {
            worksheet_write_number(sheet, at, column, raw.numbers[column][index], formats[column]);
        }
        // The datetime is copied out because worksheet_write_datetime takes a non-const pointer.
        lxw_datetime time = raw.times[index];
        worksheet_write_datetime(sheet, at, 3, &time, formats[3]);
        for (lxw_col_t column = 0; column < 2; ++column) {
            worksheet_write_string(sheet, at, 4 + column, raw.texts[column][index].c_str(),
                                   formats[4 + column]);
        }
    }
    // Closing the workbook writes and frees it, so this work is part of the measured time.
    workbook_close(book);
}

// steady_clock is monotonic, so clock adjustments cannot distort a run's time.
double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The vector is taken by value, so sorting leaves the caller's copy as it was. With an even count,
// this picks the upper of the two middle values.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const ReportTable table = VoucherRows();
    // The raw values are prepared before any timing starts, so the bare path measures only the
    // writing.
    const RawRows raw = Prepare(table);
    ReportSheet report;
    report.title = QStringLiteral("禮卷列印明細表");
    report.header = {{QStringLiteral("禮卷序號"), QStringLiteral("識別碼"),
                      QStringLiteral("票卷價格"), QStringLiteral("列印時間"),
                      QStringLiteral("公司名稱"), QStringLiteral("列印人員")}};
    // report keeps only a pointer, so table must outlive it, which it does within main.
    report.table = &table;

    std::vector<double> engine;
    std::vector<double> bare;
    for (int run = 0; run < kRuns; ++run) {
        report.exportedAt = QDateTime::currentDateTime();
        // The export's result is discarded; only its time is kept.
        engine.push_back(Seconds([&] { (void)ExportToExcel(report, folder.path()); }));
        bare.push_back(
            Seconds([&] { WriteRaw(raw, folder.filePath(QStringLiteral("raw.xlsx"))); }));
        // Deleting the folder and making it again removes the files both writers produced, so
        // every run writes into an empty folder.
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
    }
    // As an example, 1200 ms against 400 ms would print a ratio of 3.00.
    const double e = Median(engine);
    const double b = Median(bare);
    std::printf("%d rows, 6 columns, medians of %d runs\n", kRows, kRuns);
    std::printf("ExportToExcel %8.1f ms | libxlsxwriter, same cells %8.1f ms | ratio %.2f\n",
                e * 1000, b * 1000, e / b);
    return 0;
}
