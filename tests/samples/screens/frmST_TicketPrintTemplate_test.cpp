/*
 * Drives the ticket print template screen through real key presses, mouse clicks and scripted
 * dialog answers, then checks what the widgets show and what reaches the database.
 * TemplateScreenTest builds one screen per test with open() and keeps it in screen_. The helpers
 * find widgets by object name, type over a field's whole text, and map a box name to its list row.
 * Saved values are read back through a separate TemplateLayouts, so they reflect the database
 * rather than the screen. Each dialog expectation is queued on dialogs_ before the key or click
 * that raises that dialog.
 */
#include "samples/screens/frmST_TicketPrintTemplate.h"

#include "core/CurrentUser.h"
#include "documents/rules/TemplateLayouts.h"
#include "support/Fixtures.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"
#include "ui/FieldKinds.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quorvane {
namespace {

// Caption with no box selected; after a row is chosen the screen appends "：<description>（<mode>）",
// as the click and save tests show.
const QString kTitle = QStringLiteral("E5-票卷範本格式設定");

class TemplateScreenTest : public test::BackendTest {
protected:
    // Base setup runs first so db() exists before the signed-in user is set to the clerk and
    // SetLastTypedLength is reset to 0 for this test.
    void SetUp() override {
        BackendTest::SetUp();
        SetCurrentUser(test::kClerk);
        SetLastTypedLength(0);
    }
    // The screen was built on db(), so it is destroyed before the backend fixture tears the
    // database down.
    void TearDown() override {
        screen_.reset();
        BackendTest::TearDown();
    }

