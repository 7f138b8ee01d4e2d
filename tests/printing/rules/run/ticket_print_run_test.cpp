/*
 * Runs whole ticket print runs against a real database, with vouchers going to PDF files, and
 * checks what gets recorded, what gets printed and how a run stops. Observer stands in for the
 * wait dialog. Its beforeVoucher and afterSave hooks let a test cancel the run, or act as another
 * workstation, at a chosen moment. Sink wraps the PDF sink and can fail on one serial. The fixture
 * sets up an issuer with an approved quota of 5000, a sample with a face value of 100 and a
 * template that has a check-code box. Tests that loop over cases call TearDown and SetUp to start
 * each case afresh. Helpers read back OR_TicketPrint and ST_TicketTask so the recorded rows can be
 * compared with the PDFs.
 */
#include "printing/rules/TicketPrintRun.h"

#include "core/Failure.h"
#include "documents/rules/VoucherRenderer.h"
#include "documents/rules/WordDocument.h"
#include "printing/rules/PdfVoucherSink.h"
#include "printing/rules/TicketCheckCode.h"
#include "quota/rules/QuotaRules.h"
#include "support/Fixtures.h"
#include "support/PlacedText.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace Qt::StringLiterals;

// Whole print runs against a real database, into PDF files: what is recorded, what is printed,
// and how a run stops.

namespace quorvane {
namespace {

// The price of one voucher; the quota sums in the tests are multiples of it.
constexpr qint64 kFaceValue = 100;
const QString kContract = u"K1"_s;

// A 50×8 mm horizontal text box 10 mm from the left edge. The run finds boxes by their `name`.
TextBox Box(const QString& name, double top) {
    TextBox box;
    box.name = name;
    box.left = MillimetresToEmu(10);
    box.top = MillimetresToEmu(top);
    box.width = MillimetresToEmu(50);
    box.height = MillimetresToEmu(8);
    box.direction = TextDirection::Horizontal;
    box.font = Font{u"新細明體"_s, 10};
    box.lineSpacingPoints = 12;
    box.text = u"禮券"_s;
    return box;
}

// With `withCheckCode` false the template lacks txtTicketCheck, which makes a run refuse to record
// any voucher.
void WriteTemplate(const QString& path, bool withCheckCode) {
    WordDocument document;
    document.page.widthMillimetres = VoucherRenderer::kPageWidthMillimetres;
    document.page.heightMillimetres = VoucherRenderer::kPageHeightMillimetres;
    document.textBoxes.append(Box(u"txtTicketTitle"_s, 20));
    if (withCheckCode) {
        document.textBoxes.append(Box(u"txtTicketCheck"_s, 150));
    }
    WriteWordFile(document, path);
}

// The wait dialog as the run sees it, with hooks for what the operator or another workstation
// does at a given moment.
class Observer : public PrintRunObserver {
public:
    void RefreshStatus(const QString& text) override { statuses.append(text); }
    // `cancelQueries` counts from 1, so a hook can act before a given voucher. In 601…605 the
    // fourth query comes just before 604.
    bool CancelJob() override {
        ++cancelQueries;
        if (beforeVoucher) {
            beforeVoucher(cancelQueries);
        }
        // Read after the hook, so a hook can decide this very answer.
        return cancelRequested;
    }
    // The hook runs after the voucher's row is saved, so what it does falls between that voucher
    // and the next.
    void TicketSaved(qint64 serial) override {
        saved.push_back(serial);
        if (afterSave) {
            afterSave(serial);
        }
    }
    // Records the request and reports failure, so a missing template stays missing.
    bool GenerateTemplate(const QString& sample, const QString& templatePath) override {
        generated.append(sample + u' ' + templatePath);
        return false;
    }

