/*
 * Tests the voucher-issue report screen, and the task audit report, against every database
 * backend. SetUp installs the field lookups, seeds two issuers with one voucher sample each, and
 * prints K1's vouchers 42 to 45 (45 nullified) and T0012's voucher 300 at one fixed time. It then
 * opens frmRP_TicketPrint with a settings file in a temporary folder. Tests set criteria in the
 * screen's fields, press F5 to query, and check the window title built by caption(), the count,
 * the pinned totals row and individual cells. They register each expected dialog with
 * ScriptedDialogs beforehand. The export test also reads the workbook back with unzip and through
 * LibreOffice's CSV conversion.
 */
#include "reports/screens/frmRP_TicketPrint.h"

#include "core/DocumentFolders.h"
#include "core/Settings.h"
#include "reports/screens/frmRP_TicketTask.h"
#include "support/ActivateReport.h"
#include "support/Fixtures.h"
#include "support/PlacedText.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"
#include "ui/FieldLookups.h"
#include "ui/ReportGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

using test::AddIssuer;
using test::AddSample;

const QString kDesign = u"D3-票卷發行查詢報表"_s;

// A printed voucher with its check code and print time, live or nullified.
void AddVoucher(Database& db, const QString& sample, qint64 serial, qint64 checkCode,
                const QDateTime& printed, bool active = true) {
    // The serial fills both NoTicket and NoItem. A live voucher gets typed NULLs for the nullify
    // columns. A nullified one gets user SUPER and a nullify time one day after printing.
    db.ConnExecute(Statement(
        u"INSERT INTO OR_TicketPrint (NoTicket, NoTicketForm, NoItem, NoTicketCheck, Active, "
        u"IdUserPrint, TimePrint, IdUserNullify, TimeNullify) VALUES (?, ?, ?, ?, ?, 'CLERK', ?, "
        u"?, ?)"_s,
        {serial, sample, serial, checkCode, active ? 1 : 0, printed,
         active ? QVariant(QMetaType::fromType<QString>()) : QVariant(u"SUPER"_s),
         active ? QVariant(QMetaType::fromType<QDateTime>()) : QVariant(printed.addDays(1))}));
}

// K1-001 (1,500 a voucher, guarantee period 2024/02/01 to 2025/01/31): 42 with check code 42,
// 43, 44 and the nullified 45; T0012-001 (800): 300.
class TicketPrintScreenTest : public test::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        // Installed before any screen is built and removed in TearDown after the screen is gone.
        InstallFieldLookups(db());
        // The tax id 23456789 shows up in the exported CSV row.
        AddIssuer(db(), u"K1"_s, u"晨曦百貨股份有限公司"_s, u"23456789"_s);
        AddIssuer(db(), u"T0012"_s, u"福泰餐飲股份有限公司"_s);
        const QString k1 = AddSample(db(), u"K1"_s, 1, 1500);
        db().ConnExecute(
            Statement(u"UPDATE OR_TicketForm SET NameTicket = '百貨商品禮券', "
                      u"DateBeginning = '2024/02/01', DateEnd = '2025/01/31' "
                      u"WHERE NoTicketForm = ?"_s,
                      {k1}));
        const QDateTime printed(QDate(2024, 3, 5), QTime(14, 30, 5));
        AddVoucher(db(), k1, 42, 42, printed);
        // Long check codes sit beside voucher 42's code 42, whose display must be padded to 13
        // digits.
        AddVoucher(db(), k1, 43, 4300000000043LL, printed);
        AddVoucher(db(), k1, 44, 4400000000044LL, printed);
        // Voucher 45 is nullified, so it is only listed once the include checkbox is ticked.
        AddVoucher(db(), k1, 45, 4500000000045LL, printed, false);
        AddVoucher(db(), AddSample(db(), u"T0012"_s, 1, 800), 300, 300, printed);
        open();
    }
    void TearDown() override {
        screen_.reset();
        RemoveFieldLookups();
        BackendTest::TearDown();
    }

    void open() {
        screen_ = std::make_unique<frmRP_TicketPrint>(db(), settings_);
        test::ActivateReport(screen_.get());
    }
    QLineEdit* field(const QString& name) { return screen_->findChild<QLineEdit*>(name); }
    QLineEdit* contract() { return field(u"txtNoContract"_s); }
    QLabel* name() { return screen_->findChild<QLabel*>(u"sspNameCompany"_s); }
    QCheckBox* includeInActive() { return screen_->findChild<QCheckBox*>(u"sscIncludeInActive"_s); }
    ReportGrid* grid() { return screen_->flxMain(); }
    void query() { QTest::keyClick(grid(), Qt::Key_F5); }
    // Builds the title expected after a query. For example, caption(name, 4, "5,300") gives the
    // design, the name, "查詢共 4 筆票卷紀錄", "小計發行 $5,300" and a closing ". ".
    QString caption(const QString& name, int rows, const QString& total) {
        return kDesign + u"："_s + name + u"／查詢共 %1 筆票卷紀錄／小計發行 $"_s.arg(rows) +
               total + u". "_s;
    }

    QTemporaryDir folder_;
    // folder_ is declared first, so it exists when the settings path is built from it.
    SettingsStore settings_{folder_.filePath(u"settings.ini"_s)};
    ScriptedDialogs dialogs_;
    std::unique_ptr<frmRP_TicketPrint> screen_;
};

