/*
 * Turns a ReportSheet into a one-sheet .xlsx workbook with libxlsxwriter. ExportToExcel checks the
 * data and row limit, reserves a temporary file in the target folder, then drives a SheetWriter in
 * a fixed order: writeTop, writeHeader, each data row, setUpPage and close. The order is required
 * because the workbook is opened in constant-memory mode, where rows must be written from top to
 * bottom. SheetWriter caches cell formats by number format, header style and border edges, so each
 * distinct combination is created once per workbook. Once the workbook is closed, the temporary
 * file is renamed to a free "<title> <time>.xlsx" name.
 */
#include "reports/rules/ExcelExport.h"

#include "core/Failure.h"
#include "core/Text.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <QTime>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quorvane {

namespace {

const QString kLocation = QStringLiteral("modExcel.GridToSheet");
// The table's first sheet row (index 6); writeTop, writeHeader, edges and ExportToExcel all count
// from it, and the title and line rows above it must fit in indices 0 to 5.
constexpr int kTableRow = 6;  // row 7, counted from 0
constexpr int kLineRows = 4;  // rows 3 to 6
// Data rows between progress callbacks: positions 0, 1000, 2000 and so on.
constexpr int kProgressEvery = 1000;
constexpr int kGrey = 0xC0C0C0;  // colour 15 of the spreadsheet's default palette
const char* const kArial = "Arial";
const char* const kKaiu = "標楷體";

// Edges of a table cell on the table's outline (medium); the others are inner (thin).
constexpr unsigned Top = 1;
constexpr unsigned Bottom = 2;
constexpr unsigned Left = 4;
constexpr unsigned Right = 8;

// Column count used to fit column widths, for example "報表" gives 4 and "ab" gives 2.
int displayWidth(const QString& text) {
    int width = 0;
    for (const QChar c : text) {
        // East Asian characters take two columns of the sheet's character width.
        width += c.unicode() >= 0x1100 ? 2 : 1;
    }
    return width;
}

QByteArray sheetName(const QString& title) {
    QString name = title.isEmpty() ? QStringLiteral("報表") : title;
    for (QChar& c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c)) {
            c = u'_';
        }
    }
    return name.left(31).toUtf8();
}

// Replaces characters that file names on common systems reject, so the title can be used as the
// exported file's stem.
QString fileStem(const QString& title) {
    QString stem = title.isEmpty() ? QStringLiteral("報表") : title;
    for (QChar& c : stem) {
        if (QStringLiteral("/\\:*?\"<>|").contains(c)) {
            c = u'_';
        }
    }
    return stem;
}

// The data rows written: up to the first whose every value is empty.
int rowsToWrite(const ReportSheet& sheet) {
    const ReportTable& table = *sheet.table;
    const int rows = sheet.dataRowCount();
    for (int position = 0; position < rows; ++position) {
        const int row = sheet.dataRow(position);
        bool empty = true;
        for (int column = 0; column < table.columnCount() && empty; ++column) {
            empty = table.isEmpty(row, column);
        }
        if (empty) {
            return position;
        }
    }
    return rows;
}

// Only dates and times get a format when the column has none; text and integer columns then get no
// number format at all.
QString defaultFormat(CellType type) {
    switch (type) {
        case CellType::Date:
            return QStringLiteral("yyyy/mm/dd");
        case CellType::Time:
            return QStringLiteral("yyyy/mm/dd hh:mm:ss");
        default:
            return {};
    }
}

// Milliseconds become fractional seconds, so 12:30:05.250 gives 5.25 seconds.
lxw_datetime spreadsheetTime(const QDate& day, const QTime& clock) {
    return {day.year(),   day.month(),    day.day(),
            clock.hour(), clock.minute(), clock.second() + clock.msec() / 1000.0};
}

