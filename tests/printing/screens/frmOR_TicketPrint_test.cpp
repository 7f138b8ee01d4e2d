/*
 * Drives the ticket print screen with keys, mouse clicks and toolbar actions against a seeded
 * database, once per backend, and checks titles, enabled keys, grid rows and shading, counters,
 * dialogs and stored records. Screens answers the registry for three other screens; each
 * OtherScreen appends its calls to one shared list, and the sample screen writes a template when
 * asked to add one. SetUp stores the template path and installs the registry. It also adds two
 * issuers with approved quotas and one sample each. open() then builds the screen over a sink
 * factory, PDF files by default, and waits until it is active. Each test queues the dialogs it
 * expects before the action that shows them.
 */
#include "printing/screens/frmOR_TicketPrint.h"

#include "core/CurrentUser.h"
#include "core/DocumentFolders.h"
#include "core/Failure.h"
#include "core/HostInfo.h"
#include "core/Settings.h"
#include "documents/rules/VoucherRenderer.h"
#include "documents/rules/WordDocument.h"
#include "printing/rules/CupsVoucherSink.h"
#include "printing/rules/PdfVoucherSink.h"
#include "printing/rules/TicketNullify.h"
#include "support/Fixtures.h"
#include "support/ScriptedDialogs.h"
#include "support/TestCups.h"
#include "support/TestDatabase.h"
#include "ui/FieldKinds.h"
#include "ui/ReportGrid.h"
#include "ui/ScreenNames.h"
#include "ui/ScreenRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

using test::AddApplication;
using test::AddIssuer;
using test::AddSample;
using test::Application;
using test::CountRows;
using test::kClerk;
using test::PrintVouchers;
using test::Verdict;

// Every window title starts with this; the screen appends the sample shown, the mode in brackets
// and the record count.
const QString kTitle = u"C3-票卷列印作業"_s;

// A voucher template with the title and the check code.
void WriteTemplate(const QString& path) {
    WordDocument document;
    document.page.widthMillimetres = VoucherRenderer::kPageWidthMillimetres;
    document.page.heightMillimetres = VoucherRenderer::kPageHeightMillimetres;
    for (const auto& [name, top] :
         {std::pair{u"txtTicketTitle"_s, 20.0}, std::pair{u"txtTicketCheck"_s, 150.0}}) {
        TextBox box;
        box.name = name;
        box.left = MillimetresToEmu(10);
        box.top = MillimetresToEmu(top);
        box.width = MillimetresToEmu(50);
        box.height = MillimetresToEmu(10);
        box.direction = TextDirection::Horizontal;
        box.font = Font{u"新細明體"_s, 14};
        box.lineSpacingPoints = 16;
        box.text = u"禮券"_s;
        document.textBoxes.append(box);
    }
    // QTemporaryDir makes only its root, so the templates folder is created before writing; mkpath
    // also succeeds when the folder exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    WriteWordFile(document, path);
}

// The other screens as the print job screen reaches them: each call is recorded as
// "screen.operation(argument)". The sample screen makes the template it is asked for.
class OtherScreen : public QWidget {
    Q_OBJECT

public:
    // calls is a reference into the list Screens owns, so all three screens append to one record;
    // the object name set here prefixes each entry.
    OtherScreen(QStringList& calls, const QString& name, QString templateFolder)
        : calls_(calls), templateFolder_(std::move(templateFolder)) {
        setObjectName(name);
    }

    Q_INVOKABLE void subFormShowRecord(const QString& key) { record("subFormShowRecord", key); }
    Q_INVOKABLE void subFormShowRecordByNoContract(const QString& key) {
        record("subFormShowRecordByNoContract", key);
    }
    Q_INVOKABLE bool FormTicketTemplate_Open(const QString& sample) {
        record("FormTicketTemplate_Open", sample);
        return true;
    }
    // Besides recording, it writes a real template into the configured folder, which lets a print
    // that found no template go on.
    Q_INVOKABLE bool FormTicketTemplate_AddNew(const QString& sample, bool showTemplate) {
        record("FormTicketTemplate_AddNew",
               sample + (showTemplate ? u", shown"_s : u", not shown"_s));
        WriteTemplate(templateFolder_ + TicketTemplateFileName(sample));
        return true;
    }

private:
    // Builds entries such as "frmOR_TicketForm.FormTicketTemplate_AddNew(T0012-001, not shown)",
    // which tests compare whole.
    void record(const char* operation, const QString& argument) {
        calls_ << objectName() + u'.' + QString::fromLatin1(operation) + u'(' + argument + u')';
    }

    QStringList& calls_;
    QString templateFolder_;
};

class Screens : public ScreenRegistry {
public:
    explicit Screens(const QString& templateFolder)
        : issuers_(calls, screen::Issuers, templateFolder),
          quota_(calls, screen::QuotaApplications, templateFolder),
          samples_(calls, screen::TicketForms, templateFolder) {}

    // Knows only the three names the constructor wires up; openScreen gives nullptr for any other.
    bool hasScreen(const QString& name) const override {
        return name == screen::Issuers || name == screen::QuotaApplications ||
               name == screen::TicketForms;
    }
    QWidget* openScreen(const QString& name) override {
        return name == screen::Issuers             ? &issuers_
               : name == screen::QuotaApplications ? &quota_
               : name == screen::TicketForms       ? &samples_
                                                   : nullptr;
    }

    // Declared before the three screens, so it is constructed before they bind their references to
    // it and destroyed after them.
    QStringList calls;

private:
    OtherScreen issuers_;
    OtherScreen quota_;
    OtherScreen samples_;
};

