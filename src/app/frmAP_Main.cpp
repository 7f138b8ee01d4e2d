/*
 * Builds the main window's menu and a table of screen factories keyed by screen name, and opens
 * screens on request, whether from a menu item or from another screen through the registry this
 * window installs on itself. Each entry is a modal dialog or a child window in the MDI area. A
 * modal dialog is created, run and deleted on every request. A child window is created once and
 * then only brought forward until it is closed. The factories use the database and settings store
 * held by reference, so both must outlive the window; load() is meant to run before the window is
 * first shown.
 */
#include "app/frmAP_Main.h"

#include "core/CurrentUser.h"
#include "core/Failure.h"
#include "core/FailureRouting.h"
#include "core/Settings.h"
#include "masterdata/screens/frmBF_Customer.h"
#include "masterdata/screens/frmBF_User.h"
#include "printing/rules/CupsVoucherSink.h"
#include "printing/rules/PrinterAccess.h"
#include "printing/screens/frmOR_TicketPrint.h"
#include "quota/screens/frmOR_Account.h"
#include "reports/screens/frmRP_AccountList.h"
#include "reports/screens/frmRP_Customer.h"
#include "reports/screens/frmRP_TicketPrint.h"
#include "reports/screens/frmRP_TicketTask.h"
#include "samples/screens/frmOR_TicketForm.h"
#include "samples/screens/frmST_TicketPrintTemplate.h"
#include "settings/frmST_SettingClient.h"
#include "settings/frmST_SettingFax.h"
#include "settings/frmST_SettingSystem.h"
#include "settings/frmST_SettingUser.h"
#include "ui/Dialogs.h"
#include "ui/ScreenNames.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