// Writes one workbook; frees it unwritten unless closed.
class SheetWriter {
public:
    SheetWriter(const ReportSheet& sheet, const QByteArray& path) : report_(sheet) {
        lxw_workbook_options options{};
        // Rows go out as they are written, so a large report takes little memory.
        options.constant_memory = LXW_TRUE;
        // In constant-memory mode a row can no longer be written once a later row has been
        // started, which is why every caller writes from the top down.
        book_ = workbook_new_opt(path.constData(), &options);
        if (book_ == nullptr) {
            throw Failure(0, QStringLiteral("無法建立試算表檔案：%1").arg(QString::fromUtf8(path)),
                          kLocation);
        }
        // The standard font (the workbook's first format, its Normal style).
        lxw_format* normal = STAILQ_FIRST(book_->formats);
        // Sets the Normal style's font, which applies to every cell that has no format of its own.
        format_set_font_name(normal, kKaiu);
        format_set_font_size(normal, 12);
        sheet_ = workbook_add_worksheet(book_, sheetName(sheet.title).constData());
        if (sheet_ == nullptr) {
            throw Failure(0, QStringLiteral("報表名稱「%1」不能作為工作表名稱").arg(sheet.title),
                          kLocation);
        }
    }
    // Frees a workbook that was never closed (after a throw or a cancel) without writing it.
    ~SheetWriter() {
        if (book_ != nullptr) {
            lxw_workbook_free(book_);
        }
    }
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    // Column widths, title rows and report lines: everything above the table.
    void writeTop(int dataRows);
    void writeHeader();
    void writeDataRow(int position, int sheetRow);
    void setUpPage();
    void close() {
        const lxw_error error = workbook_close(book_);
        // Cleared before check() can throw, so the destructor never frees a workbook that
        // workbook_close has already released.
        book_ = nullptr;
        check(error);
    }

private:
    void check(lxw_error error) const {
        if (error != LXW_NO_ERROR) {
            throw Failure(
                static_cast<long>(error),
                QStringLiteral("試算表寫入失敗：%1").arg(QString::fromUtf8(lxw_strerror(error))),
                kLocation);
        }
    }
    // For example, a header cell at kTableRow in column 0 gives Top|Left (5), and the last data
    // row's rightmost cell gives Bottom|Right (10).
    unsigned edges(int sheetRow, int column) const {
        unsigned edge = 0;
        edge |= sheetRow == kTableRow ? Top : 0U;
        edge |= sheetRow == lastRow_ ? Bottom : 0U;
        edge |= column == 0 ? Left : 0U;
        edge |= column == columns_ - 1 ? Right : 0U;
        return edge;
    }
    // A cell format: its number format, header style (0 none, 1 centred, 2 right) and edges.
    lxw_format* format(const QString& numberFormat, int header, unsigned edge);

    const ReportSheet& report_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    QHash<QString, lxw_format*> formats_;
    // Each column's data cell format, above the last row and on it.
    std::vector<lxw_format*> dataFormats_;
    std::vector<lxw_format*> lastFormats_;
    QVector<QByteArray> numberFormats_;
    // Set by writeTop; edges() and writeDataRow depend on them, so writeTop must run before any
    // other writing.
    int columns_ = 0;
    int lastRow_ = 0;
    // The sum of the column widths in points, which setUpPage passes to ExcelPageForWidth.
    double widthPoints_ = 0.0;
};

}  // namespace

int ReportSheet::columnCount() const {
    return table != nullptr ? table->columnCount() : 0;
}

int ReportSheet::dataRowCount() const {
    if (table == nullptr) {
        return 0;
    }
    // A non-empty order replaces the table's row count, so sorted or filtered views export only
    // the rows they list.
    return order.empty() ? table->rowCount() : static_cast<int>(order.size());
}

// Precondition: position is below dataRowCount(); the order vector is indexed without a range
// check.
int ReportSheet::dataRow(int position) const {
    return order.empty() ? position : order[static_cast<std::size_t>(position)];
}

// Only the first data row's first two cells are looked at; the later rows do not matter to this
// check.
bool HasGridData(const ReportSheet& sheet) {
    if (sheet.columnCount() < 2 || sheet.dataRowCount() == 0) {
        return false;
    }
    const int row = sheet.dataRow(0);
    return !sheet.table->text(row, 0).isEmpty() || !sheet.table->text(row, 1).isEmpty();
}

