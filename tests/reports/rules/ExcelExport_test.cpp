/*
 * Checks the spreadsheet export from end to end. A ReportSheet that points at a ReportTable goes
 * through ExportToExcel into a folder, and the resulting .xlsx is opened with unzip to read its
 * sheet, style and workbook XML parts. Small regex helpers pull out one cell's XML and follow its
 * style index through cellXfs to a number format code. LibreOffice then converts the workbook to
 * CSV or PDF, so the tests also see what a spreadsheet program displays and prints. Other tests
 * pin ExcelPageForWidth's orientation and zoom steps, figures in the header band, and the refusals
 * and cancellation that must leave the folder empty.
 */
#include "reports/rules/ExcelExport.h"
#include "core/Failure.h"
#include "support/PlacedText.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTime>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

using test::RunTool;

// The export time is fixed so the file name and the criteria line are predictable: it becomes
// "20240305-091500" in the file name and "2024/03/05 09:15:00" in cell A2.
const QDateTime kExportedAt(QDate(2024, 3, 5), QTime(9, 15, 0));

// A voucher listing: serial, check code, amount, print time, printed by, guarantee start; a
// totals row pinned under the captions.
ReportTable VoucherTable() {
    // Each column entry gives caption, cell type, alignment, sort kind and number format, and
    // omitted parts keep their defaults. The serial and check-code formats pad with zeros, which
    // the CSV check at the end of the first test relies on.
    ReportTable table({
        {u"禮卷序號"_s, CellType::Integer, Qt::AlignRight, SortKind::Numeric, u"0000000000"_s},
        {u"識別碼"_s, CellType::Integer, Qt::AlignRight, SortKind::Numeric, u"0000000000000"_s},
        {u"票卷價格"_s, CellType::Integer, Qt::AlignRight, SortKind::Numeric, u"###,##0"_s},
        {u"列印時間"_s, CellType::Time, Qt::AlignLeft, SortKind::Generic, u"yyyy/mm/dd hh:mm:ss"_s},
        {u"列印人員"_s},
        {u"信託保證期間起"_s, CellType::Date},
    });
    // The check code is a qlonglong here, and on the next row it is 1234567890123, a value beyond
    // 32 bits, so both paths must write a plain number.
    table.appendRow({42, qlonglong{42}, 1000, QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0)),
                     u"王小明"_s, QDate(2024, 3, 1)});
    // This row has no print time and no guarantee date, so those cells must be written as empty
    // without shifting the rest of the row.
    table.appendRow({43, qlonglong{1234567890123}, 234, QVariant(), u"Amy 陳"_s, QVariant()});
    // An entirely empty row ends the table; what follows is not exported.
    table.appendRow({QVariant(), QVariant(), QVariant(), QVariant(), QString(), QVariant()});
    // This row must never reach the sheet: the test checks that its text is absent and that no row
    // 11, where the empty row would land, exists.
    table.appendRow({44, 1, 1, QVariant(), u"不應匯出"_s, QVariant()});
    return table;
}

// The sheet only holds a pointer to the table, so the table must outlive both the sheet and the
// export; every caller keeps it in a local variable.
ReportSheet VoucherSheet(const ReportTable& table) {
    ReportSheet sheet;
    sheet.title = u"禮卷列印明細表"_s;
    sheet.criteria = u"發行機構：甲銀行"_s;
    sheet.exportedAt = kExportedAt;
    sheet.lines = {{u"額度：10,000"_s}};
    // The second header row is a totals band: its "1,234" text is written to C8 as the number 1234
    // with column C's format.
    sheet.header = {{u"禮卷序號"_s, u"識別碼"_s, u"票卷價格"_s, u"列印時間"_s, u"列印人員"_s,
                     u"信託保證期間起"_s},
                    {u"合計"_s, {}, u"1,234"_s, {}, {}, {}}};
    sheet.table = &table;
    return sheet;
}

// unzip -p writes a single member of the workbook archive to standard output, and that output
// comes back as the part's XML text.
QString Unzipped(const QString& workbook, const QString& part) {
    return RunTool(u"unzip"_s, {u"-p"_s, workbook, part});
}

// The XML of one cell of the sheet ("D8").
QString CellXml(const QString& sheetXml, const QString& reference) {
    // The closing quote after the reference keeps "A1" from matching "A10". The alternation
    // accepts either a self-closing empty cell or everything up to the first </c>.
    const QRegularExpression cell(u"<c r=\""_s + reference + u"\"[^>]*(/>|>.*?</c>)"_s);
    return cell.match(sheetXml).captured(0);
}

