/*
 * Tests the fax-number settings screen, running each case once per backend listed by
 * QUORVANE_INSTANTIATE_BACKENDS. The fixture opens a fresh screen as a chosen user, reads its
 * panels and field by object name, types into the field key by key and clicks Save on the toolbar.
 * Each message box or exception the screen raises is scripted in advance on dialogs_, in the order
 * it must appear. After each save, the stored setting is read back with ReadFaxNumber to check
 * what was or was not written.
 */
#include "settings/frmST_SettingFax.h"

#include "core/CurrentUser.h"
#include "db/InstallationSettings.h"
#include "support/Fixtures.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"
#include "ui/FormWidgets.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace quorvane {
namespace {

using test::kAdmin;
using test::kClerk;
using test::kSupervisor;

// Every message box of this screen is expected under this title, and ScriptedDialogs compares
// titles exactly.
const QString kTitle = QStringLiteral("儲存信託部傳真號碼");

class FaxScreenTest : public test::BackendTest {
protected:
    // The screen is destroyed first, while the current user and the backend it was built on still
    // exist. dialogs_ is destroyed after this, and that is where any expected dialog that never
    // opened is reported.
    void TearDown() override {
        screen_.reset();
        SetCurrentUser({});
        BackendTest::TearDown();
    }

    // Any earlier screen is dropped first, so reopening builds a new screen that reloads from the
    // database. The user is set before construction so the screen is built for that user's
    // permissions. A failed ASSERT here only leaves the helper; the test itself goes on.
    void open(const User& user) {
        screen_.reset();
        SetCurrentUser(user);
        screen_ = std::make_unique<frmST_SettingFax>(db());
        screen_->show();
        screen_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen_.get()));
    }

    // A missing label records a failure but returns empty text, so a comparison can still run and
    // report its own difference.
    QString panel(const char* name) const {
        const auto* label = screen_->findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_NE(label, nullptr) << name;
        return label != nullptr ? label->text() : QString();
    }
    // isVisible is true only while the screen itself is shown and the note is not hidden.
    bool placeholderNoteShown() const {
        return screen_->findChild<QLabel*>(QStringLiteral("lblFax_Placeholder"))->isVisible();
    }
    QLineEdit* field() const {
        return screen_->findChild<QLineEdit*>(QStringLiteral("txtFax_Number"));
    }

    // Typing key by key goes through the field's own input handling, so its length limit applies
    // as it would for a user. For example, a 21-character entry is cut to 20.
    void retype(const QString& text) const {
        field()->setFocus();
        field()->selectAll();
        QTest::keyClick(field(), Qt::Key_Delete);
        QTest::keyClicks(field(), text);
    }

    // Clicks the toolbar's Save as the user would.
    void clickSave() const {
        // The button's text is checked, so the test fails if Save is not the button the user sees.
        // The click goes to the toolbar's widget for the action instead of triggering the action
        // directly.
        auto* bar = screen_->findChild<QToolBar*>(QStringLiteral("tlbMain"));
        ASSERT_NE(bar, nullptr);
        auto* save = bar->findChild<QAction*>(QStringLiteral("Save"));
        ASSERT_NE(save, nullptr);
        ASSERT_EQ(save->text(), QStringLiteral("儲存"));
        QTest::mouseClick(bar->widgetForAction(save), Qt::LeftButton);
    }

    // The stored setting as the panels show it: number, who, when.
    void expectShown(const FaxSetting& stored) const {
        EXPECT_EQ(panel("sspFax_Number"), stored.number);
        EXPECT_EQ(panel("sspFax_IdUserModify"), stored.idUserModify);
        // The time panel is compared with TimeText of the stored time, so both use the same
        // formatting.
        EXPECT_EQ(panel("sspFax_TimeModify"), TimeText(stored.timeModify));
        EXPECT_EQ(placeholderNoteShown(), stored.isPlaceholder());
    }

    ScriptedDialogs dialogs_;
    std::unique_ptr<frmST_SettingFax> screen_;
};

