/*
 * Tests the main window end to end against a scratch SQLite database. The fixture sets a current
 * user, installs the schema, adds two issuers and builds the window over a settings file in a
 * temporary folder. Each test drives the window through its menu items, screen toolbar actions and
 * the screen registry (AppScreens), then checks the MDI area's child windows, their titles and
 * flags, and the dialogs scripted through ScriptedDialogs. Screens that reach other screens are
 * checked through the child window that ends up active.
 */
#include "app/frmAP_Main.h"
#include "core/CurrentUser.h"
#include "core/Failure.h"
#include "core/Settings.h"
#include "db/SchemaInstaller.h"
#include "support/ScriptedDialogs.h"
#include "support/TestCups.h"
#include "support/TestDatabase.h"
#include "ui/RecordForm.h"
#include "ui/ScreenNames.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Each test gets a fresh database, settings folder and main window. The window is built last, in
// SetUp, so it sees the issuers already stored.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // The ADMIN user stays current unless a test sets another before it opens a screen, as the
        // CLERK tests do.
        SetCurrentUser({QStringLiteral("ADMIN"), QStringLiteral("管理者"), false, false, true});
        scratch_ = std::make_unique<test::ScratchDatabase>(test::Backend::Sqlite);
        db_ = scratch_->connect();
        SchemaInstaller::Install(*db_);
        // Two issuers; K1 is the one a freshly opened issuer screen shows, and the one the quota
        // screen is offered when adding from it.
        db_->ConnExecute(
            Statement(QStringLiteral("INSERT INTO BF_Customer (NoContract, NameCompany) "
                                     "VALUES ('K1', '宏遠百貨'), ('K2', '甲興')")));
        main_ = std::make_unique<frmAP_Main>(*db_, settings_, QStringLiteral("sqlite:/x.db"));
    }

    // folder_ must be declared before settings_, because settings_ is initialized from folder_'s
    // path and members are initialized in declaration order.
    QTemporaryDir folder_;
    SettingsStore settings_{folder_.filePath(QStringLiteral("Quorvane.conf"))};
    // Shared by the tests that script dialogs on the fixture; a test checks pending() to see that
    // every expected dialog came.
    ScriptedDialogs dialogs_;
    std::unique_ptr<test::ScratchDatabase> scratch_;
    std::unique_ptr<Database> db_;
    // Declared after db_, so the window is destroyed before the database it was built over, since
    // members are destroyed in reverse order.
    std::unique_ptr<frmAP_Main> main_;
};

// The visible menu as "title: item | item" lines.
QStringList visibleMenu(QMenuBar* bar) {
    // Hidden top-level menus are left out entirely. A top-level action without a menu, such as the
    // close item, gives just its text. Separators show as "-".
    QStringList lines;
    for (QAction* top : bar->actions()) {
        if (!top->isVisible()) {
            continue;
        }
        QString line = top->text();
        if (QMenu* menu = top->menu()) {
            QStringList items;
            for (QAction* item : menu->actions()) {
                if (item->isVisible()) {
                    items << (item->isSeparator() ? QStringLiteral("-") : item->text());
                }
            }
            line += QStringLiteral(": ") + items.join(QStringLiteral(" | "));
        }
        lines << line;
    }
    return lines;
}

// The first top menu is hidden, so the expected lines start with B. The hidden C4 and E1 items are
// missing from their menus. The test also checks that hidden items are disabled, not just
// invisible, so their screens cannot be reached through shortcuts.
TEST_F(MainWindowTest, MenuHasTheItemsInOrderAndHidesTheHiddenOnes) {
    const QStringList expected = {
        QStringLiteral("基本建檔(&B): B1-發行業者基本資料建檔"),
        QStringLiteral("單據作業(&C): C1-發行業者額度申請單 | C2-票樣確認單 | C3-票卷列印作業"),
        QStringLiteral(
            "報表查詢(&D): D1-發行業者基本資料查詢 | D2-發行業者額度查詢 | D3-票卷列印查詢 | "
            "D4-票卷作業稽核查詢"),
        QStringLiteral("設定(&E): E2-電腦用戶端設定 | E3-使用者環境設定 | - | E4-使用者帳號設定 | "
                       "E5-票卷範本格式設定 | E6-信託部傳真號碼設定"),
        QStringLiteral("關閉"),
    };
    EXPECT_EQ(visibleMenu(main_->menuBar()), expected);
    EXPECT_EQ(main_->menuBar()->actions().first()->text(), QStringLiteral("代碼表(&A)"));
    EXPECT_FALSE(main_->menuBar()->actions().first()->isVisible());
    for (const QString& hidden : {screen::TicketNullify, screen::SystemSettings}) {
        EXPECT_FALSE(main_->menuItem(hidden)->isVisible());
        EXPECT_FALSE(main_->menuItem(hidden)->isEnabled());
    }
    EXPECT_TRUE(main_->menuItem(screen::Issuers)->isEnabled());
    EXPECT_TRUE(main_->menuItem(screen::QuotaApplications)->isEnabled());
    EXPECT_TRUE(main_->menuItem(screen::TicketForms)->isEnabled());
    EXPECT_TRUE(main_->menuItem(screen::TicketPrint)->isEnabled());
    EXPECT_TRUE(main_->menuItem(screen::IssuerReport)->isEnabled());
    EXPECT_TRUE(main_->menuItem(screen::QuotaReport)->isEnabled());
    EXPECT_TRUE(main_->menuItem(screen::TicketPrintReport)->isEnabled());
    EXPECT_TRUE(main_->menuItem(screen::TicketTaskReport)->isEnabled());
}

