#pragma once

#include "core/CurrentUser.h"
#include "db/Database.h"
#include "db/NextNumber.h"

#include <QSqlRecord>
#include <QString>

#include <functional>
#include <optional>

namespace quorvane {

// The sample number of a contract's n-th voucher sample: the contract number, "-", and the
// running number with at least three digits (A123-001, A123-999, A123-1000).
QString FormatNoTicketForm(const QString& noContract, int noItem);

// What a user does with voucher samples. PMI_Handling wins over PMI_Verify.
enum class SampleRole {
    Clerk,       // creates samples, keeps their texts and records the customer's confirmation
    Supervisor,  // approves or returns confirmed samples
    Neither,     // may open a modification, writes no business column
};
SampleRole SampleRoleOf(const User& user);

// The supervisor's choice on saving: "票樣核准", "票樣退回", or neither option on.
enum class SampleVerdict { Unchanged, Approve, Return };

// A sample as the screen holds it when it is saved. Texts are stored exactly as typed.
struct TicketSample {
    QString noTicketForm;  // empty for a new sample
    QString noContract;
    QString titleTicket;
    QString nameTicket;
    QString amountTicket;  // the face value as typed; checked by ParseFaceValue
    QString dateBeginning;
    QString dateEnd;
    QString noteTicket;
    QString noteHandling;
    bool confirmCustomer = false;
    SampleVerdict verdict = SampleVerdict::Unchanged;
    QString noteVerify;
};

// The field a refusal is about, for the screen to put the focus in.
enum class SampleField { None, Contract, Amount };

// The outcome of a save: saved under its number, or refused with a message (warning icon,
// except the add refusal, which has no icon and an empty title) and nothing written.
struct SampleSaveResult {
    bool saved = false;
    QString noTicketForm;
    int noItem = 0;
    QString title;
    QString message;
    SampleField field = SampleField::None;
};

// --- Titles and texts of the sample screen's messages, shared by the screen and the save ---

inline const QString kSampleEditTitle = QStringLiteral("修改");
inline const QString kSampleSaveCheckTitle = QStringLiteral("儲存檢核");
inline const QString kSampleSaveTitle = QStringLiteral("儲存");
inline const QString kSampleDeleteCheckTitle = QStringLiteral("刪除檢核");
inline const QString kSampleDeletedTitle = QStringLiteral("刪除程序");
inline const QString kSampleLoadTitle = QStringLiteral("載入票樣資料");
// Captions of the two selection dialogs.
inline const QString kSampleFindCaption = QStringLiteral("票樣編號");
inline const QString kSampleContractPickerCaption =
    QStringLiteral("選擇契約編號（篩選：現有剩餘額度之發行業者）");

// "新增失敗" + CRLF + CRLF + "您的使用者帳號不具「經辦」權限" (no icon, no title).
QString SampleAddRefusalText();
// The three refusals of a modification (title "修改").
QString SampleClerkEditRefusalText(const QString& noTicketForm);
QString SampleUnconfirmedRefusalText();
QString SamplePrintedEditRefusalText(const QString& noTicketForm, qint32 printed);
// The save checks (title "儲存檢核"): no contract number; a face value that is not a whole
// number of dollars from 0 to 2147483647; a contract with no issuer.
QString SampleNoContractText();
QString SampleBadFaceValueText(const QString& typed);
QString SampleUnknownContractText(const QString& noContract);
// A modification whose sample was deleted by another workstation meanwhile (title "儲存").
QString SampleVanishedText(const QString& noTicketForm);
// "儲存成功" (information, title "儲存").
QString SampleSavedText();
// The four delete refusals, in the order they are tested (title "刪除檢核").
QString SampleDeleteNoContractText();
QString SampleDeleteKeyMismatchText();
QString SampleDeleteApprovedText();
QString SampleDeletePrintedText();
// "已刪除 [" + sample + "] " (information, title "刪除程序").
QString SampleDeletedText(const QString& noTicketForm);
// The question before loading another sample over an add or modification in progress (title
// "載入票樣資料"): `caption` is the screen's designed caption, `modeText` "新增模式" or
// "修改模式".
QString SampleForceLoadQuestion(const QString& caption, const QString& modeText,
                                const QString& noTicketForm);

// The face value as typed: digits only (spaces around them are ignored), 0 to 2147483647. Empty
// for anything else (empty, a fraction, a sign, letters, a value too large): such a value is
// refused, never rounded.
std::optional<qint32> ParseFaceValue(const QString& typed);

// The guarantee period's end date a start date suggests: when `endText` is not a valid date and
// `beginText` is, the start date plus 13 calendar months as "yyyy/MM/dd" (a day beyond the
// target month's end becomes its last day: 2024/01/31 gives 2025/02/28); otherwise empty, and
// the end field keeps its text.
std::optional<QString> GuaranteeEndDate(const QString& beginText, const QString& endText);

// The edit rule on the sample as shown or stored: a clerk may not modify an approved sample; a
// supervisor may not modify one the customer has not confirmed, nor one with active printed
// vouchers; a user with neither permission is not refused. Empty when the modification is
// allowed, otherwise the refusal's text (title "修改"). Raises DatabaseFailure.
QString SampleEditRefusal(Database& db, SampleRole role, const QString& noTicketForm, bool approved,
                          bool confirmed);

// The delete rule, tested in this order on what the screen shows: the contract number shown,
// the sample number shown against the current key, the approval shown, and any print record of
// the sample (active or nullified). Empty when the sample may be deleted, otherwise the
// refusal's text (title "刪除檢核"). Raises DatabaseFailure.
QString SampleDeleteRefusal(Database& db, const QString& noContractShown,
                            const QString& noTicketFormShown, const QString& currentKey,
                            bool approvedShown);

// Saves a voucher sample: one transaction that first serialises on the issuer (the row lock on
// PostgreSQL; SQLite's write transaction holds the database), then takes the sample's number
// or re-reads the row, re-checks the edit rule against what other workstations committed
// meanwhile, and writes only the columns of the user's role with the audit stamps and the
// template name. A failure rolls everything back and leaves the connection usable. An insert
// that meets a number another workstation took is run again with the next number, a few times
// at most, and then refused with a message.
class TicketFormWriter {
public:
    static constexpr int kAttempts = NextNumber::kAttempts;