TEST_P(TicketPrintScreenTest, QueryListsTheVouchersWithTheirTotalsPinnedAndTheCaptionSaysSo) {
    ASSERT_NE(contract(), nullptr);
    EXPECT_EQ(contract()->maxLength(), 15);
    EXPECT_EQ(name()->text(), u"（所有發行業者）"_s);
    EXPECT_EQ(screen_->windowTitle(), kDesign);
    // Prepared: no columns yet, the captions' row and the totals row.
    EXPECT_EQ(grid()->rows(), 2);
    // Columns are created by the query; before it the grid has the two fixed rows only.
    EXPECT_EQ(grid()->cols(), 0);
    // The screen's focus is the contract number's.
    screen_->setFocus();
    // Focus given to the screen is passed on to the contract field.
    EXPECT_EQ(QApplication::focusWidget(), contract());

    query();
    // Live vouchers only: three of K1 at 1,500 plus one of T0012 at 800 make 4 rows and 4,500 +
    // 800 = 5,300.
    EXPECT_EQ(screen_->windowTitle(), caption(u"（所有發行業者）"_s, 4, u"5,300"_s));
    EXPECT_EQ(screen_->rowCount(), 4);
    EXPECT_EQ(screen_->faceValueTotal(), 5300);
    EXPECT_EQ(grid()->fixedRows(), 2);
    EXPECT_EQ(grid()->cols(), 17);
    EXPECT_EQ(grid()->textMatrix(0, 0), u"查詢項次"_s);
    // The pinned totals row holds the count in the item column and the face-value total in column
    // 8.
    EXPECT_EQ(grid()->textMatrix(1, 0), u"4"_s);
    EXPECT_EQ(grid()->textMatrix(1, 8), u"5,300"_s);
    EXPECT_EQ(grid()->textMatrix(2, 5), u"2024/02/01"_s);
    EXPECT_EQ(grid()->textMatrix(2, 10), u"0000000042"_s);
    // Serials are padded to 10 digits and check codes to 13, so check code 42 shows as
    // 0000000000042.
    EXPECT_EQ(grid()->textMatrix(2, 11), u"0000000000042"_s);
    EXPECT_EQ(grid()->textMatrix(2, 14), u"2024/03/05 14:30:05"_s);
    // Rows 2 to 5 hold serials 42, 43, 44 and 300, so row 5 is T0012's voucher.
    EXPECT_EQ(grid()->textMatrix(5, 4), u"T0012"_s);
    // The item number stays in view sideways.
    EXPECT_EQ(grid()->frozenColumns(), 1);
    ASSERT_NE(grid()->frozenView(), nullptr);
    EXPECT_TRUE(grid()->frozenView()->isVisible());
    // The frozen view is exactly the width of the item-number column it keeps in place.
    EXPECT_EQ(grid()->frozenView()->width(), grid()->columnWidth(0));
    EXPECT_NEAR(grid()->columnWidthTwips(1), 2150, 15);

    // With the nullified vouchers: they are listed, marked and counted.
    includeInActive()->setChecked(true);
    query();
    // Adding nullified voucher 45 gives 5 rows and 5,300 + 1,500 = 6,800.
    EXPECT_EQ(screen_->windowTitle(), caption(u"（所有發行業者）"_s, 5, u"6,800"_s));
    EXPECT_EQ(grid()->textMatrix(1, 0), u"5"_s);
    EXPECT_EQ(grid()->textMatrix(1, 8), u"6,800"_s);
    // Sorted by serial, 45 now sits in row 5 ahead of 300. Column 12 marks it nullified and column
    // 15 names who nullified it.
    EXPECT_EQ(grid()->textMatrix(5, 10), u"0000000045"_s);
    EXPECT_EQ(grid()->textMatrix(5, 12), u"作廢"_s);
    EXPECT_EQ(grid()->textMatrix(5, 15), u"SUPER"_s);
}

