/*
 * Runs one print run of vouchers. run opens a task row, lets FormTicketPrint save and print each
 * serial in turn, then closes the task row and builds the closing box. For each serial TicketSave
 * checks the issuer's quota and the serial and inserts the record with a free check code in a
 * transaction. TicketPrint then sends the voucher to the sink and stores its job. The reference
 * last starts at the job's last serial and is lowered to the last voucher saved and printed;
 * EndTicketTask and the outcome report it. Each database step runs through Procedure::step, whose
 * outcome decides whether the run continues.
 */
#include "printing/rules/TicketPrintRun.h"

#include "core/Failure.h"
#include "core/FailureRouting.h"
#include "core/HostInfo.h"
#include "db/NextNumber.h"
#include "documents/rules/VoucherRenderer.h"
#include "printing/rules/TicketCheckCode.h"
#include "quota/rules/QuotaRules.h"

#include <QSqlQuery>

#include <algorithm>
#include <limits>
#include <optional>

namespace quorvane {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Name of the template's text box for the check code; a template without it is refused before any
// voucher is saved.
const QString kCheckCodeBox = QStringLiteral("txtTicketCheck");

// The sample's issuer and face value, which every voucher of the run is checked against.
struct SampleFacts {
    QString contract;
    qint64 faceValue = 0;
};

std::optional<SampleFacts> ReadSample(Database& db, const QString& sample) {
    UnitOfWork unit(db);
    QSqlQuery query = db.Query(Statement(
        QStringLiteral(
            "SELECT NoContract, AmountTicket FROM OR_TicketForm WHERE (NoTicketForm = ?)"),
        {sample}));
    // finish() is called on both paths, before the unit of work ends.
    if (!query.next()) {
        query.finish();
        return std::nullopt;
    }
    SampleFacts facts{query.value(0).toString(), query.value(1).toLongLong()};
    query.finish();
    return facts;
}

// What the face value of `count` vouchers comes to; an amount beyond 64 bits is the largest
// one, which no quota covers.
qint64 FaceValueOf(qint64 faceValue, qint64 count) {
    // Face value 500 and count 3 give 1500; a product beyond 64 bits gives the largest qint64, so
    // the quota check fails.
    qint64 amount = 0;
    return qMulOverflow(faceValue, count, &amount) ? std::numeric_limits<qint64>::max() : amount;
}

// The run stops because the issuer's remaining quota does not cover `remaining` vouchers.
QString QuotaShortText(const SampleFacts& sample, qint64 printed, qint64 remaining,
                       qint64 amountRemain) {
    return QStringLiteral("禮卷剩餘額度不足，終止列印") + kCrLf + kCrLf +
           QStringLiteral("契約編號　　：") + sample.contract + kCrLf +
           QStringLiteral("本樣票卷價格：") + FormatAmount(sample.faceValue) + kCrLf +
           QStringLiteral("已列印張數　：") + QString::number(printed) + kCrLf +
           QStringLiteral("剩餘列印張數：") + QString::number(remaining) + kCrLf +
           QStringLiteral("預定支用總額：") +
           FormatAmount(FaceValueOf(sample.faceValue, remaining)) + kCrLf +
           QStringLiteral("目前剩餘額度：") + FormatAmount(amountRemain);
}

// A noItem of 0 leaves the NoItem line empty, as before the item number is taken; the time and
// user lines are always left blank.
QString SaveLocation(qint64 serial, const QString& sample, qint64 noItem, qint64 checkCode) {
    return ScreenLocation(QStringLiteral("TicketSave")) + QStringLiteral("NoTicket　　　　：") +
           SerialText(serial) + kCrLf + QStringLiteral("NoTicketForm　　：") + sample + kCrLf +
           QStringLiteral("NoItem　　　　　：") +
           (noItem > 0 ? QString::number(noItem) : QString()) + kCrLf +
           QStringLiteral("NoTicketCheck 　：") + CheckCodeText(checkCode) + kCrLf +
           QStringLiteral("TimePrint 　　　：") + kCrLf + QStringLiteral("IdUserPrint 　　：") +
           kCrLf;
}

QString VoucherLine(qint64 serial) {
    return QStringLiteral("禮卷流水號：") + SerialText(serial);
}

}  // namespace

TicketPrintRun::TicketPrintRun(Database& db, VoucherSink& sink, PrintRunObserver& observer)
    : db_(db), sink_(sink), observer_(observer) {}

