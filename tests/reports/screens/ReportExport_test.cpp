/*
 * Tests exporting a report grid to a workbook. The fixture points HOME and XDG_CONFIG_HOME at a
 * temporary folder, so DefaultPathExport() resolves inside it and every export can be listed and
 * removed afterwards. VoucherReport builds a three-row grid with one pinned totals row and
 * overrides exportGrid() to call ExportReportGrid, keeping the returned path. Each test registers
 * its expected dialogs with ScriptedDialogs before triggering the Export toolbar action. It then
 * checks the folder, the report's enabled state, and the sheet XML read back from the workbook
 * with unzip.
 */
#include "reports/screens/ReportExport.h"

#include "core/DocumentFolders.h"
#include "support/PlacedText.h"
#include "support/ScriptedDialogs.h"
#include "ui/ReportForm.h"
#include "ui/ReportGrid.h"
#include "ui/frmAP_ModWait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

// A report of three vouchers with a totals row pinned under the captions.
class VoucherReport : public ReportForm {
public:
    // The totals row is pinned before any query, so setTable() in runQuery() fills the rows below
    // it, and the export writes it right under the captions (row 8).
    VoucherReport() : ReportForm(Design{u"D9-測試報表"_s}) { flxMain()->setPinnedRowCount(1); }

    void runQuery() override {
        // Each column gives a caption, then optionally a cell type, alignment, sort kind and
        // display format; the company column keeps the defaults.
        ReportTable table({
            {u"票卷流水號"_s, CellType::Integer, Qt::AlignRight, SortKind::Numeric,
             u"0000000000"_s},
            {u"公司名稱"_s},
            {u"票卷價格"_s, CellType::Integer, Qt::AlignRight, SortKind::Numeric, u"###,##0"_s},
        });
        // Prices 1000 + 500 + 1000 make the 2,500 pinned below, and the three rows make the count
        // of 3.
        table.appendRow({42, u"大同百貨"_s, 1000});
        table.appendRow({7, u"岷澐商行"_s, 500});
        table.appendRow({108, u"大同百貨"_s, 1000});
        flxMain()->setTable(std::move(table));
        // The pinned totals are set as display text, not computed; the export still has to write
        // "2,500" as the number 2500.
        flxMain()->setPinnedText(0, 0, u"3"_s);
        flxMain()->setPinnedText(0, 2, u"2,500"_s);
    }

    // Stays empty unless an export returns a path; the tests read empty as "nothing written".
    QString exported;

    void exportGrid() override {
        // Passes the title, a single line, a list of lines and a procedure name; the name
        // reappears in the exception text when the export fails. The single line lands in A2 and
        // the list follows, so the issuer line reaches A4.
        exported =
            ExportReportGrid(*this, designTitle(),
                             {u"契約編號：K1"_s, {{u"契約編號：K1"_s}, {u"發行業者：大同百貨"_s}}},
                             u"subConverExcel"_s);
    }
};

// The user's documents folder is a temporary one, so exports land there.
class ReportExport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        // Both variables are saved before being overridden, so TearDown can put them back for
        // later tests.
        savedHome_ = qgetenv("HOME");
        savedConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home_.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(u".config"_s)));
    }
    void TearDown() override {
        qputenv("HOME", savedHome_);
        qputenv("XDG_CONFIG_HOME", savedConfig_);
    }

    static QStringList ExportedFiles() {
        // Hidden files are listed too, so a leftover temporary or lock file also fails the "only
        // one file" and "no file" checks.
        return QDir(DefaultPathExport()).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir home_;
    QByteArray savedHome_;
    QByteArray savedConfig_;
    ScriptedDialogs dialogs_;
    VoucherReport report_;
};

QString CellXml(const QString& sheetXml, const QString& reference) {
    // The closing quote after the reference keeps "A1" from matching "A10". The non-greedy body
    // stops at the first "</c>". A missing cell gives an empty string.
    const QRegularExpression cell(u"<c r=\""_s + reference + u"\"[^>]*(/>|>.*?</c>)"_s);
    return cell.match(sheetXml).captured(0);
}

// A numeric cell's value.
QString NumberIn(const QString& sheetXml, const QString& reference) {
    // Empty when the cell is missing or has no <v> element.
    return QRegularExpression(u"<v>([^<]*)</v>"_s).match(CellXml(sheetXml, reference)).captured(1);
}

