/*
 * Reads the data behind the voucher print job screen and checks a typed print range before a run.
 * The list and picker statements are built as text, and the other members query through `db_` and
 * the shared lookups without catching their failures. `rows()` reads a sample's vouchers ordered
 * by serial and then numbers their shading runs with `ShadeGroups`. `validatePrintRange` chains
 * `sample()`, `ParseSerial`, `ParseNumber` and the serial and quota lookups in a fixed order. It
 * returns at the first refusal, naming the field for the screen to focus.
 */
#include "printing/rules/TicketPrints.h"

#include "db/BusinessLookups.h"
#include "db/FieldKind.h"
#include "db/Serials.h"
#include "db/TableReader.h"
#include "quota/rules/QuotaRules.h"

#include <QRegularExpression>

#include <cmath>

namespace quorvane {

namespace {

const QString kBreak = QStringLiteral("\r\n");
const QString kParagraph = QStringLiteral("\r\n\r\n");

QString PlainSerial(qint64 serial) {
    return QString::number(serial);
}

// `passed` keeps its default `false`, so every check built here is a refusal with only its field
// and message set.
PrintRangeCheck Refused(PrintRangeField field, const QString& message) {
    PrintRangeCheck check;
    check.field = field;
    check.message = message;
    return check;
}

QString PrintedText(const QString& heading, const QString& serial, const QString& sample) {
    return heading + kParagraph + QStringLiteral("此禮卷序號：[ ") + serial +
           QStringLiteral(" ]已有列印紀錄，並存在於票樣編號：[ ") + sample +
           QStringLiteral(" ]的紀錄中");
}

QString NotNumericText(const QString& heading, const QString& text) {
    return heading + kParagraph + QStringLiteral("此禮卷序號：[ ") + text +
           QStringLiteral(" ]並非數值格式，請重新輸入");
}

// A null value gives an invalid QDateTime, which the grid can show as an empty time.
QDateTime TimeValue(const QVariant& value) {
    if (value.isNull()) {
        return {};
    }
    if (value.metaType().id() == QMetaType::QDateTime) {
        return value.toDateTime();
    }
    // SQLite keeps times as text "yyyy-MM-dd HH:mm:ss[.zzz]".
    QString text = value.toString();
    // ISO parsing needs a `T` between date and time; text that still does not parse yields an
    // invalid QDateTime rather than an error.
    text.replace(QLatin1Char(' '), QLatin1Char('T'));
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

}  // namespace

// Grouping on both name and sample gives one row per sample. The LEFT JOIN with COALESCE leaves an
// empty prefix before `：` when no customer matches the contract.
Statement TicketPrints::ListQuery() {
    return Statement(QStringLiteral(
        "SELECT COALESCE(substr(CU.NameCompany, 1, 4), '') || '：' || TP.NoTicketForm AS "
        "ListField, TP.NoTicketForm "
        "FROM OR_TicketPrint TP INNER JOIN OR_TicketForm TF ON TF.NoTicketForm = TP.NoTicketForm "
        "LEFT JOIN BF_Customer CU ON CU.NoContract = TF.NoContract "
        "GROUP BY CU.NameCompany, TP.NoTicketForm "
        "ORDER BY TP.NoTicketForm"));
}

// A null `AmountRemain` counts as 0, so issuers without a remaining figure are left out along with
// unapproved samples.
Statement TicketPrints::PickerQuery() {
    return Statement(
        QStringLiteral("SELECT TF.NoTicketForm AS \"票樣編號\", "
                       "COALESCE(V.NameCompany, '') || '：' || COALESCE(TF.NameTicket, '') AS "
                       "\"發行業者：票卷名稱\" "
                       "FROM v_BF_Customer_ApproveAmount_TicketPrint V INNER JOIN OR_TicketForm TF "
                       "ON V.NoContract = TF.NoContract "
                       "WHERE (COALESCE(V.AmountRemain, 0) > 0) AND (TF.VerifyApprove = 1) "
                       "ORDER BY TF.NoTicketForm ASC"));
}

QString TicketPrints::PickerTitle() {
    return QStringLiteral("選擇票樣編號（篩選：現有剩餘額度之發行業者）");
}

std::optional<TicketPrintSample> TicketPrints::sample(const QString& noTicketForm) {
    // An empty number returns nullopt without querying.
    if (noTicketForm.isEmpty()) {
        return std::nullopt;
    }
    TableReader row(db_, Statement(QStringLiteral("SELECT NoTicketForm, NameTicket, NoContract, "
                                                  "AmountTicket, VerifyApprove FROM OR_TicketForm "
                                                  "WHERE (NoTicketForm = ?)"),
                                   {noTicketForm}));
    if (!row.next()) {
        return std::nullopt;
    }
    TicketPrintSample found;
    found.noTicketForm = row.value(0).toString();
    found.nameTicket = row.value(1).toString();
    found.noContract = row.value(2).toString();
    found.amountTicket = row.value(3).toLongLong();
    // A null `VerifyApprove`, or any value other than 1, reads as not approved.
    found.approved = !row.value(4).isNull() && row.value(4).toInt() == 1;
    return found;
}

QVector<TicketPrintRow> TicketPrints::rows(const QString& noTicketForm) {
    QVector<TicketPrintRow> result;
    TableReader reader(
        db_,
        Statement(QStringLiteral("SELECT NoItem, NoTicket, NoTicketCheck, Active, IdUserPrint, "
                                 "TimePrint, IdUserNullify, TimeNullify, NoTicketForm "
                                 "FROM OR_TicketPrint WHERE (NoTicketForm = ?) "
                                 "ORDER BY NoTicket"),
                  {noTicketForm}));
    // The serials are collected in row order, so `groups.at(i)` below belongs to `result[i]`.
    QVector<qint64> serials;
    while (reader.next()) {
        TicketPrintRow row;
        row.noItem = reader.value(0).toLongLong();
        row.noTicket = reader.value(1).toLongLong();
        row.noTicketCheck = reader.value(2).toLongLong();
        row.active = reader.value(3).toInt() != 0;
        row.idUserPrint = reader.value(4).toString();
        row.timePrint = TimeValue(reader.value(5));
        row.idUserNullify = reader.value(6).toString();
        row.timeNullify = TimeValue(reader.value(7));
        row.noTicketForm = reader.value(8).toString();
        serials.append(row.noTicket);
        result.append(row);
    }
    const QVector<int> groups = ShadeGroups(serials);
    for (int i = 0; i < result.size(); ++i) {
        result[i].group = groups.at(i);
    }
    return result;
}

// The first serial never opens a new group because `previous` starts at 0. For example,
// 5,6,7,10,11 gives 0,0,0,1,1, and a repeated serial such as 5,5 gives 0,1.
QVector<int> TicketPrints::ShadeGroups(const QVector<qint64>& serials) {
    QVector<int> groups;
    groups.reserve(serials.size());
    int group = 0;
    qint64 previous = 0;
    for (const qint64 serial : serials) {
        if (previous > 0 && serial != previous + 1) {
            ++group;
        }
        previous = serial;
        groups.append(group);
    }
    return groups;
}

// One statement text serves both counts. Rows with `Active` 1 count as printed and rows with
// `Active` 0 as nullified; a row with any other value falls in neither, so `total` leaves it out.
TicketPrintCounters TicketPrints::counters(const QString& noTicketForm) {
    TicketPrintCounters counters;
    const QString count = QStringLiteral(
        "SELECT COUNT(NoTicket) FROM OR_TicketPrint WHERE (Active = %1) AND (NoTicketForm = ?)");
    counters.printed = db_.LookupInt64(Statement(count.arg(1), {noTicketForm}));
    counters.nullified = db_.LookupInt64(Statement(count.arg(0), {noTicketForm}));
    counters.total = counters.printed + counters.nullified;
    const QString contract = db_.LookupText(
        Statement(QStringLiteral("SELECT NoContract FROM OR_TicketForm WHERE (NoTicketForm = ?)"),
                  {noTicketForm}));
    // An unknown sample has no contract, so the quota figures keep their zeros.
    if (!contract.isEmpty()) {
        GetAccountAmount(db_, contract, counters.amountApprove, counters.amountTicketPrint,
                         counters.amountRemain);
    }
    return counters;
}

qint64 TicketPrints::defaultFirstSerial() {
    // The proposal is one above the value `GetMaxNoTicket` returns.
    return GetMaxNoTicket(db_) + 1;
}

std::optional<double> TicketPrints::ParseNumber(const QString& text) {
    // The pattern accepts "12", "+3.", ".5" and "-0.25". It rejects "1e3", "1,000" and empty text.
    // Surrounding spaces are trimmed first.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    return trimmed.toDouble();
}

QString TicketPrints::NoTicketEnd(const QString& first, const QString& count) {
    const std::optional<double> begin = ParseNumber(first);
    const std::optional<double> many = ParseNumber(count);
    if (!begin || !many) {
        return {};
    }
    // The count is rounded to the nearest whole number. For example, first "100" with count "2.6"
    // rounds to 3 and gives 102. A count of "0" gives 99, which is below the first, so the result
    // is empty.
    const double last = *begin + std::round(*many) - 1;
    if (last < *begin) {
        return {};
    }
    // `'g'` with 16 significant digits prints whole serials of up to 16 digits without an
    // exponent.
    return QString::number(last, 'g', 16);
}

PrintRangeCheck TicketPrints::validatePrintRange(const PrintRangeInput& input) {
    const QString sampleText = input.sample;
    const std::optional<TicketPrintSample> found =
        IsKeyExists(db_, sampleText, FieldKind::SampleNumber) ? sample(sampleText) : std::nullopt;
    if (!found) {
        return Refused(PrintRangeField::Sample, QStringLiteral("票樣編號不正確") + kParagraph +
                                                    QStringLiteral("不存在此票樣編號：[") +
                                                    sampleText + QStringLiteral("] "));
    }
    if (!found->approved) {
        return Refused(PrintRangeField::Sample, QStringLiteral("票樣編號不正確") + kParagraph +
                                                    QStringLiteral("此票樣編號：[") + sampleText +
                                                    QStringLiteral("] 尚未核准，不允許列印"));
    }

    // Surrounding spaces are ignored. Blank input gets the short "input error" text instead of the
    // numeric checks.
    const QString firstText = input.first.trimmed();
    if (firstText.isEmpty()) {
        return Refused(PrintRangeField::First,
                       QStringLiteral("「禮卷序號（首)」輸入錯誤，請重新輸入"));
    }
    const QString firstHeading = QStringLiteral("禮卷起始序號錯誤");
    const SerialValue firstSerial = ParseSerial(firstText);
    // Non-numeric text has its own message. Every other `ParseSerial` problem gets the 1 …
    // kLargestSerial range message.
    if (firstSerial.problem == SerialProblem::NotNumeric) {
        return Refused(PrintRangeField::First, NotNumericText(firstHeading, firstText));
    }
    if (firstSerial.problem != SerialProblem::None) {
        return Refused(PrintRangeField::First,
                       firstHeading + kParagraph + QStringLiteral("此禮卷序號：[ ") + firstText +
                           QStringLiteral(" ]須為 1 至 ") + PlainSerial(kLargestSerial) +
                           QStringLiteral(" 之間的整數，請重新輸入"));
    }
    const qint64 first = firstSerial.value;
    QString printedIn;
    // `GetTicketFormOfTicket` fills `printedIn` with the sample that already holds the serial, and
    // the message names that sample.
    if (GetTicketFormOfTicket(db_, first, printedIn)) {
        return Refused(PrintRangeField::First,
                       PrintedText(firstHeading, PlainSerial(first), printedIn));
    }

    const QString countText = input.count.trimmed();
    if (countText.isEmpty()) {
        return Refused(PrintRangeField::Count, QStringLiteral("「連續張數」輸入錯誤，請重新輸入"));
    }
    const std::optional<double> countNumber = ParseNumber(countText);
    // The count must be a whole number from 1 to kMaxCountTicket. For example, "2.0" passes, while
    // "2.5", "0" and "10000" are refused.
    if (!countNumber || *countNumber != std::floor(*countNumber) || *countNumber < 1 ||
        *countNumber > static_cast<double>(kMaxCountTicket)) {
        return Refused(PrintRangeField::Count, QStringLiteral("「連續張數」輸入錯誤") + kParagraph +
                                                   QStringLiteral("連續張數：[ ") + countText +
                                                   QStringLiteral(" ]須為 1 至 ") +
                                                   QString::number(kMaxCountTicket) +
                                                   QStringLiteral(" 之間的整數，請重新輸入"));
    }
    const auto count = static_cast<qint64>(*countNumber);
    // For example, first 100 with count 50 gives last 149.
    const qint64 last = first + count - 1;
    const QString lastHeading = QStringLiteral("禮卷序號(尾)錯誤");
    if (last > kLargestSerial) {
        return Refused(PrintRangeField::Count,
                       lastHeading + kParagraph + QStringLiteral("此禮卷序號：[ ") +
                           PlainSerial(last) + QStringLiteral(" ]超過最大的禮卷序號 ") +
                           PlainSerial(kLargestSerial) + QStringLiteral("，請減少連續張數"));
    }
    // The last serial is checked on its own before the range, so this refusal names the last
    // serial itself.
    if (GetTicketFormOfTicket(db_, last, printedIn)) {
        return Refused(PrintRangeField::Count,
                       PrintedText(lastHeading, PlainSerial(last), printedIn));
    }
    // `IsNoTicketRangeFree` covers every serial from first to last, catching printed serials
    // between the two ends.
    if (!IsNoTicketRangeFree(db_, first, last, printedIn)) {
        return Refused(PrintRangeField::Count,
                       QStringLiteral("禮卷序號首尾列印範圍不正確") + kParagraph +
                           QStringLiteral("此禮卷序號的首尾列印連續範圍將與現有列印紀錄重疊，"
                                          "被重疊的記錄存在於票樣編號：[ ") +
                           printedIn + QStringLiteral(" ]中"));
    }

    // For example, a count of 50 at a face value of 500 asks for 25000 of the issuer's quota.
    // `approve`, `used` and `remain` are filled by the lookup for the message.
    const qint64 amount = count * found->amountTicket;
    qint64 approve = 0;
    qint64 used = 0;
    qint64 remain = 0;
    if (!IsAccountAmountEnough(db_, found->noContract, amount, approve, used, remain)) {
        // The message shows the typed count text as entered, untrimmed, not the parsed count.
        return Refused(PrintRangeField::Count,
                       QStringLiteral("禮卷額度不足，不允許列印") + kParagraph +
                           QStringLiteral("契約編號　　：") + found->noContract + kBreak +
                           QStringLiteral("本樣票卷價格：") + FormatAmount(found->amountTicket) +
                           kBreak + QStringLiteral("預訂列印張數：") + input.count + kBreak +
                           QStringLiteral("預訂支用總額：") + FormatAmount(amount) + kBreak +
                           QStringLiteral("目前剩餘額度：") + FormatAmount(remain));
    }

    // Only this path sets `passed`. It carries the found sample and the parsed range for the run
    // to take.
    PrintRangeCheck check;
    check.passed = true;
    check.sample = *found;
    check.first = first;
    check.count = count;
    check.last = last;
    return check;
}

}  // namespace quorvane