// The first step whose limit is not below the rounded width applies. For example, 600 points gives
// portrait at 90% and 700 gives landscape at 100%. Anything wider than 1141 also gives landscape
// at 100%.
ExcelPage ExcelPageForWidth(double points) {
    struct Step {
        int upTo;
        bool landscape;
        int zoom;
    };
    static constexpr Step kSteps[] = {
        {550, false, 100}, {565, false, 98}, {594, false, 95}, {610, false, 90},
        {624, false, 87},  {653, false, 85}, {809, true, 100}, {848, true, 93},
        {887, true, 90},   {926, true, 85},  {1033, true, 80}, {1141, true, 70},
    };
    const long width = std::lround(points);
    for (const Step& step : kSteps) {
        if (width <= step.upTo) {
            return {step.landscape, step.zoom};
        }
    }
    return {true, 100};
}

// Two characters of padding, so a column whose longest text is 10 characters gets width 12.
double ExcelColumnWidth(int characters) {
    return characters + 2.0;
}

double ExcelWidthPoints(double width) {
    // The sheet's default character cell: 7 pixels a character plus 5 of padding, 0.75 points
    // a pixel.
    const double pixels =
        width < 1.0 ? std::floor(width * 12.0 + 0.5) : std::floor(width * 7.0 + 5.5);
    // For example, width 12 gives floor(89.5) = 89 pixels, which is 66.75 points; width 0.5 gives
    // 6 pixels, which is 4.5 points.
    return pixels * 0.75;
}

lxw_format* SheetWriter::format(const QString& numberFormat, int header, unsigned edge) {
    // Header is multiplied by 16 because edges stay below 16, so each header/edge pair gives a
    // distinct number. For example, header 2 with Top|Right gives 41. The 0x1f separator keeps the
    // number format from running into that number.
    const QString key = numberFormat + QChar(u'\x1f') + QString::number(header * 16 + int(edge));
    const auto found = formats_.constFind(key);
    if (found != formats_.constEnd()) {
        return found.value();
    }
    lxw_format* made = workbook_add_format(book_);
    format_set_font_name(made, kArial);
    format_set_font_size(made, 11);
    if (!numberFormat.isEmpty()) {
        // The UTF-8 bytes are kept in numberFormats_ for the writer's lifetime instead of in a
        // temporary.
        numberFormats_ << numberFormat.toUtf8();
        format_set_num_format(made, numberFormats_.last().constData());
    }
    if (header != 0) {
        format_set_bold(made);
        format_set_align(made, header == 2 ? LXW_ALIGN_RIGHT : LXW_ALIGN_CENTER);
        format_set_align(made, LXW_ALIGN_VERTICAL_CENTER);
        format_set_pattern(made, LXW_PATTERN_SOLID);
        format_set_bg_color(made, kGrey);
    }
    format_set_top(made, (edge & Top) != 0 ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN);
    format_set_bottom(made, (edge & Bottom) != 0 ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN);
    format_set_left(made, (edge & Left) != 0 ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN);
    format_set_right(made, (edge & Right) != 0 ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN);
    formats_.insert(key, made);
    return made;
}