    QStringList statuses;
    QStringList generated;
    std::vector<qint64> saved;
    int cancelQueries = 0;
    bool cancelRequested = false;
    std::function<void(int)> beforeVoucher;
    std::function<void(qint64)> afterSave;
};

// The PDF sink, failing on one serial as a printer out of paper would, and counting calls.
class Sink : public VoucherSink {
public:
    explicit Sink(const QString& folder) : pdf(folder) {}
    // The serial is recorded before the failure check, so `calls` also lists the refused serial.
    PrintReceipt print(const VoucherRenderer& renderer, qint64 serial, qint64 checkCode) override {
        calls.push_back(serial);
        if (serial == failingSerial) {
            // Thrown before the PDF sink runs, so no file exists for the refused serial.
            throw Failure(1042, u"印表機缺紙"_s, u"TestSink"_s);
        }
        return pdf.print(renderer, serial, checkCode);
    }
    PdfVoucherSink pdf;
    std::vector<qint64> calls;
    // 0 fails nothing, since serial 0 is refused before anything is printed.
    qint64 failingSerial = 0;
};

struct StoredVoucher {
    qint64 serial;
    qint64 noItem;
    qint64 checkCode;
    qint32 idTicketTask;
    // Kept as a QVariant so a null job id can be told apart from 0.
    QVariant idPrintJob;
    QString namePrinterJob;
    QString idUserPrint;
    // True when TimePrint is not null.
    bool timed;
};

class TicketPrintRunTest : public test::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A test that runs several cases begins each afresh.
        folder_ = std::make_unique<QTemporaryDir>();
        // Resets counters, lists and hooks left by the previous case.
        observer_ = Observer();
        ASSERT_TRUE(folder_->isValid());
        test::AddIssuer(db(), kContract, u"甲公司"_s);
        // The approved application gives the issuer a quota of 5000.
        test::AddApplication(db(), test::Application(kContract, 1, 5000, test::Verdict::Approved));
        sample_ = test::AddSample(db(), kContract, 1, kFaceValue);
        templatePath_ = folder_->filePath(u"票卷範本-"_s + sample_ + u".dotx"_s);
        WriteTemplate(templatePath_, true);
        // PDFs go into the "out" subfolder, which `printedFiles` lists.
        sink_ = std::make_unique<Sink>(folder_->filePath(u"out"_s));
    }

    TicketPrintJob job(qint64 first, qint64 last) const {
        TicketPrintJob job;
        job.sample = sample_;
        job.firstSerial = first;
        job.lastSerial = last;
        job.printerName = u"禮卷印表機"_s;
        job.templatePath = templatePath_;
        job.idUser = test::kClerk.IdUser;
        job.workstationName = u"WS-07"_s;
        job.workstationIP = u"10.1.2.7"_s;
        job.userNameOS = u"clerk7"_s;
        return job;
    }

    // Whether the run completes or stops, it must leave no unit of work or transaction open.
    TicketPrintOutcome run(qint64 first, qint64 last) {
        TicketPrintRun printRun(db(), *sink_, observer_);
        TicketPrintOutcome outcome = printRun.run(job(first, last));
        EXPECT_EQ(db().openUnits(), 0);
        EXPECT_EQ(db().transactionDepth(), 0);
        return outcome;
    }

    // Only rows of this test's sample, in ascending serial order.
    std::vector<StoredVoucher> vouchers() {
        UnitOfWork unit(db());
        QSqlQuery query = db().Query(Statement(
            u"SELECT NoTicket, NoItem, NoTicketCheck, IdTicketTask, IdPrintJob, NamePrinterJob, "
            u"IdUserPrint, TimePrint FROM OR_TicketPrint WHERE NoTicketForm = ? ORDER BY NoTicket"_s,
            {sample_}));
        std::vector<StoredVoucher> rows;
        while (query.next()) {
            rows.push_back({query.value(0).toLongLong(), query.value(1).toLongLong(),
                            query.value(2).toLongLong(), query.value(3).toInt(), query.value(4),
                            query.value(5).toString(), query.value(6).toString(),
                            !query.value(7).isNull()});
        }
        return rows;
    }

    std::vector<qint64> serials() {
        std::vector<qint64> result;
        for (const StoredVoucher& voucher : vouchers()) {
            result.push_back(voucher.serial);
        }
        return result;
    }

    QSqlRecord task(qint32 id) {
        return test::StoredRow(db(), u"ST_TicketTask"_s, u"IdTicketTask"_s, id);
    }