class TicketPrintScreenTest : public test::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        SetCurrentUser(kClerk);
        SetLastTypedLength(0);
        // ASSERT stops the test at once if the path cannot be stored, since printing and the
        // template checks read it.
        ASSERT_TRUE(settings_.SetPathTicketTemplate(templates()));
        screens_ = std::make_unique<Screens>(templates());
        InstallScreens(screens_.get());
        AddIssuer(db(), u"K1"_s, u"晨曦百貨股份有限公司"_s);
        AddIssuer(db(), u"T0012"_s, u"福泰餐飲股份有限公司"_s);
        // The approved amounts become the quota counter, shown as 500,000 and 100,000.
        AddApplication(db(), Application(u"K1"_s, 1, 500000, Verdict::Approved));
        AddApplication(db(), Application(u"T0012"_s, 1, 100000, Verdict::Approved));
        // The last argument is the amount of one voucher, as the counters bear out: four valid K1
        // vouchers count 4,000, three T0012 vouchers 1,500.
        k1_ = AddSample(db(), u"K1"_s, 1, 1000);
        t12_ = AddSample(db(), u"T0012"_s, 1, 500);
        // Gives every sample the same name, which the name panel shows once a sample is found.
        db().ConnExecute(Statement(u"UPDATE OR_TicketForm SET NameTicket = '千元禮券'"_s));
    }
    void TearDown() override {
        // The screen goes first, before the registry is uninstalled and the backend torn down,
        // since it uses db() and reaches other screens through the registry.
        screen_.reset();
        InstallScreens(nullptr);
        BackendTest::TearDown();
    }

    // Ends in a slash because paths are built by appending TicketTemplateFileName to it.
    QString templates() const { return folder_.filePath(u"templates/"_s); }
    QString pdfs() const { return folder_.filePath(u"pdf"_s); }

    // K1-001: 1001 … 1003, 1005, 1006 with 1002 nullified; T0012-001: 1 … 3.
    void seedPrints() {
        // A fifth argument of 0 stores 1002 as nullified; 1004 is left out, so K1-001 splits into
        // the runs 1001–1003 and 1005–1006.
        PrintVouchers(db(), k1_, 1001, 1);
        PrintVouchers(db(), k1_, 1002, 1, 0);
        PrintVouchers(db(), k1_, 1003, 1);
        PrintVouchers(db(), k1_, 1005, 2);
        PrintVouchers(db(), t12_, 1, 3);
    }

    // The screen printing into PDF files, or through `sinks`.
    frmOR_TicketPrint& open(VoucherSinkFactory sinks = {}) {
        // Without a factory each print goes to PDF files under pdfs(), one per serial at
        // PdfVoucherSink::filePath.
        if (!sinks) {
            sinks = [this] { return std::make_unique<PdfVoucherSink>(pdfs()); };
        }
        screen_ = std::make_unique<frmOR_TicketPrint>(db(), settings_, std::move(sinks));
        screen_->show();
        // Waiting until the window is exposed and active lets QTest key clicks reach the focused
        // widget.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen_.get()));
        screen_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen_.get()));
        return *screen_;
    }
    template <typename T = QWidget>
    T* child(const QString& name) {
        T* found = screen_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QLineEdit* field(const QString& name) { return child<QLineEdit>(name); }
    QString panel(const QString& name) { return child<QLabel>(name)->text(); }
    QAction* key(const QString& name) { return screen_->toolbarAction(name); }
    ReportGrid* grid() { return child<ReportGrid>(u"flxTicket"_s); }
    // Order: valid printed, nullified, total records, approved quota, printed amount, remaining
    // quota.
    QStringList counters() {
        QStringList texts;
        for (const char* name :
             {"sspCountTicketPrint", "sspCountTicketNullify", "sspCountTicketTotal",
              "sspAccountApprove", "sspAccountPrinted", "sspAccountRemain"}) {
            texts << panel(QString::fromLatin1(name));
        }
        return texts;
    }
    QStringList gridColumn(int column) {
        QStringList texts;
        // Starts below the fixed header rows, so only data rows are returned.
        for (int row = grid()->fixedRows(); row < grid()->rows(); ++row) {
            texts << grid()->textMatrix(row, column);
        }
        return texts;
    }
    // How the grid draws a cell: its background and font.
    QStyleOptionViewItem cellLook(int row, int column) {
        QStyleOptionViewItem option;
        const QModelIndex index = grid()->model()->index(row, column);
        auto* delegate = qobject_cast<QStyledItemDelegate*>(grid()->itemDelegate());
        // Peek only re-exports the protected initStyleOption so it can be called from here.
        struct Peek : QStyledItemDelegate {
            using QStyledItemDelegate::initStyleOption;
        };
        static_cast<Peek*>(delegate)->initStyleOption(&option, index);
        return option;
    }
    void type(QLineEdit* target, const QString& text) {
        // Selecting and deleting first leaves exactly text in the field, and typing key by key
        // runs the screen's per-keystroke handling, such as the sample lookup on the last
        // character.
        target->setFocus();
        target->selectAll();
        QTest::keyClick(target, Qt::Key_Delete);
        QTest::keyClicks(target, text);
    }
    void clickGridRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        // Column 1 holds the serial; Shift extends the grid selection from the previous click.
        const QModelIndex index = grid()->model()->index(row, 1);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, modifiers,
                          grid()->visualRect(index).center());
    }

    // Declared before settings_, which is initialised from its path; members are built in
    // declaration order.
    QTemporaryDir folder_;
    SettingsStore settings_{folder_.filePath(u"Quorvane.conf"_s)};
    ScriptedDialogs dialogs_;
    std::unique_ptr<Screens> screens_;
    std::unique_ptr<frmOR_TicketPrint> screen_;
    QString k1_;
    QString t12_;
};

