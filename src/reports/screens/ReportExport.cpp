/*
 * Exports a report screen's grid. A sheet is taken from the grid as shown and refused when it has
 * no data. Otherwise it is written under a wait dialog whose progress callback can stop the
 * export. The write runs as a procedure step, so a failure goes to the exception handling. A
 * cancel comes back as an empty result and is told apart from a failure by a flag.
 */
#include "reports/screens/ReportExport.h"

#include "core/DocumentFolders.h"
#include "core/Failure.h"
#include "core/FailureRouting.h"
#include "reports/rules/ExcelExport.h"
#include "ui/Dialogs.h"
#include "ui/ReportForm.h"
#include "ui/ReportGrid.h"
#include "ui/SetBusy.h"
#include "ui/frmAP_ModWait.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>

#include <optional>

namespace quorvane {

namespace {

// The sheet of the grid as it is shown now.
ReportSheet SheetOfGrid(const ReportGrid& grid, const QString& title,
                        const ReportExportText& text) {
    const ReportGridModel& model = *grid.gridModel();
    ReportSheet sheet;
    sheet.title = title;
    sheet.criteria = text.criteria;
    sheet.exportedAt = QDateTime::currentDateTime();
    sheet.lines = text.lines;
    // The header rows are the captions followed by each pinned row's texts, column by column.
    sheet.header.append(grid.captions());
    for (int pinned = 0; pinned < model.pinnedRowCount(); ++pinned) {
        QStringList row;
        for (int column = 0; column < model.columnCount(); ++column) {
            row.append(model.pinnedText(pinned, column));
        }
        sheet.header.append(row);
    }
    // The sheet points at the grid's own table, so the grid must stay unchanged while the sheet is
    // in use.
    sheet.table = &model.table();
    sheet.order = model.order();
    return sheet;
}

QString ProgressText(int written, int total) {
    // The C locale keeps the counts independent of the user's number settings.
    const QLocale numbers(QLocale::C);
    return QStringLiteral("正在匯出報表：\r\n第 ") + numbers.toString(written) +
           QStringLiteral(" 列／共 ") + numbers.toString(total) + QStringLiteral(" 列");
}

}  // namespace

QString ExportReportGrid(ReportForm& form, const QString& title, const ReportExportText& text,
                         const QString& procedure) {
    const ReportSheet sheet = SheetOfGrid(*form.flxMain(), title, text);
    if (!HasGridData(sheet)) {
        AppDialogs().message(Dialogs::Icon::Warning, ExcelExportTitle, ExcelNoDataMessage);
        return {};
    }
    std::optional<QString> written;
    // Set only when ExportToExcel returns; a thrown failure leaves it false and leaves written
    // empty.
    bool cancelled = false;
    {
        SetBusy(&form, true);
        frmAP_ModWait wait(&form);
        wait.RefreshStatus(ProgressText(0, sheet.dataRowCount()));
        wait.show();
        Procedure export_(QStringLiteral("例外程序：\t") + procedure + QStringLiteral("\r\n"));
        static_cast<void>(export_.step([&] {
            const QString folder = DefaultPathExport();
            if (!QDir().mkpath(folder)) {
                throw Failure(0,
                              QStringLiteral("無法建立匯出資料夾\r\n\r\n") +
                                  QDir::toNativeSeparators(folder) +
                                  QStringLiteral("\r\n\r\n請確認您對此位置有寫入權限"),
                              procedure);
            }
            written = ExportToExcel(sheet, folder, [&wait](int rows, int total) {
                wait.RefreshStatus(ProgressText(rows, total));
                // Returning false asks ExportToExcel to stop.
                return !wait.Cancel();
            });
            cancelled = !written.has_value();
        }));
        // The dialog is closed and the busy state cleared before any message, whatever the step's
        // outcome.
        wait.close();
        SetBusy(&form, false);
    }
    if (cancelled) {
        AppDialogs().message(Dialogs::Icon::Information, ExcelExportTitle,
                             QStringLiteral("已取消匯出，未產生任何檔案"));
        return {};
    }
    // A failure has already gone to the procedure's handling, so nothing more is shown.
    if (!written) {
        return {};
    }
    AppDialogs().openFile(*written);
    AppDialogs().message(Dialogs::Icon::Information, ExcelExportTitle, ExcelExportDoneMessage);
    return *written;
}

}  // namespace quorvane
