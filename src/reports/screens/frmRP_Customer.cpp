/*
 * Fills the D1 issuer grid from IssuerReportRows when the query runs, and exports that grid with
 * no report lines.
 */
#include "reports/screens/frmRP_Customer.h"

#include "core/FailureRouting.h"
#include "reports/rules/IssuerReports.h"
#include "reports/screens/ReportExport.h"
#include "ui/ReportGrid.h"
#include "ui/ScreenNames.h"

namespace quorvane {

frmRP_Customer::frmRP_Customer(Database& db, QWidget* parent)
    : ReportForm(Design{QStringLiteral("D1-發行業者基本資料查詢")}, parent), db_(db) {
    setObjectName(screen::IssuerReport);
}

void frmRP_Customer::runQuery() {
    ReportTable rows;
    Procedure procedure(ScreenLocation(QStringLiteral("FormQuery")));
    // The grid is replaced only when the step ends Done; a failed read leaves the rows already
    // shown.
    if (procedure.step([&] { rows = IssuerReportRows(db_); }) == StepOutcome::Done) {
        flxMain()->setTable(std::move(rows));
    }
}

void frmRP_Customer::exportGrid() {
    static_cast<void>(ExportReportGrid(*this, designTitle(), {}, QStringLiteral("subConverExcel")));
}

}  // namespace quorvane
