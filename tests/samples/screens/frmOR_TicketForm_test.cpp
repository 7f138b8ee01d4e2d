/*
 * Drives the ticket-sample screen frmOR_TicketForm through key clicks, mouse clicks, input-method
 * commits and its public slots against a test database, then checks what the screen shows and what
 * rows it stores. Each test seeds rows directly with AddSampleRow and the issuer and voucher
 * fixtures, opens a fresh screen with open(), and queues on dialogs_ every dialog the screen
 * should raise before the action that raises it. SetUp resets the current user, the typed-length
 * state, the field lookups and the template and letter folders. TearDown destroys the screen
 * before it removes the lookups and the database.
 */
#include "samples/screens/frmOR_TicketForm.h"

#include "core/CurrentUser.h"
#include "core/Settings.h"
#include "db/FieldReaders.h"
#include "documents/rules/TicketFormDocuments.h"
#include "documents/rules/TicketTemplates.h"
#include "documents/rules/WordDocument.h"
#include "samples/rules/TicketForms.h"
#include "support/Fixtures.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"
#include "ui/FieldKinds.h"
#include "ui/FieldLookups.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quorvane {
namespace {

using test::AddIssuer;
using test::kBoth;
using test::kClerk;
using test::kGuest;
using test::kSupervisor;
using test::PrintVouchers;
using test::StoredRow;
using test::StoredVerdict;
using test::Verdict;

// Expected window-title prefix. Tests append a mode suffix, and sometimes the current sample
// number, to compare against windowTitle().
const QString kTitle = QStringLiteral("C2-禮卷票樣確認單");
// Issuer names registered in SetUp for contracts A123 and T0012. The company panel is compared
// against them after a contract is entered.
const QString kA123Name = QStringLiteral("晨曦百貨股份有限公司");
const QString kT12Name = QStringLiteral("福泰餐飲股份有限公司");

// A sample as another workstation left it, under its usual number.
struct SampleRow {
    // Defaults describe an unconfirmed, unjudged first sample of A123 with a two-line title and an
    // amount of 1000. Tests change only the fields they vary.
    QString contract = QStringLiteral("A123");
    int noItem = 1;
    bool confirmed = false;
    Verdict verdict = Verdict::None;
    QString title = QStringLiteral("晨曦百貨\n商品禮券");
    QString amount = QStringLiteral("1000");
};

// Inserts the sample directly with SQL, bypassing the screen, and returns its number. For example,
// contract A123 and item 1 give A123-001, as the tests expect. A confirmed row gets a fixed
// DateConfirm, and an unconfirmed one gets a NULL typed as a string. Active is 0 only for a
// Returned verdict. The amount goes through toInt, so a non-numeric amount would be stored as 0.
QString AddSampleRow(Database& db, const SampleRow& row) {
    const QString number = FormatNoTicketForm(row.contract, row.noItem);
    // The bound values follow the order of the question marks: number, contract, item, title,
    // amount, confirm flag, confirm time, verdict value, active flag. The other columns are
    // literals shared by every seeded row.
    db.ConnExecute(Statement(
        QStringLiteral("INSERT INTO OR_TicketForm (NoTicketForm, NoContract, NoItem, TitleTicket, "
                       "NameTicket, AmountTicket, NoteTicket, DateBeginning, DateEnd, "
                       "ConfirmCustomer, DateConfirm, NoteHandling, VerifyApprove, Active, "
                       "IdUserAddNew, TimeAddNew) VALUES (?, ?, ?, ?, '百貨禮券', ?, "
                       "'不得兌換現金', '2024/02/01', '2025/01/31', ?, ?, '經辦備註', ?, ?, "
                       "'SEED', '2024-03-05 10:00:00.000')"),
        {number, row.contract, row.noItem, row.title, row.amount.toInt(), row.confirmed ? 1 : 0,
         row.confirmed ? QVariant(QStringLiteral("2024-03-06 11:00:00.000"))
                       : QVariant(QMetaType::fromType<QString>()),
         test::VerdictValue(row.verdict), row.verdict == Verdict::Returned ? 0 : 1}));
    return number;
}

// Reads one stored sample by number. Tests treat an empty record as proof that no such row exists.
QSqlRecord StoredSample(Database& db, const QString& number) {
    return StoredRow(db, QStringLiteral("OR_TicketForm"), QStringLiteral("NoTicketForm"), number);
}

// Each test gets its own temporary folder, settings file, scripted dialogs and screen, so nothing
// carries over between tests.
class TicketFormScreenTest : public test::BackendTest {
protected:
    // Setup runs in this order: the clerk becomes the current user, and the typed-length state is
    // zeroed. Then the field lookups are installed before any screen opens, and issuers for both
    // contracts are added. Finally both document folders are pointed inside the temporary folder.
    // A failed path setting aborts the test in setup.
    void SetUp() override {
        BackendTest::SetUp();
        SetCurrentUser(kClerk);
        SetLastTypedLength(0);
        InstallFieldLookups(db());
        AddIssuer(db(), QStringLiteral("A123"), kA123Name);
        AddIssuer(db(), QStringLiteral("T0012"), kT12Name);
        ASSERT_TRUE(settings_.SetPathTicketTemplate(templates()));
        ASSERT_TRUE(settings_.SetPathTicketForm(letters()));
    }
    // The screen is reset first so its widgets are gone before the lookups they use are removed
    // and the backend is torn down.
    void TearDown() override {
        screen_.reset();
        RemoveFieldLookups();
        BackendTest::TearDown();
    }

    // Both paths end with a separator, so tests append a file name directly, as in templates()
    // plus the template file name.
    QString templates() const { return folder_.filePath(QStringLiteral("範本/")); }
    QString letters() const { return folder_.filePath(QStringLiteral("確認書/")); }

