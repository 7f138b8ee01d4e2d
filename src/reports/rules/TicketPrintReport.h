#pragma once

#include "db/Database.h"
#include "db/ReportTable.h"

#include <QString>
#include <QVector>

#include <memory>
#include <optional>

namespace quorvane {

// What the voucher report (D3) is asked for: the criteria fields as they stand.
struct TicketPrintCriteria {
    QString noContract;            // 契約編號; empty or blank for every issuer
    QString noTicketBeginning;     // 票卷流水號, first; empty for no serial filter
    QString noTicketEnd;           // 票卷流水號, last
    QString date1;                 // 列印日期, from ("yyyy/mm/dd" as typed)
    QString date2;                 // 列印日期, to
    bool includeInActive = false;  // 包含作廢票卷
};

// The criteria field a refused value was typed into.
enum class TicketPrintField { None, NoContract, NoTicketBeginning, NoTicketEnd };

// What a query of the voucher report came to.
struct TicketPrintResult {
    // A refused criterion: the warning to show and the field it is about. Nothing was queried;
    // there are no rows and the totals are 0.
    QString refusal;
    TicketPrintField field = TicketPrintField::None;
    // The serial range the query used when the first serial typed was larger than the last:
    // the two were exchanged, and the serial fields show them so.
    std::optional<qint64> exchangedFirst;
    std::optional<qint64> exchangedLast;
    // The vouchers listed, counted, and their face values summed in 64 bits.
    qint64 count = 0;
    qint64 faceValueTotal = 0;
    // The rows, one per voucher by contract number and serial, with the query's column names
    // as captions and typed values (whole numbers, dates, times, texts), to be read all at once
    // or a part at a time into a grid; null when a criterion was refused.
    std::unique_ptr<ReportTableReader> rows;

    bool refused() const { return field != TicketPrintField::None; }
};

// The voucher report: every printed voucher with its issuer, sample, serial, check code,
// guarantee period and print and nullify stamps, filtered by contract, serial range and print
// date, with the count and the face-value total. Every value the criteria hold is a bound
// parameter of the statements.
class TicketPrintReport {
public:
    explicit TicketPrintReport(Database& db) : db_(db) {}

    // FormQuery. The criteria are checked in order; the first refused value ends the query:
    //  1. a contract number that is not blank must be an issuer's, exactly as stored
    //     (IsExistNoContract);
    //  2. when the first serial is not empty, the first and the last must be serials (whole
    //     numbers 1 to 9,999,999,999, spaces around them ignored); a larger first is exchanged
    //     with the last. A last serial without a first sets no serial filter;
    //  3. nullified vouchers are left out unless included;
    //  4. when both dates are dates, only vouchers printed from the first day's start to the
    //     end of the second day; otherwise no date filter, and no message.
    // One query lists the vouchers' serials in order with their face values: the count, the
    // total, and each row's item number (查詢項次: its place by serial among the vouchers
    // listed). The rows' query is then open, its first rows ready at once (the issuers are
    // read in contract order, each one's vouchers sorted by serial), so that a grid can show
    // them while the rest are read. Raises DatabaseFailure.
    TicketPrintResult FormQuery(const TicketPrintCriteria& criteria);

    // The report's columns as the rows are read with them: types, alignment, the spreadsheet
    // formats of the export and the grid's widths (twips); the captions come from the query.
    static QVector<ReportColumn> Columns();

    // The screen's caption after a query: the designed caption, "：", the name panel's text,
    // "／查詢共 " with the rows listed, " 筆票卷紀錄／小計發行 $" with the face-value total
    // ("###,##0") and ". ".
    static QString Caption(const QString& designCaption, const QString& nameCompany, int rows,
                           qint64 faceValueTotal);

    // The criteria in words for the export's second title row: the issuer (its name as the
    // name panel shows it), and where set, the serial range, the print dates (only when both
    // are dates, as the query takes them) and the inclusion of nullified vouchers, separated by
    // full-width spaces.
    static QString CriteriaText(const TicketPrintCriteria& criteria, const QString& nameCompany);

    // The face-value column, where the totals row shows the total (the count goes to column 0).
    static constexpr int kFaceValueColumn = 8;

    // The refusals' texts.
    static const QString kContractRefused;
    static const QString kFirstSerialRefused;
    static const QString kLastSerialRefused;

private:
    Database& db_;
};

}  // namespace quorvane
