/*
 * Holds the ticket-sample rules: the refusal and message texts, face-value parsing, the default
 * guarantee end, role checks for editing and deleting, and the save itself. TicketFormWriter::save
 * sends a new sample through numbers_.insert, which can run attempt again when its number was
 * taken elsewhere; an existing sample goes straight to attempt. attempt checks role and input,
 * locks the issuer inside a transaction, then either takes the next item number or rereads the
 * stored row under lock. It writes only the columns of the user's role and commits. TicketForms
 * supplies the list, row, delete and count statements.
 */
#include "samples/rules/TicketForms.h"

#include "core/DocumentFolders.h"
#include "core/Text.h"
#include "db/FieldReaders.h"
#include "db/RowWriter.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <limits>

namespace quorvane {

namespace {

const QString kTable = QStringLiteral("OR_TicketForm");
const QString kKey = QStringLiteral("NoTicketForm");

// Only title, message and field are set; saved and the number keep their defaults, which marks the
// result as a refusal.
SampleSaveResult refused(const QString& title, const QString& message,
                         SampleField field = SampleField::None) {
    SampleSaveResult result;
    result.title = title;
    result.message = message;
    result.field = field;
    return result;
}

// The sample's row as the save needs it, read under the issuer's lock.
struct StoredSample {
    bool found = false;
    QString noContract;
    int noItem = 0;
    bool approved = false;
    bool confirmed = false;
};

}  // namespace

QString FormatNoTicketForm(const QString& noContract, int noItem) {
    return NumberText(noContract + QLatin1Char('-'), noItem, 3);
}

// PMI_Handling is checked first, so a user with both rights is a Clerk. A user with neither right
// is Neither, whose save writes none of the role columns.
SampleRole SampleRoleOf(const User& user) {
    if (user.PMI_Handling) {
        return SampleRole::Clerk;
    }
    return user.PMI_Verify ? SampleRole::Supervisor : SampleRole::Neither;
}

QString SampleAddRefusalText() {
    return QStringLiteral("新增失敗\r\n\r\n您的使用者帳號不具「經辦」權限");
}

QString SampleClerkEditRefusalText(const QString& noTicketForm) {
    return QStringLiteral("禁止修改！\r\n\r\n不允許經辦人員修改本票樣 [") + noTicketForm +
           QStringLiteral("] \r\n因為本票樣已經過主管審核");
}

QString SampleUnconfirmedRefusalText() {
    return QStringLiteral("禁止修改！\r\n\r\n客戶尚未確認簽回，系統不允許修改");
}

QString SamplePrintedEditRefusalText(const QString& noTicketForm, qint32 printed) {
    return QStringLiteral("禁止修改！\r\n\r\n不允許主管人員修改本票樣 [") + noTicketForm +
           QStringLiteral("] \r\n因為本票樣已發行並列印票卷，目前已列印 ") +
           QString::number(printed) + QStringLiteral(" 張票卷");
}

QString SampleNoContractText() {
    return QStringLiteral("「契約編號」尚未輸入，請重新輸入");
}

// Blank input gets the not-entered text; anything else is quoted back with the allowed range.
QString SampleBadFaceValueText(const QString& typed) {
    if (typed.trimmed().isEmpty()) {
        return QStringLiteral("「票卷價格」尚未輸入，請重新輸入");
    }
    return QStringLiteral("「票卷價格」錯誤\r\n\r\n您輸入的票卷價格：") + typed +
           QStringLiteral(
               " 不正確\r\n票卷價格須為 0 到 2147483647 的整數金額（元），"
               "不可有負號或小數點，請重新輸入");
}

QString SampleUnknownContractText(const QString& noContract) {
    return QStringLiteral("「契約編號」錯誤\r\n\r\n您輸入的契約編號：") + noContract +
           QStringLiteral(" 沒有對應的發行業者，請重新輸入");
}

QString SampleVanishedText(const QString& noTicketForm) {
    return QStringLiteral("儲存失敗\r\n\r\n找不到票樣 [") + noTicketForm +
           QStringLiteral("]，可能已被其他工作站刪除");
}

QString SampleSavedText() {
    return QStringLiteral("儲存成功");
}

QString SampleDeleteNoContractText() {
    return QStringLiteral("契約編號不允許空白，請重新載入資料");
}

QString SampleDeleteKeyMismatchText() {
    return QStringLiteral("票樣編號資料不正確，請重新載入資料");
}

QString SampleDeleteApprovedText() {
    return QStringLiteral("已核定之票樣不允許刪除");
}

QString SampleDeletePrintedText() {
    return QStringLiteral("此筆票樣已有列印紀錄，不允許刪除");
}

QString SampleDeletedText(const QString& noTicketForm) {
    return QStringLiteral("已刪除 [") + noTicketForm + QStringLiteral("] ");
}

QString SampleForceLoadQuestion(const QString& caption, const QString& modeText,
                                const QString& noTicketForm) {
    return QStringLiteral("表單使用中，是否強制載入？\r\n\r\n目前表單〔") + caption +
           QStringLiteral("〕正處於〔") + modeText +
           QStringLiteral("〕是否欲放棄目前的作業並載入票樣編號 ") + noTicketForm +
           QStringLiteral(" ？");
}

// Only plain digits pass after TrimSpaces, so '-5', '1.0' and '1,000' fail. '007' gives 7.
// '2147483648' matches the pattern but exceeds qint32 and is refused, and digits too long for
// qulonglong fail toULongLong.
std::optional<qint32> ParseFaceValue(const QString& typed) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString text = TrimSpaces(typed);
    if (!digits.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    if (!ok || value > qulonglong(std::numeric_limits<qint32>::max())) {
        return std::nullopt;
    }
    return qint32(value);
}

// Proposes a date only when the end is not a valid date and the begin is: 13 months after the
// begin, so the 15th of a month gives the 15th a year and a month later. Qt's addMonths clamps a
// 31st to the last day of a shorter month.
std::optional<QString> GuaranteeEndDate(const QString& beginText, const QString& endText) {
    if (DateFromText(endText).isValid()) {
        return std::nullopt;
    }
    const QDate begin = DateFromText(beginText);
    if (!begin.isValid()) {
        return std::nullopt;
    }
    return begin.addMonths(13).toString(QStringLiteral("yyyy/MM/dd"));
}

// A clerk is refused only once the sample is approved. A supervisor is refused while the customer
// has not confirmed or while any active voucher is printed. Neither is never refused here.
QString SampleEditRefusal(Database& db, SampleRole role, const QString& noTicketForm, bool approved,
                          bool confirmed) {
    switch (role) {
        case SampleRole::Clerk:
            return approved ? SampleClerkEditRefusalText(noTicketForm) : QString();
        case SampleRole::Supervisor: {
            if (!confirmed) {
                return SampleUnconfirmedRefusalText();
            }
            // Only vouchers with Active = 1 count, so a supervisor can edit again once every
            // printed voucher is nullified.
            const qint32 printed = TicketForms(db).activePrinted(noTicketForm);
            return printed > 0 ? SamplePrintedEditRefusalText(noTicketForm, printed) : QString();
        }
        case SampleRole::Neither:
            break;
    }
    return {};
}

// Checks in order and returns the first failure: a blank contract shown, a shown number that
// differs from the current key, an approved sample, then any print record, active or not.
QString SampleDeleteRefusal(Database& db, const QString& noContractShown,
                            const QString& noTicketFormShown, const QString& currentKey,
                            bool approvedShown) {
    if (noContractShown.trimmed().isEmpty()) {
        return SampleDeleteNoContractText();
    }
    if (noTicketFormShown != currentKey) {
        return SampleDeleteKeyMismatchText();
    }
    if (approvedShown) {
        return SampleDeleteApprovedText();
    }
    if (TicketForms(db).printRecords(currentKey) > 0) {
        return SampleDeletePrintedText();
    }
    return {};
}

// An existing sample is saved in one attempt. For a new one, an empty optional from
// numbers_.insert is reported as the number being busy for the contract.
SampleSaveResult TicketFormWriter::save(const TicketSample& sample, const User& user) {
    if (!sample.noTicketForm.isEmpty()) {
        return attempt(sample, user);
    }
    // A number another workstation took in the meantime is simply taken again.
    if (const std::optional<SampleSaveResult> result =
            numbers_.insert([&] { return attempt(sample, user); })) {
        return *result;
    }
    return refused(kSampleSaveTitle,
                   NumberBusyText(sample.noContract.trimmed(), QStringLiteral("票樣"),
                                  QStringLiteral("票樣編號")));
}

SampleSaveResult TicketFormWriter::attempt(const TicketSample& sample, const User& user) {
    const SampleRole role = SampleRoleOf(user);
    const bool adding = sample.noTicketForm.isEmpty();
    // Reset first so nothing from an earlier attempt, including one retried by numbers_.insert,
    // reaches this one.
    noItem_ = 0;
    statement_.clear();
    // Only a clerk may add; other roles are refused before anything is read.
    if (adding && role != SampleRole::Clerk) {
        return refused(QString(), SampleAddRefusalText());
    }

    // The contract of a sample never changes, so the row's own contract names the issuer to
    // lock; the row itself is read again under the lock.
    QString noContract = sample.noContract.trimmed();
    if (!adding) {
        // The stored contract overrides the typed one. If the lookup finds nothing, the typed
        // contract is kept and the locked reread below refuses the save as vanished.
        const Statement contractOf(
            QStringLiteral("SELECT NoContract FROM OR_TicketForm WHERE (NoTicketForm = ?)"),
            {sample.noTicketForm});
        statement_ = contractOf.describe();
        const QString stored = db_.LookupText(contractOf);
        if (!stored.isEmpty()) {
            noContract = stored;
        }
    }
    if (noContract.isEmpty()) {
        return refused(kSampleSaveCheckTitle, SampleNoContractText(), SampleField::Contract);
    }
    // Only a clerk writes the face value, so only a clerk's value must be one.
    qint32 faceValue = 0;
    // A supervisor's amountTicket is never parsed; faceValue stays 0 and is not written for that
    // role.
    if (role == SampleRole::Clerk) {
        const std::optional<qint32> parsed = ParseFaceValue(sample.amountTicket);
        if (!parsed) {
            return refused(kSampleSaveCheckTitle, SampleBadFaceValueText(sample.amountTicket),
                           SampleField::Amount);
        }
        faceValue = *parsed;
    }

    // Every return between here and commit() leaves the transaction uncommitted.
    Transaction transaction(db_);
    // A sample of a contract without an issuer would be missing from the screen's list.
    if (!numbers_.lockIssuer(noContract)) {
        return refused(kSampleSaveCheckTitle, SampleUnknownContractText(noContract),
                       SampleField::Contract);
    }

    QString noTicketForm = sample.noTicketForm;
    if (adding) {
        // Every sample of the contract counts, whatever its state.
        noItem_ = int(numbers_.take(noContract));
        noTicketForm = FormatNoTicketForm(noContract, noItem_);
    } else {
        // The dialect's forUpdate suffix is appended so the approval and confirmation checked
        // below are read under lock within this transaction.
        const Statement read(
            QStringLiteral("SELECT NoContract, NoItem, VerifyApprove, ConfirmCustomer "
                           "FROM OR_TicketForm WHERE (NoTicketForm = ?)") +
                db_.dialect().forUpdate(),
            {noTicketForm});
        statement_ = read.describe();
        StoredSample stored;
        {
            // The UnitOfWork scope closes once the four values are copied out, before any check
            // runs.
            UnitOfWork unit(db_);
            QSqlQuery row = db_.Query(read);
            if (row.next()) {
                stored.found = true;
                stored.noContract = FieldText(row.value(0));
                stored.noItem = FieldLong(row.value(1));
                // Approved only when VerifyApprove is non-null and equal to 1; NULL (unverified)
                // and 0 (returned) both count as not approved.
                stored.approved = !row.value(2).isNull() && row.value(2).toInt() == 1;
                stored.confirmed = FieldBoolean(row.value(3));
            }
        }
        // A missing row, or a contract different from the one locked, means the sample was deleted
        // or changed since it was loaded.
        if (!stored.found || stored.noContract != noContract) {
            return refused(kSampleSaveTitle, SampleVanishedText(noTicketForm));
        }
        noItem_ = stored.noItem;
        // What the user saw when the modification began may be stale: another workstation may
        // have approved the sample, taken its confirmation back or printed vouchers of it since.
        const QString refusal =
            SampleEditRefusal(db_, role, noTicketForm, stored.approved, stored.confirmed);
        if (!refusal.isEmpty()) {
            return refused(kSampleEditTitle, refusal);
        }
    }

    // When set, it receives the item number after every check has passed and before the clock is
    // read or the row written.
    if (beforeWrite_) {
        beforeWrite_(noItem_);
    }

    // The database server's clock, not the workstation's, stamps confirmation, verification and
    // the row's insert or update.
    const Statement clock(db_.dialect().serverTime());
    statement_ = clock.describe();
    const QDateTime now = db_.LookupDate(clock);
    RowWriter row(kTable, kKey, noTicketForm);
    if (role == SampleRole::Clerk) {
        row.set(QStringLiteral("TitleTicket"), sample.titleTicket);
        row.set(QStringLiteral("NoContract"), noContract);
        row.set(QStringLiteral("AmountTicket"), faceValue);
        row.set(QStringLiteral("NameTicket"), sample.nameTicket);
        row.set(QStringLiteral("NoteTicket"), sample.noteTicket);
        row.set(QStringLiteral("NoteHandling"), sample.noteHandling);
        row.set(QStringLiteral("DateBeginning"), sample.dateBeginning);
        row.set(QStringLiteral("DateEnd"), sample.dateEnd);
        // Each save with the box ticked records the time anew; unticking takes it back.
        row.set(QStringLiteral("ConfirmCustomer"), sample.confirmCustomer);
        row.set(QStringLiteral("DateConfirm"), sample.confirmCustomer ? now : QDateTime());
    } else if (role == SampleRole::Supervisor) {
        // An approval leaves an earlier return's stamps alone, and a return an approval's.
        if (sample.verdict == SampleVerdict::Approve) {
            row.set(QStringLiteral("VerifyApprove"), 1);
            row.set(QStringLiteral("IdUserVerifyApprove"), user.IdUser);
            row.set(QStringLiteral("TimeVerifyApprove"), now);
            row.set(QStringLiteral("Active"), 1);
        } else if (sample.verdict == SampleVerdict::Return) {
            row.set(QStringLiteral("VerifyApprove"), 0);
            row.set(QStringLiteral("IdUserVerifyReturn"), user.IdUser);
            row.set(QStringLiteral("TimeVerifyReturn"), now);
            row.set(QStringLiteral("Active"), 0);
        }
        // NoteVerify is written on every supervisor save, with or without a verdict.
        row.set(QStringLiteral("NoteVerify"), sample.noteVerify);
    }
    // Written on every save, for every role, from the sample number.
    row.set(QStringLiteral("NameFileTemplate"), TicketTemplateName(noTicketForm));
    if (adding) {
        // Only a clerk adds, so the clerk's columns above hold the contract already.
        row.set(QStringLiteral("NoItem"), noItem_);
        // A new sample starts Active; a supervisor's later approval or return sets Active again.
        row.set(QStringLiteral("Active"), 1);
        statement_ = QStringLiteral("INSERT INTO OR_TicketForm … NoTicketForm = ") + noTicketForm;
        row.insert(db_, user.IdUser, now);
    } else {
        statement_ = QStringLiteral("UPDATE OR_TicketForm … WHERE NoTicketForm = ") + noTicketForm;
        row.update(db_, user.IdUser, now);
    }
    // Only a save that reaches commit() sets saved. The number and item go back to the caller so a
    // new sample's assigned number can be shown.
    transaction.commit();

    SampleSaveResult result;
    result.saved = true;
    result.noTicketForm = noTicketForm;
    result.noItem = noItem_;
    return result;
}

// Labels each sample with four characters of the company name, its number and its state (0
// returned, 1 approved, otherwise unverified). The inner join leaves out samples whose contract
// has no BF_Customer row.
Statement TicketForms::ListQuery() {
    return Statement(QStringLiteral(
        "SELECT COALESCE(substr(CU.NameCompany, 1, 4), '') || '：' || TF.NoTicketForm || '（' || "
        "CASE TF.VerifyApprove WHEN 0 THEN '退回' WHEN 1 THEN '核准' ELSE '未核' END || '）' "
        "AS ListField, TF.NoTicketForm "
        "FROM BF_Customer AS CU INNER JOIN OR_TicketForm AS TF ON CU.NoContract = TF.NoContract "
        "ORDER BY TF.NoTicketForm"));
}

Statement TicketForms::RowQuery(const QString& noTicketForm) {
    return Statement(QStringLiteral("SELECT * FROM OR_TicketForm WHERE (NoTicketForm = ?)"),
                     {noTicketForm});
}

// The WHERE repeats the approval and print-record checks, so a row approved or printed after
// SampleDeleteRefusal ran is not deleted.
Statement TicketForms::DeleteStatement(const QString& noTicketForm) {
    return Statement(QStringLiteral("DELETE FROM OR_TicketForm WHERE (NoTicketForm = ?) "
                                    "AND (VerifyApprove IS NULL OR VerifyApprove <> 1) "
                                    "AND NOT EXISTS (SELECT 1 FROM OR_TicketPrint AS P "
                                    "WHERE P.NoTicketForm = OR_TicketForm.NoTicketForm)"),
                     {noTicketForm});
}

// An empty QSqlRecord means no sample has that number.
QSqlRecord TicketForms::row(const QString& noTicketForm) {
    UnitOfWork unit(db_);
    QSqlQuery query = db_.Query(RowQuery(noTicketForm));
    return query.next() ? query.record() : QSqlRecord();
}

// The lowest sample number in text order.
QString TicketForms::firstNumber() {
    return db_.LookupText(Statement(
        QStringLiteral("SELECT NoTicketForm FROM OR_TicketForm ORDER BY NoTicketForm LIMIT 1")));
}

// Newest first by creation time, ties broken by number. The label joins company, creation day in
// the dialect's short-date form and ticket name, with each NULL shown as empty.
Statement TicketForms::selection() const {
    const QString day = db_.dialect().shortDate(QStringLiteral("T.TimeAddNew"));
    return Statement(QStringLiteral("SELECT T.NoTicketForm AS \"票樣編號\", "
                                    "COALESCE(substr(C.NameCompany, 1, 4), '') || '：' || "
                                    "COALESCE(%1, '') || '：' || COALESCE(T.NameTicket, '') "
                                    "AS \"發行業者：建檔時間：票卷名稱\" "
                                    "FROM BF_Customer AS C INNER JOIN OR_TicketForm AS T "
                                    "ON C.NoContract = T.NoContract "
                                    "ORDER BY T.TimeAddNew DESC, T.NoTicketForm")
                         .arg(day));
}

// Offers only contracts whose remaining quota is above zero, with NULL taken as zero; the amount
// is cast to text for the label.
Statement TicketForms::contractChoices() {
    return Statement(
        QStringLiteral("SELECT NoContract AS \"契約編號\", "
                       "COALESCE(NameCompany, '') || '：' || CAST(AmountRemain AS VARCHAR(20)) "
                       "AS \"發行業者：剩餘額度\" "
                       "FROM v_BF_Customer_ApproveAmount_TicketPrint "
                       "WHERE (COALESCE(AmountRemain, 0) > 0) "
                       "ORDER BY NoContract"));
}

// Counts only active vouchers; this guards supervisor edits, while printRecords counts every
// record and guards deletion.
qint32 TicketForms::activePrinted(const QString& noTicketForm) {
    return db_.LookupLong(Statement(QStringLiteral("SELECT COUNT(NoTicket) FROM OR_TicketPrint "
                                                   "WHERE (Active = 1) AND (NoTicketForm = ?)"),
                                    {noTicketForm}));
}

qint32 TicketForms::printRecords(const QString& noTicketForm) {
    return db_.LookupLong(Statement(QStringLiteral("SELECT COUNT(NoTicket) FROM OR_TicketPrint "
                                                   "WHERE (NoTicketForm = ?)"),
                                    {noTicketForm}));
}

}  // namespace quorvane
