#pragma once

#include "db/ReportTable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>
#include <vector>

namespace quorvane {

// The report grids' spreadsheet export: writes a report as an .xlsx workbook of one sheet,
// directly (libxlsxwriter), laid out the way every report prints:
//   row 1      the report title, 標楷體 18, merged across the table and centred;
//   row 2      the query's criteria and the time of the export, 標楷體 16, merged and centred;
//   rows 3-6   the report's own lines (ReportSheet::lines);
//   row 7 on   the table: the header band (captions, then the pinned rows such as a totals
//              row), then the data rows, ending before the first data row with no value.
// The workbook's standard font is 標楷體 12; the table's columns and the report's lines are
// Arial 11 (only the table's columns: a format given to every column of the sheet would be
// looked at for each row written, doubling a large export's time). The table has a medium
// outer and thin inner border; the header band is bold, centred and light grey, and a cell of
// it below the captions that reads as a number is written as a number, right-aligned. Data
// cells are written as what they are: whole numbers as numbers with the column's number format
// ("0000000000", "###,##0"), dates and times as spreadsheet dates, texts as texts; nothing is
// read back from the texts the grid shows. Columns are as wide as their longest text (a CJK
// character counts as two). The page is set up by the table's width (ExcelPageForWidth),
// centred horizontally, margins 0, with the page footer ExcelPageFooter; the sheet is named
// after the report.
//
// Per-report workbook templates (a "print" folder of .xlt files beside the program) are a
// feature of the desktop spreadsheet application this export replaced; an .xlsx written
// directly cannot start from one, so such files are not looked for, and one that is present
// changes nothing: every export formats its sheet itself.

// The texts of an export, for the report screens.
inline const QString ExcelExportTitle = QStringLiteral("列印");
inline const QString ExcelNoDataMessage = QStringLiteral("無資料，無法列印！");
inline const QString ExcelExportDoneMessage = QStringLiteral("Excel轉檔列印結束");

// The centre page footer: 第 page 頁／共 pages 頁, numbers in Times New Roman, words in 新細明體.
inline const QString ExcelPageFooter = QStringLiteral(
    "第&\"Times New Roman,標準\"&P&\"新細明體,標準\"頁／共&\"Times New Roman,標準\"&N&\"新細明體,"
    "標準\"頁");

// The rows a sheet holds; the table starts at row 7, so a report may have this many less six.
constexpr int ExcelSheetRows = 1048576;

// A report as the export writes it.
struct ReportSheet {
    // The report's title (its window's caption): title row and sheet name.
    QString title;
    // What the rows were queried with, shown in row 2 before the export time; may be empty.
    QString criteria;
    QDateTime exportedAt;
    // Rows 3 to 6, each a list of cell texts from column A; at most four.
    QVector<QStringList> lines;
    // The header band as the grid shows it: the captions, then the pinned rows.
    QVector<QStringList> header;
    // The data rows: the table's values, in the order `order` gives (the grid's order after a
    // sort); an empty order takes the table's own.
    const ReportTable* table = nullptr;
    std::vector<int> order;

    int columnCount() const;
    // Data rows in the order written.
    int dataRowCount() const;
    int dataRow(int position) const;
};

// True when the report has a first data row to export: at least two columns, a data row, and
// a value in its first or second column. The screens show ExcelNoDataMessage otherwise.
bool HasGridData(const ReportSheet& sheet);

// How a table this many points wide prints.
struct ExcelPage {
    bool landscape = false;
    int zoom = 100;
};
ExcelPage ExcelPageForWidth(double points);

// A column's width in the sheet's character units as fitted to `characters` (a CJK character
// counting two), and a width in those units in points: the sheet's page set-up reads the
// table's width this way.
double ExcelColumnWidth(int characters);
double ExcelWidthPoints(double width);

// Reports progress (rows written, rows in all) while a long export runs; false cancels it.
using ExcelExportProgress = std::function<bool(int written, int total)>;

// Writes the report into `folder` as "<title> <yyyyMMdd-HHmmss>.xlsx" (another numbered name
// when that exists) and returns its path; std::nullopt when the progress callback cancelled.
// The workbook is written to a temporary file in the folder and renamed once complete, so a
// cancelled or failed export leaves no file. Raises Failure (nothing written) for a report
// without data, one with more rows than a sheet holds, and a folder that cannot be written.
std::optional<QString> ExportToExcel(const ReportSheet& sheet, const QString& folder,
                                     const ExcelExportProgress& progress = {});

}  // namespace quorvane