// On a new database the field starts empty rather than holding the placeholder, it is editable for
// an administrator, and it has focus.
TEST_P(FaxScreenTest, AnAdministratorReplacesThePlaceholderAndTheChangeIsRecorded) {
    open(kAdmin);
    EXPECT_EQ(screen_->windowTitle(), QStringLiteral("E6-信託部傳真號碼設定"));
    // A new database: the placeholder, nobody, no time, and the note that it must be set.
    EXPECT_EQ(panel("sspFax_Number"), kFaxPlaceholder);
    EXPECT_EQ(panel("sspFax_IdUserModify"), QString());
    EXPECT_EQ(panel("sspFax_TimeModify"), QString());
    EXPECT_TRUE(placeholderNoteShown());
    EXPECT_EQ(field()->text(), QString());
    EXPECT_FALSE(field()->isReadOnly());
    EXPECT_EQ(QApplication::focusWidget(), field());

    // The save time is bounded by the database server's clock, not the local one. One second of
    // slack each way allows for rounding of the stored time.
    const QDateTime before = db().GetServerTime();
    // The leading space is typed on purpose: the stored number is expected without it.
    retype(QStringLiteral(" (02) 2345-6789 #12"));
    // The expectation must be queued before the click, because the message box opens inside
    // clickSave. pending() == 0 then proves that it opened.
    dialogs_.expectMessage(Dialogs::Icon::Information, kTitle, QStringLiteral("儲存成功"));
    clickSave();
    EXPECT_EQ(dialogs_.pending(), 0u);
    EXPECT_TRUE(screen_->isVisible()) << "the screen stays open after storing";

    const FaxSetting stored = ReadFaxNumber(db());
    EXPECT_EQ(stored.number, QStringLiteral("(02) 2345-6789 #12"));
    EXPECT_EQ(stored.idUserModify, kAdmin.IdUser);
    EXPECT_GE(stored.timeModify, before.addSecs(-1));
    EXPECT_LE(stored.timeModify, db().GetServerTime().addSecs(1));
    expectShown(stored);
    EXPECT_EQ(field()->text(), stored.number);

    // Opened again, it shows the stored number with its change.
    open(kAdmin);
    expectShown(stored);
    EXPECT_FALSE(placeholderNoteShown());
    EXPECT_EQ(field()->text(), stored.number);
}

// Both users without the system permission see the stored number in a read-only field.
TEST_P(FaxScreenTest, AUserWithoutTheSystemRoleSeesTheNumberButIsRefused) {
    WriteFaxNumber(db(), QStringLiteral("02-2345-6789"), kAdmin.IdUser);
    const FaxSetting stored = ReadFaxNumber(db());
    for (const User& user : {kClerk, kSupervisor}) {
        open(user);
        expectShown(stored);
        EXPECT_TRUE(field()->isReadOnly()) << user.IdUser.toStdString();
        EXPECT_EQ(field()->text(), stored.number);

        // Even a number put into the field by other means is not stored.
        field()->setText(QStringLiteral("02-8888-9999"));
        dialogs_.expectMessage(Dialogs::Icon::Warning, kTitle,
                               QStringLiteral("儲存失敗\r\n\r\n您的使用者帳號不具「系統」權限，"
                                              "不允許修改信託部傳真號碼"));
        clickSave();
        EXPECT_EQ(dialogs_.pending(), 0u) << user.IdUser.toStdString();
        const FaxSetting after = ReadFaxNumber(db());
        EXPECT_EQ(after.number, stored.number);
        EXPECT_EQ(after.idUserModify, stored.idUserModify);
        EXPECT_EQ(after.timeModify, stored.timeModify);
    }

    // While the placeholder stands, a user without the role is told who can set it.
    db().ConnExecute(Statement(QStringLiteral("UPDATE SYS_Setting SET Value = ?, "
                                              "IdUserModify = NULL, TimeModify = NULL"),
                               {kFaxPlaceholder}));
    open(kClerk);
    EXPECT_EQ(panel("sspFax_Number"), kFaxPlaceholder);
    EXPECT_TRUE(placeholderNoteShown());
    EXPECT_TRUE(panel("lblFax_Placeholder").contains(QStringLiteral("具「系統」權限的使用者")));
}

