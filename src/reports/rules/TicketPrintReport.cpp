#include "reports/rules/TicketPrintReport.h"

#include "core/Text.h"
#include "db/BusinessLookups.h"
#include "db/FieldReaders.h"
#include "db/Serials.h"
#include "db/TableReader.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace quorvane {

const QString TicketPrintReport::kContractRefused =
    QStringLiteral("「契約編號」輸入不正確，請重新輸入");
const QString TicketPrintReport::kFirstSerialRefused =
    QStringLiteral("「票卷流水號（首）」輸入不正確，請重新輸入");
const QString TicketPrintReport::kLastSerialRefused =
    QStringLiteral("「票卷流水號（尾）」輸入不正確，請重新輸入");

namespace {

// The vouchers with their samples and the samples' issuers (every sample has its issuer), and
// the condition the criteria add to it. Written issuer first: SQLite then reads the issuers in
// contract order through their keys and sorts only each issuer's vouchers by serial, so the
// first rows come at once instead of after a sort of every row (PostgreSQL sorts the same way
// by itself).
const QString kSource = QStringLiteral(
    "FROM BF_Customer CU CROSS JOIN OR_TicketForm TF CROSS JOIN OR_TicketPrint TP "
    "WHERE (TF.NoContract = CU.NoContract) AND (TP.NoTicketForm = TF.NoTicketForm) ");

// The item number (column 0) is the row's place by serial among the vouchers listed; the query
// gives the serial in its stead.
const QString kColumns = QStringLiteral(
    "SELECT TP.NoTicket AS \"查詢項次\", "
    "TP.NoTicketForm AS \"票樣編號\", CU.NoVAT AS \"客戶統編\", "
    "CU.NameCompany AS \"公司名稱\", CU.NoContract AS \"契約編號\", "
    "TF.DateBeginning AS \"信託保證期間起\", TF.DateEnd AS \"信託保證期間訖\", "
    "TF.NameTicket AS \"商品名稱\", TF.AmountTicket AS \"票卷價格\", "
    "TP.NoItem AS \"票樣項次\", TP.NoTicket AS \"票卷流水號\", "
    "TP.NoTicketCheck AS \"禮卷識別碼\", "
    "CASE TP.Active WHEN 0 THEN '作廢' WHEN 1 THEN '' END AS \"作廢\", "
    "TP.IdUserPrint AS \"列印人員\", TP.TimePrint AS \"列印時間\", "
    "TP.IdUserNullify AS \"作廢人員\", TP.TimeNullify AS \"作廢時間\" ");

constexpr int kSerialColumn = 10;

// The condition the criteria make, with its values in order.
struct Condition {
    QString sql;
    QVariantList values;
};

}  // namespace

QVector<ReportColumn> TicketPrintReport::Columns() {
    const QString date = QStringLiteral("[$-404]emmdd;@");
    const QString time = QStringLiteral("yyyy/mm/dd HH:MM:SS");
    const auto whole = [](int width, const QString& format = {}) {
        return ReportColumn({}, CellType::Integer, Qt::AlignRight, SortKind::Generic, format,
                            width);
    };
    const auto text = [](int width = 0) {
        return ReportColumn({}, CellType::Text, Qt::AlignLeft, SortKind::Generic, {}, width);
    };
    return {
        whole(1100),                                                   // 查詢項次
        text(2150),                                                    // 票樣編號
        text(),                                                        // 客戶統編
        text(2000),                                                    // 公司名稱
        text(1500),                                                    // 契約編號
        {{}, CellType::Date, Qt::AlignLeft, SortKind::Generic, date},  // 信託保證期間起
        {{}, CellType::Date, Qt::AlignLeft, SortKind::Generic, date},  // 信託保證期間訖
        text(2200),                                                    // 商品名稱
        whole(1050),                                                   // 票卷價格
        whole(1100),                                                   // 票樣項次
        whole(1600, QStringLiteral("0000000000")),                     // 票卷流水號
        whole(1600, QStringLiteral("0000000000000")),                  // 禮卷識別碼
        text(800),                                                     // 作廢
        text(900),                                                     // 列印人員
        {{}, CellType::Time, Qt::AlignLeft, SortKind::Generic, time, 1900},  // 列印時間
        text(900),                                                           // 作廢人員
        {{}, CellType::Time, Qt::AlignLeft, SortKind::Generic, time, 1900},  // 作廢時間
    };
}

QString TicketPrintReport::Caption(const QString& designCaption, const QString& nameCompany,
                                   int rows, qint64 faceValueTotal) {
    return designCaption + QStringLiteral("：") + nameCompany + QStringLiteral("／查詢共 ") +
           QString::number(rows) + QStringLiteral(" 筆票卷紀錄／小計發行 $") +
           FormatWholeNumber(faceValueTotal, QStringLiteral("###,##0")) + QStringLiteral(". ");
}