void SheetWriter::writeTop(int dataRows) {
    const ReportTable& table = *report_.table;
    columns_ = table.columnCount();
    // The last sheet row of the table, counted from 0. For example, 2 header bands and 10 data
    // rows give 6 + 2 + 10 - 1 = 17.
    lastRow_ = kTableRow + static_cast<int>(report_.header.size()) + dataRows - 1;

    // Fitted widths: the longest header text and value of each column.
    std::vector<int> characters(static_cast<std::size_t>(columns_), 0);
    for (const QStringList& band : report_.header) {
        for (int column = 0; column < columns_ && column < band.size(); ++column) {
            auto& wide = characters[static_cast<std::size_t>(column)];
            wide = std::max(wide, displayWidth(band.at(column)));
        }
    }
    for (int column = 0; column < columns_; ++column) {
        const ReportColumn& described = table.column(column);
        auto& wide = characters[static_cast<std::size_t>(column)];
        if (described.type == CellType::Text) {
            for (int position = 0; position < dataRows; ++position) {
                wide =
                    std::max(wide, displayWidth(table.textAt(report_.dataRow(position), column)));
            }
        } else if (described.type == CellType::Integer) {
            // The widest number shown is the smallest or the largest.
            qint64 least = 0;
            qint64 most = 0;
            for (int position = 0; position < dataRows; ++position) {
                const qint64 number = table.wholeNumber(report_.dataRow(position), column);
                least = std::min(least, number);
                most = std::max(most, number);
            }
            for (const qint64 number : {least, most}) {
                wide =
                    std::max(wide, displayWidth(FormatWholeNumber(number, described.numberFormat)));
            }
        } else {
            // Dates and times are measured by the length of their format string, not by their
            // values.
            const QString shown = described.numberFormat.isEmpty() ? defaultFormat(described.type)
                                                                   : described.numberFormat;
            wide = std::max(wide, static_cast<int>(shown.size()));
        }
        const QString numberFormat = described.numberFormat.isEmpty()
                                         ? defaultFormat(described.type)
                                         : described.numberFormat;
        // Row kTableRow + 1 is never the table's top, so only Left/Right can come from edges().
        // Removing Bottom keeps ordinary data rows thin even when lastRow_ is that same row;
        // lastFormats_ adds Bottom for the final row.
        dataFormats_.push_back(format(numberFormat, 0, edges(kTableRow + 1, column) & ~Bottom));
        lastFormats_.push_back(format(numberFormat, 0, edges(kTableRow + 1, column) | Bottom));
    }
    // Column default format, also used for the report lines. Only the table's columns get it, as
    // the header explains.
    lxw_format* plain = workbook_add_format(book_);
    format_set_font_name(plain, kArial);
    format_set_font_size(plain, 11);
    widthPoints_ = 0.0;
    for (int column = 0; column < columns_; ++column) {
        const double width = ExcelColumnWidth(characters[static_cast<std::size_t>(column)]);
        widthPoints_ += ExcelWidthPoints(width);
        check(worksheet_set_column(sheet_, static_cast<lxw_col_t>(column),
                                   static_cast<lxw_col_t>(column), width, plain));
    }

    // The title rows, merged across the table.
    const QString when = TimeText(report_.exportedAt);
    const QString second = report_.criteria.isEmpty()
                               ? QStringLiteral("列印時間：%1").arg(when)
                               : QStringLiteral("%1　列印時間：%2").arg(report_.criteria, when);
    const QString titles[] = {report_.title, second};
    const double sizes[] = {18, 16};
    for (int row = 0; row < 2; ++row) {
        lxw_format* title = workbook_add_format(book_);
        format_set_font_name(title, kKaiu);
        format_set_font_size(title, sizes[row]);
        format_set_align(title, LXW_ALIGN_CENTER);
        const QByteArray text = titles[row].toUtf8();
        // The merge spans the full table, which has at least two columns because ExportToExcel
        // calls HasGridData before anything is written.
        check(worksheet_merge_range(sheet_, static_cast<lxw_row_t>(row), 0,
                                    static_cast<lxw_row_t>(row),
                                    static_cast<lxw_col_t>(columns_ - 1), text.constData(), title));
    }
    // Extra lines beyond four are dropped, so nothing reaches the table row at index 6.
    for (int line = 0; line < kLineRows && line < report_.lines.size(); ++line) {
        const QStringList& cells = report_.lines.at(line);
        for (int column = 0; column < cells.size(); ++column) {
            const QByteArray text = cells.at(column).toUtf8();
            check(worksheet_write_string(sheet_, static_cast<lxw_row_t>(2 + line),
                                         static_cast<lxw_col_t>(column), text.constData(), plain));
        }
    }
}