// The number format code a cell's style carries, through styles.xml's cellXfs.
QString CellFormatCode(const QString& sheetXml, const QString& stylesXml, const QString& ref) {
    // The s attribute is the cell's position in cellXfs. A cell without one yields an empty
    // string, which toInt turns into 0, the first xf.
    const QString style =
        QRegularExpression(u"s=\"(\\d+)\""_s).match(CellXml(sheetXml, ref)).captured(1);
    const QString xfs =
        QRegularExpression(u"<cellXfs[^>]*>(.*?)</cellXfs>"_s).match(stylesXml).captured(1);
    const QRegularExpression xf(u"<xf [^>]*?numFmtId=\"(\\d+)\""_s);
    auto each = xf.globalMatch(xfs);
    QString id;
    // Walks every xf in document order and keeps the numFmtId of the one whose position equals the
    // style index.
    for (int index = 0; each.hasNext(); ++index) {
        const QString numFmt = each.next().captured(1);
        if (index == style.toInt()) {
            id = numFmt;
        }
    }
    // A built-in format id has no numFmt element, so the lookup yields an empty string; the band
    // test relies on this for A8. Quotes inside format codes come back unescaped.
    return QRegularExpression(u"<numFmt numFmtId=\""_s + id + u"\" formatCode=\"([^\"]*)\""_s)
        .match(stylesXml)
        .captured(1)
        .replace(u"&quot;"_s, u"\""_s);
}