TicketPrintOutcome TicketPrintRun::run(const TicketPrintJob& job) {
    TicketPrintOutcome outcome;
    // Starting one below the first serial makes printedCount 0 whenever nothing gets printed.
    qint64 last = job.firstSerial - 1;
    bool complete = false;
    // Serials beyond the stored range are refused before anything is written.
    const bool rangeValid = job.firstSerial >= 1 && job.firstSerial <= job.lastSerial &&
                            job.lastSerial <= kLargestSerial;
    Procedure start(ScreenLocation(QStringLiteral("StartTicketTask")));
    // A printer that cannot take vouchers now stops the run before anything is written.
    QString sinkRefusal;
    // The sink is begun only for a valid range; its refusal is caught and kept so it becomes a
    // warning instead of ending the run with an exception.
    if (rangeValid) {
        try {
            sink_.begin();
        } catch (const Failure& refusal) {
            sinkRefusal = refusal.description();
        }
    }
    if (!rangeValid) {
        outcome.messages.push_back({RunMessage::Icon::Warning, kPrintRunTitle,
                                    QStringLiteral("禮卷流水號範圍不正確：%1 至 %2，"
                                                   "流水號須為 1 至 %3，且首號不大於尾號。")
                                        .arg(job.firstSerial)
                                        .arg(job.lastSerial)
                                        .arg(kLargestSerial)});
    } else if (!sinkRefusal.isEmpty()) {
        outcome.messages.push_back({RunMessage::Icon::Warning, kPrintRunTitle, sinkRefusal});
    } else if (start.step([&] { outcome.idTicketTask = StartTicketTask(job); }) ==
               StepOutcome::Done) {
        // FormTicketPrint lowers last from here to the last voucher saved and printed, or to first
        // − 1 when preparation failed.
        last = job.lastSerial;
        complete = FormTicketPrint(job, last, outcome.idTicketTask, outcome);
        // The task row is closed whatever ended the run; a close the operator gave up on is
        // reported, never passed over.
        Procedure end(ScreenLocation(QStringLiteral("EndTicketTask")) +
                      QStringLiteral("IdTicketTask　　：") + QString::number(outcome.idTicketTask) +
                      kCrLf);
        // The close runs even when FormTicketPrint failed, storing the lowered last as
        // NoTicketEndActual.
        outcome.taskClosed =
            end.step([&] { EndTicketTask(outcome.idTicketTask, last); }) == StepOutcome::Done;
        if (!outcome.taskClosed) {
            outcome.messages.push_back(
                {RunMessage::Icon::Warning, kPrintRunTitle,
                 QStringLiteral(
                     "列印工作紀錄（編號 %1）未能寫入結束資料；已列印的票卷紀錄均已儲存。")
                     .arg(outcome.idTicketTask)});
        }
    } else {
        // No task row means last stays at first − 1, so the closing box reports zero vouchers.
        outcome.messages.push_back({RunMessage::Icon::Warning, kPrintRunTitle,
                                    QStringLiteral("無法建立列印工作紀錄，未列印任何票卷。")});
    }
    outcome.complete = complete;
    outcome.lastCompleted = last;
    // Example: first 100, job last 105 and a save failure at 103 leave last at 102 and
    // printedCount at 3.
    outcome.printedCount = last - job.firstSerial + 1;
    // The count is right-aligned in a field ten characters wide.
    outcome.closing = {RunMessage::Icon::Information, kPrintRunTitle,
                       (complete ? kPrintSucceeded : kPrintFailed) + kCrLf + kCrLf +
                           QStringLiteral("禮卷流水號（首）：") + SerialText(job.firstSerial) +
                           kCrLf + QStringLiteral("禮卷流水號（尾）：") + SerialText(last) + kCrLf +
                           QStringLiteral("本次列印票卷張數：") +
                           QStringLiteral("%1").arg(outcome.printedCount, 10)};
    return outcome;
}

qint32 TicketPrintRun::StartTicketTask(const TicketPrintJob& job) {
    const QDateTime start = db_.GetServerTime();
    // The server numbers the row; the insert itself hands the number back.
    const Statement insert(
        QStringLiteral("INSERT INTO ST_TicketTask (IdUser, IdUserOS, TimeTaskStart, NoTicketForm, "
                       "NoTicketBeginning, NoTicketEndOriginal, TaskPrint, TaskSave, TaskNullify, "
                       "NameClientName, NameClientIP, NamePrinterDevice) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING IdTicketTask"),
        {job.idUser, job.userNameOS, start, job.sample, job.firstSerial, job.lastSerial, 1, 1, 0,
         job.workstationName, job.workstationIP, job.printerName});
    // The id comes from the insert's RETURNING; an id of 0 or below is treated as no row and fails
    // the step.
    const qint32 id = db_.LookupLong(insert);
    if (id <= 0) {
        throw Failure(0, QStringLiteral("新增列印工作紀錄後未取得其編號"),
                      QStringLiteral("StartTicketTask"));
    }
    return id;
}