void SheetWriter::writeHeader() {
    for (int band = 0; band < report_.header.size(); ++band) {
        const QStringList& texts = report_.header.at(band);
        const int row = kTableRow + band;
        for (int column = 0; column < columns_; ++column) {
            // Bands shorter than the table are padded with blank cells, so the border and grey
            // fill still cover every column.
            const QString text = column < texts.size() ? texts.at(column) : QString();
            const unsigned edge = edges(row, column);
            const auto at = static_cast<lxw_row_t>(row);
            const auto col = static_cast<lxw_col_t>(column);
            double number = 0.0;
            if (ParseCellNumber(text, &number)) {
                // A figure in the band (a totals row) is a number; below the captions it is
                // right-aligned, as amounts are. It takes its column's format, or in a column
                // without one the thousands it was shown with (a total of face values).
                QString numberFormat = report_.table->column(column).numberFormat;
                if (numberFormat.isEmpty() && text.contains(u',')) {
                    numberFormat = QStringLiteral("###,##0");
                }
                check(worksheet_write_number(sheet_, at, col, number,
                                             format(numberFormat, band == 0 ? 1 : 2, edge)));
            } else if (text.isEmpty()) {
                check(worksheet_write_blank(sheet_, at, col, format({}, 1, edge)));
            } else {
                const QByteArray utf8 = text.toUtf8();
                check(
                    worksheet_write_string(sheet_, at, col, utf8.constData(), format({}, 1, edge)));
            }
        }
    }
}

void SheetWriter::writeDataRow(int position, int sheetRow) {
    const ReportTable& table = *report_.table;
    const int row = report_.dataRow(position);
    const auto at = static_cast<lxw_row_t>(sheetRow);
    // Each column's format is prepared in advance, so the only choice per row is whether this row
    // carries the outline's bottom edge.
    const std::vector<lxw_format*>& formats = sheetRow == lastRow_ ? lastFormats_ : dataFormats_;
    for (int column = 0; column < columns_; ++column) {
        const auto col = static_cast<lxw_col_t>(column);
        lxw_format* cell = formats[static_cast<std::size_t>(column)];
        // Empty cells are still written, as blanks, so they keep their borders.
        if (table.isEmpty(row, column)) {
            check(worksheet_write_blank(sheet_, at, col, cell));
            continue;
        }
        switch (table.column(column).type) {
            case CellType::Integer:
                // The spreadsheet stores numbers as doubles, so the whole number is converted.
                check(worksheet_write_number(
                    sheet_, at, col, static_cast<double>(table.wholeNumber(row, column)), cell));
                break;
            case CellType::Date:
            case CellType::Time: {
                const auto [day, clock] = table.dayAndTime(row, column);
                if (day.year() < 1900) {
                    // Before the sheet's first day: kept as the text the grid shows.
                    const QByteArray utf8 = table.text(row, column).toUtf8();
                    check(worksheet_write_string(sheet_, at, col, utf8.constData(), cell));
                } else {
                    lxw_datetime stamp = spreadsheetTime(day, clock);
                    check(worksheet_write_datetime(sheet_, at, col, &stamp, cell));
                }
                break;
            }
            case CellType::Text: {
                const QByteArray utf8 = table.textAt(row, column).toUtf8();
                check(worksheet_write_string(sheet_, at, col, utf8.constData(), cell));
                break;
            }
        }
    }
}

void SheetWriter::setUpPage() {
    const ExcelPage page = ExcelPageForWidth(widthPoints_);
    worksheet_set_paper(sheet_, 9);  // A4
    worksheet_set_margins(sheet_, 0, 0, 0, 0);
    // The zoom comes from ExcelPageForWidth, whose steps run from 70 to 100.
    worksheet_set_print_scale(sheet_, static_cast<uint16_t>(page.zoom));
    worksheet_center_horizontally(sheet_);
    if (page.landscape) {
        worksheet_set_landscape(sheet_);
    } else {
        worksheet_set_portrait(sheet_);
    }
    // A header or footer margin of 0 would be ignored (the default 0.3" kept): the least the
    // writer takes instead.
    lxw_header_footer_options margins{};
    margins.margin = 0.01;
    check(worksheet_set_header_opt(sheet_, "", &margins));
    // "&C" puts the footer text in the page's centre section.
    const QByteArray footer = (QStringLiteral("&C") + ExcelPageFooter).toUtf8();
    check(worksheet_set_footer_opt(sheet_, footer.constData(), &margins));
}