    // The serials printed into the output folder, from the files' names.
    std::vector<qint64> printedFiles() const {
        std::vector<qint64> result;
        const QStringList files =
            QDir(folder_->filePath(u"out"_s)).entryList({u"*.pdf"_s}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            // Takes the 10 characters after the first 3 of each file name as the serial. The
            // listing is sorted by name, so serials come out ascending.
            result.push_back(file.mid(3, 10).toLongLong());
        }
        return result;
    }

    // The 13-digit codes the voucher's PDF shows.
    QStringList codesPrinted(qint64 serial) const {
        // "-" makes pdftotext write the text to standard output.
        const QString text = test::RunTool(u"pdftotext"_s, {sink_->pdf.filePath(serial), u"-"_s});
        QStringList codes;
        QRegularExpressionMatchIterator matches =
            QRegularExpression(u"\\b\\d{13}\\b"_s).globalMatch(text);
        while (matches.hasNext()) {
            codes.append(matches.next().captured());
        }
        return codes;
    }

    // Vouchers of another sample of the same issuer, printed by another workstation, that
    // leave `remaining` of the quota.
    void otherWorkstationLeaves(qint64 remaining) {
        // A second connection commits on its own, as another workstation would.
        const std::unique_ptr<Database> other = scratch().connect();
        qint64 approved = 0, printed = 0, amountRemain = 0;
        GetAccountAmount(*other, kContract, approved, printed, amountRemain);
        // Spends all but `remaining` of what is left. With 5000 left and `remaining` 150, the
        // other sample is priced 4850 and one voucher of it is printed.
        const QString big = test::AddSample(*other, kContract, 2, amountRemain - remaining);
        test::PrintVouchers(*other, big, 9000, 1);
    }

    // Held by pointer so that SetUp can replace it for each case.
    std::unique_ptr<QTemporaryDir> folder_;
    QString sample_;
    QString templatePath_;
    Observer observer_;
    std::unique_ptr<Sink> sink_;
};

TEST_P(TicketPrintRunTest, ARangeIsRecordedPrintedAndLoggedOnce) {
    // Two vouchers of the sample were printed before: the item numbers go on from them.
    test::PrintVouchers(db(), sample_, 1000, 2);
    const TicketPrintOutcome outcome = run(501, 503);

    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(outcome.lastCompleted, 503);
    EXPECT_EQ(outcome.printedCount, 3);
    EXPECT_TRUE(outcome.messages.empty());
    EXPECT_TRUE(outcome.savedNotPrinted.empty());
    EXPECT_EQ(outcome.closing.icon, RunMessage::Icon::Information);
    EXPECT_EQ(outcome.closing.title, u"印票作業"_s);
    EXPECT_EQ(outcome.closing.text,
              u"列印成功\r\n\r\n禮卷流水號（首）：0000000501\r\n"
              u"禮卷流水號（尾）：0000000503\r\n"
              u"本次列印票卷張數：         3"_s);

    const std::vector<StoredVoucher> rows = vouchers();
    // Three new rows plus the two earlier ones. Ordered by serial, 501…503 come first, at indexes
    // 0 to 2.
    ASSERT_EQ(rows.size(), 5u);
    std::set<qint64> codes;
    for (std::size_t i = 0; i < 3; ++i) {
        const StoredVoucher& row = rows[i];
        const PrintedVoucher& printed = outcome.printed.at(i);
        EXPECT_EQ(row.serial, 501 + static_cast<qint64>(i));
        EXPECT_EQ(row.noItem, 3 + static_cast<qint64>(i));
        EXPECT_EQ(row.idTicketTask, outcome.idTicketTask);
        EXPECT_EQ(row.idUserPrint, test::kClerk.IdUser);
        EXPECT_TRUE(row.timed);
        // A PDF is not spooled: no job id, the file as the destination.
        EXPECT_TRUE(row.idPrintJob.isNull());
        EXPECT_EQ(row.namePrinterJob, sink_->pdf.filePath(row.serial));
        EXPECT_EQ(printed.serial, row.serial);
        EXPECT_EQ(printed.checkCode, row.checkCode);
        EXPECT_EQ(printed.receipt.destination, row.namePrinterJob);
        // Each PDF shows exactly one 13-digit code, the check code stored in its row.
        EXPECT_EQ(codesPrinted(row.serial), QStringList{CheckCodeText(row.checkCode)});
        codes.insert(row.checkCode);
    }
    // No two vouchers of the run share a check code.
    EXPECT_EQ(codes.size(), 3u);
    EXPECT_EQ(sink_->calls, (std::vector<qint64>{501, 502, 503}));
    EXPECT_EQ(observer_.saved, (std::vector<qint64>{501, 502, 503}));
    // Statuses show each serial padded to 10 digits.
    EXPECT_TRUE(observer_.statuses.contains(u"正在列印票卷：\r\n0000000502"_s));

    const QSqlRecord taskRow = task(outcome.idTicketTask);
    const QList<std::pair<QString, QVariant>> expected = {
        {u"IdUser"_s, test::kClerk.IdUser},
        {u"IdUserOS"_s, u"clerk7"_s},
        {u"NoTicketForm"_s, sample_},
        {u"NoTicketBeginning"_s, 501},
        {u"NoTicketEndOriginal"_s, 503},
        {u"NoTicketEndActual"_s, 503},
        {u"TaskPrint"_s, 1},
        {u"TaskSave"_s, 1},
        {u"TaskNullify"_s, 0},
        {u"TaskComplete"_s, 1},
        {u"NameClientName"_s, u"WS-07"_s},
        {u"NameClientIP"_s, u"10.1.2.7"_s},
        {u"NamePrinterDevice"_s, u"禮卷印表機"_s}};
    for (const auto& [column, value] : expected) {
        EXPECT_EQ(taskRow.value(column).toString(), value.toString()) << column.toStdString();
    }
    // A PDF run records no printer port.
    EXPECT_TRUE(taskRow.value(u"NamePrinterPort"_s).isNull());
    const QDateTime start = Dialect::readTime(taskRow.value(u"TimeTaskStart"_s));
    const QDateTime end = Dialect::readTime(taskRow.value(u"TimeTaskEnd"_s));
    EXPECT_TRUE(start.isValid());
    EXPECT_LE(start, end);
}