TEST_P(TicketPrintScreenTest, ARefusedCriterionIsWarnedAndFocusedAndNothingIsListed) {
    struct Case {
        QString contract;
        QString first;
        QString last;
        QString field;
        QString warning;
        QString name;
    };
    // The three cases are: an unknown contract; a first serial that is not all digits under a
    // valid contract; and, with no contract, a first serial with an empty last serial, which
    // refuses the last-serial field.
    const Case cases[] = {
        {u"K9"_s, u"42"_s, u"44"_s, u"txtNoContract"_s, u"「契約編號」輸入不正確，請重新輸入"_s,
         QString()},
        {u"K1"_s, u"4A"_s, u"44"_s, u"txtNoTicketBeginning"_s,
         u"「票卷流水號（首）」輸入不正確，請重新輸入"_s, u"晨曦百貨股份有限公司"_s},
        {QString(), u"42"_s, QString(), u"txtNoTicketEnd"_s,
         u"「票卷流水號（尾）」輸入不正確，請重新輸入"_s, u"（所有發行業者）"_s},
    };
    // A successful query first, so each refused query must clear a filled grid back to no columns
    // and two rows.
    query();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        contract()->setText(c.contract);
        field(u"txtNoTicketBeginning"_s)->setText(c.first);
        field(u"txtNoTicketEnd"_s)->setText(c.last);
        // Focus is moved away, so the check below proves the screen itself focuses the refused
        // field.
        grid()->setFocus();
        dialogs_.expectMessage(Dialogs::Icon::Warning, u"查詢"_s, c.warning);
        query();
        EXPECT_EQ(screen_->rowCount(), 0);
        EXPECT_EQ(grid()->cols(), 0);
        EXPECT_EQ(grid()->rows(), 2);
        EXPECT_EQ(screen_->windowTitle(), caption(c.name, 0, u"0"_s));
        EXPECT_EQ(QApplication::focusWidget(), field(c.field));
        // The refused field's whole text is selected, ready to be retyped.
        EXPECT_EQ(field(c.field)->selectedText(), field(c.field)->text());
    }
    // Every scripted warning was consumed, one per case.
    EXPECT_EQ(dialogs_.pending(), 0u);
}

TEST_P(TicketPrintScreenTest, AReversedSerialRangeIsListedAndShownTheRightWayRound) {
    field(u"txtNoTicketBeginning"_s)->setText(u"44"_s);
    // The end serial is given with leading zeros and is lower than the start.
    field(u"txtNoTicketEnd"_s)->setText(u"0000000042"_s);
    query();
    // Serials 42 to 44 after swapping; 45 is nullified and 300 is out of range, so 3 rows.
    EXPECT_EQ(screen_->rowCount(), 3);
    // The fields are rewritten in order, without the leading zeros.
    EXPECT_EQ(field(u"txtNoTicketBeginning"_s)->text(), u"42"_s);
    EXPECT_EQ(field(u"txtNoTicketEnd"_s)->text(), u"44"_s);
    EXPECT_EQ(grid()->textMatrix(2, 10), u"0000000042"_s);
    EXPECT_EQ(grid()->textMatrix(4, 10), u"0000000044"_s);
}

