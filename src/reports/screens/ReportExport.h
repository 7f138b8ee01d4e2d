#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace quorvane {

class ReportForm;

// What a report adds to its export: the criteria shown in row 2 before the export's time, and
// its own lines in rows 3 to 6 (each a list of cell texts from column A).
struct ReportExportText {
    QString criteria;
    QVector<QStringList> lines;
};

// The export of a report screen: its grid flxMain as shown (captions, pinned rows, the data
// rows in the order shown) written as a workbook titled `title` into the user's export folder
// (DefaultPathExport), which is created when missing. A grid without data gets the warning
// "無資料，無法列印！" titled "列印" and nothing is written. While the workbook is written the
// main window and the screen are busy and a wait dialog shows how far it got; its Cancel stops
// the export with no file left behind. The workbook is then handed to the desktop's spreadsheet
// application and the message "Excel轉檔列印結束" titled "列印" is shown. A failure (a folder
// that cannot be written, a report larger than a sheet) goes to the exception dialog with the
// location "例外程序：" TAB + `procedure`, where Retry writes the workbook again. Returns the
// workbook's path, or an empty text when none was written.
QString ExportReportGrid(ReportForm& form, const QString& title, const ReportExportText& text,
                         const QString& procedure);

}  // namespace quorvane