TEST_P(TicketPrintRunTest, TheFirstPrintOfASampleIsItemOneAndARunOfOneVoucherCompletes) {
    // The quota covers exactly one voucher.
    otherWorkstationLeaves(kFaceValue);
    const TicketPrintOutcome outcome = run(1, 1);
    EXPECT_TRUE(outcome.complete);
    EXPECT_TRUE(outcome.messages.empty());
    EXPECT_EQ(outcome.closing.text,
              u"列印成功\r\n\r\n禮卷流水號（首）：0000000001\r\n"
              u"禮卷流水號（尾）：0000000001\r\n"
              u"本次列印票卷張數：         1"_s);
    const std::vector<StoredVoucher> rows = vouchers();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].noItem, 1);
    EXPECT_EQ(codesPrinted(1), QStringList{CheckCodeText(rows[0].checkCode)});
    EXPECT_EQ(task(outcome.idTicketTask).value(u"NoTicketEndActual"_s).toLongLong(), 1);
}

TEST_P(TicketPrintRunTest, ACancelDuringTheSecondVoucherStopsBeforeTheThird) {
    // Set once 502 is saved, so the query before 503 returns true and 503 is never recorded.
    observer_.afterSave = [&](qint64 serial) { observer_.cancelRequested = serial == 502; };
    const TicketPrintOutcome outcome = run(501, 503);

    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.lastCompleted, 502);
    EXPECT_EQ(serials(), (std::vector<qint64>{501, 502}));
    EXPECT_EQ(printedFiles(), (std::vector<qint64>{501, 502}));
    EXPECT_TRUE(outcome.messages.empty());
    EXPECT_TRUE(outcome.closing.text.startsWith(u"列印失敗\r\n"_s));
    EXPECT_TRUE(
        outcome.closing.text.endsWith(u"禮卷流水號（尾）：0000000502\r\n"
                                      u"本次列印票卷張數：         2"_s));
    const QSqlRecord taskRow = task(outcome.idTicketTask);
    // The task row keeps the planned end and the actual end, and is still closed as complete.
    EXPECT_EQ(taskRow.value(u"NoTicketEndOriginal"_s).toLongLong(), 503);
    EXPECT_EQ(taskRow.value(u"NoTicketEndActual"_s).toLongLong(), 502);
    EXPECT_EQ(taskRow.value(u"TaskComplete"_s).toInt(), 1);
}