// The stored modifier is set to another user, so a wrongly stored change would also show up in
// idUserModify.
TEST_P(FaxScreenTest, ABadNumberIsRefusedWithItsReasonAndNothingIsWritten) {
    WriteFaxNumber(db(), QStringLiteral("02-2345-6789"), QStringLiteral("OTHER"));
    const FaxSetting stored = ReadFaxNumber(db());
    open(kAdmin);
    struct Case {
        QString typed;
        QString reason;
    };
    const Case cases[] = {
        {QStringLiteral("02-2345-678x"), QStringLiteral("不可有「x」")},
        {QString(), QStringLiteral("請輸入信託部傳真號碼")},
        {QStringLiteral("   "), QStringLiteral("請輸入信託部傳真號碼")},
        {QStringLiteral("(--) #"), QStringLiteral("須包含數字")},
    };
    for (const Case& c : cases) {
        retype(c.typed);
        // containing() lets the message match on a part of its text, here the reason for the
        // refusal.
        dialogs_.expectMessage(Dialogs::Icon::Warning, kTitle, c.reason).containing();
        clickSave();
        EXPECT_EQ(dialogs_.pending(), 0u) << c.typed.toStdString();
        ASSERT_FALSE(dialogs_.records().empty());
        // The same message must also say that nothing was changed.
        EXPECT_TRUE(dialogs_.records().back().text.contains(QStringLiteral("未做任何變更")));
        // Back in the field, its text selected to be typed over.
        EXPECT_EQ(QApplication::focusWidget(), field()) << c.typed.toStdString();
        // After each refusal the whole entry is selected, including an empty entry or one of only
        // spaces.
        EXPECT_EQ(field()->selectedText(), c.typed);
        const FaxSetting after = ReadFaxNumber(db());
        EXPECT_EQ(after.number, stored.number);
        EXPECT_EQ(after.idUserModify, stored.idUserModify);
        EXPECT_EQ(after.timeModify, stored.timeModify);
    }

    // The field takes no more than the longest number stored: a 21st character is not taken.
    retype(QStringLiteral("(02) 2345-6789 #12345"));
    EXPECT_EQ(field()->text(), QStringLiteral("(02) 2345-6789 #1234"));
    EXPECT_EQ(field()->maxLength(), kMaxFaxNumber);
}

TEST_P(FaxScreenTest, ADatabaseWithoutTheSettingGoesThroughTheFailureDialog) {
    db().ConnExecute(Statement(QStringLiteral("DELETE FROM SYS_Setting")));
    // Loading happens while the screen is built, so this exception is queued before open(). It is
    // answered with Ignore, and the screen then shows an empty number and no note.
    dialogs_.expectException(Answer::Ignore, QStringLiteral("資料庫沒有信託部傳真號碼的設定"));
    open(kAdmin);
    EXPECT_EQ(panel("sspFax_Number"), QString());
    EXPECT_FALSE(placeholderNoteShown());

    retype(QStringLiteral("02-2345-6789"));
    // Saving hits the same missing setting. No row is inserted and the typed text stays in the
    // field.
    dialogs_.expectException(Answer::Exit, QStringLiteral("資料庫沒有信託部傳真號碼的設定"));
    clickSave();  // no success message follows
    EXPECT_EQ(dialogs_.pending(), 0u);
    EXPECT_EQ(test::CountRows(db(), QStringLiteral("SYS_Setting")), 0);
    EXPECT_EQ(field()->text(), QStringLiteral("02-2345-6789"));
}

QUORVANE_INSTANTIATE_BACKENDS(FaxScreenTest);

}  // namespace
}  // namespace quorvane