TEST_P(TicketPrintScreenTest, ThePickedContractMovesOnAndIsThereAgainAfterAReopen) {
    contract()->setFocus();
    dialogs_.expectSelection(QString(), {u"福泰餐飲股份有限公司"_s}, {u"T0012"_s});
    QTest::keyClick(contract(), Qt::Key_Return);
    EXPECT_EQ(contract()->text(), u"T0012"_s);
    EXPECT_EQ(name()->text(), u"福泰餐飲股份有限公司"_s);
    // After a pick, focus moves on to the first-serial field.
    EXPECT_EQ(QApplication::focusWidget(), field(u"txtNoTicketBeginning"_s));
    query();
    EXPECT_EQ(screen_->windowTitle(), caption(u"福泰餐飲股份有限公司"_s, 1, u"800"_s));

    screen_->close();
    // This screen keeps its contract under a different settings key from the quota report.
    EXPECT_EQ(settings_.GetRecentNoContractTicketPrint(), u"T0012"_s);
    open();
    EXPECT_EQ(contract()->text(), u"T0012"_s);
    EXPECT_EQ(name()->text(), u"福泰餐飲股份有限公司"_s);
}

TEST_P(TicketPrintScreenTest, DatesComeFromThePickerAndTheKeysDoWhatTheySay) {
    // The buttons open the date picker; Enter on a text that is no date opens it too, and the
    // text stays when nothing is picked.
    dialogs_.expectDate(u"2024/03/05"_s);
    QTest::mouseClick(screen_->findChild<QPushButton*>(u"cmdSelectDateBeginning"_s),
                      Qt::LeftButton);
    EXPECT_EQ(field(u"txtDate1"_s)->text(), u"2024/03/05"_s);
    field(u"txtDate2"_s)->setText(u"2024/13/01"_s);
    field(u"txtDate2"_s)->setFocus();
    // An empty date scripts the picker as closed without a pick.
    dialogs_.expectDate(QString());
    QTest::keyClick(field(u"txtDate2"_s), Qt::Key_Return);
    EXPECT_EQ(field(u"txtDate2"_s)->text(), u"2024/13/01"_s);
    // Enter still moves focus on to the next control, the checkbox.
    EXPECT_EQ(QApplication::focusWidget(), includeInActive());
    // A date that is no date sets no date filter, without a message.
    query();
    // The unparsable end date is ignored, so all 4 live vouchers are listed.
    EXPECT_EQ(screen_->rowCount(), 4);
    dialogs_.expectDate(u"2024/03/04"_s);
    QTest::mouseClick(screen_->findChild<QPushButton*>(u"cmdSelectDateEnd"_s), Qt::LeftButton);
    query();
    // Every voucher was printed on 2024/03/05, so an end date of 2024/03/04 leaves none.
    EXPECT_EQ(screen_->rowCount(), 0);

    // Export without data, Print, Escape.
    dialogs_.expectMessage(Dialogs::Icon::Warning, u"列印"_s, u"無資料，無法列印！"_s);
    QTest::keyClick(grid(), Qt::Key_F7);
    screen_->toolbarAction(u"Print"_s)->trigger();
    // Four dialogs so far: three date pickers and the refused export's warning; Print added none.
    EXPECT_EQ(dialogs_.records().size(), 4u);
    QTest::keyClick(grid(), Qt::Key_Escape);
    EXPECT_FALSE(screen_->isVisible());
}