struct PrinterCase {
    const char* what;
    QString stored;
    QString warning;  // empty: no warning
};

// Needs print queues from the environment. If TestCups::FromEnvironment recorded a failure, the
// test stops before touching settings.
TEST_F(MainWindowTest, LoadWarnsOfAMissingPrinterAndTitlesTheWindow) {
    const test::TestCups cups = test::TestCups::FromEnvironment();
    ASSERT_FALSE(HasFailure());
    const QString missing = QStringLiteral("//PRTSRV01/禮卷印表機");
    const std::vector<PrinterCase> cases = {
        {"nothing stored", QString(),
         QStringLiteral("系統預設印表機不正確\r\n\r\n請至「E2-使用者環境設定」設定系統預設印表機")},
        {"a printer no queue has", missing,
         QStringLiteral("系統預設印表機不正確\r\n\r\n目前所指定的印表機[ ") + missing +
             QStringLiteral(" ]不正確，請至請至「E2-使用者環境設定」重新設定")},
        {"an installed printer", cups.idle, QString()},
    };
    // Every case reloads the same window with another stored printer name. Three cases are
    // covered: nothing stored, a name no queue has, and the idle test queue, which is the only
    // case that loads without a warning.
    for (const PrinterCase& c : cases) {
        ASSERT_TRUE(settings_.SetNamePrinterDefault(c.stored));
        // A fresh ScriptedDialogs per case, so records() counts only this case's dialogs, and a
        // warning in the installed-printer case fails it.
        ScriptedDialogs dialogs;  // fails on any dialog not expected
        if (!c.warning.isEmpty()) {
            dialogs.expectMessage(Dialogs::Icon::Warning, QStringLiteral("載入系統預設值"),
                                  c.warning);
        }
        main_->load();
        EXPECT_EQ(dialogs.records().size(), c.warning.isEmpty() ? 0u : 1u) << c.what;
        // The title is checked after every load, warning or not, so a warning does not stop the
        // load from finishing.
        EXPECT_EQ(main_->windowTitle(), QStringLiteral("Quorvane　版本編號：%1　使用者：ADMIN")
                                            .arg(QStringLiteral(QUORVANE_VERSION_TEXT)))
            << c.what;
    }
}

