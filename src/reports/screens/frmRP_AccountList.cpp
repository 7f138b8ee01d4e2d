/*
 * Runs the issuer quota screen. The constructor lays out the contract criterion, restores the last
 * contract from the settings and prepares an empty grid with one pinned totals row. runQuery
 * clears the grid, fills it through FormQuery and puts the issuer name and row count in the window
 * title. closeEvent saves the contract for the next opening, and exportGrid writes the grid
 * together with the criteria.
 */
#include "reports/screens/frmRP_AccountList.h"

#include "core/FailureRouting.h"
#include "core/Settings.h"
#include "reports/rules/IssuerReports.h"
#include "reports/screens/ContractCriterion.h"
#include "reports/screens/ReportExport.h"
#include "ui/Dialogs.h"
#include "ui/FieldKinds.h"
#include "ui/ReportGrid.h"
#include "ui/ScreenNames.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quorvane {

namespace {

// The criteria frame above a grid 5092 twips high, as designed.
ReportForm::Design QuotaReportDesign() {
    ReportForm::Design design;
    design.title = QStringLiteral("D2-發行業者額度查詢報表");
    design.gridHeightTwips = 5092;
    return design;
}

}  // namespace

frmRP_AccountList::frmRP_AccountList(Database& db, const SettingsStore& settings, QWidget* parent)
    : ReportForm(QuotaReportDesign(), parent), db_(db), settings_(settings) {
    setObjectName(screen::QuotaReport);
    QGroupBox* criteria = criteriaFrame();
    contract_ = new ContractCriterion(criteria, db_);
    auto* row = new QHBoxLayout(criteria);
    row->addWidget(new QLabel(QStringLiteral("契約編號"), criteria));
    row->addWidget(contract_->field(), 2);
    row->addWidget(contract_->button());
    row->addWidget(contract_->namePanel(), 3);
    // Matches the panel's height to the field so that the row lines up.
    contract_->namePanel()->setFixedHeight(contract_->field()->sizeHint().height());

    // Setting the text fires the criterion's name lookup, so the panel shows the restored issuer.
    contract_->field()->setText(settings_.GetRecentNoContractAccountList());
    prepareGrid();
}

void frmRP_AccountList::prepareGrid() {
    // The single pinned row carries the totals under the amount columns.
    flxMain()->setPinnedRowCount(1);
    flxMain()->setTable(ReportTable(QuotaReportColumns()));
}

void frmRP_AccountList::runQuery() {
    // The grid is reset first, so a refused or failed query leaves an empty grid, blank totals and
    // a count of 0 in the title.
    prepareGrid();
    rowCount_ = FormQuery();
    setWindowTitle(QuotaReportCaption(designTitle(), contract_->nameCompany(), rowCount_));
}

int frmRP_AccountList::FormQuery() {
    std::optional<QuotaReportResult> result;
    Procedure procedure(ScreenLocation(QStringLiteral("FormQuery")));
    if (procedure.step([&] { result = QueryQuotaReport(db_, contract_->contract()); }) !=
        StepOutcome::Done) {
        return 0;
    }
    if (!result) {
        AppDialogs().message(Dialogs::Icon::Warning, QStringLiteral("查詢"), kQuotaContractRefused);
        SetFocusTextBox(contract_->field(), true);
        return 0;
    }
    // Counted before the table is moved into the grid.
    const int rows = result->rows.rowCount();
    flxMain()->setTable(std::move(result->rows));
    const QString format = QStringLiteral("###,##0");
    // Columns 3 to 5 hold the approved, printed and remaining quota in QuotaReportColumns order;
    // for example, 1234567 shows as 1,234,567.
    flxMain()->setPinnedText(0, 3, FormatWholeNumber(result->totals.amountApprove, format));
    flxMain()->setPinnedText(0, 4, FormatWholeNumber(result->totals.amountTicketPrint, format));
    flxMain()->setPinnedText(0, 5, FormatWholeNumber(result->totals.amountRemain, format));
    return rows;
}

void frmRP_AccountList::exportGrid() {
    const QString contract = contract_->contract();
    const QString name = contract_->nameCompany();
    ReportExportText text;
    text.criteria = QStringLiteral("發行業者：") + name;
    // Two lines for the export: the contract as typed and the issuer's name.
    text.lines = {{QStringLiteral("契約編號：") + contract}, {QStringLiteral("發行業者：") + name}};
    static_cast<void>(ExportReportGrid(*this, designTitle(), text, QStringLiteral("FormExport")));
}

void frmRP_AccountList::closeEvent(QCloseEvent* event) {
    // Saved on every close, whether the text is empty or not.
    settings_.SetRecentNoContractAccountList(contract_->contract());
    ReportForm::closeEvent(event);
}

}  // namespace quorvane
