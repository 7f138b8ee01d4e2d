#include "reports/screens/frmRP_TicketTask.h"

#include "core/FailureRouting.h"
#include "reports/rules/TicketTaskReport.h"
#include "reports/screens/ReportExport.h"
#include "ui/ReportGrid.h"
#include "ui/ScreenNames.h"
#include "ui/Twips.h"

#include <QGroupBox>
#include <QToolBar>

namespace quorvane {

namespace {

constexpr int kMarginTwips = 60;

}  // namespace

frmRP_TicketTask::frmRP_TicketTask(Database& db, QWidget* parent)
    : ReportForm(Design{QStringLiteral("D4-票卷作業稽核查詢")}, parent), db_(db) {
    setObjectName(screen::TicketTaskReport);
    // The criteria frame has no fields: the report lists every print run.
    auto* criteria = new QGroupBox(QStringLiteral("查詢條件"), this);
    criteria->setObjectName(QStringLiteral("ssfCriteria"));
    const int top = tlbOrder()->sizeHint().height() + TwipsToPixelsY(kMarginTwips, this);
    criteria->setGeometry(TwipsToPixelsX(design().gridLeftTwips, this), top,
                          TwipsToPixelsX(design().gridWidthTwips, this),
                          flxMain()->y() - top - TwipsToPixelsY(kMarginTwips, this));
}

void frmRP_TicketTask::runQuery() {
    ReportTable rows;
    Procedure procedure(ScreenLocation(QStringLiteral("Query")));
    if (procedure.step([&] { rows = TicketTaskRows(db_); }) == StepOutcome::Done) {
        flxMain()->setTable(std::move(rows));
    }
}

void frmRP_TicketTask::exportGrid() {
    static_cast<void>(ExportReportGrid(*this, designTitle(), {}, QStringLiteral("subFormExport")));
}

}  // namespace quorvane