QString TicketPrintReport::CriteriaText(const TicketPrintCriteria& criteria,
                                        const QString& nameCompany) {
    QStringList parts{QStringLiteral("發行業者：") + nameCompany};
    if (!criteria.noTicketBeginning.trimmed().isEmpty()) {
        parts << QStringLiteral("票卷區間：") + criteria.noTicketBeginning.trimmed() +
                     QStringLiteral(" ～ ") + criteria.noTicketEnd.trimmed();
    }
    const QDate from = DateFromText(criteria.date1.trimmed());
    const QDate to = DateFromText(criteria.date2.trimmed());
    if (from.isValid() && to.isValid()) {
        const QString format = QStringLiteral("yyyy/MM/dd");
        parts << QStringLiteral("列印日期：") + from.toString(format) + QStringLiteral(" ～ ") +
                     to.toString(format);
    }
    if (criteria.includeInActive) {
        parts << QStringLiteral("包含作廢票卷");
    }
    return parts.join(QStringLiteral("　"));
}

TicketPrintResult TicketPrintReport::FormQuery(const TicketPrintCriteria& criteria) {
    TicketPrintResult result;
    const auto refuse = [&result](TicketPrintField field, const QString& message) {
        result.field = field;
        result.refusal = message;
        return std::move(result);
    };
    Condition condition;

    // 1. The issuer, compared exactly as stored: the field has no filter, so only a whole
    // contract number matches.
    const QString& contract = criteria.noContract;
    QString contractFilter;
    if (!contract.trimmed().isEmpty()) {
        if (!IsExistNoContract(db_, contract)) {
            return refuse(TicketPrintField::NoContract, kContractRefused);
        }
        contractFilter = QStringLiteral("AND (CU.NoContract = ?) ");
    }

    // 2. The serial range: only with a first serial.
    QString serialFilter;
    qint64 first = 0;
    qint64 last = 0;
    if (!criteria.noTicketBeginning.trimmed().isEmpty()) {
        const SerialValue typedFirst = ParseSerial(criteria.noTicketBeginning);
        if (typedFirst.problem != SerialProblem::None) {
            return refuse(TicketPrintField::NoTicketBeginning, kFirstSerialRefused);
        }
        const SerialValue typedLast = ParseSerial(criteria.noTicketEnd);
        if (typedLast.problem != SerialProblem::None) {
            return refuse(TicketPrintField::NoTicketEnd, kLastSerialRefused);
        }
        first = typedFirst.value;
        last = typedLast.value;
        if (first > last) {
            std::swap(first, last);
            result.exchangedFirst = first;
            result.exchangedLast = last;
        }
        serialFilter = QStringLiteral("AND (TP.NoTicket BETWEEN ? AND ?) ");
    }

    // 3. Nullified vouchers.
    if (!criteria.includeInActive) {
        condition.sql += QStringLiteral("AND (TP.Active = 1) ");
    }
    if (!contractFilter.isEmpty()) {
        condition.sql += contractFilter;
        condition.values << contract;
    }
    if (!serialFilter.isEmpty()) {
        condition.sql += serialFilter;
        condition.values << first << last;
    }

    // 4. The print date: both whole days, from the first day's start up to (not including) the
    // start of the day after the second.
    const QDate from = DateFromText(criteria.date1.trimmed());
    const QDate to = DateFromText(criteria.date2.trimmed());
    if (from.isValid() && to.isValid()) {
        condition.sql += QStringLiteral("AND (TP.TimePrint >= ? AND TP.TimePrint < ?) ");
        condition.values << from.startOfDay() << to.addDays(1).startOfDay();
    }

    // The serials listed, in order, with their face values. Read to its end and let go before
    // the rows' query runs on the same connection.
    auto serials = std::make_shared<std::vector<qint64>>();
    {
        TableReader listed(
            db_, Statement(QStringLiteral("SELECT TP.NoTicket, TF.AmountTicket ") + kSource +
                               condition.sql + QStringLiteral("ORDER BY TP.NoTicket"),
                           condition.values));
        while (listed.next()) {
            serials->push_back(listed.value(0).toLongLong());
            result.faceValueTotal += FieldInt64(listed.value(1));
        }
    }
    result.count = static_cast<qint64>(serials->size());

    result.rows = std::make_unique<ReportTableReader>(
        db_,
        Statement(kColumns + kSource + condition.sql +
                      QStringLiteral("ORDER BY CU.NoContract, TP.NoTicket"),
                  condition.values),
        Columns(), [serials](QVariantList& values) {
            // A voucher printed since the serials were listed has no place among them.
            const qint64 serial = values.at(kSerialColumn).toLongLong();
            const auto found = std::lower_bound(serials->begin(), serials->end(), serial);
            values[0] = found != serials->end() && *found == serial
                            ? QVariant::fromValue<qlonglong>(found - serials->begin() + 1)
                            : QVariant(QMetaType::fromType<qlonglong>());
        });
    return result;
}

}  // namespace quorvane