// The window is made active before the first trigger; the Ctrl+Q key click later goes to the
// issuer screen inside it.
TEST_F(MainWindowTest, AScreenOpensOnceAndComesForwardWithItsContent) {
    main_->show();
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    main_->menuItem(screen::Issuers)->trigger();
    ASSERT_EQ(main_->area()->subWindowList().size(), 1);
    auto* issuers = qobject_cast<RecordForm*>(main_->area()->subWindowList().first()->widget());
    ASSERT_NE(issuers, nullptr);
    EXPECT_EQ(main_->area()->subWindowList().first()->pos(), QPoint(0, 0));
    // Edit mode plus a typed note, so the second trigger can show it brought the same screen
    // forward without reloading it.
    issuers->subFormEdit();
    issuers->findChild<QLineEdit*>(QStringLiteral("txtNote"))->setText(QStringLiteral("編輯中"));

    main_->menuItem(screen::Issuers)->trigger();
    EXPECT_EQ(main_->area()->subWindowList().size(), 1);
    EXPECT_EQ(main_->area()->activeSubWindow()->widget(), issuers);
    EXPECT_EQ(issuers->findChild<QLineEdit*>(QStringLiteral("txtNote"))->text(),
              QStringLiteral("編輯中"));

    // Screens reach each other through the registry.
    EXPECT_EQ(AppScreens(), main_.get());
    EXPECT_EQ(AppScreens()->openScreen(screen::Issuers), issuers);
    // An unknown screen name opens nothing and returns null rather than failing.
    EXPECT_EQ(AppScreens()->openScreen(QStringLiteral("frmOR_Nothing")), nullptr);

    // Closed, it opens afresh on the first issuer.
    QTest::keyClick(issuers, Qt::Key_Q, Qt::ControlModifier);
    // The close from Ctrl+Q takes effect only once pending events are processed.
    QApplication::processEvents();
    EXPECT_TRUE(main_->area()->subWindowList().isEmpty());
    main_->menuItem(screen::Issuers)->trigger();
    auto* fresh = qobject_cast<RecordForm*>(main_->area()->subWindowList().first()->widget());
    // Reopened after closing, the screen starts over on the first issuer in browse mode, not on
    // the edited state.
    EXPECT_EQ(fresh->currentKey(), QStringLiteral("K1"));
    EXPECT_FALSE(fresh->isEditing());
}

// The template screen's child window has neither a minimise nor a maximise button and stays a
// single instance. An ordinary screen opened next still has its minimise button.
TEST_F(MainWindowTest, TheTemplateLayoutScreenOpensAsAFixedWindowAtTheTopLeft) {
    main_->show();
    ASSERT_TRUE(main_->menuItem(screen::TicketTemplates)->isEnabled());
    main_->menuItem(screen::TicketTemplates)->trigger();
    ASSERT_EQ(main_->area()->subWindowList().size(), 1);
    QMdiSubWindow* window = main_->area()->subWindowList().first();
    EXPECT_EQ(window->widget()->objectName(), screen::TicketTemplates);
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->widget()->windowTitle(), QStringLiteral("E5-票卷範本格式設定"));
    main_->menuItem(screen::TicketTemplates)->trigger();
    EXPECT_EQ(main_->area()->subWindowList().size(), 1) << "one instance";

    // Other child windows keep both buttons.
    main_->menuItem(screen::Issuers)->trigger();
    ASSERT_EQ(main_->area()->subWindowList().size(), 2);
    EXPECT_TRUE(main_->area()->subWindowList().last()->windowFlags() &
                Qt::WindowMinimizeButtonHint);
}

// Triggering the menu item for a minimised screen restores it, shows it and makes it the active
// child.
TEST_F(MainWindowTest, TheMenuBringsAMinimisedScreenBackRestored) {
    main_->show();
    main_->menuItem(screen::Issuers)->trigger();
    QMdiSubWindow* window = main_->area()->subWindowList().first();
    window->showMinimized();
    ASSERT_TRUE(window->isMinimized());

    main_->menuItem(screen::Issuers)->trigger();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->widget()->isVisible());
    EXPECT_EQ(main_->area()->activeSubWindow(), window);
}

// Showing a record from outside must not un-maximise the screen, in browse mode or after the
// force-load question.
TEST_F(MainWindowTest, ShowingARecordFromElsewhereKeepsTheScreenMaximised) {
    main_->show();
    auto* issuers = qobject_cast<RecordForm*>(main_->openScreen(screen::Issuers));
    ASSERT_NE(issuers, nullptr);
    QMdiSubWindow* window = main_->area()->activeSubWindow();
    window->showMaximized();

    issuers->subFormShowRecord(QStringLiteral("K2"));
    EXPECT_EQ(issuers->currentKey(), QStringLiteral("K2"));
    EXPECT_TRUE(window->isMaximized()) << "browse mode";

    // In modify mode the force-load question comes first, with the screen brought forward.
    issuers->subFormEdit();
    // The question names the screen, its modify mode and the key asked for; answering Ok drops the
    // edit and loads K1.
    dialogs_.expectMessage(Dialogs::Icon::Question, QStringLiteral("載入發行業者資料"),
                           QStringLiteral("表單使用中，是否強制載入？\r\n\r\n目前表單〔"
                                          "B1-發行業者基本資料建檔〕正處於〔修改模式〕"
                                          "是否欲放棄目前的作業並載入票樣編號 K1 ？"),
                           Dialogs::Button::Ok);
    issuers->subFormShowRecord(QStringLiteral("K1"));
    EXPECT_EQ(issuers->currentKey(), QStringLiteral("K1"));
    EXPECT_FALSE(issuers->isEditing());
    EXPECT_TRUE(window->isMaximized()) << "after the force-load question";
}