QStringList FilesIn(const QString& folder) {
    // Hidden entries are listed too, so a leftover temporary file from a failed or cancelled
    // export would still show up in the comparisons.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(ExcelExport, WritesTypedValuesTitlesBordersAndPageSetUp) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const ReportTable table = VoucherTable();
    const std::optional<QString> path = ExportToExcel(VoucherSheet(table), folder.path());
    ASSERT_TRUE(path.has_value());
    // The file name is the title followed by the export time as yyyyMMdd-hhmmss, and this workbook
    // must be the only entry in the folder.
    EXPECT_EQ(QFileInfo(*path).fileName(), u"禮卷列印明細表 20240305-091500.xlsx"_s);
    EXPECT_EQ(FilesIn(folder.path()), QStringList{QFileInfo(*path).fileName()});

    const QString sheet = Unzipped(*path, u"xl/worksheets/sheet1.xml"_s);
    const QString styles = Unzipped(*path, u"xl/styles.xml"_s);
    const QString book = Unzipped(*path, u"xl/workbook.xml"_s);

    // Titles merged across the six columns; the report's own line in row 3.
    EXPECT_TRUE(sheet.contains(u"<mergeCell ref=\"A1:F1\"/>"_s));
    EXPECT_TRUE(sheet.contains(u"<mergeCell ref=\"A2:F2\"/>"_s));
    EXPECT_TRUE(CellXml(sheet, u"A1"_s).contains(u"禮卷列印明細表"_s));
    // The criteria text and the export time share row 2, joined by a full-width space.
    EXPECT_TRUE(
        CellXml(sheet, u"A2"_s).contains(u"發行機構：甲銀行　列印時間：2024/03/05 09:15:00"_s));
    EXPECT_TRUE(CellXml(sheet, u"A3"_s).contains(u"額度：10,000"_s));
    // The worksheet tab takes the report title as its name.
    EXPECT_TRUE(book.contains(u"<sheet name=\"禮卷列印明細表\""_s));

    // Values as what they are, with their columns' formats.
    struct Case {
        QString cell;
        QString value;
        QString format;
    };
    // Data starts at row 9, under the captions and the totals band in row 8. The date serials
    // count days so that 2024-03-01 is 45352 (F9); 2024-03-05 is four days later at 45356, and
    // 14:30 adds 870/1440 ≈ 0.6041666 of a day. F9 gets yyyy/mm/dd from the Date type alone,
    // because its column names no format.
    const Case cases[] = {
        {u"A9"_s, u"<v>42</v>"_s, u"0000000000"_s},
        {u"B9"_s, u"<v>42</v>"_s, u"0000000000000"_s},
        {u"C9"_s, u"<v>1000</v>"_s, u"###,##0"_s},
        {u"D9"_s, u"<v>45356.6041666"_s, u"yyyy/mm/dd hh:mm:ss"_s},
        {u"B10"_s, u"<v>1234567890123</v>"_s, u"0000000000000"_s},
        {u"F9"_s, u"<v>45352</v>"_s, u"yyyy/mm/dd"_s},
        // The totals figure in the header band is a number too.
        {u"C8"_s, u"<v>1234</v>"_s, u"###,##0"_s},
    };
    for (const Case& one : cases) {
        // Both checks run for every case. When the value check fails, the streamed cell XML shows
        // what was actually written.
        EXPECT_TRUE(CellXml(sheet, one.cell).contains(one.value))
            << one.cell.toStdString() << ": " << CellXml(sheet, one.cell).toStdString();
        EXPECT_EQ(CellFormatCode(sheet, styles, one.cell), one.format) << one.cell.toStdString();
    }
    // Text cells keep mixed Latin and CJK characters exactly as given.
    EXPECT_TRUE(CellXml(sheet, u"E10"_s).contains(u"Amy 陳"_s));
    EXPECT_FALSE(sheet.contains(u"不應匯出"_s));
    EXPECT_FALSE(sheet.contains(u"r=\"A11\""_s));

    // The standard font, the grey bold header, medium and thin borders.
    EXPECT_TRUE(QRegularExpression(u"<fonts[^>]*><font><sz val=\"12\"/>.*?<name val=\"標楷體\"/>"_s)
                    .match(styles)
                    .hasMatch())
        << styles.toStdString();
    // The grey fill and the bold font belong to the header band.
    EXPECT_TRUE(styles.contains(u"<fgColor rgb=\"FFC0C0C0\"/>"_s));
    EXPECT_TRUE(styles.contains(u"<b/>"_s));
    EXPECT_TRUE(styles.contains(u"style=\"medium\""_s));
    EXPECT_TRUE(styles.contains(u"style=\"thin\""_s));
    EXPECT_TRUE(styles.contains(u"horizontal=\"right\""_s));
    EXPECT_TRUE(styles.contains(u"<name val=\"Arial\"/>"_s));

    // Page: 6 fitted columns well under 550 points: portrait, 100 %, A4, margins 0.
    EXPECT_TRUE(sheet.contains(u"<printOptions horizontalCentered=\"1\"/>"_s));
    EXPECT_TRUE(sheet.contains(
        u"<pageMargins left=\"0\" right=\"0\" top=\"0\" bottom=\"0\" header=\"0.01\" footer=\"0.01\"/>"_s))
        << sheet.toStdString();
    // At 100 % no scale attribute sits between the paper size and the orientation, unlike the 90 %
    // case in the next test.
    EXPECT_TRUE(sheet.contains(u"<pageSetup paperSize=\"9\" orientation=\"portrait\""_s));
    // The XML entities are undone so the footer can be compared as header/footer codes. &C centres
    // the footer, &P is the page number, &N is the page count, and each &"font,style" switches
    // typeface, so the digits print in Times New Roman between the CJK words.
    const QString footer = QRegularExpression(u"<oddFooter>(.*?)</oddFooter>"_s)
                               .match(sheet)
                               .captured(1)
                               .replace(u"&quot;"_s, u"\""_s)
                               .replace(u"&amp;"_s, u"&"_s);
    EXPECT_EQ(
        footer,
        u"&C第&\"Times New Roman,標準\"&P&\"新細明體,標準\"頁／共&\"Times New Roman,標準\"&N&\"新細明體,標準\"頁"_s);

    // What the spreadsheet shows: the serials with their leading zeros.
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice is not installed";
    // A profile folder inside the temporary directory keeps LibreOffice from using the user's own
    // profile.
    const QString profile = QUrl::fromLocalFile(folder.filePath(u"profile"_s)).toString();
    QTemporaryDir out;
    // Comma-separated, UTF-8, cell contents as shown.
    RunTool(soffice, {u"--headless"_s, u"-env:UserInstallation="_s + profile, u"--convert-to"_s,
                      u"csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"_s,
                      u"--outdir"_s, out.path(), *path});
    // LibreOffice names its output after the workbook's base name, with .csv appended.
    QFile csv(out.filePath(QFileInfo(*path).completeBaseName() + u".csv"_s));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString shown = QString::fromUtf8(csv.readAll());
    // The serials keep their leading zeros and the amount keeps its thousands separator, because
    // the CSV carries the formatted text rather than the stored numbers.
    EXPECT_TRUE(shown.contains(
        u"0000000042,0000000000042,\"1,000\",2024/03/05 14:30:00,王小明,2024/03/01"_s))
        << shown.toStdString();
}