// Another workstation uses up the issuer's quota while voucher 603 of 601 … 605 is printed,
// or between 603 and 604: either way 601 … 603 are recorded and printed, 604 is not, and the
// operator learns why.
TEST_P(TicketPrintRunTest, AQuotaUsedUpByAnotherWorkstationStopsTheRun) {
    const struct {
        const char* name;
        bool betweenVouchers;
        qint64 left;
    } cases[] = {
        // Checked after 603: 150 does not cover the two vouchers to come.
        {"while 603 is printed", false, 150},
        // Checked when 604 is recorded: 50 does not cover 604 itself.
        {"between 603 and 604", true, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh database, template and observer.
        TearDown();
        SetUp();
        if (c.betweenVouchers) {
            // The fourth cancel request is read just before voucher 604.
            observer_.beforeVoucher = [&](int query) {
                if (query == 4) {
                    otherWorkstationLeaves(c.left);
                }
            };
        } else {
            observer_.afterSave = [&](qint64 serial) {
                if (serial == 603) {
                    otherWorkstationLeaves(c.left);
                }
            };
        }
        const TicketPrintOutcome outcome = run(601, 605);
        EXPECT_FALSE(outcome.complete);
        EXPECT_EQ(outcome.lastCompleted, 603);
        EXPECT_EQ(serials(), (std::vector<qint64>{601, 602, 603}));
        EXPECT_EQ(printedFiles(), (std::vector<qint64>{601, 602, 603}));
        ASSERT_EQ(outcome.messages.size(), 1u);
        EXPECT_EQ(outcome.messages[0].icon, RunMessage::Icon::None);
        // The expected text shows the arithmetic: 3 printed, 2 remaining, 200 needed, against the
        // quota that is left.
        EXPECT_EQ(outcome.messages[0].text,
                  u"禮卷剩餘額度不足，終止列印\r\n\r\n契約編號　　：K1\r\n"
                  u"本樣票卷價格：100\r\n已列印張數　：3\r\n剩餘列印張數：2\r\n"
                  u"預定支用總額：200\r\n目前剩餘額度："_s +
                      QString::number(c.left));
        EXPECT_TRUE(outcome.closing.text.startsWith(u"列印失敗"_s));
        EXPECT_EQ(task(outcome.idTicketTask).value(u"NoTicketEndActual"_s).toLongLong(), 603);
    }
}

// A run that cannot draw vouchers with their check code records no voucher: the task row is
// opened and closed with nothing completed.
TEST_P(TicketPrintRunTest, ATemplateThatCannotShowTheCheckCodeRecordsNothing) {
    const struct {
        const char* name;
        std::function<void(const QString& path)> prepare;
        RunMessage message;
    } cases[] = {
        {"without the check code's box",
         [](const QString& path) { WriteTemplate(path, false); },
         {RunMessage::Icon::Critical, u"票卷套表列印作業"_s,
          u"找不到指定名稱的項目\r\n\r\n"
          u"請檢查票卷列印範本檔是否正確？建議重新產生票卷列印範本檔"_s}},
        {"missing and not generated",
         [](const QString& path) { QFile::remove(path); },
         {RunMessage::Icon::None, {}, u"自動建立票卷範本檔時發生錯誤"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Runs after SetUp, so it changes the template SetUp wrote.
        c.prepare(templatePath_);
        const TicketPrintOutcome outcome = run(501, 503);
        EXPECT_FALSE(outcome.complete);
        // With nothing completed, the last completed serial is the one before the first, 501 − 1 =
        // 500.
        EXPECT_EQ(outcome.lastCompleted, 500);
        EXPECT_EQ(outcome.printedCount, 0);
        ASSERT_EQ(outcome.messages.size(), 1u);
        EXPECT_EQ(outcome.messages[0].icon, c.message.icon);
        EXPECT_EQ(outcome.messages[0].title, c.message.title);
        EXPECT_EQ(outcome.messages[0].text, c.message.text);
        EXPECT_TRUE(
            outcome.closing.text.endsWith(u"禮卷流水號（尾）：0000000500\r\n"
                                          u"本次列印票卷張數：         0"_s));
        EXPECT_TRUE(serials().empty());
        EXPECT_TRUE(sink_->calls.empty());
        const QSqlRecord taskRow = task(outcome.idTicketTask);
        EXPECT_EQ(taskRow.value(u"NoTicketEndActual"_s).toLongLong(), 500);
        EXPECT_EQ(taskRow.value(u"TaskComplete"_s).toInt(), 1);
    }
    // SetUp resets the observer, so this sees only the last case, whose missing template was
    // offered for generation once.
    EXPECT_EQ(observer_.generated, QStringList{sample_ + u' ' + templatePath_});
}

TEST_P(TicketPrintRunTest, AVoucherThePrinterRefusedStaysRecordedAndIsNotPrintedAgain) {
    // The PDF sink never runs for 702, so no file is written for it.
    sink_->failingSerial = 702;
    ScriptedDialogs dialogs;
    // The run shows the sink's failure once, and the answer Exit stops the run.
    dialogs.expectException(Answer::Exit, u"印表機缺紙"_s);
    const TicketPrintOutcome outcome = run(701, 703);

    EXPECT_EQ(dialogs.records().size(), 1u);
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.lastCompleted, 701);
    // The row of 702 was committed before printing and is not removed when printing fails.
    EXPECT_EQ(serials(), (std::vector<qint64>{701, 702}));
    EXPECT_EQ(sink_->calls, (std::vector<qint64>{701, 702}));
    EXPECT_EQ(printedFiles(), (std::vector<qint64>{701}));
    EXPECT_EQ(outcome.savedNotPrinted, std::vector<qint64>{702});
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].icon, RunMessage::Icon::Warning);
    EXPECT_TRUE(outcome.messages[0].text.contains(u"0000000702"_s));
    // The refused voucher's row records no destination.
    EXPECT_TRUE(vouchers().at(1).namePrinterJob.isEmpty());
    EXPECT_EQ(task(outcome.idTicketTask).value(u"NoTicketEndActual"_s).toLongLong(), 701);
}