    // Replaces any earlier screen, destroying it, then waits until the new one is exposed and
    // active. Without the wait, key clicks and focus checks could reach a window that is not yet
    // ready. Tests that loop over users call it once per case to get a screen built under that
    // user.
    frmOR_TicketForm& open() {
        screen_ = std::make_unique<frmOR_TicketForm>(db(), settings_);
        screen_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen_.get()));
        screen_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen_.get()));
        return *screen_;
    }
    // Finds a widget by object name. A miss is recorded with the name, but null is still returned,
    // so the caller's next use of it would crash.
    template <typename T = QWidget>
    T* child(const QString& name) {
        T* found = screen_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QLineEdit* field(const QString& name) { return child<QLineEdit>(name); }
    QPlainTextEdit* lines(const QString& name) { return child<QPlainTextEdit>(name); }
    QString panel(const QString& name) { return child<QLabel>(name)->text(); }
    // Looks up a toolbar action by the name the screen registers, such as "Save" or "Edit".
    QAction* key(const QString& name) { return screen_->toolbarAction(name); }
    // Returns the object name of the widget with application focus, or an empty string when
    // nothing has focus.
    QString focused() {
        return QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->objectName()
                                                      : QString();
    }
    // Collects column 0 of every row in lstMain's model, in model order.
    QStringList listTexts() {
        QStringList texts;
        const QAbstractItemModel* model = screen_->lstMain()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            texts << model->index(row, 0).data().toString();
        }
        return texts;
    }
    // Returns the list entry of the current index, which is the entry of the sample on screen.
    QString shown() { return screen_->lstMain()->currentIndex().data().toString(); }
    // Selects all, deletes, then types key by key, so the field's own filters and key handlers see
    // each character. setText would bypass them.
    void type(QLineEdit* target, const QString& text) {
        target->setFocus();
        target->selectAll();
        QTest::keyClick(target, Qt::Key_Delete);
        QTest::keyClicks(target, text);
    }
    // Text that only an input method types.
    void commit(QWidget* target, const QString& text) {
        target->setFocus();
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(target, &event);
    }
    // Queues the success message before Ctrl+S goes to whichever widget holds focus, because the
    // message is raised during the key click. After saving, the screen must have left add or
    // modify mode.
    void save() {
        dialogs_.expectMessage(Dialogs::Icon::Information, QStringLiteral("儲存"),
                               QStringLiteral("儲存成功"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(screen_->isEditing());
    }
    QRadioButton* approve() { return child<QRadioButton>(QStringLiteral("ssoVerifyApprove")); }
    QGroupBox* frame(const QString& name) { return child<QGroupBox>(name); }

    // Declared before settings_ so the folder exists when settings_ is built from its path, since
    // members initialise in declaration order.
    QTemporaryDir folder_;
    SettingsStore settings_{folder_.filePath(QStringLiteral("Quorvane.conf"))};
    ScriptedDialogs dialogs_;
    // Owned here. It is replaced by open() and destroyed first in TearDown.
    std::unique_ptr<frmOR_TicketForm> screen_;
};

TEST_P(TicketFormScreenTest, AClerkAddsASampleWithTheKeysAndTheNextOneStartsAsACopy) {
    frmOR_TicketForm& screen = open();
    EXPECT_EQ(screen.windowTitle(), kTitle + QStringLiteral("：（瀏覽模式）"));
    EXPECT_EQ(panel(QStringLiteral("sspBannerList")), QStringLiteral("發行業者：票樣編號"));
    // With no rows there is nothing to modify, so Edit starts disabled.
    EXPECT_FALSE(key(QStringLiteral("Edit"))->isEnabled()) << "an empty table";

    // Ctrl+N on the window enters add mode.
    QTest::keyClick(&screen, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(screen.isAdding());
    EXPECT_EQ(screen.windowTitle(), kTitle + QStringLiteral("：（新增模式）"));
    // While adding, every one of these actions, including Quit, is disabled, and only Save stays
    // enabled. The list is disabled too, so the sample cannot change mid-entry.
    for (const char* off :
         {"AddNew", "Edit", "Delete", "Find", "TicketForm", "TicketTemplate", "Quit"}) {
        EXPECT_FALSE(key(QString::fromLatin1(off))->isEnabled()) << off;
    }
    EXPECT_TRUE(key(QStringLiteral("Save"))->isEnabled());
    EXPECT_FALSE(screen.lstMain()->isEnabled());
    EXPECT_EQ(focused(), QStringLiteral("txtNoContract"));
    // "a1/23" arrives as "A123": the contract field uppercases letters and drops the slash. The
    // company panel follows as soon as the text matches an issuer.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a1/23"));
    EXPECT_EQ(field(QStringLiteral("txtNoContract"))->text(), QStringLiteral("A123"));
    EXPECT_EQ(panel(QStringLiteral("sspNameCompany")), kA123Name);
    // Return moves on here because the contract is known. An unknown prefix opens the issuer
    // selection instead, as the next test shows.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // a known contract moves on
    ASSERT_EQ(focused(), QStringLiteral("txtTitleTicket"));
    // Shift+Return inserts the line break between the two committed title lines. A plain Return
    // leaves the title, so the stored title is "line1\nline2".
    commit(lines(QStringLiteral("txtTitleTicket")), QStringLiteral("晨曦百貨"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    commit(lines(QStringLiteral("txtTitleTicket")), QStringLiteral("商品禮券"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("txtNameTicket"));
    commit(QApplication::focusWidget(), QStringLiteral("百貨禮券"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("txtAmountTicket"));
    // Letters are dropped as typed, so "1a0b00" keeps only its digits, 1000.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1a0b00"));
    EXPECT_EQ(field(QStringLiteral("txtAmountTicket"))->text(), QStringLiteral("1000"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("txtDateBeginning"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2024/01/31"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("txtDateEnd"));
    // The expected ends here and in the date test all equal the start plus one year and one month,
    // clamped to the month's last day. For example, 2024/01/31 gives 2025/02/28 because February
    // 2025 has 28 days.
    EXPECT_EQ(field(QStringLiteral("txtDateEnd"))->text(), QStringLiteral("2025/02/28"))
        << "leaving the start date filled the end date";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("txtNoteTicket"));
    // Return in the usage notes inserts a line break instead of moving on. That is why the stored
    // note begins with "\n".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("txtNoteTicket")) << "Enter breaks the usage notes' line";
    commit(QApplication::focusWidget(), QStringLiteral("不得兌換現金"));
    // The apostrophe must survive the save exactly as typed.
    commit(field(QStringLiteral("txtNoteHandling")), QStringLiteral("首次 O'Brien"));
    auto* confirmed = child<QCheckBox>(QStringLiteral("chkConfirmCustomer"));
    // Clicks 6 pixels from the left at mid-height, over the check indicator, to tick the customer
    // confirmation.
    QTest::mouseClick(confirmed, Qt::LeftButton, {}, QPoint(6, confirmed->height() / 2));

    // Server time taken before saving. DateConfirm must not be earlier, which shows it is stamped
    // at save.
    const QDateTime before = db().GetServerTime();
    save();
    // The first sample of A123 gets item 001. The title, list entry and creator panel all switch
    // to the stored row.
    EXPECT_EQ(panel(QStringLiteral("sspNoTicketForm")), QStringLiteral("A123-001"));
    EXPECT_EQ(screen.windowTitle(), kTitle + QStringLiteral("：A123-001（瀏覽模式）"));
    // A list entry reads the title's first line, then the number, then a verdict marker. "未核"
    // appears for a sample with no verdict.
    EXPECT_EQ(shown(), QStringLiteral("晨曦百貨：A123-001（未核）"));
    EXPECT_EQ(focused(), QStringLiteral("lstMain"));
    EXPECT_EQ(panel(QStringLiteral("sspIdUserAddNew")), QStringLiteral("CLERK"));
    EXPECT_FALSE(panel(QStringLiteral("sspDateConfirm")).isEmpty());
    const QSqlRecord row = StoredSample(db(), QStringLiteral("A123-001"));
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(FieldText(row, QStringLiteral("TitleTicket")), QStringLiteral("晨曦百貨\n商品禮券"));
    EXPECT_EQ(FieldText(row, QStringLiteral("NameTicket")), QStringLiteral("百貨禮券"));
    EXPECT_EQ(FieldLong(row, QStringLiteral("AmountTicket")), 1000);
    EXPECT_EQ(FieldText(row, QStringLiteral("DateEnd")), QStringLiteral("2025/02/28"));
    EXPECT_EQ(FieldText(row, QStringLiteral("NoteTicket")), QStringLiteral("\n不得兌換現金"));
    EXPECT_EQ(FieldText(row, QStringLiteral("NoteHandling")), QStringLiteral("首次 O'Brien"));
    EXPECT_TRUE(FieldBoolean(row, QStringLiteral("ConfirmCustomer")));
    EXPECT_LE(before, FieldDateTime(row, QStringLiteral("DateConfirm")));
    // A sample saved by a clerk carries no verdict.
    EXPECT_EQ(StoredVerdict(row), std::nullopt);

    // The next sample starts from the one shown, without its contract, number or stamps.
    key(QStringLiteral("AddNew"))->trigger();
    EXPECT_EQ(field(QStringLiteral("txtNoContract"))->text(), QString());
    EXPECT_EQ(panel(QStringLiteral("sspNameCompany")), QString());
    EXPECT_EQ(panel(QStringLiteral("sspNoTicketForm")), QString());
    EXPECT_EQ(panel(QStringLiteral("sspIdUserAddNew")), QString());
    EXPECT_FALSE(child<QCheckBox>(QStringLiteral("chkConfirmCustomer"))->isChecked());
    EXPECT_EQ(lines(QStringLiteral("txtTitleTicket"))->toPlainText(),
              QStringLiteral("晨曦百貨\n商品禮券"));
    EXPECT_EQ(field(QStringLiteral("txtAmountTicket"))->text(), QStringLiteral("1000"));
    // The contract has to be retyped because the copy cleared it. The next free item for A123 is
    // then 002.
    type(field(QStringLiteral("txtNoContract")), QStringLiteral("A123"));
    save();
    EXPECT_EQ(panel(QStringLiteral("sspNoTicketForm")), QStringLiteral("A123-002"));
    EXPECT_EQ(listTexts(), (QStringList{QStringLiteral("晨曦百貨：A123-001（未核）"),
                                        QStringLiteral("晨曦百貨：A123-002（未核）")}));
}

TEST_P(TicketFormScreenTest, TheFieldsStepBackAndLimitWhatTheyTake) {
    // One stored sample gives the new sample a row to copy from.
    AddSampleRow(db(), {});
    frmOR_TicketForm& screen = open();
    screen.subFormAddNew();
    ASSERT_TRUE(screen.isAdding());
    // Enter on a contract number that is not one offers the issuers it begins.
    type(field(QStringLiteral("txtNoContract")), QStringLiteral("a"));
    // With the typed prefix "a", the selection dialog is scripted to return A123. Only A123 is
    // offered, not T0012.
    dialogs_.expectSelection(QString(), {QStringLiteral("A123")});
    QTest::keyClick(field(QStringLiteral("txtNoContract")), Qt::Key_Return);
    EXPECT_EQ(field(QStringLiteral("txtNoContract"))->text(), QStringLiteral("A123"));
    EXPECT_EQ(panel(QStringLiteral("sspNameCompany")), kA123Name);
    EXPECT_EQ(focused(), QStringLiteral("txtTitleTicket"));
    // Each step focuses `from` with the cursor at the start, presses the key, and expects focus at
    // `to`. Left and Backspace step back to the previous field. From the amount, focus goes back
    // to the contract and skips title and name.
    const struct {
        const char* from;
        Qt::Key key;
        const char* to;
    } steps[] = {
        {"txtTitleTicket", Qt::Key_Left, "txtNoContract"},
        {"txtNameTicket", Qt::Key_Left, "txtTitleTicket"},
        {"txtAmountTicket", Qt::Key_Left, "txtNoContract"},
        {"txtDateBeginning", Qt::Key_Left, "txtAmountTicket"},
        {"txtDateEnd", Qt::Key_Left, "txtDateBeginning"},
        {"txtNoteHandling", Qt::Key_Left, "txtNoteTicket"},
        {"txtNameTicket", Qt::Key_Backspace, "txtTitleTicket"},
        {"txtNoteHandling", Qt::Key_Backspace, "txtNoteTicket"},
        {"txtTitleTicket", Qt::Key_Backspace, "txtNoContract"},
    };
    for (const auto& step : steps) {
        auto* from = child<QWidget>(QString::fromLatin1(step.from));
        // Backspace steps back only from an empty field, so the field is cleared first.
        if (step.key == Qt::Key_Backspace) {
            // Backspace moves back from an empty field.
            if (auto* line = qobject_cast<QLineEdit*>(from)) {
                line->clear();
            } else {
                qobject_cast<QPlainTextEdit*>(from)->clear();
            }
        }
        from->setFocus();
        // Left is pressed with the cursor at position 0, the case in which it leaves the field.
        if (auto* line = qobject_cast<QLineEdit*>(from)) {
            line->setCursorPosition(0);
        } else {
            auto* text = qobject_cast<QPlainTextEdit*>(from);
            QTextCursor cursor = text->textCursor();
            cursor.movePosition(QTextCursor::Start);
            text->setTextCursor(cursor);
        }
        // Zeroed before each key, as in SetUp, so state from earlier keys does not decide whether
        // the field steps back.
        SetLastTypedLength(0);
        QTest::keyClick(from, step.key);
        EXPECT_EQ(focused(), QString::fromLatin1(step.to)) << step.from << " " << step.key;
    }

    // The title keeps 30 characters; the contract takes no punctuation; the amount digits,
    // "-" and "." only.
    QPlainTextEdit* title = lines(QStringLiteral("txtTitleTicket"));
    title->clear();
    commit(title, QString(28, QChar(0x5b57)));
    commit(title, QStringLiteral("一二三四"));
    EXPECT_EQ(title->toPlainText(), QString(28, QChar(0x5b57)) + QStringLiteral("一二"));
    QLineEdit* amount = field(QStringLiteral("txtAmountTicket"));
    // "1,5x.0-" becomes "15.0-": the comma and the letter are dropped, while digits, '.' and '-'
    // are kept wherever they appear. Values like this are refused later by the save check, not by
    // the filter.
    type(amount, QStringLiteral("1,5x.0-"));
    EXPECT_EQ(amount->text(), QStringLiteral("15.0-"));
    // Nine characters fit the largest amount the layout test uses, 999999999.
    EXPECT_EQ(amount->maxLength(), 9);
    EXPECT_TRUE(amount->alignment() & Qt::AlignRight);
    EXPECT_EQ(field(QStringLiteral("txtNoteHandling"))->maxLength(), 50);
    EXPECT_EQ(field(QStringLiteral("txtNameTicket"))->maxLength(), 16);
}

TEST_P(TicketFormScreenTest, TheSaveCheckRefusesWithTheFieldToCorrect) {
    frmOR_TicketForm& screen = open();
    screen.subFormAddNew();
    // Each case sets a contract and an amount and expects a refusal that names the bad value and
    // focuses the field to correct. Two spaces count as no contract. An empty amount, a fraction,
    // a negative and a misplaced minus are all refused.
    const struct {
        QString contract;
        QString amount;
        QString message;
        const char* focus;
    } cases[] = {
        {QStringLiteral("  "), QStringLiteral("100"), SampleNoContractText(), "txtNoContract"},
        {QStringLiteral("A123"), QString(), SampleBadFaceValueText(QString()), "txtAmountTicket"},
        {QStringLiteral("A123"), QStringLiteral("12.5"),
         SampleBadFaceValueText(QStringLiteral("12.5")), "txtAmountTicket"},
        {QStringLiteral("A123"), QStringLiteral("-5"), SampleBadFaceValueText(QStringLiteral("-5")),
         "txtAmountTicket"},
        {QStringLiteral("A123"), QStringLiteral("1-2"),
         SampleBadFaceValueText(QStringLiteral("1-2")), "txtAmountTicket"},
    };
    for (const auto& c : cases) {
        // setText bypasses the typing filters, so the values reach the save check exactly as
        // given.
        field(QStringLiteral("txtNoContract"))->setText(c.contract);
        field(QStringLiteral("txtAmountTicket"))->setText(c.amount);
        // Focus is moved elsewhere first, so the focus check proves the refusal moved it.
        field(QStringLiteral("txtNoteHandling"))->setFocus();
        dialogs_.expectMessage(Dialogs::Icon::Warning, QStringLiteral("儲存檢核"), c.message);
        EXPECT_FALSE(screen.subFormSave()) << c.amount.toStdString();
        EXPECT_TRUE(screen.isAdding());
        EXPECT_EQ(focused(), QString::fromLatin1(c.focus)) << c.message.toStdString();
        // A refused amount stays as typed, neither cleared nor reformatted.
        EXPECT_EQ(field(QStringLiteral("txtAmountTicket"))->text(), c.amount) << "kept as typed";
    }
    // None of the refused saves wrote a row.
    EXPECT_EQ(test::CountRows(db(), QStringLiteral("OR_TicketForm")), 0);
}

TEST_P(TicketFormScreenTest, AddIsRefusedToUsersWithoutClerkPermission) {
    const QString sample = AddSampleRow(db(), {});
    // Both the supervisor and the guest lack the clerk's add permission. Each gets a fresh screen
    // opened after the user is switched.
    for (const User& user : {kSupervisor, kGuest}) {
        SetCurrentUser(user);
        frmOR_TicketForm& screen = open();
        // The refusal is a plain message with only an OK button.
        dialogs_.expectMessage(Dialogs::Icon::None, QString(), SampleAddRefusalText())
            .withButtons(Dialogs::Buttons::Ok, Dialogs::Button::Ok);
        // Insert asks for add mode just as Ctrl+N does. Refused, the screen stays in browse mode
        // on the stored sample.
        QTest::keyClick(&screen, Qt::Key_Insert);
        EXPECT_FALSE(screen.isEditing()) << user.IdUser.toStdString();
        EXPECT_EQ(screen.currentKey(), sample);
    }
}

TEST_P(TicketFormScreenTest, TheEditRuleAndTheFramesFollowTheUsersRole) {
    // Each case pairs a user and a stored sample state with the expected refusal, or with the
    // frames enabled and the focused field once modifying.
    const struct {
        const char* what;
        User user;
        bool confirmed;
        Verdict verdict;
        int active;     // printed vouchers in force
        int nullified;  // printed vouchers nullified
        QString refusal;
        bool handling;  // the frames enabled when modifying
        bool verify;
        const char* focus;
    } cases[] = {
        {"clerk, approved", kClerk, true, Verdict::Approved, 0, 0,
         SampleClerkEditRefusalText(QStringLiteral("C1-001")), false, false, ""},
        {"clerk, returned", kClerk, true, Verdict::Returned, 0, 0, QString(), true, false,
         "txtTitleTicket"},
        {"both flags, approved", kBoth, true, Verdict::Approved, 0, 0,
         SampleClerkEditRefusalText(QStringLiteral("C3-001")), false, false, ""},
        {"both flags, returned", kBoth, false, Verdict::Returned, 0, 0, QString(), true, false,
         "txtTitleTicket"},
        {"supervisor, unconfirmed", kSupervisor, false, Verdict::None, 0, 0,
         SampleUnconfirmedRefusalText(), false, false, ""},
        {"supervisor, three in force", kSupervisor, true, Verdict::Approved, 3, 1,
         SamplePrintedEditRefusalText(QStringLiteral("C6-001"), 3), false, false, ""},
        {"supervisor, only nullified", kSupervisor, true, Verdict::Approved, 0, 2, QString(), false,
         true, "ssoVerifyApprove"},
        {"neither flag", kGuest, false, Verdict::Approved, 1, 0, QString(), true, true,
         "txtTitleTicket"},
    };
    // The first loop gives case n its own contract Cn, issuer and sample Cn-001. The refusal texts
    // name samples by that index, so case 6 expects C6-001.
    int contract = 0;
    for (const auto& c : cases) {
        SampleRow row;
        row.contract = QStringLiteral("C%1").arg(++contract);
        row.confirmed = c.confirmed;
        row.verdict = c.verdict;
        AddIssuer(db(), row.contract, QStringLiteral("業者"));
        const QString sample = AddSampleRow(db(), row);
        // Voucher numbers start at n*100 for those in force and n*100+50 for nullified ones, so
        // cases do not share numbers while each has fewer than 50. The trailing 0 marks the
        // nullified batch.
        PrintVouchers(db(), sample, contract * 100, c.active);
        PrintVouchers(db(), sample, contract * 100 + 50, c.nullified, 0);
    }
    // The counter restarts so the second loop rebuilds the same numbers in the same order.
    contract = 0;
    for (const auto& c : cases) {
        SetCurrentUser(c.user);
        frmOR_TicketForm& screen = open();
        const QString sample = FormatNoTicketForm(QStringLiteral("C%1").arg(++contract), 1);
        screen.subFormShowRecord(sample);
        // A refusal dialog is queued only when the case expects one. F2 on the list then asks to
        // modify the sample shown.
        if (!c.refusal.isEmpty()) {
            dialogs_.expectMessage(Dialogs::Icon::Warning, QStringLiteral("修改"), c.refusal);
        }
        QTest::keyClick(screen.lstMain(), Qt::Key_F2);
        EXPECT_EQ(screen.isEditing(), c.refusal.isEmpty()) << c.what;
        // When modifying is refused, the screen stays in browse mode with both frames disabled.
        if (!screen.isEditing()) {
            EXPECT_FALSE(frame(QStringLiteral("ssfHandling"))->isEnabled()) << c.what;
            EXPECT_FALSE(frame(QStringLiteral("ssfVerify"))->isEnabled()) << c.what;
            continue;
        }
        EXPECT_EQ(screen.windowTitle(),
                  kTitle + QStringLiteral("：") + sample + QStringLiteral("（修改模式）"));
        EXPECT_EQ(frame(QStringLiteral("ssfHandling"))->isEnabled(), c.handling) << c.what;
        EXPECT_EQ(frame(QStringLiteral("ssfVerify"))->isEnabled(), c.verify) << c.what;
        // While modifying, the contract and its picker are disabled, so an existing sample cannot
        // move to another contract.
        EXPECT_FALSE(field(QStringLiteral("txtNoContract"))->isEnabled()) << c.what;
        EXPECT_FALSE(child<QPushButton>(QStringLiteral("cmdSelectNoContract"))->isEnabled());
        EXPECT_EQ(focused(), QString::fromLatin1(c.focus)) << c.what;
        // Escape cancels modify mode and leaves the same sample shown.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(screen.isEditing()) << c.what;
        EXPECT_EQ(screen.currentKey(), sample);
    }
}

TEST_P(TicketFormScreenTest, ASupervisorApprovesAConfirmedSample) {
    SampleRow row;
    row.confirmed = true;
    const QString sample = AddSampleRow(db(), row);
    SetCurrentUser(kSupervisor);
    frmOR_TicketForm& screen = open();
    EXPECT_EQ(shown(), QStringLiteral("晨曦百貨：A123-001（未核）"));
    // Return on the list asks to modify, as F2 does. For a supervisor on a confirmed sample, focus
    // lands on the approve option.
    QTest::keyClick(screen.lstMain(), Qt::Key_Return);
    ASSERT_TRUE(screen.isEditing());
    ASSERT_EQ(focused(), QStringLiteral("ssoVerifyApprove"));
    QTest::keyClick(approve(), Qt::Key_Space);
    EXPECT_TRUE(approve()->isChecked());
    commit(field(QStringLiteral("txtNoteVerify")), QStringLiteral("同意"));
    // The title is changed in code while the supervisor modifies. The checks below show the save
    // keeps the stored title.
    lines(QStringLiteral("txtTitleTicket"))->setPlainText(QStringLiteral("不是主管的"));
    save();
    const QSqlRecord stored = StoredSample(db(), sample);
    // A stored verdict of 1 is what an approval reads back as. The approving user's ID and note
    // are stored with it.
    EXPECT_EQ(StoredVerdict(stored), 1);
    EXPECT_EQ(FieldText(stored, QStringLiteral("IdUserVerifyApprove")), QStringLiteral("SUPER"));
    EXPECT_EQ(FieldText(stored, QStringLiteral("NoteVerify")), QStringLiteral("同意"));
    EXPECT_EQ(FieldText(stored, QStringLiteral("TitleTicket")), row.title);
    // After saving, the list marker changes to "核准", and the approver panels show who approved and
    // when.
    EXPECT_EQ(shown(), QStringLiteral("晨曦百貨：A123-001（核准）"));
    EXPECT_EQ(panel(QStringLiteral("sspIdUserVerifyApprove")), QStringLiteral("SUPER"));
    EXPECT_FALSE(panel(QStringLiteral("sspTimeVerifyApprove")).isEmpty());
    EXPECT_EQ(lines(QStringLiteral("txtTitleTicket"))->toPlainText(), row.title)
        << "the screen shows the row as stored";
}

TEST_P(TicketFormScreenTest, LeavingTheStartDateFillsAnEndDateThatIsNoDate) {
    AddSampleRow(db(), {});
    frmOR_TicketForm& screen = open();
    screen.subFormEdit();
    ASSERT_TRUE(screen.isEditing());
    QLineEdit* begin = field(QStringLiteral("txtDateBeginning"));
    QLineEdit* end = field(QStringLiteral("txtDateEnd"));
    // Each case sets a start and an end, then leaves the start field. A blank end or a non-date
    // end is replaced by the derived date. A real end date is kept. A start that is not a date
    // changes nothing.
    const struct {
        QString begin;
        QString endBefore;
        QString endAfter;
    } cases[] = {
        {QStringLiteral("2024/01/31"), QString(), QStringLiteral("2025/02/28")},
        {QStringLiteral("2024/3/5"), QStringLiteral("待定"), QStringLiteral("2025/04/05")},
        {QStringLiteral("2024/01/31"), QStringLiteral("2030/01/01"), QStringLiteral("2030/01/01")},
        {QStringLiteral("明年"), QString(), QString()},
    };
    for (const auto& c : cases) {
        begin->setText(c.begin);
        end->setText(c.endBefore);
        begin->setFocus();
        // Moving focus to another field stands in for leaving the start field with the mouse.
        field(QStringLiteral("txtNameTicket"))->setFocus();  // the mouse elsewhere
        EXPECT_EQ(end->text(), c.endAfter) << c.begin.toStdString();
    }

    // The start date's picker applies the rule too; the end date's does not; a cancel keeps.
    end->clear();
    dialogs_.expectDate(QStringLiteral("2024/03/15"));
    QTest::mouseClick(child<QPushButton>(QStringLiteral("cmdSelectDateBeginning")), Qt::LeftButton);
    EXPECT_EQ(begin->text(), QStringLiteral("2024/03/15"));
    EXPECT_EQ(end->text(), QStringLiteral("2025/04/15"));
    dialogs_.expectDate(QString());
    QTest::mouseClick(child<QPushButton>(QStringLiteral("cmdSelectDateEnd")), Qt::LeftButton);
    EXPECT_EQ(end->text(), QStringLiteral("2025/04/15"));
    dialogs_.expectDate(QStringLiteral("2026/01/01"));
    QTest::mouseClick(child<QPushButton>(QStringLiteral("cmdSelectDateEnd")), Qt::LeftButton);
    EXPECT_EQ(end->text(), QStringLiteral("2026/01/01"));
}

// Three samples are seeded for A123: item 1 approved, item 2 returned with one nullified print
// record, and item 3 returned with no prints.
TEST_P(TicketFormScreenTest, DeleteRefusesApprovedAndPrintedSamplesAndDeletesOthersAtOnce) {
    SampleRow approved;
    approved.verdict = Verdict::Approved;
    AddSampleRow(db(), approved);
    SampleRow printed;
    printed.noItem = 2;
    printed.verdict = Verdict::Returned;
    const QString printedNumber = AddSampleRow(db(), printed);
    PrintVouchers(db(), printedNumber, 1, 1, 0);  // nullified, still a print record
    SampleRow free;
    free.noItem = 3;
    free.verdict = Verdict::Returned;
    const QString freeNumber = AddSampleRow(db(), free);
    frmOR_TicketForm& screen = open();

    dialogs_.expectMessage(Dialogs::Icon::Warning, QStringLiteral("刪除檢核"),
                           SampleDeleteApprovedText());
    // The screen opens on A123-001, the approved one, so Delete on the list is refused with the
    // approved warning.
    QTest::keyClick(screen.lstMain(), Qt::Key_Delete);
    screen.subFormShowRecord(printedNumber);
    dialogs_.expectMessage(Dialogs::Icon::Warning, QStringLiteral("刪除檢核"),
                           SampleDeletePrintedText());
    // A print record, even a nullified one, refuses deletion. After both refusals the list still
    // holds all three samples.
    key(QStringLiteral("Delete"))->trigger();
    EXPECT_EQ(listTexts().size(), 3);

    screen.subFormShowRecord(freeNumber);
    dialogs_.expectMessage(Dialogs::Icon::Information, QStringLiteral("刪除程序"),
                           QStringLiteral("已刪除 [A123-003] "));
    // A deletable sample goes without a confirming question, and only the deleted notice appears.
    // The screen then shows the first remaining sample.
    QTest::keyClick(screen.lstMain(), Qt::Key_Delete);  // no question first
    EXPECT_TRUE(StoredSample(db(), freeNumber).isEmpty());
    EXPECT_EQ(listTexts(), (QStringList{QStringLiteral("晨曦百貨：A123-001（核准）"),
                                        QStringLiteral("晨曦百貨：A123-002（退回）")}));
    EXPECT_EQ(screen.currentKey(), QStringLiteral("A123-001")) << "the first sample shown";

    // A sample another workstation deleted loads as a cleared screen that cannot be modified.
    db().ConnExecute(Statement(QStringLiteral("DELETE FROM OR_TicketPrint")));
    db().ConnExecute(Statement(QStringLiteral("DELETE FROM OR_TicketForm WHERE NoTicketForm = ?"),
                               {printedNumber}));
    // Showing a number with no row clears the panels and the title, and leaves Edit disabled.
    screen.subFormShowRecord(printedNumber);
    EXPECT_EQ(panel(QStringLiteral("sspNoTicketForm")), QString());
    EXPECT_EQ(lines(QStringLiteral("txtTitleTicket"))->toPlainText(), QString());
    EXPECT_FALSE(key(QStringLiteral("Edit"))->isEnabled());
}

TEST_P(TicketFormScreenTest, FindAndTheContractPickerUseTheSelectionDialog) {
    AddSampleRow(db(), {});
    SampleRow other;
    other.contract = QStringLiteral("T0012");
    const QString otherNumber = AddSampleRow(db(), other);
    frmOR_TicketForm& screen = open();
    ASSERT_EQ(screen.currentKey(), QStringLiteral("A123-001"));

    // Find opens a single-choice selection under the caption "票樣編號", built on the same SQL as
    // TicketForms(db()).selection(). The chosen number becomes the current sample.
    dialogs_.expectSelection(QStringLiteral("票樣編號"), {otherNumber});
    key(QStringLiteral("Find"))->trigger();
    EXPECT_EQ(screen.currentKey(), otherNumber);
    EXPECT_EQ(shown(), QStringLiteral("福泰餐飲：T0012-001（未核）"));
    ASSERT_FALSE(dialogs_.records().empty());
    EXPECT_FALSE(dialogs_.records().back().selection.MultiSelect);
    EXPECT_EQ(dialogs_.records().back().selection.SelectCommandText.sql,
              TicketForms(db()).selection().sql);
    // A selection closed without a choice leaves the current sample unchanged.
    dialogs_.expectSelection(QStringLiteral("票樣編號"));  // closed without a choice
    key(QStringLiteral("Find"))->trigger();
    EXPECT_EQ(screen.currentKey(), otherNumber);

    screen.subFormAddNew();
    dialogs_.expectSelection(QStringLiteral("選擇契約編號（篩選：現有剩餘額度之發行業者）"),
                             {QStringLiteral("A123")});
    // In add mode, the contract picker fills the contract and company and skips to the amount. The
    // amount's copied 1000 is selected so typing replaces it.
    QTest::mouseClick(child<QPushButton>(QStringLiteral("cmdSelectNoContract")), Qt::LeftButton);
    EXPECT_EQ(field(QStringLiteral("txtNoContract"))->text(), QStringLiteral("A123"));
    EXPECT_EQ(panel(QStringLiteral("sspNameCompany")), kA123Name);
    EXPECT_EQ(focused(), QStringLiteral("txtAmountTicket"));
    EXPECT_EQ(field(QStringLiteral("txtAmountTicket"))->selectedText(), QStringLiteral("1000"));
    EXPECT_EQ(dialogs_.records().back().selection.SelectCommandText.sql,
              TicketForms::contractChoices().sql);
}

TEST_P(TicketFormScreenTest, ShowingAnotherSampleWhileModifyingAsksFirst) {
    AddSampleRow(db(), {});
    SampleRow second;
    second.noItem = 2;
    AddSampleRow(db(), second);
    frmOR_TicketForm& screen = open();
    // F2 on the list modifies the first sample, A123-001.
    QTest::keyClick(screen.lstMain(), Qt::Key_F2);  // A123-001
    ASSERT_TRUE(screen.isEditing());
    type(field(QStringLiteral("txtNameTicket")), QStringLiteral("typed"));
    const QString question = QStringLiteral(
        "表單使用中，是否強制載入？\r\n\r\n目前表單〔C2-禮卷票樣確認單〕正處於〔修改模式〕"
        "是否欲放棄目前的作業並載入票樣編號 A123-002 ？");
    // Loading another sample while modifying asks OK/Cancel, with Cancel as the default. Cancel
    // keeps modify mode and the typed name.
    dialogs_
        .expectMessage(Dialogs::Icon::Question, QStringLiteral("載入票樣資料"), question,
                       Dialogs::Button::Cancel)
        .withButtons(Dialogs::Buttons::OkCancel, Dialogs::Button::Cancel);
    screen.subFormShowRecord(QStringLiteral("A123-002"));
    EXPECT_TRUE(screen.isEditing());
    EXPECT_EQ(field(QStringLiteral("txtNameTicket"))->text(), QStringLiteral("typed"));

    // OK discards the unsaved name, leaves modify mode and loads A123-002. The stored A123-001
    // keeps its seeded name.
    dialogs_.expectMessage(Dialogs::Icon::Question, QStringLiteral("載入票樣資料"), question,
                           Dialogs::Button::Ok);
    screen.subFormShowRecord(QStringLiteral("A123-002"));
    EXPECT_FALSE(screen.isEditing());
    EXPECT_EQ(screen.currentKey(), QStringLiteral("A123-002"));
    EXPECT_EQ(shown(), QStringLiteral("晨曦百貨：A123-002（未核）"));
    EXPECT_EQ(
        FieldText(StoredSample(db(), QStringLiteral("A123-001")), QStringLiteral("NameTicket")),
        QStringLiteral("百貨禮券"));
}

TEST_P(TicketFormScreenTest, TheTemplateIsWrittenFromTheFieldsAndOpened) {
    AddSampleRow(db(), {});
    SampleRow second;
    second.contract = QStringLiteral("T0012");
    const QString other = AddSampleRow(db(), second);
    frmOR_TicketForm& screen = open();
    // The template file name is built from the sample number, and the file sits directly in the
    // templates folder.
    const QString path = templates() + QStringLiteral("票卷範本-A123-001.dotx");

    // Not written yet: opening it is refused.
    const QString missing =
        TemplateMissingMessage(templates(), QStringLiteral("票卷範本-A123-001.dotx"));
    dialogs_.expectMessage(Dialogs::Icon::Warning, QStringLiteral("開啟現有範本檔"), missing);
    // Before the template is written, opening it warns that the file is missing and returns false.
    EXPECT_FALSE(screen.FormTicketTemplate_Open(QString()));

    // Unsaved edits go into the template.
    screen.subFormEdit();
    lines(QStringLiteral("txtTitleTicket"))->setPlainText(QStringLiteral("未存標題"));
    dialogs_.expectOpenFile(path);
    EXPECT_TRUE(screen.FormTicketTemplate_AddNew(QString(), true));
    QString title;
    // The title is read back from the text box named txtTicketTitle in the written file.
    for (const TextBox& box : ReadTextBoxes(path)) {
        if (box.name == QStringLiteral("txtTicketTitle")) {
            title = box.text;
        }
    }
    EXPECT_EQ(title, QStringLiteral("未存標題"));
    screen.subFormCancel();

    // Written again only when the user agrees.
    dialogs_
        .expectMessage(
            Dialogs::Icon::Question, QStringLiteral("產生票卷範本檔"),
            TemplateOverwriteQuestion(templates(), QStringLiteral("票卷範本-A123-001.dotx")),
            Dialogs::Button::No)
        .withButtons(Dialogs::Buttons::YesNo, Dialogs::Button::No);
    dialogs_.expectMessage(Dialogs::Icon::Warning, QStringLiteral("產生票卷樣本檔"),
                           QStringLiteral("使用者已取消"));
    EXPECT_FALSE(screen.FormTicketTemplate_AddNew(QString(), true));
    dialogs_.expectOpenFile(path);
    EXPECT_TRUE(screen.FormTicketTemplate_Open(QString()));

    // Another sample is loaded first and is not opened without being asked to.
    EXPECT_TRUE(QMetaObject::invokeMethod(&screen, "FormTicketTemplate_AddNew",
                                          Q_ARG(QString, other), Q_ARG(bool, false)));
    EXPECT_EQ(screen.currentKey(), other);
    EXPECT_EQ(shown(), QStringLiteral("福泰餐飲：T0012-001（未核）"));
    EXPECT_TRUE(QFileInfo::exists(templates() + QStringLiteral("票卷範本-T0012-001.dotx")));
    EXPECT_EQ(dialogs_.pending(), 0U);
}

TEST_P(TicketFormScreenTest, TheLetterNeedsBothImagesAndIsOpenedOnceWritten) {
    const QString sample = AddSampleRow(db(), {});
    frmOR_TicketForm& screen = open();
    const QString fileName = QStringLiteral("客戶票樣確認-A123-001.docx");
    // Opening a letter that has not been written gives the missing-file warning.
    dialogs_.expectMessage(Dialogs::Icon::Warning, QStringLiteral("開啟現有客戶票樣確認文件"),
                           TicketFormMissingMessage(letters(), fileName));
    screen.FormTicketForm_Open();

    // Neither image: one warning, the back image's.
    dialogs_.expectMessage(Dialogs::Icon::Warning, QStringLiteral("票樣"),
                           QStringLiteral("找不到票卷圖檔(背面)\r\n\r\n請檢查此檔案是否存在：") +
                               BackImagePath(letters()));
    screen.FormTicketForm_AddNew();
    EXPECT_FALSE(QFileInfo::exists(letters() + fileName));

    // Both images are saved into the letters folder, which is created first, as white 180x70
    // JPEGs.
    ASSERT_TRUE(QDir().mkpath(letters()));
    QImage image(180, 70, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(FrontImagePath(letters()), "JPEG"));
    ASSERT_TRUE(image.save(BackImagePath(letters()), "JPEG"));
    dialogs_.expectOpenFile(letters() + fileName);
    // Called through the meta-object system. With both images present, the letter is written and
    // then opened.
    QMetaObject::invokeMethod(&screen, "FormTicketForm_AddNew");
    EXPECT_TRUE(QFileInfo::exists(letters() + fileName));

    // Again: No keeps the letter there is.
    dialogs_.expectMessage(Dialogs::Icon::Question, QStringLiteral("產生票卷範本檔"),
                           TicketFormOverwriteQuestion(letters(), fileName), Dialogs::Button::No);
    dialogs_.expectMessage(Dialogs::Icon::Warning, QStringLiteral("票樣"),
                           QStringLiteral("使用者已取消"));
    screen.FormTicketForm_AddNew();
    dialogs_.expectOpenFile(letters() + fileName);
    screen.FormTicketForm_Open();
    EXPECT_EQ(screen.currentKey(), sample);
    EXPECT_EQ(dialogs_.pending(), 0U);
}

TEST_P(TicketFormScreenTest, EveryCaptionAndValueFitsItsPlace) {
    // Sized to the largest values the fields take: a 15-character and a 14-character title line, a
    // nine-digit amount, and a confirmed flag so the confirmation date panel has text.
    SampleRow row;
    row.title = QString(15, QChar(0x5b57)) + QStringLiteral("\n") + QString(14, QChar(0x5b57));
    row.amount = QStringLiteral("999999999");
    row.confirmed = true;
    AddSampleRow(db(), row);
    frmOR_TicketForm& screen = open();
    const QRect frame = screen.dataFrame()->rect();
    // The data frame's layout must fit within the frame's height.
    EXPECT_LE(screen.dataFrame()->layout()->minimumSize().height(), frame.height());
    // Every visible child must lie inside the data frame. Labels with text must be at least their
    // size hint in width and height. Buttons must be at least their hint width, except the
    // contract picker and the date pickers.
    for (QWidget* widget : screen.dataFrame()->findChildren<QWidget*>()) {
        if (!widget->isVisible()) {
            continue;  // the parts of the fields' own scroll areas
        }
        const QRect place(widget->mapTo(screen.dataFrame(), QPoint(0, 0)), widget->size());
        EXPECT_TRUE(frame.contains(place)) << widget->objectName().toStdString();
        if (auto* label = qobject_cast<QLabel*>(widget);
            label != nullptr && !label->text().isEmpty()) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            EXPECT_GE(label->height(), label->sizeHint().height()) << label->text().toStdString();
        }
        if (auto* option = qobject_cast<QAbstractButton*>(widget);
            option != nullptr && option->objectName() != QStringLiteral("cmdSelectNoContract") &&
            !option->objectName().startsWith(QStringLiteral("cmdSelectDate"))) {
            EXPECT_GE(option->width(), option->sizeHint().width()) << option->text().toStdString();
        }
    }
    // The two-line title shows both its lines without a scroll bar.
    QPlainTextEdit* title = lines(QStringLiteral("txtTitleTicket"));
    // The title's viewport must be at least two line spacings tall, so both lines show without
    // scrolling.
    EXPECT_GE(title->viewport()->height(), 2 * title->fontMetrics().lineSpacing());
}

// Instantiates the parameterized suite, so each TEST_P runs once for every parameter the macro
// supplies.
QUORVANE_INSTANTIATE_BACKENDS(TicketFormScreenTest);

}  // namespace
}  // namespace quorvane