// Two text columns of `characters` each: the table's width follows from the fitted widths.
ReportTable WideTable(int characters) {
    ReportTable table({{u"甲"_s}, {u"乙"_s}});
    const QString text(characters, u'x');
    table.appendRow({text, text});
    return table;
}

TEST(ExcelExport, TableWidthChoosesOrientationAndZoom) {
    struct Case {
        double points;
        bool landscape;
        int zoom;
    };
    // At the boundaries, portrait stays at 100 % up to 550 points (550.4 still counts) and then
    // zooms down to 85 % at 653. From 654 the page is landscape at 100 % up to 809, then it zooms
    // down to 70 % at 1141. At 1142 the expected zoom is 100 again.
    const Case cases[] = {{550, false, 100}, {550.4, false, 100}, {551, false, 98},
                          {600, false, 90},  {653, false, 85},    {654, true, 100},
                          {700, true, 100},  {809, true, 100},    {810, true, 93},
                          {1033, true, 80},  {1141, true, 70},    {1142, true, 100}};
    for (const Case& one : cases) {
        const ExcelPage page = ExcelPageForWidth(one.points);
        EXPECT_EQ(page.landscape, one.landscape) << one.points;
        EXPECT_EQ(page.zoom, one.zoom) << one.points;
    }

    // Printed: a table about 700 points wide lands on a landscape page, one about 600 points
    // wide on a portrait page at 90 %.
    QTemporaryDir folder;
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice is not installed";
    struct Printed {
        int characters;
        bool landscape;
        QString pageSetup;
    };
    const Printed printed[] = {{64, true, u"orientation=\"landscape\""_s},
                               {54, false, u"scale=\"90\" orientation=\"portrait\""_s}};
    QStringList workbooks;
    for (const Printed& one : printed) {
        // The expected width is two columns fitted to that many characters, so this check and the
        // exported sheet's page setup must agree.
        const double points = 2 * ExcelWidthPoints(ExcelColumnWidth(one.characters));
        EXPECT_EQ(ExcelPageForWidth(points).landscape, one.landscape) << points;
        const ReportTable table = WideTable(one.characters);
        ReportSheet sheet;
        sheet.title = u"寬%1"_s.arg(one.characters);
        sheet.exportedAt = kExportedAt;
        sheet.header = {{u"甲"_s, u"乙"_s}};
        sheet.table = &table;
        // Both workbooks go into the same folder; their titles differ, so their file names do too.
        const std::optional<QString> path = ExportToExcel(sheet, folder.path());
        ASSERT_TRUE(path.has_value());
        EXPECT_TRUE(Unzipped(*path, u"xl/worksheets/sheet1.xml"_s).contains(one.pageSetup));
        workbooks << *path;
    }
    const QString profile = QUrl::fromLocalFile(folder.filePath(u"profile"_s)).toString();
    QTemporaryDir out;
    // A single LibreOffice call converts both workbooks to PDF.
    RunTool(soffice, QStringList{u"--headless"_s, u"-env:UserInstallation="_s + profile,
                                 u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, out.path()} +
                         workbooks);
    for (int index = 0; index < workbooks.size(); ++index) {
        const QString pdf =
            out.filePath(QFileInfo(workbooks[index]).completeBaseName() + u".pdf"_s);
        const QString info = RunTool(u"pdfinfo"_s, {pdf});
        const QRegularExpressionMatch size =
            QRegularExpression(u"Page size:\\s+([\\d.]+) x ([\\d.]+) pts"_s).match(info);
        ASSERT_TRUE(size.hasMatch()) << info.toStdString();
        // pdfinfo reports the page size in points, and a page wider than it is tall counts as
        // landscape.
        EXPECT_EQ(size.captured(1).toDouble() > size.captured(2).toDouble(),
                  printed[index].landscape)
            << info.toStdString();
    }
}

