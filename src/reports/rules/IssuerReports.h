#pragma once

#include "db/Database.h"
#include "db/ReportTable.h"

#include <QString>

#include <optional>

namespace quorvane {

// --- D1-發行業者基本資料查詢 ---

// Every row of the issuer view v_BF_Customer, its columns as the view names them.
ReportTable IssuerReportRows(Database& db);

// --- D2-發行業者額度查詢報表 ---

// The quota report's columns: contract, issuer, VAT number, then the approved, printed and
// remaining quota ("###,##0"), with their widths in twips.
QVector<ReportColumn> QuotaReportColumns();

// The three sums of the totals row, 64-bit; NULL counts as 0.
struct QuotaTotals {
    qint64 amountApprove = 0;
    qint64 amountTicketPrint = 0;
    qint64 amountRemain = 0;
};

// One query of the quota report: its rows in contract order and their totals.
struct QuotaReportResult {
    ReportTable rows;
    QuotaTotals totals;
};

// The warning for a contract number that is not an issuer's.
inline const QString kQuotaContractRefused = QStringLiteral("「契約編號」輸入不正確，請重新輸入");

// The name panel beside the contract number while it is empty.
inline const QString kAllIssuers = QStringLiteral("（所有發行業者）");

// Each issuer's approved, printed and remaining quota from the balance view, for one contract
// or (an empty or blank contract) for every issuer. std::nullopt when the contract number is
// not an issuer's: the screen warns with kQuotaContractRefused and runs nothing. Raises
// DatabaseFailure.
std::optional<QuotaReportResult> QueryQuotaReport(Database& db, const QString& contract);

// The screen's caption after a query: the designed caption, "：", the name panel's text and
// "／查詢共 n 筆發行業者紀錄".
QString QuotaReportCaption(const QString& designCaption, const QString& nameCompany, int rows);

}  // namespace quorvane