bool TicketPrintRun::FormTicketPrint(const TicketPrintJob& job, qint64& last, qint32 idTicketTask,
                                     TicketPrintOutcome& outcome) {
    bool failed = false;
    QString closingMessage;

    std::optional<SampleFacts> sample;
    Procedure prepare(ScreenLocation(QStringLiteral("FormTicketPrint")));
    // A step that does not finish sets failed without a closing message, while a missing sample
    // gets one that names it.
    if (prepare.step([&] { sample = ReadSample(db_, job.sample); }) != StepOutcome::Done) {
        failed = true;
    } else if (!sample) {
        failed = true;
        closingMessage = QStringLiteral("找不到票樣資料：") + job.sample;
    }

    // A missing template file is generated through the observer; the run fails only when that
    // generation fails too.
    if (!failed && !FileExists(job.templatePath) &&
        !observer_.GenerateTemplate(job.sample, job.templatePath)) {
        failed = true;
        closingMessage = QStringLiteral("自動建立票卷範本檔時發生錯誤");
    }

    // The template is read once; every voucher of the run is drawn from it.
    std::optional<VoucherRenderer> renderer;
    if (!failed) {
        observer_.RefreshStatus(QStringLiteral("正在準備開啟範本檔案"));
        if (prepare.step([&] { renderer.emplace(job.templatePath); }) != StepOutcome::Done) {
            failed = true;
            closingMessage = QStringLiteral("Word範本檔開啟失敗") + kCrLf + kCrLf +
                             QStringLiteral("檔案路徑名稱：") + job.templatePath;
        }
    }
    // A template without the check code's box would print vouchers without their code: the
    // run refuses it before any voucher is recorded.
    if (!failed && std::none_of(renderer->boxes().begin(), renderer->boxes().end(),
                                [](const TextBox& box) { return box.name == kCheckCodeBox; })) {
        failed = true;
        outcome.messages.push_back(
            {RunMessage::Icon::Critical, QStringLiteral("票卷套表列印作業"),
             QStringLiteral("找不到指定名稱的項目") + kCrLf + kCrLf +
                 QStringLiteral("請檢查票卷列印範本檔是否正確？建議重新產生票卷列印範本檔")});
    }
    // Lowering last to first − 1 keeps the loop from running and reports nothing as printed.
    if (failed) {
        last = job.firstSerial - 1;
    }

    for (qint64 current = job.firstSerial; !failed && current <= last; ++current) {
        // Cancel is checked before each voucher is saved; vouchers already done stay, so last
        // becomes current − 1.
        if (observer_.CancelJob()) {
            failed = true;
            last = current - 1;
            break;
        }
        observer_.RefreshStatus(QStringLiteral("正在準備列印票卷：") + kCrLf + SerialText(current));
        observer_.RefreshStatus(QStringLiteral("正在儲存票卷列印紀錄：") + kCrLf +
                                SerialText(current));
        qint64 checkCode = 0;
        // The current serial was not saved, so last drops to the one before it; TicketSave has
        // already added its own message.
        if (TicketSave(job, current, idTicketTask, checkCode, outcome) != SaveResult::Saved) {
            failed = true;
            last = current - 1;
            break;
        }
        observer_.TicketSaved(current);
        // last also drops to current − 1 here even though current's record is saved; TicketPrint
        // lists it in savedNotPrinted.
        if (!TicketPrint(*renderer, current, checkCode, outcome)) {
            failed = true;
            last = current - 1;
            break;
        }
        // The vouchers still to come must stay covered: another workstation may have used the
        // issuer's quota meanwhile.
        const qint64 remaining = last - current;
        if (remaining > 0) {
            qint64 approved = 0;
            qint64 printed = 0;
            qint64 amountRemain = 0;
            bool enough = false;
            const StepOutcome checked = prepare.step([&] {
                enough = IsAccountAmountEnough(db_, sample->contract,
                                               FaceValueOf(sample->faceValue, remaining), approved,
                                               printed, amountRemain);
            });
            if (checked != StepOutcome::Done || !enough) {
                failed = true;
                // Only a completed check gets QuotaShortText; its printed count is total minus
                // remaining, 10 − 6 = 4 for serials 1 to 10.
                if (checked == StepOutcome::Done) {
                    closingMessage =
                        QuotaShortText(*sample, job.lastSerial - job.firstSerial + 1 - remaining,
                                       remaining, amountRemain);
                }
                // last stays at current because this voucher is already saved and printed.
                last = current;
                break;
            }
        }
    }

    // Messages of the template check, TicketSave and TicketPrint are pushed on their own paths;
    // here only the preparation or quota message is added, without icon or title.
    if (failed && !closingMessage.isEmpty()) {
        outcome.messages.push_back({RunMessage::Icon::None, QString(), closingMessage});
    }
    return !failed;
}