// Both a missing operation name and a hidden screen raise Failure. A valid call opens the issuer
// screen and runs the operation on it.
TEST_F(MainWindowTest, ACallToAScreenOperationThatIsMissingIsAFailure) {
    main_->show();
    EXPECT_THROW(AppScreens()->call(screen::Issuers, "subFormShowNothing", QStringLiteral("K1")),
                 Failure);
    // A screen this build does not have (the hidden C4).
    EXPECT_THROW(
        AppScreens()->call(screen::TicketNullify, "subFormShowRecord", QStringLiteral("K1")),
        Failure);
    AppScreens()->call(screen::Issuers, "subFormShowRecord", QStringLiteral("K2"));
    auto* issuers = qobject_cast<RecordForm*>(main_->area()->activeSubWindow()->widget());
    ASSERT_NE(issuers, nullptr);
    EXPECT_EQ(issuers->currentKey(), QStringLiteral("K2"));
}

TEST_F(MainWindowTest, IssuerKeysOpenTheQuotaScreenForTheIssuerShown) {
    // CLERK, with different flags from ADMIN, for whom the issuer screen's quota keys are enabled.
    SetCurrentUser({QStringLiteral("CLERK"), QStringLiteral("經辦"), true, false, false});
    // One quota for K2, so AccountOpen on K2 has a record to show.
    db_->ConnExecute(
        Statement(QStringLiteral("INSERT INTO OR_Account (NoAccount, NoContract, NoItem, Amount, "
                                 "Active) VALUES ('K2-01', 'K2', 1, 1000, 1)")));
    main_->show();
    auto* issuers = qobject_cast<RecordForm*>(main_->openScreen(screen::Issuers));
    ASSERT_NE(issuers, nullptr);
    QAction* addQuota = issuers->toolbarAction(QStringLiteral("AccountAddNew"));
    ASSERT_TRUE(addQuota->isEnabled());
    // Adding a quota from the issuer screen, which shows K1, opens the quota screen in add mode
    // with K1 filled in.
    addQuota->trigger();
    auto* quota = qobject_cast<RecordForm*>(main_->area()->activeSubWindow()->widget());
    ASSERT_NE(quota, nullptr);
    EXPECT_EQ(quota->objectName(), QStringLiteral("frmOR_Account"));
    EXPECT_TRUE(quota->isAdding());
    EXPECT_EQ(quota->findChild<QLineEdit*>(QStringLiteral("txtNoContract"))->text(),
              QStringLiteral("K1"));
    // Cancelled so the quota screen is back in browse mode before it is reused below.
    quota->subFormCancel();

    issuers->subFormShowRecord(QStringLiteral("K2"));
    // AccountOpen for K2 reuses the open quota screen and shows its one quota, K2-01.
    issuers->toolbarAction(QStringLiteral("AccountOpen"))->trigger();
    EXPECT_EQ(main_->area()->activeSubWindow()->widget(), quota)
        << "the open quota screen is reused";
    EXPECT_EQ(quota->currentKey(), QStringLiteral("K2-01"));
}