    explicit TicketFormWriter(Database& db)
        : db_(db),
          numbers_(db,
                   {QStringLiteral("OR_TicketForm"), QStringLiteral("NoItem"),
                    QStringLiteral("NoContract")},
                   statement_) {}

    // Raises Failure for a database failure other than a number taken meanwhile.
    SampleSaveResult save(const TicketSample& sample, const User& user);

    // Runs inside the transaction, after the lock and the checks and just before the row is
    // written, with the item number: the moment another workstation's save would have to wait.
    void setBeforeWrite(std::function<void(int noItem)> hook) { beforeWrite_ = std::move(hook); }

    // The statement being run and the item number, for the failure's location text.
    const QString& statement() const { return statement_; }
    int noItem() const { return noItem_; }

private:
    SampleSaveResult attempt(const TicketSample& sample, const User& user);

    Database& db_;
    std::function<void(int)> beforeWrite_;
    QString statement_;
    NextNumber numbers_;
    int noItem_ = 0;
};

// What the sample screen looks up: its list, one sample, the first sample, the Find and
// contract selection lists, the print counts of a sample and the delete. Raises DatabaseFailure.
class TicketForms {
public:
    explicit TicketForms(Database& db) : db_(db) {}

    // The screen's list: "issuer：sample（verdict）" (the issuer's first four characters; 退回,
    // 核准 or 未核) and the sample number, by sample number. Samples whose contract has no
    // issuer row are not listed.
    static Statement ListQuery();
    // The statement that reads one sample's row.
    static Statement RowQuery(const QString& noTicketForm);
    // Deletes the sample unless it is approved or has a print record by the time the statement
    // runs: one statement, so an approval or a print another workstation committed meanwhile
    // keeps the sample. The rows affected are 1 when it was deleted and 0 when not (or when it
    // was gone already); the screen then tells why with SampleDeleteRefusal on the fresh row.
    static Statement DeleteStatement(const QString& noTicketForm);

    // The sample's row as stored, or an empty record when there is none.
    QSqlRecord row(const QString& noTicketForm);

    // The smallest sample number; empty when there is no sample.
    QString firstNumber();

    // The Find list ("票樣編號", "發行業者：建檔時間：票卷名稱"), the newest sample first; the day
    // created is shown as "yy.MM.dd".
    Statement selection() const;

    // The contract picker's list ("契約編號", "發行業者：剩餘額度"): the issuers with a remaining
    // quota above 0, by contract number, the remaining quota in plain digits.
    static Statement contractChoices();

    // The sample's active printed vouchers, and all its print records (active or nullified).
    qint32 activePrinted(const QString& noTicketForm);
    qint32 printRecords(const QString& noTicketForm);

private:
    Database& db_;
};

}  // namespace quorvane