TEST_F(ReportExport, WritesTheGridAsShownIntoTheExportFolderAndOpensIt) {
    report_.runQuery();
    // Sorted by the serial, descending, as a second header click leaves it.
    report_.flxMain()->gridModel()->sort(0, Qt::DescendingOrder);
    const QString folder = DefaultPathExport();
    // Shows the environment override took effect before anything is written.
    EXPECT_TRUE(folder.startsWith(home_.path())) << folder.toStdString();
    dialogs_.expectOpenFile(folder + u"D9-測試報表 "_s).containing();
    dialogs_.expectMessage(Dialogs::Icon::Information, u"列印"_s, u"Excel轉檔列印結束"_s);

    report_.toolbarAction(u"Export"_s)->trigger();

    ASSERT_FALSE(report_.exported.isEmpty());
    EXPECT_EQ(ExportedFiles(), QStringList{QFileInfo(report_.exported).fileName()});
    // The exported file must carry read permission for others.
    EXPECT_TRUE(QFileInfo(report_.exported).permissions() & QFileDevice::ReadOther);
    EXPECT_TRUE(report_.isEnabled());
    const QString sheet =
        test::RunTool(u"unzip"_s, {u"-p"_s, report_.exported, u"xl/worksheets/sheet1.xml"_s});
    EXPECT_TRUE(CellXml(sheet, u"A1"_s).contains(u"D9-測試報表"_s));
    EXPECT_TRUE(CellXml(sheet, u"A2"_s).contains(u"契約編號：K1"_s));
    EXPECT_TRUE(CellXml(sheet, u"A4"_s).contains(u"發行業者：大同百貨"_s));
    // Captions in row 7 (without the sort arrow), the totals row in row 8, then the rows in
    // the order shown, as numbers.
    EXPECT_TRUE(CellXml(sheet, u"A7"_s).contains(u"票卷流水號<"_s));
    EXPECT_EQ(NumberIn(sheet, u"C8"_s), u"2500"_s);
    // Descending by serial: 108, 42, 7 follow the totals row in the order shown, not the insertion
    // order 42, 7, 108.
    EXPECT_EQ(NumberIn(sheet, u"A9"_s), u"108"_s);
    EXPECT_EQ(NumberIn(sheet, u"A10"_s), u"42"_s);
    EXPECT_EQ(NumberIn(sheet, u"A11"_s), u"7"_s);
}

// No runQuery(), so the grid has no data rows.
TEST_F(ReportExport, AGridWithoutDataIsRefusedAndNothingIsWritten) {
    dialogs_.expectMessage(Dialogs::Icon::Warning, u"列印"_s, u"無資料，無法列印！"_s);
    report_.toolbarAction(u"Export"_s)->trigger();
    EXPECT_TRUE(report_.exported.isEmpty());
    EXPECT_TRUE(ExportedFiles().isEmpty());
}

TEST_F(ReportExport, AFolderThatCannotBeMadeIsAFailureNamingIt) {
    report_.runQuery();
    // A file where the export folder belongs: the folder cannot be created.
    const QString folder = QDir::cleanPath(DefaultPathExport());
    // The parent is created first, so only the last level fails: a plain file already sits at its
    // name.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dialogs_.expectException(Answer::Exit, u"無法建立匯出資料夾"_s);

    report_.toolbarAction(u"Export"_s)->trigger();

    EXPECT_TRUE(report_.exported.isEmpty());
    ASSERT_EQ(dialogs_.records().size(), 1u);
    // "subConverExcel" is the procedure name that exportGrid() passes to ExportReportGrid.
    EXPECT_TRUE(dialogs_.records()[0].text.contains(u"例外程序：\tsubConverExcel"_s));
    EXPECT_TRUE(dialogs_.records()[0].text.contains(QDir::toNativeSeparators(folder)));
    EXPECT_TRUE(report_.isEnabled());
}

TEST_F(ReportExport, CancelInTheWaitDialogLeavesNoFile) {
    report_.runQuery();
    // The operator presses Cancel as soon as the wait dialog takes events.
    QTimer::singleShot(0, &report_, [this] {
        for (auto* wait : report_.findChildren<frmAP_ModWait*>()) {
            wait->CancelJob = true;
        }
    });
    dialogs_.expectMessage(Dialogs::Icon::Information, u"列印"_s, u"已取消匯出，未產生任何檔案"_s);

    report_.toolbarAction(u"Export"_s)->trigger();

    EXPECT_TRUE(report_.exported.isEmpty());
    // A cancelled export must not leave a partial workbook in the folder.
    EXPECT_TRUE(ExportedFiles().isEmpty());
    EXPECT_TRUE(report_.isEnabled());
}

}  // namespace
}  // namespace quorvane