TEST(ExcelExport, ABandFigureKeepsItsThousandsInAColumnWithoutAFormat) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A count under a plain number column, a face-value total under an amount column that has
    // no format of its own.
    ReportTable table({{u"查詢項次"_s, CellType::Integer, Qt::AlignRight},
                       {u"票卷價格"_s, CellType::Integer, Qt::AlignRight}});
    table.appendRow({1, 1000});
    ReportSheet report;
    report.title = u"票卷發行"_s;
    report.exportedAt = kExportedAt;
    report.header = {{u"查詢項次"_s, u"票卷價格"_s}, {u"17"_s, u"15,500"_s}};
    report.table = &table;
    const std::optional<QString> path = ExportToExcel(report, folder.path());
    ASSERT_TRUE(path.has_value());
    const QString sheet = Unzipped(*path, u"xl/worksheets/sheet1.xml"_s);
    const QString styles = Unzipped(*path, u"xl/styles.xml"_s);
    // The band's "15,500" is written as the number 15500 and, although its column has no format,
    // gets ###,##0 so the thousands separator still shows.
    EXPECT_TRUE(CellXml(sheet, u"B8"_s).contains(u"<v>15500</v>"_s));
    EXPECT_EQ(CellFormatCode(sheet, styles, u"B8"_s), u"###,##0"_s);
    // "17" has no separator, so the cell stays a plain number and CellFormatCode finds no custom
    // format code.
    EXPECT_TRUE(CellXml(sheet, u"A8"_s).contains(u"<v>17</v>"_s));
    EXPECT_EQ(CellFormatCode(sheet, styles, u"A8"_s), QString());
}

TEST(ExcelExport, RefusalsAndCancelLeaveNoFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const ReportTable vouchers = VoucherTable();

    // A folder that cannot be written: missing, or a file.
    QFile plain(folder.filePath(u"plain.txt"_s));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A missing folder and a path that is a file fail the same way, with a Failure whose
    // description says the folder cannot be written.
    for (const QString& target : {folder.filePath(u"missing"_s), plain.fileName()}) {
        try {
            (void)ExportToExcel(VoucherSheet(vouchers), target);
            ADD_FAILURE() << "exported into " << target.toStdString();
        } catch (const Failure& failure) {
            EXPECT_TRUE(failure.description().contains(u"無法寫入匯出資料夾"_s));
        }
    }
    // Neither attempt may leave anything behind; only the plain file remains.
    EXPECT_EQ(FilesIn(folder.path()), QStringList{u"plain.txt"_s});
    ASSERT_TRUE(plain.remove());

    // No data: only the header, or a first row empty in its first two columns, or one column.
    ReportTable headerOnly({{u"甲"_s}, {u"乙"_s}});
    ReportTable firstEmpty({{u"甲"_s}, {u"乙"_s}, {u"丙"_s}});
    firstEmpty.appendRow({QString(), QString(), u"x"_s});
    ReportTable oneColumn(QVector<ReportColumn>{ReportColumn(u"甲"_s)});
    oneColumn.appendRow({u"x"_s});
    for (const ReportTable* table : {&headerOnly, &firstEmpty, &oneColumn}) {
        ReportSheet sheet;
        sheet.table = table;
        // HasGridData lets a caller check before exporting, and ExportToExcel refuses the same
        // sheets by throwing.
        EXPECT_FALSE(HasGridData(sheet));
        EXPECT_THROW((void)ExportToExcel(sheet, folder.path()), Failure);
    }
    EXPECT_TRUE(HasGridData(VoucherSheet(vouchers)));

    // More rows than a sheet holds: refused before anything is written.
    ReportTable huge({{u"甲"_s, CellType::Integer}, {u"乙"_s, CellType::Integer}});
    const QVariantList row{1, 2};
    // The row count is chosen so that the data rows, together with the rows the export places
    // above them, exceed ExcelSheetRows.
    for (int count = 0; count < ExcelSheetRows - 6; ++count) {
        huge.appendRow(row);
    }
    ReportSheet tooLong;
    tooLong.title = u"大表"_s;
    tooLong.header = {{u"甲"_s, u"乙"_s}};
    tooLong.table = &huge;
    try {
        (void)ExportToExcel(tooLong, folder.path());
        ADD_FAILURE() << "a sheet too long was exported";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.description().contains(u"超過試算表"_s)) << failure.what();
    }

    // Cancelled part-way: nothing left behind.
    ReportTable longer({{u"甲"_s, CellType::Integer}, {u"乙"_s}});
    // 5000 rows, so progress is reported several times before the export could finish.
    for (int count = 0; count < 5000; ++count) {
        longer.appendRow({count + 1, u"列"_s});
    }
    ReportSheet cancelled;
    cancelled.title = u"取消"_s;
    cancelled.header = {{u"甲"_s, u"乙"_s}};
    cancelled.table = &longer;
    std::vector<int> seen;
    const std::optional<QString> none =
        ExportToExcel(cancelled, folder.path(), [&seen](int written, int total) {
            EXPECT_EQ(total, 5000);
            seen.push_back(written);
            return written < 2000;
        });
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(seen, (std::vector<int>{0, 1000, 2000}));
    EXPECT_EQ(FilesIn(folder.path()), QStringList());
}

}  // namespace
}  // namespace quorvane
