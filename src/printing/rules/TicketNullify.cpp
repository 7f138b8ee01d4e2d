/*
 * Checks and carries out the nullification of a range of printed vouchers, and builds the texts
 * shown around it. ValidateNullifyRange parses the typed texts and returns a NullifyRangeCheck.
 * That check holds either the range or a warning together with the field to focus.
 * TicketNullifier::TicketsNullify takes the numbers and repeats the bound and print checks inside
 * a locking transaction before it writes. NullifyQuestionText, NullifyCancelledText and
 * NullifyClosingText give the confirmation and closing texts. The small helpers assemble the
 * refusal texts from shared headings.
 */
#include "printing/rules/TicketNullify.h"

#include "db/BusinessLookups.h"
#include "db/Dialect.h"
#include "db/FieldKind.h"
#include "db/TableReader.h"

namespace quorvane {

namespace {

const QString kFirstHeading = QStringLiteral("禮卷起始序號錯誤");
const QString kLastHeading = QStringLiteral("禮卷序號(尾)錯誤");
const QString kRangeHeading = QStringLiteral("禮卷序號首尾列印範圍不正確");
const QString kBreak = QStringLiteral("\r\n");

// A refusal is marked by its non-empty message, which makes passed() false; first and last stay 0.
NullifyRangeCheck refused(const QString& message, NullifyField field = NullifyField::None) {
    NullifyRangeCheck check;
    check.title = kNullifyCheckTitle;
    check.message = message;
    check.field = field;
    return check;
}

// Gives the heading, a blank line, the serial text between brackets, then the reason.
QString serialMessage(const QString& heading, const QString& shown, const QString& reason) {
    return heading + kBreak + kBreak + QStringLiteral("此禮卷序號：[ ") + shown +
           QStringLiteral(" ]") + reason;
}

// Why a typed serial is refused, or empty when it is a serial.
QString serialProblemText(const QString& heading, const QString& text, SerialProblem problem) {
    // Built on every call, but only the Fraction, BelowOne and TooLarge reasons use it.
    const QString bounds =
        QStringLiteral("禮卷序號須為 1 至 %1 的整數，請重新輸入").arg(kLargestSerial);
    switch (problem) {
        case SerialProblem::None:
            break;
        case SerialProblem::NotNumeric:
            return serialMessage(heading, text, QStringLiteral("並非數值格式，請重新輸入"));
        case SerialProblem::Fraction:
            return serialMessage(heading, text, QStringLiteral("含有小數，") + bounds);
        case SerialProblem::BelowOne:
            return serialMessage(heading, text, QStringLiteral("小於 1，") + bounds);
        case SerialProblem::TooLarge:
            return serialMessage(heading, text,
                                 QStringLiteral("大於 %1，").arg(kLargestSerial) + bounds);
    }
    return {};
}

QString notPrintedText(const QString& heading, qint64 serial) {
    return serialMessage(heading, QString::number(serial), QStringLiteral("尚未有列印紀錄"));
}

QString rangeNotPrintedText() {
    return kRangeHeading + kBreak + kBreak +
           QStringLiteral("此禮卷序號的首尾連續範圍包含尚未有列印紀錄的票卷");
}

QString rangeReversedText(qint64 first, qint64 last) {
    return kRangeHeading + kBreak + kBreak + QStringLiteral("禮卷序號(尾)：[ ") +
           QString::number(last) + QStringLiteral(" ]小於禮卷序號(首)：[ ") +
           QString::number(first) + QStringLiteral(" ]，請重新輸入連續張數");
}

// Counts the print records of every sample in the range, so vouchers of other samples also make a
// range count as printed.
Statement printedInRange(qint64 first, qint64 last) {
    return Statement(
        QStringLiteral("SELECT COUNT(*) FROM OR_TicketPrint WHERE (NoTicket BETWEEN ? AND ?)"),
        {first, last});
}

}  // namespace

NullifyRangeCheck ValidateNullifyRange(Database& db, const QString& sampleText,
                                       const QString& firstText, const QString& countText,
                                       const QString& lastText) {
    UnitOfWork unit(db);
    if (!IsKeyExists(db, sampleText, FieldKind::SampleNumber)) {
        return refused(QStringLiteral("票樣編號不正確") + kBreak + kBreak +
                       QStringLiteral("不存在此票樣編號：[") + sampleText + QStringLiteral("] "));
    }
    if (firstText.isEmpty()) {
        return refused(QStringLiteral("「禮卷序號（首)」輸入錯誤，請重新輸入"),
                       NullifyField::First);
    }
    const SerialValue first = ParseSerial(firstText);
    if (first.problem != SerialProblem::None) {
        return refused(serialProblemText(kFirstHeading, firstText, first.problem),
                       NullifyField::First);
    }
    QString sampleOfVoucher;
    // Only the existence of a print record matters here; the sample placed in sampleOfVoucher is
    // never compared with sampleText.
    if (!GetTicketFormOfTicket(db, first.value, sampleOfVoucher)) {
        return refused(notPrintedText(kFirstHeading, first.value), NullifyField::First);
    }
    // Only the count's presence is checked; the range itself comes from lastText, which the screen
    // derives from first and count.
    if (countText.trimmed().isEmpty()) {
        return refused(QStringLiteral("「連續張數」輸入錯誤，請重新輸入"), NullifyField::Count);
    }
    const SerialValue last = ParseSerial(lastText);
    if (last.problem != SerialProblem::None) {
        // Problems with the last serial focus the count field, since the last serial follows from
        // the count.
        return refused(serialProblemText(kLastHeading, lastText, last.problem),
                       NullifyField::Count);
    }
    if (!GetTicketFormOfTicket(db, last.value, sampleOfVoucher)) {
        return refused(notPrintedText(kLastHeading, last.value), NullifyField::Count);
    }
    if (last.value < first.value) {
        return refused(rangeReversedText(first.value, last.value), NullifyField::Count);
    }
    // The number of records must equal the number of serials: for first 10 and last 14 it must be
    // 5, and a gap gives fewer and a refusal with no field.
    if (db.LookupInt64(printedInRange(first.value, last.value)) != last.value - first.value + 1) {
        return refused(rangeNotPrintedText());
    }
    NullifyRangeCheck check;
    check.first = first.value;
    check.last = last.value;
    return check;
}

QString NullifyQuestionText(qint64 first, qint64 last) {
    // Both serials are zero-padded to ten digits and the total is space-padded to ten; first 7 and
    // last 9 show 0000000007, 0000000009 and a total of 3.
    return QStringLiteral("確認作廢以下票卷？") + kBreak + kBreak +
           QStringLiteral("票卷流水號(首)：") +
           QString::number(first).rightJustified(10, QLatin1Char('0')) + kBreak +
           QStringLiteral("票卷流水號(尾)：") +
           QString::number(last).rightJustified(10, QLatin1Char('0')) + kBreak +
           QStringLiteral("總計張數　　　：") +
           QString::number(last - first + 1).rightJustified(10, QLatin1Char(' '));
}

QString NullifyCancelledText() {
    return QStringLiteral("使用者已取消作業");
}

QString NullifyClosingText(qint64 first, qint64 last, qint32 nullified) {
    // Zero means the sample had no voucher in the range, so the question text is shown again.
    if (nullified > 0) {
        return QStringLiteral("作廢完成") + kBreak + kBreak + QStringLiteral("已作廢 ") +
               QString::number(nullified) + QStringLiteral(" 筆紀錄");
    }
    return NullifyQuestionText(first, last);
}

NullifyOutcome TicketNullifier::TicketsNullify(const QString& noTicketForm, qint64 first,
                                               qint64 last, const User& user) {
    NullifyOutcome outcome;
    // The numbers come straight from the caller, so the bounds are checked again here before any
    // transaction starts.
    if (first < 1) {
        outcome.refusal =
            serialProblemText(kFirstHeading, QString::number(first), SerialProblem::BelowOne);
        return outcome;
    }
    if (last > kLargestSerial) {
        outcome.refusal =
            serialProblemText(kLastHeading, QString::number(last), SerialProblem::TooLarge);
        return outcome;
    }
    if (last < first) {
        outcome.refusal = rangeReversedText(first, last);
        return outcome;
    }

    Transaction transaction(db_);
    // Lock every print record of the range, whatever its sample, and count them: the range
    // must still be printed throughout when the records are written.
    qint64 printed = 0;
    {
        TableReader rows(db_, Statement(QStringLiteral("SELECT NoTicket FROM OR_TicketPrint "
                                                       "WHERE (NoTicket BETWEEN ? AND ?)") +
                                            db_.dialect().forUpdate(),
                                        {first, last}));
        while (rows.next()) {
            ++printed;
        }
    }
    // Returning here happens before commit, so no record is written.
    if (printed != last - first + 1) {
        outcome.refusal = rangeNotPrintedText();
        return outcome;
    }

    // The optional hook runs with the range locked, before the server time is read and the update
    // runs.
    if (beforeWrite_) {
        beforeWrite_();
    }

    // The time comes from the database server, so nullifications from different workstations share
    // one clock.
    const QDateTime now = db_.LookupDate(Statement(db_.dialect().serverTime()));
    // The affected-row count becomes nullified; only the given sample's rows match, and rows
    // already inactive are set and counted again.
    outcome.nullified = db_.ConnExecute(Statement(
        QStringLiteral("UPDATE OR_TicketPrint SET Active = 0, IdUserNullify = ?, TimeNullify = ? "
                       "WHERE (NoTicketForm = ?) AND (NoTicket BETWEEN ? AND ?)"),
        {user.IdUser, Dialect::timeValue(now), noTicketForm, first, last}));
    transaction.commit();
    return outcome;
}

}  // namespace quorvane