namespace quorvane {

namespace {

// The start-up warning when the configured voucher printer could not be selected; the program
// goes on with CUPS's default destination.
void warnOfDefaultPrinter(const DefaultPrinterCheck& check) {
    // Any outcome other than Selected leads to the warning below.
    if (check.outcome == DefaultPrinterCheck::Outcome::Selected) {
        return;
    }
    // NoneConfigured asks for a printer to be set; every other failure outcome puts the configured
    // printer's name in the message.
    const QString advice =
        check.outcome == DefaultPrinterCheck::Outcome::NoneConfigured
            ? QStringLiteral("請至「E2-使用者環境設定」設定系統預設印表機")
            : QStringLiteral("目前所指定的印表機[ ") + check.configuredName +
                  QStringLiteral(" ]不正確，請至請至「E2-使用者環境設定」重新設定");
    AppDialogs().message(Dialogs::Icon::Warning, QStringLiteral("載入系統預設值"),
                         QStringLiteral("系統預設印表機不正確\r\n\r\n") + advice);
}

}  // namespace

frmAP_Main::frmAP_Main(Database& db, const SettingsStore& settings, QString serverHost,
                       QWidget* parent)
    : QMainWindow(parent),
      db_(db),
      settings_(settings),
      serverHost_(std::move(serverHost)),
      area_(new QMdiArea(this)) {
    setObjectName(QStringLiteral("frmAP_Main"));
    setCentralWidget(area_);
    setWindowTitle(QStringLiteral("Quorvane"));
    resize(1024, 768);

    // Child factories pass no parent because addSubWindow places the widget in its sub-window;
    // Modal factories parent the dialog to this window.
    screens_.insert(screen::Issuers, {Kind::Child, [this] { return new frmBF_Customer(db_); }});
    screens_.insert(
        screen::SystemSettings,
        {Kind::Modal, [this] { return new frmST_SettingSystem(settings_, serverHost_, this); }});
    screens_.insert(screen::QuotaApplications,
                    {Kind::Child, [this] { return new frmOR_Account(db_); }});
    screens_.insert(
        screen::ClientSettings,
        {Kind::Modal, [this] { return new frmST_SettingClient(settings_, serverHost_, this); }});
    screens_.insert(screen::UserSettings,
                    {Kind::Modal, [this] { return new frmST_SettingUser(settings_, this); }});
    screens_.insert(screen::UserAccounts,
                    {Kind::Modal, [this] { return new frmBF_User(db_, this); }});
    screens_.insert(screen::TicketForms,
                    {Kind::Child, [this] { return new frmOR_TicketForm(db_, settings_); }});
    // The inner lambda reads VoucherPrinterName() each time a sink is made, not when the screen is
    // registered.
    screens_.insert(screen::TicketPrint,
                    {Kind::Child, [this] {
                         // Vouchers go to the workstation's voucher printer, one spooler job each.
                         return new frmOR_TicketPrint(db_, settings_, [] {
                             return std::make_unique<CupsVoucherSink>(VoucherPrinterName());
                         });
                     }});
    // FixedChild makes openScreen use a sub-window without resize or minimise and maximise
    // controls.
    screens_.insert(screen::TicketTemplates,
                    {Kind::FixedChild, [this] { return new frmST_TicketPrintTemplate(db_); }});
    screens_.insert(screen::IssuerReport,
                    {Kind::Child, [this] { return new frmRP_Customer(db_); }});
    screens_.insert(screen::QuotaReport,
                    {Kind::Child, [this] { return new frmRP_AccountList(db_, settings_); }});
    screens_.insert(screen::FaxSettings,
                    {Kind::Modal, [this] { return new frmST_SettingFax(db_, this); }});
    screens_.insert(screen::TicketPrintReport,
                    {Kind::Child, [this] { return new frmRP_TicketPrint(db_, settings_); }});
    screens_.insert(screen::TicketTaskReport,
                    {Kind::Child, [this] { return new frmRP_TicketTask(db_); }});
    // This call must follow the registrations: addItem enables an item only when its screen name
    // is already in screens_, so an earlier menu would have every item disabled.
    buildMenu();
    // From here AppScreens() returns this window, so other screens can call hasScreen and
    // openScreen by name.
    InstallScreens(this);
}

frmAP_Main::~frmAP_Main() {
    // A newer frame may have been installed since; clearing only while the registry still points
    // here leaves that one registered.
    if (AppScreens() == this) {
        InstallScreens(nullptr);
    }
}

// The title is built on each call, so it shows whichever user CurrentUser holds at that moment.
QString frmAP_Main::MainTitle() {
    return QStringLiteral("Quorvane") + QStringLiteral("　版本編號：") +
           QStringLiteral(QUORVANE_VERSION_TEXT) + QStringLiteral("　使用者：") +
           CurrentUser().IdUser;
}

void frmAP_Main::load() {
    // Checks the printer and shows any warning before the plain title from the constructor is
    // replaced.
    warnOfDefaultPrinter(CheckDefaultPrinter(settings_));
    setWindowTitle(MainTitle());
}

// The object name and menuItems_ key are both the screen name; QMap::insert keeps only the last
// item for a repeated name.
QAction* frmAP_Main::addItem(QMenu* menu, const QString& text, const QString& screen) {
    QAction* item = menu->addAction(text);
    item->setObjectName(screen);
    menuItems_.insert(screen, item);
    // A screen this build does not have yet stays visible but cannot be chosen.
    item->setEnabled(screens_.contains(screen));
    // The screen name is captured by value because the reference parameter does not outlive this
    // call; the widget openScreen returns is discarded.
    connect(item, &QAction::triggered, this, [this, screen] { openScreen(screen); });
    return item;
}

void frmAP_Main::buildMenu() {
    QMenuBar* bar = menuBar();
    QMenu* codes = bar->addMenu(QStringLiteral("代碼表(&A)"));
    // The codes menu gets no items and stays hidden and disabled.
    codes->menuAction()->setVisible(false);
    codes->menuAction()->setEnabled(false);

    QMenu* master = bar->addMenu(QStringLiteral("基本建檔(&B)"));
    addItem(master, QStringLiteral("B1-發行業者基本資料建檔"), screen::Issuers);

    QMenu* documents = bar->addMenu(QStringLiteral("單據作業(&C)"));
    addItem(documents, QStringLiteral("C1-發行業者額度申請單"), screen::QuotaApplications);
    addItem(documents, QStringLiteral("C2-票樣確認單"), screen::TicketForms);
    addItem(documents, QStringLiteral("C3-票卷列印作業"), screen::TicketPrint);
    // TicketNullify is not in screens_, so addItem has already disabled this item; it is also
    // hidden.
    QAction* nullify = addItem(documents, QStringLiteral("C4-票卷作廢作業"), screen::TicketNullify);
    nullify->setVisible(false);
    nullify->setEnabled(false);

    QMenu* reports = bar->addMenu(QStringLiteral("報表查詢(&D)"));
    addItem(reports, QStringLiteral("D1-發行業者基本資料查詢"), screen::IssuerReport);
    addItem(reports, QStringLiteral("D2-發行業者額度查詢"), screen::QuotaReport);
    addItem(reports, QStringLiteral("D3-票卷列印查詢"), screen::TicketPrintReport);
    addItem(reports, QStringLiteral("D4-票卷作業稽核查詢"), screen::TicketTaskReport);

    QMenu* settings = bar->addMenu(QStringLiteral("設定(&E)"));
    QAction* system = addItem(settings, QStringLiteral("E1-系統環境設定"), screen::SystemSettings);
    // SystemSettings is registered, so openScreen still opens it by name; only its menu item is
    // hidden and disabled.
    system->setVisible(false);
    system->setEnabled(false);
    addItem(settings, QStringLiteral("E2-電腦用戶端設定"), screen::ClientSettings);
    addItem(settings, QStringLiteral("E3-使用者環境設定"), screen::UserSettings);
    settings->addSeparator();
    addItem(settings, QStringLiteral("E4-使用者帳號設定"), screen::UserAccounts);
    addItem(settings, QStringLiteral("E5-票卷範本格式設定"), screen::TicketTemplates);
    addItem(settings, QStringLiteral("E6-信託部傳真號碼設定"), screen::FaxSettings);

    // An action on the bar itself, not in a menu.
    QAction* quit = bar->addAction(QStringLiteral("關閉"));
    quit->setObjectName(QStringLiteral("mnuQuit"));
    connect(quit, &QAction::triggered, this, [this] {
        // Each child window gets its close event before the frame closes.
        area_->closeAllSubWindows();
        close();
    });

    // The pop-up menus of the voucher sample screen's toolbar, never shown in the bar: each item
    // runs an operation of the sample screen.
    QMenu* templates = new QMenu(QStringLiteral("票卷範本"), this);
    // addSampleItem puts this object name into the procedure's location text.
    templates->setObjectName(QStringLiteral("mnuTF_TicketTemplate"));
    addSampleItem(templates, QStringLiteral("建立票卷範本檔"), [](QWidget* samples) {
        // invokeMethod returns false when the sample screen has no invokable method of this name
        // and argument types; addSampleItem turns that into a Failure.
        return QMetaObject::invokeMethod(samples, "FormTicketTemplate_AddNew",
                                         Q_ARG(QString, QString()), Q_ARG(bool, true));
    });
    addSampleItem(templates, QStringLiteral("開啟票卷範本檔"), [](QWidget* samples) {
        return QMetaObject::invokeMethod(samples, "FormTicketTemplate_Open",
                                         Q_ARG(QString, QString()));
    });
    QMenu* forms = new QMenu(QStringLiteral("票樣文件"), this);
    forms->setObjectName(QStringLiteral("mnuTF_TicketForm"));
    addSampleItem(forms, QStringLiteral("建立票樣文件"), [](QWidget* samples) {
        return QMetaObject::invokeMethod(samples, "FormTicketForm_AddNew");
    });
    addSampleItem(forms, QStringLiteral("開啟票樣文件"), [](QWidget* samples) {
        return QMetaObject::invokeMethod(samples, "FormTicketForm_Open");
    });
}

void frmAP_Main::addSampleItem(QMenu* menu, const QString& text,
                               const std::function<bool(QWidget*)>& operation) {
    // The menu pointer stays valid because both menus are children of this window, which is also
    // the connection's context.
    connect(menu->addAction(text), &QAction::triggered, this, [this, menu, text, operation] {
        // The procedure text names the pop-up menu and the chosen item, so a failure shows which
        // operation was asked for.
        Procedure procedure(ScreenLocation(QStringLiteral("frmAP_Main.") + menu->objectName()) +
                            QStringLiteral("選項　　　　　　：") + text);
        static_cast<void>(procedure.step([&] {
            // Every trigger goes through openScreen, so the sample screen is created if it is
            // closed, or brought forward if it is already open.
            QWidget* samples = openScreen(screen::TicketForms);
            // A null screen or a false result from the operation throws, with the item's text,
            // inside the procedure step.
            if (samples == nullptr || !operation(samples)) {
                throw Failure(0, QStringLiteral("無法執行票樣作業：") + text,
                              QStringLiteral("frmAP_Main"));
            }
        }));
    });
}

bool frmAP_Main::hasScreen(const QString& name) const {
    return screens_.contains(name);
}

// Returns null for an unknown name and for every modal screen, because a modal dialog is already
// deleted when this returns; a child screen is returned live.
QWidget* frmAP_Main::openScreen(const QString& name) {
    const auto found = screens_.constFind(name);
    if (found == screens_.cend()) {
        return nullptr;
    }
    if (found->kind == Kind::Modal) {
        QWidget* screen = found->create();
        AppDialogs().runModal(screen);
        // Deleted as soon as runModal returns, so each request starts with a fresh dialog.
        delete screen;
        return nullptr;
    }
    // open_ holds QPointers. When a sub-window closes, it is deleted together with its screen and
    // the pointer turns null. value() then yields null and the screen is built again.
    if (QWidget* open = open_.value(name)) {
        subFormShow(open);
        return open;
    }
    QWidget* screen = found->create();
    // A fixed child window has a border that does not resize and no minimise or maximise button.
    QMdiSubWindow* window =
        found->kind == Kind::FixedChild
            ? area_->addSubWindow(screen, Qt::SubWindow | Qt::CustomizeWindowHint |
                                              Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                              Qt::WindowCloseButtonHint)
            : area_->addSubWindow(screen);
    // This deletion on close is what clears the QPointer in open_.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The new window takes its content's preferred size and sits at the area's top-left corner.
    window->resize(window->sizeHint());
    window->move(0, 0);
    open_.insert(name, screen);
    subFormShow(screen);
    return screen;
}

void frmAP_Main::subFormShow(QWidget* screen) {
    BringScreenForward(screen);
    // Focus goes only to a screen that is visible and enabled once it has been brought forward.
    if (screen->isVisible() && screen->isEnabled()) {
        screen->setFocus();
    }
}

}  // namespace quorvane