TEST_F(MainWindowTest, TheSampleScreensKeysPopUpTheHiddenMenusWhoseItemsRunItsOperations) {
    SetCurrentUser({QStringLiteral("CLERK"), QStringLiteral("經辦"), true, false, false});
    db_->ConnExecute(Statement(QStringLiteral(
        "INSERT INTO OR_TicketForm (NoTicketForm, NoContract, NoItem, TitleTicket, "
        "NameTicket, AmountTicket) VALUES ('K1-001', 'K1', 1, '禮券', '商品', 500)")));
    // Templates are written under the temporary folder, so the file check below does not touch
    // anything outside it.
    const QString templates = folder_.filePath(QStringLiteral("templates/"));
    ASSERT_TRUE(settings_.SetPathTicketTemplate(templates));
    main_->show();
    main_->menuItem(screen::TicketForms)->trigger();
    auto* samples = qobject_cast<RecordForm*>(main_->area()->activeSubWindow()->widget());
    ASSERT_NE(samples, nullptr);
    EXPECT_EQ(samples->objectName(), screen::TicketForms);
    EXPECT_EQ(samples->currentKey(), QStringLiteral("K1-001"));

    const struct {
        const char* key;
        const char* menu;
        QString title;
        QStringList items;
    } menus[] = {
        {"TicketForm",
         "mnuTF_TicketForm",
         QStringLiteral("票樣文件"),
         {QStringLiteral("建立票樣文件"), QStringLiteral("開啟票樣文件")}},
        {"TicketTemplate",
         "mnuTF_TicketTemplate",
         QStringLiteral("票卷範本"),
         {QStringLiteral("建立票卷範本檔"), QStringLiteral("開啟票卷範本檔")}},
    };
    for (const auto& m : menus) {
        // The two menus exist as children of the main window but never on the menu bar. Each
        // toolbar key must pop its menu up; it is closed before the next key is tried.
        auto* menu = main_->findChild<QMenu*>(QString::fromLatin1(m.menu));
        ASSERT_NE(menu, nullptr) << m.menu;
        EXPECT_EQ(menu->title(), m.title);
        QStringList items;
        for (QAction* item : menu->actions()) {
            EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
            items << item->text();
        }
        EXPECT_EQ(items, m.items);
        EXPECT_FALSE(main_->menuBar()->actions().contains(menu->menuAction())) << "never shown";
        samples->toolbarAction(QString::fromLatin1(m.key))->trigger();
        EXPECT_TRUE(menu->isVisible()) << m.key << " pops its menu up";
        menu->close();
    }

    // 建立票卷範本檔 writes the template of the sample shown and opens it.
    const QString path = templates + QStringLiteral("票卷範本-K1-001.dotx");
    // Opening the written template goes through the dialogs as an open-file request for exactly
    // this path; pending() of 0 confirms it came.
    dialogs_.expectOpenFile(path);
    main_->findChild<QMenu*>(QStringLiteral("mnuTF_TicketTemplate"))->actions().at(0)->trigger();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(dialogs_.pending(), 0U);
}

TEST_F(MainWindowTest, ModalScreensRunThroughTheDialogs) {
    // The settings screen runs modally through the dialogs. The script answers it with Escape, and
    // openScreen returns null for it since no child window stays open.
    dialogs_.expectModal([](QWidget* screen) { QTest::keyClick(screen, Qt::Key_Escape); },
                         QStringLiteral("frmST_SettingSystem"));
    EXPECT_EQ(main_->openScreen(screen::SystemSettings), nullptr);
    EXPECT_EQ(dialogs_.pending(), 0U);
}

// No dialog is scripted, so the quit item must close the window and its open screen without asking
// anything.
TEST_F(MainWindowTest, CloseEndsEveryScreenWithoutAsking) {
    main_->show();
    main_->menuItem(screen::Issuers)->trigger();
    QAction* quit = main_->findChild<QAction*>(QStringLiteral("mnuQuit"));
    ASSERT_NE(quit, nullptr);
    quit->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(main_->isVisible());
    EXPECT_TRUE(main_->area()->subWindowList().isEmpty());
}

TEST_F(MainWindowTest, ThePrintJobScreenOpensFromItsMenuAndReachesTheIssuerScreen) {
    // An approved sample, K2-001, and one print row for it give the print screen a record and a
    // count of 1 in its title.
    db_->ConnExecute(Statement(QStringLiteral(
        "INSERT INTO OR_TicketForm (NoTicketForm, NoContract, NoItem, NameTicket, AmountTicket, "
        "VerifyApprove) VALUES ('K2-001', 'K2', 1, '商品', 500, 1)")));
    db_->ConnExecute(Statement(QStringLiteral(
        "INSERT INTO OR_TicketPrint (NoTicket, NoTicketForm, NoItem, NoTicketCheck, Active) "
        "VALUES (1, 'K2-001', 1, 1234567890123, 1)")));
    main_->show();
    main_->menuItem(screen::TicketPrint)->trigger();
    auto* prints = qobject_cast<RecordForm*>(main_->area()->activeSubWindow()->widget());
    ASSERT_NE(prints, nullptr);
    EXPECT_EQ(prints->objectName(), screen::TicketPrint);
    EXPECT_EQ(prints->windowTitle(),
              QStringLiteral("C3-票卷列印作業：K2-001（瀏覽模式）／共1筆票卷紀錄"));

    // The Customer key opens the issuer screen on the issuer of the print shown, K2.
    prints->toolbarAction(QStringLiteral("Customer"))->trigger();
    auto* issuers = qobject_cast<RecordForm*>(main_->area()->activeSubWindow()->widget());
    ASSERT_NE(issuers, nullptr);
    EXPECT_EQ(issuers->objectName(), screen::Issuers);
    EXPECT_EQ(issuers->currentKey(), QStringLiteral("K2"));
}

}  // namespace
}  // namespace quorvane