// A voucher whose record did not commit is never printed, whatever the operator answers.
TEST_P(TicketPrintRunTest, AVoucherWhoseRecordFailedIsNeverPrinted) {
    // Ignore and Exit must both leave the voucher unprinted.
    for (const Answer answer : {Answer::Ignore, Answer::Exit}) {
        SCOPED_TRACE(static_cast<int>(answer));
        TearDown();
        SetUp();
        // Every insert into the voucher table fails, so the first voucher's record never commits.
        test::RefuseInserts(db(), u"OR_TicketPrint"_s);
        ScriptedDialogs dialogs;
        // The failure text names the procedure, the serial, the sample and the item number.
        dialogs.expectException(answer,
                                u"例外程序　　　　：TicketSave\r\n\r\n"
                                u"NoTicket　　　　：0000000501\r\n"
                                u"NoTicketForm　　：K1-001\r\nNoItem　　　　　：1\r\n"_s);
        const TicketPrintOutcome outcome = run(501, 503);
        EXPECT_FALSE(outcome.complete);
        EXPECT_EQ(outcome.lastCompleted, 500);
        EXPECT_TRUE(serials().empty());
        EXPECT_TRUE(sink_->calls.empty());
        EXPECT_TRUE(observer_.saved.empty());
        // The task row is still closed, with its actual end before the first serial.
        EXPECT_TRUE(outcome.taskClosed);
        EXPECT_EQ(task(outcome.idTicketTask).value(u"NoTicketEndActual"_s).toLongLong(), 500);
    }
}