TEST_P(TicketPrintScreenTest, ALongReportIsShownWholeAndAFailurePartWayLeavesNoShorterList) {
    // Z9: 450 vouchers, more than the first screen's part; ZZ, listed after them, holds a
    // guarantee period that is no date.
    AddIssuer(db(), u"Z9"_s, u"長清單公司"_s);
    // 450 vouchers from serial 1001 to 1450 at 10 each add 4,500 to the 5,300, making 9,800 over
    // 454 rows.
    test::PrintVouchers(db(), AddSample(db(), u"Z9"_s, 1, 10), 1001, 450);
    query();
    EXPECT_EQ(screen_->rowCount(), 454);
    EXPECT_EQ(grid()->gridModel()->dataRowCount(), 454);
    EXPECT_EQ(grid()->textMatrix(1, 0), u"454"_s);
    EXPECT_EQ(grid()->textMatrix(1, 8), u"9,800"_s);
    EXPECT_EQ(screen_->windowTitle(), caption(u"（所有發行業者）"_s, 454, u"9,800"_s));
    // Item numbers count by serial among every voucher listed: T0012's 300 is the fourth.
    EXPECT_EQ(grid()->textMatrix(5, 10), u"0000000300"_s);
    EXPECT_EQ(grid()->textMatrix(5, 0), u"4"_s);
    // Rows 2 to 455 hold the 454 vouchers, so row 455 is the last, serial 1450, with item number
    // 454.
    EXPECT_EQ(grid()->textMatrix(455, 10), u"0000001450"_s);
    EXPECT_EQ(grid()->textMatrix(455, 0), u"454"_s);
    EXPECT_TRUE(screen_->isEnabled());

    AddIssuer(db(), u"ZZ"_s, u"日期錯誤公司"_s);
    const QString wrong = AddSample(db(), u"ZZ"_s, 1, 10);
    db().ConnExecute(Statement(
        u"UPDATE OR_TicketForm SET DateBeginning = '明年' WHERE NoTicketForm = ?"_s, {wrong}));
    // Serial 2001 sorts after all of Z9's vouchers, so the bad date is reached only after earlier
    // rows were read.
    test::PrintVouchers(db(), wrong, 2001, 1);
    // The exception names both the report field and the offending value.
    dialogs_.expectException(Answer::Exit, u"報表欄位「信託保證期間起」的值「明年」不是日期"_s);
    query();
    EXPECT_EQ(screen_->rowCount(), 0);
    // The grid drops back to its prepared state instead of showing the rows read before the
    // failure.
    EXPECT_EQ(grid()->rows(), 2);
    EXPECT_EQ(grid()->cols(), 0);
    EXPECT_EQ(screen_->windowTitle(), caption(u"（所有發行業者）"_s, 0, u"0"_s));
    EXPECT_TRUE(screen_->isEnabled());
    // The test also requires db().openUnits() to be 0 after the failure.
    EXPECT_EQ(db().openUnits(), 0);
}

