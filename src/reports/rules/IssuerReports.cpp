/*
 * Builds the issuer report, which is the whole v_BF_Customer view, and the quota report. The quota
 * report's rows and totals come from two queries on the same balance view. Both queries use the
 * same optional contract filter and the same bound values, so the totals cover the rows listed.
 * QueryQuotaReport checks a typed contract against the issuers before any query runs, and the
 * caption helper then reports the row count.
 */
#include "reports/rules/IssuerReports.h"

#include "db/BusinessLookups.h"
#include "db/FieldReaders.h"
#include "db/TableReader.h"

namespace quorvane {

namespace {

// The balance view under the alias M, shared by both quota queries; its trailing space lets the
// WHERE clause follow directly.
const QString kBalanceView = QStringLiteral("FROM v_BF_Customer_ApproveAmount_TicketPrint M ");

}  // namespace

ReportTable IssuerReportRows(Database& db) {
    return ReportTable::read(db, Statement(QStringLiteral("SELECT * FROM v_BF_Customer")));
}

QVector<ReportColumn> QuotaReportColumns() {
    const auto amount = [](const QString& caption) {
        return ReportColumn(caption, CellType::Integer, Qt::AlignRight, SortKind::Generic,
                            QStringLiteral("###,##0"), 1500);
    };
    return {
        ReportColumn(QStringLiteral("契約編號"), CellType::Text, Qt::AlignLeft, SortKind::Generic,
                     {}, 2000),
        ReportColumn(QStringLiteral("發行業者"), CellType::Text, Qt::AlignLeft, SortKind::Generic,
                     {}, 2150),
        ReportColumn(QStringLiteral("統一編號"), CellType::Text, Qt::AlignLeft, SortKind::Generic,
                     {}, 1200),
        amount(QStringLiteral("已核定額度")),
        amount(QStringLiteral("已列印額度")),
        amount(QStringLiteral("剩餘額度")),
    };
}

std::optional<QuotaReportResult> QueryQuotaReport(Database& db, const QString& contract) {
    // Only the emptiness test uses the trimmed text; the issuer lookup and the bound value both
    // use the contract as typed.
    const QString number = contract.trimmed();
    QString filter;
    QVariantList binds;
    if (!number.isEmpty()) {
        // Compared exactly as stored: the field has no filter, so only a whole number matches.
        if (!IsExistNoContract(db, contract)) {
            return std::nullopt;
        }
        // The WHERE (1=1) in the statements lets this AND clause be appended or left out without
        // changing the rest of the statement.
        filter = QStringLiteral("AND (M.NoContract = ?) ");
        binds.append(contract);
    }
    QuotaReportResult result;
    result.rows = ReportTable::read(
        db,
        Statement(QStringLiteral("SELECT M.NoContract, M.NameCompany, M.NoVAT, M.AmountApprove, "
                                 "M.AmountTicketPrint, M.AmountRemain ") +
                      kBalanceView + QStringLiteral("WHERE (1=1) ") + filter +
                      QStringLiteral("ORDER BY M.NoContract ASC"),
                  binds),
        QuotaReportColumns());
    // The sums are cast to BIGINT so they are read as 64-bit values, and they use the same filter
    // and bound values as the rows' query.
    TableReader sums(
        db,
        Statement(
            QStringLiteral(
                "SELECT CAST(SUM(M.AmountApprove) AS BIGINT), "
                "CAST(SUM(M.AmountTicketPrint) AS BIGINT), CAST(SUM(M.AmountRemain) AS BIGINT) ") +
                kBalanceView + QStringLiteral("WHERE (1=1) ") + filter,
            binds));
    // Without a result row the totals keep their zero defaults.
    if (sums.next()) {
        result.totals = {FieldInt64(sums.value(0)), FieldInt64(sums.value(1)),
                         FieldInt64(sums.value(2))};
    }
    return result;
}

// For example, caption X, issuer ABC and 12 rows give "X：ABC／查詢共 12 筆發行業者紀錄".
QString QuotaReportCaption(const QString& designCaption, const QString& nameCompany, int rows) {
    return designCaption + QStringLiteral("：") + nameCompany + QStringLiteral("／查詢共 ") +
           QString::number(rows) + QStringLiteral(" 筆發行業者紀錄");
}

}  // namespace quorvane