TEST_P(TicketPrintRunTest, ASerialAnotherWorkstationPrintedMeanwhileStopsTheRun) {
    // Once 801 is saved, a separate connection prints 802 of the same sample, as another
    // workstation would.
    observer_.afterSave = [&](qint64 serial) {
        if (serial == 801) {
            const std::unique_ptr<Database> other = scratch().connect();
            test::PrintVouchers(*other, sample_, 802, 1);
        }
    };
    const TicketPrintOutcome outcome = run(801, 803);
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.lastCompleted, 801);
    EXPECT_EQ(printedFiles(), std::vector<qint64>{801});
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].text, u"禮卷流水號：0000000802 已由其他工作站列印，終止列印。"_s);
    // The other workstation's voucher is left as it was.
    EXPECT_EQ(vouchers().at(1).checkCode, 1000000000802);
    EXPECT_EQ(task(outcome.idTicketTask).value(u"NoTicketEndActual"_s).toLongLong(), 801);
}

TEST_P(TicketPrintRunTest, ARangeOutsideTheSerialsIsRefusedWithNothingWritten) {
    // A range starting at 0, a reversed range, and a range ending one past the largest serial.
    const std::pair<qint64, qint64> ranges[] = {
        {0, 2}, {5, 4}, {kLargestSerial, kLargestSerial + 1}};
    for (const auto& [first, last] : ranges) {
        SCOPED_TRACE(first);
        const TicketPrintOutcome outcome = run(first, last);
        EXPECT_FALSE(outcome.complete);
        // 0 means no task row was opened.
        EXPECT_EQ(outcome.idTicketTask, 0);
        ASSERT_EQ(outcome.messages.size(), 1u);
        EXPECT_TRUE(outcome.messages[0].text.startsWith(u"禮卷流水號範圍不正確"_s));
        EXPECT_TRUE(outcome.closing.text.startsWith(u"列印失敗"_s));
    }
    EXPECT_EQ(test::CountRows(db(), u"ST_TicketTask"_s), 0);
    EXPECT_TRUE(serials().empty());
    EXPECT_TRUE(sink_->calls.empty());
}

// Makes every update of the task log fail, as a lost connection at the end of a run would.
void RefuseTaskUpdates(Database& db) {
    // SQLite raises the error inside the trigger itself. PostgreSQL needs a plpgsql function for
    // the trigger to run.
    if (db.dialect().isSqlite()) {
        db.ConnExecute(
            Statement(u"CREATE TRIGGER RefuseUpdates BEFORE UPDATE ON ST_TicketTask "
                      u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
        return;
    }
    db.ConnExecute(
        Statement(u"CREATE FUNCTION RefuseUpdates() RETURNS trigger AS $$ "
                  u"BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"_s));
    db.ConnExecute(
        Statement(u"CREATE TRIGGER RefuseUpdates BEFORE UPDATE ON ST_TicketTask "
                  u"FOR EACH ROW EXECUTE FUNCTION RefuseUpdates()"_s));
}

TEST_P(TicketPrintRunTest, ATaskRowThatCouldNotBeClosedIsReported) {
    RefuseTaskUpdates(db());
    ScriptedDialogs dialogs;
    dialogs.expectException(Answer::Exit, u"例外程序　　　　：EndTicketTask"_s);
    const TicketPrintOutcome outcome = run(901, 902);

    // The vouchers are printed, so the run is complete even though its task row stays open.
    EXPECT_TRUE(outcome.complete);
    EXPECT_FALSE(outcome.taskClosed);
    EXPECT_EQ(printedFiles(), (std::vector<qint64>{901, 902}));
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].icon, RunMessage::Icon::Warning);
    // The warning names the task id, so the open row can be found.
    EXPECT_TRUE(outcome.messages[0].text.contains(QString::number(outcome.idTicketTask)));
    const QSqlRecord taskRow = task(outcome.idTicketTask);
    // The refused update leaves the end time and the completion flag null.
    EXPECT_TRUE(taskRow.value(u"TimeTaskEnd"_s).isNull());
    EXPECT_TRUE(taskRow.value(u"TaskComplete"_s).isNull());
}

// Runs every test above once for each database backend.
QUORVANE_INSTANTIATE_BACKENDS(TicketPrintRunTest);

}  // namespace
}  // namespace quorvane