// The exported workbook, read back from its sheet and as LibreOffice Calc shows it.
TEST_P(TicketPrintScreenTest, TheExportShowsSerialsCheckCodesAndTheGuaranteePeriodAsTheReportDoes) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    // The same HOME and XDG_CONFIG_HOME override as the export fixture, so DefaultPathExport()
    // points into home.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u".config"_s)));
    // Called once the workbook path is known, so later tests see the original environment.
    const auto restore = [&] {
        qputenv("HOME", savedHome);
        qputenv("XDG_CONFIG_HOME", savedConfig);
    };

    contract()->setText(u"K1"_s);
    field(u"txtNoTicketBeginning"_s)->setText(u"42"_s);
    field(u"txtNoTicketEnd"_s)->setText(u"45"_s);
    includeInActive()->setChecked(true);
    query();
    ASSERT_EQ(screen_->rowCount(), 4);
    dialogs_.expectOpenFile(DefaultPathExport() + kDesign + u" "_s).containing();
    dialogs_.expectMessage(Dialogs::Icon::Information, u"列印"_s, u"Excel轉檔列印結束"_s);
    QTest::keyClick(grid(), Qt::Key_F7);
    ASSERT_EQ(dialogs_.records().size(), 2u);
    // The first record is the open-file request, whose text is the workbook's path.
    const QString workbook = dialogs_.records().front().text;
    restore();
    ASSERT_TRUE(QFileInfo::exists(workbook)) << workbook.toStdString();

    const QString sheet =
        test::RunTool(u"unzip"_s, {u"-p"_s, workbook, u"xl/worksheets/sheet1.xml"_s});
    const QString styles = test::RunTool(u"unzip"_s, {u"-p"_s, workbook, u"xl/styles.xml"_s});
    const auto cell = [&sheet](const QString& reference) {
        // The closing quote after the reference keeps "K9" from matching "K90".
        return QRegularExpression(u"<c r=\""_s + reference + u"\"[^>]*(/>|>.*?</c>)"_s)
            .match(sheet)
            .captured(0);
    };
    // The number format of a cell, through its style.
    const auto format = [&](const QString& reference) {
        // A cell without an s attribute yields an empty capture, and toInt() turns that into style
        // 0.
        const int style =
            QRegularExpression(u"s=\"(\\d+)\""_s).match(cell(reference)).captured(1).toInt();
        const QString xfs =
            QRegularExpression(u"<cellXfs[^>]*>(.*?)</cellXfs>"_s).match(styles).captured(1);
        // Walks every <xf> in cellXfs and keeps the numFmtId of the one at the style's index. For
        // example, s="3" picks the fourth <xf>.
        auto each = QRegularExpression(u"<xf [^>]*?numFmtId=\"(\\d+)\""_s).globalMatch(xfs);
        QString id;
        for (int index = 0; each.hasNext(); ++index) {
            const QString numFmt = each.next().captured(1);
            if (index == style) {
                id = numFmt;
            }
        }
        // Only custom formats have a <numFmt> entry; a built-in id finds none and gives an empty
        // string. The &quot; entities are turned back into quotes so the result compares with
        // plain text.
        return QRegularExpression(u"<numFmt numFmtId=\""_s + id + u"\" formatCode=\"([^\"]*)\""_s)
            .match(styles)
            .captured(1)
            .replace(u"&quot;"_s, u"\""_s);
    };

    // The report's lines, the captions, the totals row, then the vouchers as numbers with the
    // report's formats.
    EXPECT_TRUE(cell(u"A1"_s).contains(kDesign));
    EXPECT_TRUE(cell(u"A2"_s).contains(
        u"發行業者：晨曦百貨股份有限公司　票卷區間：42 ～ 45　包含作廢票卷"_s));
    EXPECT_TRUE(cell(u"A3"_s).contains(u"契約編號：K1"_s));
    EXPECT_TRUE(cell(u"A4"_s).contains(u"發行業者：晨曦百貨股份有限公司"_s));
    EXPECT_TRUE(cell(u"A5"_s).contains(u"票卷區間：42 ～ 45"_s));
    EXPECT_TRUE(cell(u"A6"_s).contains(u"本查詢包含已作廢票卷"_s));
    // Column K is index 10, the serial column, in caption row 7.
    EXPECT_TRUE(cell(u"K7"_s).contains(u"票卷流水號"_s));
    EXPECT_TRUE(cell(u"A8"_s).contains(u"<v>4</v>"_s));
    // Row 8 is the totals row: 4 vouchers including the nullified one, at 1,500 each, make 6000.
    EXPECT_TRUE(cell(u"I8"_s).contains(u"<v>6000</v>"_s));
    struct Case {
        QString cell;
        QString value;
        QString format;
    };
    // Row 9 is voucher 42 and row 12 is voucher 45. Dates are spreadsheet day serials: 45323 is
    // 2024/02/01, 45688 is 2025/01/31, and 45356.60… is 2024/03/05 14:30:05. Q12 is 45's nullify
    // time, one day later.
    const Case cases[] = {
        {u"K9"_s, u"<v>42</v>"_s, u"0000000000"_s},
        {u"L9"_s, u"<v>42</v>"_s, u"0000000000000"_s},
        {u"F9"_s, u"<v>45323</v>"_s, u"[$-404]emmdd;@"_s},
        {u"G9"_s, u"<v>45688</v>"_s, u"[$-404]emmdd;@"_s},
        {u"O9"_s, u"<v>45356.60"_s, u"yyyy/mm/dd HH:MM:SS"_s},
        {u"Q12"_s, u"<v>45357.60"_s, u"yyyy/mm/dd HH:MM:SS"_s},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(cell(c.cell).contains(c.value)) << cell(c.cell).toStdString();
        EXPECT_EQ(format(c.cell), c.format) << c.cell.toStdString();
    }

    // As the spreadsheet shows it: serials and check codes with their leading zeros, the
    // guarantee period as dates of the Republic of China era, the times in full.
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    // The test fails rather than skips when soffice cannot be found.
    ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice is not installed";
    // A user profile inside folder_ keeps the conversion from using or changing any existing
    // profile.
    const QString profile = QUrl::fromLocalFile(folder_.filePath(u"profile"_s)).toString();
    QTemporaryDir out;
    test::RunTool(
        soffice, {u"--headless"_s, u"-env:UserInstallation="_s + profile, u"--convert-to"_s,
                  u"csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"_s, u"--outdir"_s,
                  out.path(), workbook});
    // The converter names its output after the workbook's base name with a .csv suffix.
    QFile csv(out.filePath(QFileInfo(workbook).completeBaseName() + u".csv"_s));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n');
    // Line index 8 is sheet row 9, the first voucher.
    ASSERT_GE(lines.size(), 9);
    // 1130201 is 2024/02/01 with the era year 2024 − 1911 = 113. The status column is empty for a
    // live voucher, and so are both nullify columns.
    EXPECT_EQ(lines.at(8).trimmed(),
              u"1,K1-001,23456789,晨曦百貨股份有限公司,K1,1130201,1140131,百貨商品禮券,1500,42,"
              u"0000000042,0000000000042,,CLERK,2024/03/05 14:30:05,,"_s);
}