TEST_P(TicketPrintScreenTest, WithNothingPrintedTheScreenIsEmptyAndAddProposesSerialOne) {
    frmOR_TicketPrint& screen = open();
    EXPECT_EQ(screen.objectName(), screen::TicketPrint);
    EXPECT_EQ(screen.windowTitle(), kTitle + u"：（瀏覽模式）／共0筆票卷紀錄"_s);
    EXPECT_EQ(screen.lstMain()->model()->rowCount(), 0);
    // These keys act on a shown record, so with none they are off; the enabled ones do not need a
    // record.
    for (const char* disabled : {"Edit", "Nullify", "TicketForm", "Cancel", "PrintTicket"}) {
        EXPECT_FALSE(key(QString::fromLatin1(disabled))->isEnabled()) << disabled;
    }
    for (const char* enabled : {"AddNew", "TestWord", "TestPrinter", "Find", "Quit"}) {
        EXPECT_TRUE(key(QString::fromLatin1(enabled))->isEnabled()) << enabled;
    }
    EXPECT_EQ(grid()->captions(),
              (QStringList{u"項次"_s, u"禮卷序號"_s, u"識別碼"_s, u"有效"_s, u"列印人員"_s,
                           u"列印時間"_s, u"作廢人員"_s, u"作廢時間"_s, u"NoTicketForm"_s}));
    // Column 8 carries NoTicketForm for the screen's own use and is hidden.
    EXPECT_TRUE(grid()->isColumnHidden(8));

    // Insert on the list starts add mode; with no serial stored the proposed first serial is 1.
    QTest::keyClick(screen.lstMain(), Qt::Key_Insert);
    ASSERT_TRUE(screen.isAdding());
    EXPECT_EQ(field(u"txtNoTicketBeginning"_s)->text(), u"1"_s);
    EXPECT_EQ(QApplication::focusWidget(), field(u"txtNoTicketForm"_s));
    EXPECT_EQ(screen.windowTitle(), kTitle + u"：（新增模式）／共0筆票卷紀錄"_s);
    // The list is disabled while adding, so no other sample can be picked from it until the entry
    // ends.
    EXPECT_FALSE(screen.lstMain()->isEnabled());
    EXPECT_TRUE(key(u"PrintTicket"_s)->isEnabled());

    // Cancelled with a sample chosen: nothing of it stays on display.
    type(field(u"txtNoTicketForm"_s), k1_);
    ASSERT_EQ(panel(u"sspNameTicket"_s), u"千元禮券"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(screen.isEditing());
    EXPECT_EQ(screen.windowTitle(), kTitle + u"：（瀏覽模式）／共0筆票卷紀錄"_s);
    EXPECT_EQ(field(u"txtNoTicketForm"_s)->text(), QString());
    EXPECT_EQ(panel(u"sspNameTicket"_s), QString());
    EXPECT_EQ(panel(u"sspAccountApprove"_s), QString());
}

TEST_P(TicketPrintScreenTest, ShowsTheFirstSampleWithShadedGridAndCounters) {
    seedPrints();
    frmOR_TicketPrint& screen = open();
    const QAbstractItemModel* list = screen.lstMain()->model();
    ASSERT_EQ(list->rowCount(), 2);
    // The window title count 5 includes the nullified voucher.
    EXPECT_EQ(list->index(0, 0).data().toString(), u"晨曦百貨：K1-001"_s);
    EXPECT_EQ(list->index(1, 0).data().toString(), u"福泰餐飲：T0012-001"_s);
    EXPECT_EQ(screen.windowTitle(), kTitle + u"：K1-001（瀏覽模式）／共5筆票卷紀錄"_s);
    EXPECT_EQ(field(u"txtNoTicketForm"_s)->text(), k1_);
    EXPECT_EQ(panel(u"sspNameTicket"_s), u"千元禮券"_s);
    // Worked: five records with one nullified leave 4 valid; 4 × 1000 = 4,000 printed and 500,000
    // − 4,000 = 496,000 left.
    EXPECT_EQ(counters(),
              (QStringList{u"4"_s, u"1"_s, u"5"_s, u"500,000"_s, u"4,000"_s, u"496,000"_s}));
    EXPECT_EQ(gridColumn(1), (QStringList{u"0000001001"_s, u"0000001002"_s, u"0000001003"_s,
                                          u"0000001005"_s, u"0000001006"_s}));
    // Serials show zero-filled to ten digits; the code is the one PrintVouchers stored for 1001.
    EXPECT_EQ(gridColumn(2).first(), u"1000000001001"_s);
    EXPECT_EQ(gridColumn(3), (QStringList{u"1"_s, u"0"_s, u"1"_s, u"1"_s, u"1"_s}));

    // Two runs: white, then light yellow. The nullified voucher is grey, bold and italic.
    EXPECT_EQ(cellLook(0, 1).backgroundBrush.color(), QColor(0xFF, 0xFF, 0xFF));
    // Rows 0 to 2 are the run 1001–1003; rows 3 and 4 come after the gap at 1004, so the shade
    // changes there.
    EXPECT_EQ(cellLook(2, 1).backgroundBrush.color(), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(cellLook(3, 1).backgroundBrush.color(), QColor(0xFF, 0xFF, 0xC0));
    EXPECT_EQ(cellLook(4, 1).backgroundBrush.color(), QColor(0xFF, 0xFF, 0xC0));
    // Columns 0, 2 and 7 sample the nullified row 1; row 0 is a valid voucher with a normal font.
    for (int column : {0, 2, 7}) {
        const QStyleOptionViewItem nullified = cellLook(1, column);
        EXPECT_TRUE(nullified.font.bold() && nullified.font.italic()) << column;
        EXPECT_EQ(nullified.palette.color(QPalette::Text), QColor(0x80, 0x80, 0x80)) << column;
        EXPECT_FALSE(cellLook(0, column).font.bold()) << column;
    }

    // A click on the other sample shows it.
    QTest::mouseClick(screen.lstMain()->viewport(), Qt::LeftButton, {},
                      screen.lstMain()->visualRect(list->index(1, 0)).center());
    EXPECT_EQ(screen.windowTitle(), kTitle + u"：T0012-001（瀏覽模式）／共3筆票卷紀錄"_s);
    // T0012-001: 3 × 500 = 1,500 printed, 100,000 − 1,500 = 98,500 left, none nullified.
    EXPECT_EQ(counters(),
              (QStringList{u"3"_s, u"0"_s, u"3"_s, u"100,000"_s, u"1,500"_s, u"98,500"_s}));

    // Ctrl+Q does not close the screen while browsing.
    QTest::keyClick(screen.lstMain(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(screen.isVisible());
}

TEST_P(TicketPrintScreenTest, AGridSelectionFillsTheRangeFromItsSmallerSerial) {
    seedPrints();
    open();
    // Row 4 is serial 1006 alone: first serial 1006, count 1.
    clickGridRow(4);
    EXPECT_EQ(field(u"txtNoTicketBeginning"_s)->text(), u"1006"_s);
    EXPECT_EQ(field(u"txtCountTicket"_s)->text(), u"1"_s);
    // Dragged upwards from 1006 to 1002: the smaller serial, and the rows selected.
    clickGridRow(1, Qt::ShiftModifier);
    EXPECT_EQ(field(u"txtNoTicketBeginning"_s)->text(), u"1002"_s);
    // The count is the number of rows selected, and the end is first + count − 1 = 1002 + 4 − 1 =
    // 1005, not the last selected 1006, because 1004 is missing.
    EXPECT_EQ(field(u"txtCountTicket"_s)->text(), u"4"_s);
    EXPECT_EQ(panel(u"sspNoTicketEnd"_s), u"1005"_s);
}

TEST_P(TicketPrintScreenTest, ASampleIsChosenTypedOrPickedAndTheRangeShowsItsEnd) {
    seedPrints();
    frmOR_TicketPrint& screen = open();
    QTest::keyClick(screen.lstMain(), Qt::Key_Insert);
    ASSERT_TRUE(screen.isAdding());
    // 1007 is one past the highest stored serial 1006; no sample is chosen yet, so the grid is
    // empty and no name shows.
    EXPECT_EQ(field(u"txtNoTicketBeginning"_s)->text(), u"1007"_s);
    EXPECT_EQ(panel(u"sspNameTicket"_s), QString());
    EXPECT_TRUE(gridColumn(1).isEmpty());

    // Typed: the short sample number is looked up (typed letters become upper case).
    QLineEdit* sample = field(u"txtNoTicketForm"_s);
    type(sample, u"t0012-00"_s);
    // The lookup succeeds only once the text is a whole sample number; the final 1 completes it
    // and the field is rewritten as T0012-001.
    EXPECT_EQ(panel(u"sspNameTicket"_s), QString()) << "not a sample yet";
    QTest::keyClicks(sample, u"1"_s);
    EXPECT_EQ(sample->text(), t12_);
    EXPECT_EQ(panel(u"sspNameTicket"_s), u"千元禮券"_s);
    EXPECT_EQ(counters().at(5), u"98,500"_s);
    EXPECT_EQ(screen.windowTitle(), kTitle + u"：T0012-001（新增模式）／共0筆票卷紀錄"_s);

    // Picked: Enter opens the picker over the approved samples of issuers with quota left.
    dialogs_.expectSelection(u"選擇票樣編號（篩選：現有剩餘額度之發行業者）"_s, {k1_});
    QTest::keyClick(sample, Qt::Key_Return);
    EXPECT_EQ(sample->text(), k1_);
    EXPECT_EQ(counters().at(5), u"496,000"_s);
    // After a pick, focus moves on to the first-serial field.
    EXPECT_EQ(QApplication::focusWidget(), field(u"txtNoTicketBeginning"_s));
    // An expectation without a choice answers the picker as cancelled.
    dialogs_.expectSelection(u"選擇票樣編號（篩選：現有剩餘額度之發行業者）"_s);
    QTest::mouseClick(child<QPushButton>(u"cmdSelectNoTicketForm"_s), Qt::LeftButton);
    EXPECT_EQ(sample->text(), k1_) << "a cancelled picker changes nothing";

    type(field(u"txtNoTicketBeginning"_s), u"1001"_s);
    type(field(u"txtCountTicket"_s), u"250"_s);
    // 1001 + 250 − 1 = 1250; a count of 0 gives no range, so the end is blank.
    EXPECT_EQ(panel(u"sspNoTicketEnd"_s), u"1250"_s);
    type(field(u"txtCountTicket"_s), u"0"_s);
    EXPECT_EQ(panel(u"sspNoTicketEnd"_s), QString());
}

TEST_P(TicketPrintScreenTest, PrintRefusalsKeepTheModeAndPrintingRecordsAndReloads) {
    seedPrints();
    frmOR_TicketPrint& screen = open();
    WriteTemplate(templates() + TicketTemplateFileName(k1_));
    // Modify mode prints the sample on display: its number stays fixed.
    QTest::keyClick(screen.lstMain(), Qt::Key_F2);
    ASSERT_TRUE(screen.isEditing());
    ASSERT_FALSE(screen.isAdding());
    // The sample is fixed in modify mode, so its field and the picker button are off; focus starts
    // at the first serial, proposed as 1007.
    EXPECT_FALSE(field(u"txtNoTicketForm"_s)->isEnabled());
    EXPECT_FALSE(child<QPushButton>(u"cmdSelectNoTicketForm"_s)->isEnabled());
    EXPECT_EQ(field(u"txtNoTicketBeginning"_s)->text(), u"1007"_s);
    EXPECT_EQ(QApplication::focusWidget(), field(u"txtNoTicketBeginning"_s));

    // 1004 with 2 covers 1004 and 1005; 1004 is free but 1005 is printed in K1-001, so the print
    // is refused naming 1005 and its sample.
    type(field(u"txtNoTicketBeginning"_s), u"1004"_s);
    type(field(u"txtCountTicket"_s), u"2"_s);
    dialogs_.expectMessage(Dialogs::Icon::Warning, u"印票"_s,
                           u"禮卷序號(尾)錯誤\r\n\r\n此禮卷序號：[ 1005 ]已有列印紀錄，"
                           "並存在於票樣編號：[ K1-001 ]的紀錄中"_s);
    key(u"PrintTicket"_s)->trigger();
    // After the refusal the screen stays in modify mode with the typed values kept and focus on
    // the count.
    EXPECT_TRUE(screen.isEditing());
    EXPECT_EQ(QApplication::focusWidget(), field(u"txtCountTicket"_s));
    EXPECT_EQ(field(u"txtNoTicketBeginning"_s)->text(), u"1004"_s);

    type(field(u"txtNoTicketBeginning"_s), u"1007"_s);
    type(field(u"txtCountTicket"_s), u"3"_s);
    // Behind the closing box the grid and the counters already show the vouchers it names.
    QStringList gridBehindBox;
    QStringList countersBehindBox;
    dialogs_
        .expectMessage(Dialogs::Icon::Information, u"印票作業"_s,
                       u"列印成功\r\n\r\n禮卷流水號（首）：0000001007\r\n"
                       "禮卷流水號（尾）：0000001009\r\n本次列印票卷張數：         3"_s)
        .whileShowing([&] {
            // Read while the closing box is up: the new rows and counters are loaded before the
            // message appears.
            gridBehindBox = gridColumn(1).mid(5);
            countersBehindBox = counters();
        });
    key(u"PrintTicket"_s)->trigger();
    EXPECT_EQ(gridBehindBox, (QStringList{u"0000001007"_s, u"0000001008"_s, u"0000001009"_s}));
    // Seven valid vouchers: the four seeded plus 1007–1009.
    EXPECT_EQ(countersBehindBox.first(), u"7"_s);
    EXPECT_FALSE(screen.isEditing());
    EXPECT_EQ(screen.windowTitle(), kTitle + u"：K1-001（瀏覽模式）／共8筆票卷紀錄"_s);
    EXPECT_EQ(gridColumn(1).mid(5),
              (QStringList{u"0000001007"_s, u"0000001008"_s, u"0000001009"_s}));
    // 7 × 1000 = 7,000 printed and 500,000 − 7,000 = 493,000 left; the first-serial field is
    // cleared after the run.
    EXPECT_EQ(counters(),
              (QStringList{u"7"_s, u"1"_s, u"8"_s, u"500,000"_s, u"7,000"_s, u"493,000"_s}));
    for (qint64 serial : {1007, 1008, 1009}) {
        EXPECT_TRUE(QFileInfo::exists(PdfVoucherSink(pdfs()).filePath(serial))) << serial;
    }
    EXPECT_EQ(field(u"txtNoTicketBeginning"_s)->text(), QString());
}

TEST_P(TicketPrintScreenTest, TheWaitDialogFollowsTheRunAndItsCancelStopsIt) {
    seedPrints();
    frmOR_TicketPrint& screen = open();
    WriteTemplate(templates() + TicketTemplateFileName(k1_));
    QTest::keyClick(screen.lstMain(), Qt::Key_F2);
    // Modify mode starts at 1007, so 5 would cover 1007–1011.
    type(field(u"txtCountTicket"_s), u"5"_s);
    // As soon as the grid shows the first voucher of the run, the operator presses Cancel.
    QStringList statuses;
    // A 0 ms timer fires whenever events are processed, so it runs while the print is under way
    // and can click in the wait dialog.
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        auto* wait = screen.findChild<QWidget*>(u"frmAP_ModWait"_s);
        if (wait == nullptr || !wait->isVisible()) {
            return;
        }
        statuses << wait->findChild<QLabel*>(u"lblWait"_s)->text();
        // Cancel is pressed only once 1007 is in the grid, so one voucher is stored and the
        // failure box gives 1007 as first and last with a count of 1.
        if (gridColumn(1).contains(u"0000001007"_s)) {
            QTest::mouseClick(wait->findChild<QPushButton*>(u"cmdCancel"_s), Qt::LeftButton);
            operatorHand.stop();
        }
    });
    operatorHand.start(0);
    dialogs_.expectMessage(Dialogs::Icon::Information, u"印票作業"_s,
                           u"列印失敗\r\n\r\n禮卷流水號（首）：0000001007\r\n"
                           "禮卷流水號（尾）：0000001007\r\n本次列印票卷張數：         1"_s);
    key(u"PrintTicket"_s)->trigger();
    // Only the Cancel click stops the timer, so an active timer means 1007 never appeared.
    EXPECT_FALSE(operatorHand.isActive()) << "the grid never showed the run's first voucher";
    // Which status was caught depends on whether the save or the print step of 1007 was under way.
    EXPECT_TRUE(statuses.contains(u"正在儲存票卷列印紀錄：\n0000001007"_s) ||
                statuses.contains(u"正在列印票卷：\n0000001007"_s))
        << statuses.join(u" | "_s).toStdString();
    // The wait dialog is deleted after the run, not just hidden.
    EXPECT_EQ(screen.findChild<QWidget*>(u"frmAP_ModWait"_s), nullptr) << "closed after the run";
    EXPECT_FALSE(screen.isEditing());
    EXPECT_EQ(gridColumn(1).mid(5), QStringList{u"0000001007"_s});
}

// Nothing is seeded, so the list starts empty and T0012-001 comes from the picker; with count 2
// from serial 1 the run covers 1 and 2.
TEST_P(TicketPrintScreenTest, ANewSamplesMissingTemplateIsMadeByTheSampleScreen) {
    frmOR_TicketPrint& screen = open();
    QTest::keyClick(screen.lstMain(), Qt::Key_Insert);
    dialogs_.expectSelection({}, {t12_});
    QTest::mouseClick(child<QPushButton>(u"cmdSelectNoTicketForm"_s), Qt::LeftButton);
    type(field(u"txtCountTicket"_s), u"2"_s);
    dialogs_.expectMessage(Dialogs::Icon::Information, u"印票作業"_s, u"列印成功"_s).containing();
    // No template exists for T0012-001, so the sample screen is asked to add one without showing
    // it; OtherScreen writes the file and printing goes on.
    key(u"PrintTicket"_s)->trigger();
    EXPECT_EQ(screens_->calls,
              QStringList{u"frmOR_TicketForm.FormTicketTemplate_AddNew(T0012-001, not shown)"_s});
    // After the run the list reloads and now contains and shows T0012-001.
    EXPECT_EQ(screen.lstMain()->model()->rowCount(), 1) << "the list now holds the sample";
    EXPECT_EQ(screen.windowTitle(), kTitle + u"：T0012-001（瀏覽模式）／共2筆票卷紀錄"_s);
    EXPECT_EQ(gridColumn(1), (QStringList{u"0000000001"_s, u"0000000002"_s}));
}

TEST_P(TicketPrintScreenTest, CancelRestoresTheSampleShownBefore) {
    seedPrints();
    frmOR_TicketPrint& screen = open();
    QTest::keyClick(screen.lstMain(), Qt::Key_Insert);
    type(field(u"txtNoTicketForm"_s), t12_);
    type(field(u"txtCountTicket"_s), u"5"_s);
    // Escape in add mode cancels: K1-001, shown before Insert, returns with its five records and
    // empty range fields.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(screen.isEditing());
    EXPECT_EQ(screen.windowTitle(), kTitle + u"：K1-001（瀏覽模式）／共5筆票卷紀錄"_s);
    EXPECT_EQ(field(u"txtNoTicketForm"_s)->text(), k1_);
    EXPECT_EQ(counters().at(0), u"4"_s);
    EXPECT_EQ(gridColumn(1).size(), 5);
    for (const char* name : {"txtNoTicketBeginning", "txtCountTicket"}) {
        EXPECT_EQ(field(QString::fromLatin1(name))->text(), QString()) << name;
    }
    EXPECT_EQ(panel(u"sspNoTicketEnd"_s), QString());
    EXPECT_TRUE(screen.lstMain()->isEnabled());

    // Esc while browsing closes the screen.
    QTest::keyClick(screen.lstMain(), Qt::Key_Escape);
    EXPECT_FALSE(screen.isVisible());
}

TEST_P(TicketPrintScreenTest, NullifyingTheSelectedVouchersReloadsTheGrid) {
    seedPrints();
    frmOR_TicketPrint& screen = open();
    // Rows 3 and 4 are serials 1005 and 1006.
    clickGridRow(3);
    clickGridRow(4, Qt::ShiftModifier);
    // The question is answered Ok; a closing box then reports 2 vouchers nullified from 1005 to
    // 1006.
    dialogs_
        .expectMessage(Dialogs::Icon::Question, u"票卷作廢"_s, NullifyQuestionText(1005, 1006),
                       Dialogs::Button::Ok)
        .withButtons(Dialogs::Buttons::OkCancel, Dialogs::Button::Cancel);
    dialogs_.expectMessage(Dialogs::Icon::Information, u"票卷作廢"_s,
                           NullifyClosingText(1005, 1006, 2));
    // Delete on the list nullifies the rows selected in the grid.
    QTest::keyClick(screen.lstMain(), Qt::Key_Delete);
    EXPECT_EQ(gridColumn(3), (QStringList{u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s}));
    // Column 6 records who nullified; both rows name the user set in SetUp.
    EXPECT_EQ(gridColumn(6).mid(3), (QStringList{kClerk.IdUser, kClerk.IdUser}));
    // Valid drops from 4 to 2, nullified rises from 1 to 3, the total stays 5.
    EXPECT_EQ(counters().mid(0, 3), (QStringList{u"2"_s, u"3"_s, u"5"_s}));
}

TEST_P(TicketPrintScreenTest, ToolbarKeysReachTheOtherScreensThroughTheRegistry) {
    seedPrints();
    frmOR_TicketPrint& screen = open();
    // Each key passes the shown sample's issuer K1 or the sample K1-001 to the screen it targets,
    // recorded in trigger order.
    for (const char* name : {"Customer", "AccountOpen", "TicketTemplate", "TicketForm"}) {
        key(QString::fromLatin1(name))->trigger();
    }
    EXPECT_EQ(screens_->calls, (QStringList{u"frmBF_Customer.subFormShowRecord(K1)"_s,
                                            u"frmOR_Account.subFormShowRecordByNoContract(K1)"_s,
                                            u"frmOR_TicketForm.FormTicketTemplate_Open(K1-001)"_s,
                                            u"frmOR_TicketForm.subFormShowRecord(K1-001)"_s}));
    // Not while a print job is being entered.
    QTest::keyClick(screen.lstMain(), Qt::Key_F2);
    for (const char* name : {"Customer", "TicketForm", "PrintJobCheck"}) {
        EXPECT_FALSE(key(QString::fromLatin1(name))->isEnabled()) << name;
    }
}

TEST_P(TicketPrintScreenTest, ASampleWithoutPrintRecordsLeavesTheKeysForPrintedVouchersOff) {
    // Only K1-001 has prints, three of them from 1001.
    PrintVouchers(db(), k1_, 1001, 3);
    frmOR_TicketPrint& screen = open();
    const QStringList printedKeys{u"Edit"_s, u"Nullify"_s, u"TicketForm"_s, u"PrintJobCheck"_s};
    for (const QString& name : printedKeys) {
        EXPECT_TRUE(key(name)->isEnabled()) << name.toStdString();
    }

    // Another screen shows a sample of which nothing is printed: the fields are emptied, the
    // counters give its issuer's quota, and nothing can be modified or nullified.
    screen.subFormShowRecord(t12_);
    for (const QString& name : printedKeys) {
        EXPECT_FALSE(key(name)->isEnabled()) << name.toStdString();
    }
    for (const char* name : {"AddNew", "Customer", "AccountOpen", "TicketTemplate", "Quit"}) {
        EXPECT_TRUE(key(QString::fromLatin1(name))->isEnabled()) << name;
    }
    EXPECT_EQ(field(u"txtNoTicketForm"_s)->text(), QString());
    EXPECT_EQ(panel(u"sspNameTicket"_s), QString());
    EXPECT_TRUE(gridColumn(1).isEmpty());
    // The counts are T0012-001's; 100,000 is T0012's approved quota, all of it remaining.
    EXPECT_EQ(counters(),
              (QStringList{u"0"_s, u"0"_s, u"0"_s, u"100,000"_s, u"0"_s, u"100,000"_s}));
    // (A key released in the list would show the list's own sample again.)
    QTest::keyClick(field(u"txtNoTicketBeginning"_s), Qt::Key_F2);
    // Edit is off for this sample, so F2 does not enter modify mode.
    EXPECT_FALSE(screen.isEditing());
    key(u"Customer"_s)->trigger();
    // Customer passes T0012, the issuer of the sample shown by subFormShowRecord, although the
    // fields are empty.
    EXPECT_EQ(screens_->calls, QStringList{u"frmBF_Customer.subFormShowRecord(T0012)"_s});

    // Back to a printed sample from the list: the keys are on again.
    QTest::mouseClick(
        screen.lstMain()->viewport(), Qt::LeftButton, {},
        screen.lstMain()->visualRect(screen.lstMain()->model()->index(0, 0)).center());
    EXPECT_EQ(field(u"txtNoTicketForm"_s)->text(), k1_);
    for (const QString& name : printedKeys) {
        EXPECT_TRUE(key(name)->isEnabled()) << name.toStdString();
    }
}

// The CUPS sink refuses a voucher printer that is not set or that the scheduler does not have;
// 印票 shows the sink's text as a warning and writes nothing.
TEST_P(TicketPrintScreenTest, APrinterTheSinkRefusesIsAWarningAndNothingIsWritten) {
    // Reads the CUPS setup from the environment; ASSERT_FALSE(HasFailure()) stops the test if that
    // setup reported a failure.
    const test::TestCups cups = test::TestCups::FromEnvironment();
    ASSERT_FALSE(HasFailure());
    seedPrints();
    WriteTemplate(templates() + TicketTemplateFileName(k1_));
    // An empty printer name and a queue the scheduler does not have.
    for (const QString& printer : {QString(), u"qv-no-such-queue"_s}) {
        SCOPED_TRACE(printer.toStdString());
        QString refusal;
        // The refusal text is taken straight from the sink's begin(), so the screen's warning can
        // be matched exactly.
        try {
            CupsVoucherSink(printer).begin();
        } catch (const Failure& failure) {
            refusal = failure.description();
        }
        ASSERT_TRUE(refusal.contains(u"使用者環境設定"_s))
            << "the sink names where the printer is set: " << refusal.toStdString();
        frmOR_TicketPrint& screen =
            open([printer] { return std::make_unique<CupsVoucherSink>(printer); });
        // Row counts taken before the print and compared after it show that the refused run stored
        // neither prints nor tasks.
        const qint64 prints = CountRows(db(), u"OR_TicketPrint"_s);
        const qint64 tasks = CountRows(db(), u"ST_TicketTask"_s);
        QTest::keyClick(screen.lstMain(), Qt::Key_F2);
        type(field(u"txtCountTicket"_s), u"2"_s);
        dialogs_.expectMessage(Dialogs::Icon::Warning, u"印票"_s, refusal);
        key(u"PrintTicket"_s)->trigger();
        // The screen stays in modify mode with 1007 and 2 kept.
        EXPECT_TRUE(screen.isEditing());
        EXPECT_EQ(field(u"txtNoTicketBeginning"_s)->text(), u"1007"_s);
        EXPECT_EQ(field(u"txtCountTicket"_s)->text(), u"2"_s);
        EXPECT_EQ(CountRows(db(), u"OR_TicketPrint"_s), prints);
        EXPECT_EQ(CountRows(db(), u"ST_TicketTask"_s), tasks);
    }
}

// 列印追蹤 asks the scheduler again about the jobs of the sample's vouchers printed here.
TEST_P(TicketPrintScreenTest, PrintJobCheckNamesTheVouchersWhoseJobsDidNotComplete) {
    const test::TestCups cups = test::TestCups::FromEnvironment();
    ASSERT_FALSE(HasFailure());
    seedPrints();
    WriteTemplate(templates() + TicketTemplateFileName(k1_));
    frmOR_TicketPrint& screen =
        open([&cups] { return std::make_unique<CupsVoucherSink>(cups.aborting); });
    // Opening text of each 列印追蹤 message, naming the sample and this computer.
    const QString vouchers =
        u"票樣編號：[ K1-001 ]在本工作站（"_s + GetComputerNameText() + u"）列印的有效票卷"_s;

    // The seeded vouchers went through no spooler here.
    dialogs_.expectMessage(Dialogs::Icon::Information, u"列印追蹤"_s,
                           vouchers + u"，列印佇列所記錄的列印工作均已完成"_s);
    // The seeded rows hold no print job to ask about, so the check reports all complete.
    key(u"PrintJobCheck"_s)->trigger();

    // Two vouchers printed on a queue that aborts every job.
    QTest::keyClick(screen.lstMain(), Qt::Key_F2);
    // Modify mode proposes 1007, so 1007 and 1008 go to the aborting queue.
    type(field(u"txtCountTicket"_s), u"2"_s);
    dialogs_
        .expectMessage(Dialogs::Icon::Information, u"印票作業"_s,
                       u"下列票卷的列印工作未完成，請檢查票卷實物，必要時作廢後重新列印："_s)
        .containing();
    key(u"PrintTicket"_s)->trigger();
    ASSERT_FALSE(screen.isEditing());

    // The expected warning is built from the stored rows, since job ids come from the scheduler.
    QString expected =
        vouchers + u"\r\n\r\n下列票卷的列印工作未完成，請檢查票卷實物，必要時作廢後重新列印："_s;
    {
        // The braces close this unit of work before the next trigger.
        UnitOfWork unit(db());
        QSqlQuery jobs =
            db().Query(Statement(u"SELECT NoTicket, IdPrintJob, StatePrintJob FROM OR_TicketPrint "
                                 u"WHERE NoTicket >= 1007 ORDER BY NoTicket"_s));
        int count = 0;
        while (jobs.next()) {
            ++count;
            // The run recorded what its follow-up found in each voucher's row.
            EXPECT_EQ(jobs.value(2).toString(), u"aborted"_s);
            // Each line zero-fills the serial to ten digits, 1007 to 0000001007, then joins the
            // queue name and job id with a hyphen.
            expected += u"\r\n禮卷流水號：%1　列印工作：%2-%3　已中止"_s
                            .arg(jobs.value(0).toLongLong(), 10, 10, QLatin1Char('0'))
                            .arg(cups.aborting)
                            .arg(jobs.value(1).toLongLong());
        }
        // Exactly the two new vouchers have rows from 1007 up.
        ASSERT_EQ(count, 2);
    }
    dialogs_.expectMessage(Dialogs::Icon::Warning, u"列印追蹤"_s, expected);
    key(u"PrintJobCheck"_s)->trigger();
}

TEST_P(TicketPrintScreenTest, TestWordTemplatePreviewsTheTemplateWithTheZeroCode) {
    seedPrints();
    open();
    // With no template file, 測試範本 warns with the full path it looked for.
    dialogs_.expectMessage(
        Dialogs::Icon::Warning, u"測試範本"_s,
        u"找不到票卷列印範本檔\r\n\r\n"_s + templates() + TicketTemplateFileName(k1_));
    key(u"TestWord"_s)->trigger();

    WriteTemplate(templates() + TicketTemplateFileName(k1_));
    dialogs_.expectPreview(u"測試範本：K1-001"_s);
    key(u"TestWord"_s)->trigger();
    // The last record is the preview just shown, holding one page.
    ASSERT_FALSE(dialogs_.records().empty());
    const ScriptedDialogs::Record& preview = dialogs_.records().back();
    ASSERT_EQ(preview.preview.count, 1);
    const QImage page = ScriptedDialogs::renderPage(preview.preview, 0, 150);
    // The expected image copies the page's size, format and resolution so the two compare pixel
    // for pixel.
    QImage expected(page.size(), page.format());
    expected.setDotsPerMeterX(page.dotsPerMeterX());
    expected.setDotsPerMeterY(page.dotsPerMeterY());
    expected.fill(Qt::white);
    QImage blank = expected;
    // Drawing the template onto a white page with code 0 gives the image the preview must equal;
    // the blank copy checks that something was drawn at all.
    VoucherRenderer(templates() + TicketTemplateFileName(k1_)).render(expected, 0);
    EXPECT_NE(page, blank) << "the preview draws the template";
    EXPECT_EQ(page, expected) << "the template drawn with the code 0000000000000";
}

// Runs each TicketPrintScreenTest once per database backend.
QUORVANE_INSTANTIATE_BACKENDS(TicketPrintScreenTest);

}  // namespace
}  // namespace quorvane

#include "frmOR_TicketPrint_test.moc"