    // Replaces any earlier screen and waits until the window is exposed, so later mouse clicks
    // land on painted widgets; a timeout is recorded with EXPECT and the test carries on.
    frmST_TicketPrintTemplate& open() {
        screen_ = std::make_unique<frmST_TicketPrintTemplate>(db());
        screen_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen_.get()));
        return *screen_;
    }
    // A missing child is reported with its object name, but nullptr is still returned and helpers
    // such as fontName and checked dereference it, so the name must exist on the screen.
    template <typename T>
    T* child(const QString& name) {
        T* found = screen_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QLineEdit* field(const QString& name) { return child<QLineEdit>(name); }
    QComboBox* combo(const QString& name) { return child<QComboBox>(name); }
    // Toolbar actions come from the screen's own lookup rather than findChild, because the tests
    // use the action names, not object names.
    QAction* key(const QString& name) { return screen_->toolbarAction(name); }
    QString fontName() { return child<QLabel>(QStringLiteral("sspFontName"))->text(); }
    bool checked(const QString& name) { return child<QCheckBox>(name)->isChecked(); }

    // Clicks the list row of this layout box.
    void click(const QString& nameShape) {
        // An unknown name gives row -1, an invalid index and an invalid rect, so the assertion
        // stops here instead of clicking at an arbitrary point.
        QListView* list = screen_->lstMain();
        const QRect rect = list->visualRect(list->model()->index(rowOf(nameShape), 0));
        ASSERT_TRUE(rect.isValid()) << nameShape.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // The list row of a box: the rows come in OrderShape order.
    int rowOf(const QString& nameShape) {
        // These are the twelve rows of layout 0 in OrderShape order; for example, txtTicketName
        // gives row 2, which the save test expects to read 商品名稱. indexOf returns -1 for any other
        // name.
        const QStringList order = {
            QStringLiteral("txtTicketTitle"), QStringLiteral("txtAddressWeb"),
            QStringLiteral("txtTicketName"),  QStringLiteral("txtTicketAmount"),
            QStringLiteral("txtNameCompany"), QStringLiteral("txtNoVAT"),
            QStringLiteral("txtNameCEO"),     QStringLiteral("txtAddressCompany"),
            QStringLiteral("txtTelCompany"),  QStringLiteral("txtTicketNote"),
            QStringLiteral("txtTicketDate"),  QStringLiteral("txtTicketCheck")};
        return static_cast<int>(order.indexOf(nameShape));
    }
    // Selecting all first makes the keystrokes replace the text; typing "25" over "10" gives "25",
    // not "1025".
    void type(QLineEdit* target, const QString& text) {
        target->setFocus();
        target->selectAll();
        QTest::keyClicks(target, text);
    }
    // Types into the combo's line edit, so it works only on an editable combo; both size lists are
    // checked to be editable.
    void typeCombo(QComboBox* target, const QString& text) {
        target->setFocus();
        target->lineEdit()->selectAll();
        QTest::keyClicks(target->lineEdit(), text);
    }
    // When the row is missing, the failed expectation is recorded and a default ShapeLayout is
    // returned, so the remaining field checks still run.
    ShapeLayout stored(const QString& nameShape) {
        const std::optional<ShapeLayout> layout = TemplateLayouts(db()).read(nameShape);
        EXPECT_TRUE(layout);
        return layout.value_or(ShapeLayout());
    }

    // Holds the queued answers for message, font and exception dialogs; each test queues the
    // answer before the action that shows the dialog.
    ScriptedDialogs dialogs_;
    std::unique_ptr<frmST_TicketPrintTemplate> screen_;
};

// The extra row belongs to IdTemplate 1 and sorts first by OrderShape, so the screen must still
// open on txtTicketTitle with the title box's fixture values 10, 3, 160 and 12.
TEST_P(TemplateScreenTest, OpensOnTheTitleBoxOfLayoutZeroUnderTheDesignedCaption) {
    db().ConnExecute(Statement(QStringLiteral(
        "INSERT INTO ST_TicketPrintTemplate (IdTemplate, NameShape, DescriptionShape, "
        "OrderShape, ShapeLeft) VALUES (1, 'txtOther', '其他版面', 0, 99)")));
    frmST_TicketPrintTemplate& screen = open();
    EXPECT_EQ(screen.windowTitle(), kTitle);
    EXPECT_EQ(screen.currentKey(), QStringLiteral("txtTicketTitle"));
    EXPECT_EQ(field(QStringLiteral("txtShapeLeft"))->text(), QStringLiteral("10"));
    EXPECT_EQ(field(QStringLiteral("txtShapeTop"))->text(), QStringLiteral("3"));
    EXPECT_EQ(field(QStringLiteral("txtShapeWidth"))->text(), QStringLiteral("160"));
    EXPECT_EQ(field(QStringLiteral("txtShapeHeight"))->text(), QStringLiteral("12"));
    EXPECT_EQ(combo(QStringLiteral("cmbTextOrientation"))->currentText(),
              QStringLiteral("向下旋轉 90 度"));
    EXPECT_EQ(combo(QStringLiteral("cmbParagraphLineSpacing"))->currentText(),
              QStringLiteral("28"));
    EXPECT_EQ(combo(QStringLiteral("cmbFontSize"))->currentText(), QStringLiteral("26"));
    EXPECT_EQ(fontName(), QStringLiteral("標楷體"));
    EXPECT_TRUE(checked(QStringLiteral("sscFontBold")));
    EXPECT_FALSE(checked(QStringLiteral("sscFontItalic")));

    const QAbstractItemModel* rows = screen.lstMain()->model();
    // Twelve rows means the IdTemplate 1 row was filtered out even though its OrderShape of 0
    // would otherwise place it at the top.
    ASSERT_EQ(rows->rowCount(), 12) << "rows of other layouts never appear";
    EXPECT_EQ(rows->index(0, 0).data().toString(), QStringLiteral("票卷標題"));
    EXPECT_EQ(rows->index(11, 0).data().toString(), QStringLiteral("檢查碼"));
    EXPECT_EQ(screen.lstMain()->currentIndex().row(), 0);
    EXPECT_EQ(child<QLabel>(QStringLiteral("sspBannerList"))->text(),
              QStringLiteral("範本格式代碼"));

    const auto tabs = child<QTabWidget>(QStringLiteral("sstMain"));
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("文字方塊"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("段落"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("字型"));
    EXPECT_EQ(child<QCheckBox>(QStringLiteral("sscFontBold"))->text(), QStringLiteral("粗體(&B)"));
    EXPECT_EQ(child<QCheckBox>(QStringLiteral("sscFontItalic"))->text(),
              QStringLiteral("斜體(&I)"));

    // Browse mode: the fields are locked, the tabs can still be looked through.
    for (const char* name : {"Edit", "Quit", "AddNew", "Delete", "Print"}) {
        // Browse mode leaves these actions enabled; only Cancel and Save, which belong to edit
        // mode, are off.
        EXPECT_TRUE(key(QString::fromLatin1(name))->isEnabled()) << name;
    }
    EXPECT_FALSE(key(QStringLiteral("Cancel"))->isEnabled());
    EXPECT_FALSE(key(QStringLiteral("Save"))->isEnabled());
    EXPECT_FALSE(field(QStringLiteral("txtShapeLeft"))->isEnabled());
    EXPECT_FALSE(child<QPushButton>(QStringLiteral("sscSelectFontName"))->isEnabled());
    EXPECT_TRUE(tabs->isEnabled());
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(screen.minimumSize(), screen.maximumSize()) << "the window keeps its size";
}

// The list omits 20, which the save test types in to show that a size outside the list is still
// accepted.
TEST_P(TemplateScreenTest, BothSizeListsOfferTheTwelveSizes) {
    open();
    const QStringList expected = {QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"),
                                  QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("14"),
                                  QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("22"),
                                  QStringLiteral("24"), QStringLiteral("26"), QStringLiteral("28")};
    for (const QString& name :
         {QStringLiteral("cmbParagraphLineSpacing"), QStringLiteral("cmbFontSize")}) {
        QComboBox* sizes = combo(name);
        QStringList offered;
        for (int i = 0; i < sizes->count(); ++i) {
            offered.append(sizes->itemText(i));
        }
        EXPECT_EQ(offered, expected) << name.toStdString();
        EXPECT_TRUE(sizes->isEditable()) << name.toStdString();
    }
}

// A click only loads the box in browse mode; the caption gains the box description, here 商品名稱,
// with the browse suffix.
TEST_P(TemplateScreenTest, ClickShowsTheBoxAndNamesItInTheCaption) {
    frmST_TicketPrintTemplate& screen = open();
    click(QStringLiteral("txtTicketName"));
    EXPECT_EQ(screen.currentKey(), QStringLiteral("txtTicketName"));
    EXPECT_EQ(screen.windowTitle(), kTitle + QStringLiteral("：商品名稱（瀏覽模式）"));
    EXPECT_EQ(field(QStringLiteral("txtShapeLeft"))->text(), QStringLiteral("10"));
    EXPECT_EQ(field(QStringLiteral("txtShapeTop"))->text(), QStringLiteral("16"));
    EXPECT_EQ(combo(QStringLiteral("cmbFontSize"))->currentText(), QStringLiteral("18"));
    EXPECT_FALSE(checked(QStringLiteral("sscFontBold")));
}

// Return on the list enters edit mode on the selected box, moves focus to txtShapeLeft and
// disables the list so the box cannot change mid-edit.
TEST_P(TemplateScreenTest, SaveStoresTheFieldsAndKeepsTheListInOrder) {
    frmST_TicketPrintTemplate& screen = open();
    click(QStringLiteral("txtTicketName"));
    QTest::keyClick(screen.lstMain(), Qt::Key_Return);
    ASSERT_TRUE(screen.isEditing());
    EXPECT_EQ(screen.windowTitle(), kTitle + QStringLiteral("：商品名稱（修改模式）"));
    EXPECT_EQ(QApplication::focusWidget(), field(QStringLiteral("txtShapeLeft")));
    EXPECT_FALSE(screen.lstMain()->isEnabled());
    // AddNew is left enabled because the mode switch does not touch it; Edit and Quit are turned
    // off.
    EXPECT_TRUE(key(QStringLiteral("AddNew"))->isEnabled()) << "not switched by the mode";
    EXPECT_FALSE(key(QStringLiteral("Edit"))->isEnabled());
    EXPECT_FALSE(key(QStringLiteral("Quit"))->isEnabled());

    type(field(QStringLiteral("txtShapeLeft")), QStringLiteral("25"));
    typeCombo(combo(QStringLiteral("cmbFontSize")), QStringLiteral("20"));
    typeCombo(combo(QStringLiteral("cmbParagraphLineSpacing")), QStringLiteral("22"));
    // Index 2 of the orientation combo is stored as TextOrientation 2, so the combo index is the
    // stored value.
    combo(QStringLiteral("cmbTextOrientation"))->setCurrentIndex(2);
    child<QCheckBox>(QStringLiteral("sscFontItalic"))->setChecked(true);
    dialogs_.expectMessage(Dialogs::Icon::Information, QStringLiteral("儲存"),
                           QStringLiteral("儲存成功"));
    // Ctrl+S saves, answers the queued information message and returns to browse mode with the
    // browse caption.
    QTest::keyClick(&screen, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(screen.isEditing());
    EXPECT_EQ(screen.windowTitle(), kTitle + QStringLiteral("：商品名稱（瀏覽模式）"));

    // ShapeTop stays at its fixture value of 16 because it was not typed over, showing that save
    // writes every field as displayed.
    const ShapeLayout saved = stored(QStringLiteral("txtTicketName"));
    EXPECT_FLOAT_EQ(saved.ShapeLeft, 25.0F);
    EXPECT_FLOAT_EQ(saved.ShapeTop, 16.0F);
    EXPECT_EQ(saved.FontSize, 20) << "a size not in the list is stored as typed";
    EXPECT_EQ(saved.ParagraphLineSpacing, 22);
    EXPECT_EQ(saved.TextOrientation, 2);
    EXPECT_TRUE(saved.FontItalic);
    EXPECT_EQ(saved.FontName, QStringLiteral("標楷體"));

    // After the save, the list still has twelve rows and keeps row 2 selected, so the edited box
    // does not move in the order.
    const QAbstractItemModel* rows = screen.lstMain()->model();
    ASSERT_EQ(rows->rowCount(), 12);
    EXPECT_EQ(rows->index(2, 0).data().toString(), QStringLiteral("商品名稱"));
    EXPECT_EQ(screen.lstMain()->currentIndex().row(), 2);
    EXPECT_EQ(field(QStringLiteral("txtShapeLeft"))->text(), QStringLiteral("25"));
}

// F2 on the window enters edit mode on the clicked box, just as Return on the list does.
TEST_P(TemplateScreenTest, CancelRestoresTheStoredValues) {
    frmST_TicketPrintTemplate& screen = open();
    click(QStringLiteral("txtTicketAmount"));
    QTest::keyClick(&screen, Qt::Key_F2);
    ASSERT_TRUE(screen.isEditing());
    type(field(QStringLiteral("txtShapeWidth")), QStringLiteral("70"));
    typeCombo(combo(QStringLiteral("cmbFontSize")), QStringLiteral("9"));
    // The dialog is expected to open on the box's current face, 標楷體; its answer switches to 新細明體
    // and italic, which Escape must then undo.
    dialogs_.expectFont(QStringLiteral("標楷體"),
                        {true, QStringLiteral("新細明體"), 14, false, true});
    QTest::mouseClick(child<QPushButton>(QStringLiteral("sscSelectFontName")), Qt::LeftButton);
    EXPECT_EQ(fontName(), QStringLiteral("新細明體"));

    // Escape from a field cancels: width 55, size 18, 標楷體, bold and no italic are reloaded, focus
    // returns to the list, and nothing is written.
    QTest::keyClick(field(QStringLiteral("txtShapeWidth")), Qt::Key_Escape);
    EXPECT_FALSE(screen.isEditing());
    EXPECT_EQ(screen.currentKey(), QStringLiteral("txtTicketAmount"));
    EXPECT_EQ(field(QStringLiteral("txtShapeWidth"))->text(), QStringLiteral("55"));
    EXPECT_EQ(combo(QStringLiteral("cmbFontSize"))->currentText(), QStringLiteral("18"));
    EXPECT_EQ(fontName(), QStringLiteral("標楷體"));
    EXPECT_TRUE(checked(QStringLiteral("sscFontBold")));
    EXPECT_FALSE(checked(QStringLiteral("sscFontItalic")));
    EXPECT_EQ(QApplication::focusWidget(), screen.lstMain());
    EXPECT_FLOAT_EQ(stored(QStringLiteral("txtTicketAmount")).ShapeWidth, 55.0F);
}

// Starting from 標楷體 26 bold, each step queues one dialog answer and checks the panel. The half
// sizes show the rounding: 10.5 becomes 10 and 11.5 becomes 12, so halves go to the even
// neighbour. A size of 0 keeps the previous 12. The last answer, whose first member is false,
// leaves face, size and style as they were.
TEST_P(TemplateScreenTest, FontDialogSetsFaceStyleAndRoundedSize) {
    frmST_TicketPrintTemplate& screen = open();
    QTest::keyClick(&screen, Qt::Key_F2);
    ASSERT_TRUE(screen.isEditing());
    auto* chooser = child<QPushButton>(QStringLiteral("sscSelectFontName"));
    QComboBox* size = combo(QStringLiteral("cmbFontSize"));
    const struct {
        FontChoice answer;
        const char* face;
        const char* size;
        bool bold;
        bool italic;
    } steps[] = {
        // opened on 標楷體 26 bold
        {{true, QStringLiteral("新細明體"), 10.5, false, true}, "新細明體", "10", false, true},
        {{true, QStringLiteral("標楷體"), 11.5, true, false}, "標楷體", "12", true, false},
        {{true, QStringLiteral("細明體"), 0, false, false}, "細明體", "12", false, false},
        {{false, QStringLiteral("新細明體"), 20, true, true}, "細明體", "12", false, false},
    };
    // Each step expects the dialog to open on the face left by the step before it.
    QString current = QStringLiteral("標楷體");
    for (const auto& step : steps) {
        dialogs_.expectFont(current, step.answer);
        QTest::mouseClick(chooser, Qt::LeftButton);
        EXPECT_EQ(fontName(), QString::fromUtf8(step.face));
        EXPECT_EQ(size->currentText(), QString::fromLatin1(step.size));
        EXPECT_EQ(checked(QStringLiteral("sscFontBold")), step.bold);
        EXPECT_EQ(checked(QStringLiteral("sscFontItalic")), step.italic);
        current = fontName();
    }
    // The label showing the face name is also drawn in that face.
    EXPECT_EQ(child<QLabel>(QStringLiteral("sspFontName"))->font().family(),
              QStringLiteral("細明體"))
        << "the panel is drawn in the chosen face";

    dialogs_.expectMessage(Dialogs::Icon::Information, QStringLiteral("儲存"),
                           QStringLiteral("儲存成功"));
    QTest::keyClick(&screen, Qt::Key_S, Qt::ControlModifier);
    // The saved row holds the panel's final state: 細明體, 12, not bold.
    const ShapeLayout saved = stored(QStringLiteral("txtTicketTitle"));
    EXPECT_EQ(saved.FontName, QStringLiteral("細明體"));
    EXPECT_EQ(saved.FontSize, 12);
    EXPECT_FALSE(saved.FontBold);
}

// A value that is not a number, such as "abc", is refused with a warning that names the field's
// caption; edit mode and the bad text stay so they can be corrected.
TEST_P(TemplateScreenTest, BadNumbersAreRefusedBeforeAnythingIsWritten) {
    frmST_TicketPrintTemplate& screen = open();
    QTest::keyClick(&screen, Qt::Key_F2);
    type(field(QStringLiteral("txtShapeLeft")), QStringLiteral("12"));
    type(field(QStringLiteral("txtShapeHeight")), QStringLiteral("abc"));
    dialogs_
        .expectMessage(Dialogs::Icon::Warning, QStringLiteral("儲存"),
                       QStringLiteral("儲存失敗\r\n\r\n「方塊高度(公厘)」的內容「abc」不正確"))
        .containing();
    QTest::keyClick(&screen, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(screen.isEditing()) << "the entry stays to be corrected";
    EXPECT_EQ(field(QStringLiteral("txtShapeHeight"))->text(), QStringLiteral("abc"));

    type(field(QStringLiteral("txtShapeHeight")), QStringLiteral("8"));
    // 99999 is numeric but is still refused, so line spacing has a range check and not just a
    // number check.
    typeCombo(combo(QStringLiteral("cmbParagraphLineSpacing")), QStringLiteral("99999"));
    dialogs_
        .expectMessage(Dialogs::Icon::Warning, QStringLiteral("儲存"),
                       QStringLiteral("「段落行高(pt)」的內容「99999」不正確"))
        .containing();
    QTest::keyClick(&screen, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(screen.isEditing());
    // Left was typed as 12, but the stored 10 remains; both failed saves wrote nothing, so
    // validation finishes before any write.
    const ShapeLayout unchanged = stored(QStringLiteral("txtTicketTitle"));
    EXPECT_FLOAT_EQ(unchanged.ShapeLeft, 10.0F);
    EXPECT_FLOAT_EQ(unchanged.ShapeHeight, 12.0F);
    EXPECT_EQ(unchanged.ParagraphLineSpacing, 28);
}

// Return moves focus forward through left, top, width and height; Left at the start of a field
// moves back one field.
TEST_P(TemplateScreenTest, NumberFieldsMoveInTheirOrder) {
    frmST_TicketPrintTemplate& screen = open();
    QTest::keyClick(&screen, Qt::Key_F2);
    QLineEdit* left = field(QStringLiteral("txtShapeLeft"));
    ASSERT_EQ(QApplication::focusWidget(), left);
    QTest::keyClick(left, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), field(QStringLiteral("txtShapeTop")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), field(QStringLiteral("txtShapeWidth")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), field(QStringLiteral("txtShapeHeight")));
    QLineEdit* height = field(QStringLiteral("txtShapeHeight"));
    // Focus arriving by Return may select the whole text; the cursor is set to 0 with nothing
    // selected, so Left is pressed at the field's start edge.
    height->setCursorPosition(0);
    height->deselect();
    QTest::keyClick(height, Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), field(QStringLiteral("txtShapeWidth")));
    // The number fields take at most four characters.
    EXPECT_EQ(left->maxLength(), 4);
}

// Renaming the table makes the next record read fail; the exception dialog must name
// subFormShowRecord and the key txtTicketName, and the Ignore answer leaves the screen in browse
// mode.
TEST_P(TemplateScreenTest, AFailedLoadNamesTheProcedureAndTheBox) {
    frmST_TicketPrintTemplate& screen = open();
    db().ConnExecute(
        Statement(QStringLiteral("ALTER TABLE ST_TicketPrintTemplate RENAME TO ST_Moved")));
    dialogs_.expectException(Answer::Ignore,
                             QStringLiteral("例外程序　　　　：subFormShowRecord\r\n\r\n"
                                            "主索引值　　　　：txtTicketName"));
    click(QStringLiteral("txtTicketName"));
    EXPECT_EQ(field(QStringLiteral("txtShapeLeft"))->text(), QStringLiteral("10"))
        << "the fields keep what they showed";
    EXPECT_FALSE(screen.isEditing());
}

// Triggering AddNew, Delete and Print, and pressing Insert, Delete and Ctrl+N, changes neither the
// mode nor the caption, and the table keeps its twelve rows.
TEST_P(TemplateScreenTest, AddDeletePrintAndInsertDoNothing) {
    frmST_TicketPrintTemplate& screen = open();
    for (const char* name : {"AddNew", "Delete", "Print"}) {
        key(QString::fromLatin1(name))->trigger();
    }
    QTest::keyClick(screen.lstMain(), Qt::Key_Insert);
    QTest::keyClick(screen.lstMain(), Qt::Key_Delete);
    QTest::keyClick(screen.lstMain(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_FALSE(screen.isEditing());
    EXPECT_FALSE(screen.isAdding());
    EXPECT_EQ(screen.windowTitle(), kTitle);
    EXPECT_EQ(test::CountRows(db(), QStringLiteral("ST_TicketPrintTemplate")), 12);
}

// Registers every TEST_P above once for each backend, so each test runs against each database.
QUORVANE_INSTANTIATE_BACKENDS(TemplateScreenTest);

}  // namespace
}  // namespace quorvane