std::optional<QString> ExportToExcel(const ReportSheet& sheet, const QString& folder,
                                     const ExcelExportProgress& progress) {
    if (!HasGridData(sheet)) {
        throw Failure(0, ExcelNoDataMessage, kLocation);
    }
    const int headerRows = static_cast<int>(sheet.header.size());
    const int dataRows = rowsToWrite(sheet);
    // Counted as 64-bit before being compared with the sheet's row limit.
    const qint64 sheetRows = qint64{kTableRow} + headerRows + dataRows;
    // For example, with 2 header bands, 1,048,570 data rows need 1,048,578 sheet rows, which is
    // too many; the message then names 1,048,568 as the maximum.
    if (sheetRows > ExcelSheetRows) {
        throw Failure(0,
                      QStringLiteral("報表有 %1 列資料，超過試算表一頁最多可放的 %2 "
                                     "列，無法匯出；請縮小查詢範圍後再匯出。")
                          .arg(dataRows)
                          .arg(ExcelSheetRows - kTableRow - headerRows),
                      kLocation);
    }

    const QDir target(folder);
    // Created in the target folder itself, so the final rename stays within one folder. The
    // leading dot keeps it apart from the "<title> …" names that are searched for later.
    QTemporaryFile part(target.filePath(QStringLiteral(".export-XXXXXX.xlsx")));
    if (folder.isEmpty() || !target.exists() || !part.open()) {
        throw Failure(0,
                      QStringLiteral("無法寫入匯出資料夾「%1」，請選擇可以寫入的資料夾。")
                          .arg(QDir::toNativeSeparators(folder)),
                      kLocation);
    }
    // Closed so libxlsxwriter can open the file by its name. QTemporaryFile still owns the file
    // and deletes it on any throw or early return.
    part.close();

    SheetWriter writer(sheet, QFile::encodeName(part.fileName()));
    writer.writeTop(dataRows);
    writer.writeHeader();
    for (int position = 0; position < dataRows; ++position) {
        // Checked before a row is written, so cancelling at position 1000 leaves rows 0 to 999 in
        // a workbook that is then discarded.
        if (progress && position % kProgressEvery == 0 && !progress(position, dataRows)) {
            return std::nullopt;
        }
        writer.writeDataRow(position, kTableRow + headerRows + position);
    }
    writer.setUpPage();
    writer.close();
    // Called once more with written equal to total after the workbook is complete; a refusal here
    // also discards the file.
    if (progress && !progress(dataRows, dataRows)) {
        return std::nullopt;
    }

    const QString stem =
        fileStem(sheet.title) + u' ' + sheet.exportedAt.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = target.filePath(stem + QStringLiteral(".xlsx"));
    // Numbering starts at 2: "<stem>.xlsx" first, then "<stem> (2).xlsx", "<stem> (3).xlsx" and so
    // on.
    for (int another = 2; QFileInfo::exists(path); ++another) {
        path = target.filePath(QStringLiteral("%1 (%2).xlsx").arg(stem).arg(another));
    }
    // The temporary file is the owner's alone; the workbook is readable as any saved file is.
    part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    // If the rename fails, the Failure is thrown while auto-removal is still on, so the temporary
    // file is deleted.
    if (!part.rename(path)) {
        throw Failure(0,
                      QStringLiteral("無法在匯出資料夾「%1」存檔：%2")
                          .arg(QDir::toNativeSeparators(folder), part.errorString()),
                      kLocation);
    }
    // Stops QTemporaryFile's destructor from deleting the renamed workbook.
    part.setAutoRemove(false);
    return path;
}

}  // namespace quorvane
