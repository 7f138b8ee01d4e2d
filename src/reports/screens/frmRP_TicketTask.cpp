/*
 * Lists every print run in the D4 grid through TicketTaskRows, under a criteria frame with no
 * fields, and exports the grid without report lines under subFormExport.
 */
#include "reports/screens/frmRP_TicketTask.h"

#include "core/FailureRouting.h"
#include "reports/rules/TicketTaskReport.h"
#include "reports/screens/ReportExport.h"
#include "ui/ReportGrid.h"
#include "ui/ScreenNames.h"

namespace quorvane {

frmRP_TicketTask::frmRP_TicketTask(Database& db, QWidget* parent)
    : ReportForm(Design{QStringLiteral("D4-票卷作業稽核查詢")}, parent), db_(db) {
    setObjectName(screen::TicketTaskReport);
    // The criteria frame has no fields: the report lists every print run.
    criteriaFrame();
}

void frmRP_TicketTask::runQuery() {
    ReportTable rows;
    Procedure procedure(ScreenLocation(QStringLiteral("Query")));
    // Only a step that ends Done replaces the grid, so a failed read keeps the rows already shown.
    if (procedure.step([&] { rows = TicketTaskRows(db_); }) == StepOutcome::Done) {
        flxMain()->setTable(std::move(rows));
    }
}

void frmRP_TicketTask::exportGrid() {
    static_cast<void>(ExportReportGrid(*this, designTitle(), {}, QStringLiteral("subFormExport")));
}

}  // namespace quorvane