TEST_P(TicketPrintScreenTest, TheTaskReportListsThePrintRuns) {
    // One print task for K1-001 covering serials 42 to 45; SQL default numbering is expected to
    // give it id 1.
    db().ConnExecute(
        Statement(u"INSERT INTO ST_TicketTask (IdUser, NoTicketForm, "
                  u"NoTicketBeginning, NoTicketEndOriginal, TimeTaskStart) "
                  u"VALUES ('CLERK', 'K1-001', 42, 45, ?)"_s,
                  {QDateTime(QDate(2024, 3, 5), QTime(14, 30))}));
    // All four K1 vouchers, nullified 45 included, are tied to task 1, which gives the count of 4
    // in columns 18 and 19.
    db().ConnExecute(
        Statement(u"UPDATE OR_TicketPrint SET IdTicketTask = 1, StatePrintJob = "
                  u"'aborted' WHERE NoTicketForm = 'K1-001'"_s));
    frmRP_TicketTask tasks(db());
    test::ActivateReport(&tasks);
    EXPECT_EQ(tasks.windowTitle(), u"D4-票卷作業稽核查詢"_s);
    EXPECT_NE(tasks.findChild<QWidget*>(u"ssfCriteria"_s), nullptr);
    dialogs_.expectMessage(Dialogs::Icon::Warning, u"列印"_s, u"無資料，無法列印！"_s);
    // F7 before F5: the export is refused while nothing is listed.
    QTest::keyClick(tasks.flxMain(), Qt::Key_F7);
    QTest::keyClick(tasks.flxMain(), Qt::Key_F5);
    // Unlike the voucher screen, this title does not change after a query.
    EXPECT_EQ(tasks.windowTitle(), u"D4-票卷作業稽核查詢"_s);
    ASSERT_EQ(tasks.flxMain()->rows(), 2);
    EXPECT_EQ(tasks.flxMain()->textMatrix(0, 0), u"作業編號"_s);
    EXPECT_EQ(tasks.flxMain()->textMatrix(1, 0), u"1"_s);
    EXPECT_EQ(tasks.flxMain()->textMatrix(1, 3), u"2024/03/05 14:30:00"_s);
    EXPECT_EQ(tasks.flxMain()->textMatrix(1, 7), u"晨曦百貨股份有限公司"_s);
    EXPECT_EQ(tasks.flxMain()->textMatrix(1, 8), u"0000000042"_s);
    EXPECT_EQ(tasks.flxMain()->textMatrix(0, 18), u"列印張數"_s);
    EXPECT_EQ(tasks.flxMain()->textMatrix(1, 18), u"4"_s);
    EXPECT_EQ(tasks.flxMain()->textMatrix(1, 19), u"4"_s);
    QTest::keyClick(tasks.flxMain(), Qt::Key_Escape);
    EXPECT_FALSE(tasks.isVisible());
}

// Runs each test once per database backend.
QUORVANE_INSTANTIATE_BACKENDS(TicketPrintScreenTest);

}  // namespace
}  // namespace quorvane