TicketPrintRun::SaveResult TicketPrintRun::TicketSave(const TicketPrintJob& job, qint64 serial,
                                                      qint32 idTicketTask, qint64& checkCode,
                                                      TicketPrintOutcome& outcome) {
    std::optional<SampleFacts> sample;
    SaveResult result = SaveResult::Failed;
    qint64 amountRemain = 0;
    QString statement;
    NextNumber items(db_,
                     {QStringLiteral("OR_TicketPrint"), QStringLiteral("NoItem"),
                      QStringLiteral("NoTicketForm")},
                     statement);
    // The location starts without item and code and is updated as each becomes known, so a failure
    // report shows how far the save got.
    Procedure save(SaveLocation(serial, job.sample, 0, 0));

    // One attempt: a fresh code, then the record in one transaction serialised on the issuer.
    const auto insert = [&](qint64 code) {
        Transaction transaction(db_);
        if (!items.lockIssuer(sample->contract)) {
            throw Failure(0, QStringLiteral("找不到票樣的發行公司資料：") + sample->contract,
                          QStringLiteral("TicketSave"));
        }
        qint64 approved = 0;
        qint64 printed = 0;
        // Checks the quota for a single face value, this voucher alone, inside the issuer lock.
        if (!IsAccountAmountEnough(db_, sample->contract, sample->faceValue, approved, printed,
                                   amountRemain)) {
            // QuotaShort and SerialTaken return before commit, so nothing is written for them.
            return SaveResult::QuotaShort;
        }
        if (db_.HasRows(Statement(db_.dialect().isExistNoTicket(), {serial}))) {
            return SaveResult::SerialTaken;
        }
        // The item number is taken only after both checks pass, in the same transaction as the
        // insert.
        const qint64 noItem = items.take(job.sample);
        save.setLocation(SaveLocation(serial, job.sample, noItem, code));
        const QDateTime timePrint = db_.GetServerTime();
        const Statement row(
            QStringLiteral("INSERT INTO OR_TicketPrint (NoTicket, NoTicketForm, NoItem, "
                           "NoTicketCheck, TimePrint, IdUserPrint, Active, IdTicketTask) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {serial, job.sample, noItem, code, timePrint, job.idUser, 1, idTicketTask});
        db_.ConnExecute(row);
        transaction.commit();
        return SaveResult::Saved;
    };

    const StepOutcome stepped = save.step([&] {
        // Reset so that a result left by an earlier pass through this lambda is not reported.
        result = SaveResult::Failed;
        sample = ReadSample(db_, job.sample);
        if (!sample) {
            throw Failure(0, QStringLiteral("找不到票樣資料：") + job.sample,
                          QStringLiteral("TicketSave"));
        }
        // A code drawn free can still be taken by another workstation before the insert: the
        // unique index refuses it, and the voucher gets a fresh code.
        for (int attempt = 0; attempt < kCheckCodeDraws; ++attempt) {
            // Each attempt draws up to kCheckCodeDraws codes; when none of them is free, the
            // attempts end with CodesTaken.
            const std::optional<qint64> code = DrawFreeCheckCode(db_, GetNoTicketCheck);
            if (!code) {
                break;
            }
            checkCode = *code;
            save.setLocation(SaveLocation(serial, job.sample, 0, checkCode));
            try {
                result = insert(checkCode);
                return;
            } catch (const DatabaseFailure& failure) {
                // Any other database failure propagates and fails the step.
                if (!IsUniqueConflict(failure)) {
                    throw;
                }
                // A record for the serial now means another workstation took it; otherwise the
                // conflict was on the code, and another code is drawn.
                if (db_.HasRows(Statement(db_.dialect().isExistNoTicket(), {serial}))) {
                    result = SaveResult::SerialTaken;
                    return;
                }
            }
        }
        // Reached when no free code was drawn or every attempt met a conflict; five attempts of up
        // to five draws try at most 25 codes.
        result = SaveResult::CodesTaken;
    });
    if (stepped != StepOutcome::Done) {
        return SaveResult::Failed;
    }

    switch (result) {
        case SaveResult::Saved:
        case SaveResult::Failed:
            break;
        case SaveResult::SerialTaken:
            outcome.messages.push_back(
                {RunMessage::Icon::Warning, kPrintRunTitle,
                 VoucherLine(serial) + QStringLiteral(" 已由其他工作站列印，終止列印。")});
            break;
        // Example: first 1, job last 10 and a short quota at serial 4 report 3 printed and 7
        // remaining, serial 4 included.
        case SaveResult::QuotaShort:
            outcome.messages.push_back({RunMessage::Icon::None, QString(),
                                        QuotaShortText(*sample, serial - job.firstSerial,
                                                       job.lastSerial - serial + 1, amountRemain)});
            break;
        case SaveResult::CodesTaken:
            outcome.messages.push_back({RunMessage::Icon::Warning, kPrintRunTitle,
                                        VoucherLine(serial) + kCrLf +
                                            QStringLiteral("無法取得未使用的識別碼，終止列印。")});
            break;
    }
    return result;
}

bool TicketPrintRun::TicketPrint(const VoucherRenderer& renderer, qint64 serial, qint64 checkCode,
                                 TicketPrintOutcome& outcome) {
    observer_.RefreshStatus(QStringLiteral("正在列印票卷：") + kCrLf + SerialText(serial));
    const QString location = ScreenLocation(QStringLiteral("TicketPrint")) +
                             QStringLiteral("NoTicket　　　　：") + SerialText(serial) + kCrLf;
    PrintReceipt receipt;
    Procedure print(location);
    // When the print step fails the saved record stays in place, and the serial is listed in
    // savedNotPrinted.
    if (print.step([&] { receipt = sink_.print(renderer, serial, checkCode); }) !=
        StepOutcome::Done) {
        outcome.savedNotPrinted.push_back(serial);
        outcome.messages.push_back(
            {RunMessage::Icon::Warning, QStringLiteral("票卷列印"),
             VoucherLine(serial) + kCrLf + QStringLiteral("此張票卷已儲存列印紀錄，但未能列印。")});
        return false;
    }
    // Only vouchers the sink accepted are added, each with its code and receipt.
    outcome.printed.push_back({serial, checkCode, receipt});

    // The voucher is printed and recorded; its job only completes the record.
    Procedure record(location);
    // A job id of 0 or below is stored as a NULL of type qint64, so the row holds no job.
    const Statement update(
        QStringLiteral("UPDATE OR_TicketPrint SET IdPrintJob = ?, "
                       "NamePrinterJob = ? WHERE (NoTicket = ?)"),
        {receipt.jobId > 0 ? QVariant(receipt.jobId) : QVariant(QMetaType::fromType<qint64>()),
         receipt.destination, serial});
    // A failed update only warns: the voucher is already printed and recorded, so true is still
    // returned and the run goes on.
    if (record.step([&] { db_.ConnExecute(update); }) != StepOutcome::Done) {
        outcome.messages.push_back(
            {RunMessage::Icon::Warning, QStringLiteral("票卷列印"),
             VoucherLine(serial) + kCrLf +
                 QStringLiteral(
                     "此張票卷已列印並已儲存列印紀錄，但列印工作（%1，%2）未能記入紀錄。")
                     .arg(receipt.jobId)
                     .arg(receipt.destination)});
    }
    return true;
}

void TicketPrintRun::EndTicketTask(qint32 idTicketTask, qint64 lastCompleted) {
    const QDateTime end = db_.GetServerTime();
    const Statement close(QStringLiteral("UPDATE ST_TicketTask SET TimeTaskEnd = ?, "
                                         "NoTicketEndActual = ?, TaskComplete = ? "
                                         "WHERE (IdTicketTask = ?)"),
                          {end, lastCompleted, 1, idTicketTask});
    // The update must touch exactly one row; zero means the task row is gone, the step fails and
    // outcome.taskClosed becomes false.
    if (db_.ConnExecute(close) != 1) {
        throw Failure(0, QStringLiteral("找不到列印工作紀錄：%1").arg(idTicketTask),
                      QStringLiteral("EndTicketTask"));
    }
}

}  // namespace quorvane
