/*
 * Builds the trust-department fax number settings dialog: one tab with panels for the stored
 * number, its last modifier and time, a placeholder notice, and an input field. The constructor
 * lays out the fields, connects the toolbar's store action to save, then calls load so the panels
 * and the field show the stored setting. save checks the role and the typed number, writes it
 * inside a Procedure step and, on success, calls load again.
 */
#include "settings/frmST_SettingFax.h"

#include "core/CurrentUser.h"
#include "core/Failure.h"
#include "core/FailureRouting.h"
#include "db/Database.h"
#include "db/InstallationSettings.h"
#include "settings/SettingsScreenBuilder.h"
#include "ui/Dialogs.h"
#include "ui/FieldKinds.h"
#include "ui/FormWidgets.h"
#include "ui/ScreenSizing.h"
#include "ui/Twips.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTabWidget>

namespace quorvane {

namespace {

const QString kTitle = QStringLiteral("儲存信託部傳真號碼");
const QString kBreak = QStringLiteral("\r\n\r\n");

}  // namespace

frmST_SettingFax::frmST_SettingFax(Database& db, QWidget* parent)
    : QDialog(parent, SettingsScreenFlags()), db_(db) {
    setObjectName(QStringLiteral("frmST_SettingFax"));
    setWindowTitle(QStringLiteral("E6-信託部傳真號碼設定"));

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabMain"));
    auto* page = new QWidget(tabs_);
    QFormLayout* form = MakeForm(page);
    sspFax_Number_ = MakePanel(page, QStringLiteral("sspFax_Number"));
    sspFax_IdUserModify_ = MakePanel(page, QStringLiteral("sspFax_IdUserModify"));
    sspFax_TimeModify_ = MakePanel(page, QStringLiteral("sspFax_TimeModify"));
    // Read once here, this flag fixes both the notice's second line and whether the field is
    // writable for the dialog's lifetime.
    const bool administrator = CurrentUser().PMI_System;
    lblFax_Placeholder_ = new QLabel(
        QStringLiteral("尚未設定，確認函上印出「") + kFaxPlaceholder + QStringLiteral("」\n") +
            (administrator ? QStringLiteral("請輸入新傳真號碼後儲存")
                           : QStringLiteral("請由具「系統」權限的使用者設定")),
        page);
    lblFax_Placeholder_->setObjectName(QStringLiteral("lblFax_Placeholder"));
    txtFax_Number_ = new QLineEdit(page);
    txtFax_Number_->setObjectName(QStringLiteral("txtFax_Number"));
    txtFax_Number_->setMaxLength(kMaxFaxNumber);
    // Only the 系統 role changes the number; everybody else sees it.
    txtFax_Number_->setReadOnly(!administrator);
    form->addRow(QStringLiteral("信託部傳真號碼"), sspFax_Number_);
    form->addRow(QStringLiteral("最後修改人員"), sspFax_IdUserModify_);
    form->addRow(QStringLiteral("最後修改時間"), sspFax_TimeModify_);
    form->addRow(QString(), lblFax_Placeholder_);
    form->addRow(QStringLiteral("新傳真號碼"), txtFax_Number_);
    tabs_->addTab(page, QStringLiteral("信託部"));

    const SettingsKeys keys = MakeSettingsScreen(
        this, QStringLiteral("tlbMain"), QStringLiteral("Save"), QStringLiteral("儲存"), tabs_);
    tlbMain_ = keys.bar;
    connect(keys.store, &QAction::triggered, this, &frmST_SettingFax::save);

    load();
    txtFax_Number_->setFocus();
    // expandedTo takes the larger value in each dimension, so if the layout's size hint is wider
    // than the twip width, the dialog grows to the hint rather than clipping the fields.
    setFixedSize(TwipsToPixels(WidthTwips, HeightTwips, this).expandedTo(sizeHint()));
}

void frmST_SettingFax::load() {
    FaxSetting setting;
    Procedure procedure(InitializeLocation(db_.target().location()));
    // A read that did not happen leaves every panel empty: nothing unknown is shown as stored.
    static_cast<void>(procedure.step([&] { setting = ReadFaxNumber(db_); }));
    sspFax_Number_->setText(setting.number);
    sspFax_IdUserModify_->setText(setting.idUserModify);
    sspFax_TimeModify_->setText(TimeText(setting.timeModify));
    lblFax_Placeholder_->setVisible(setting.isPlaceholder());
    // While the placeholder stands, the field starts empty, so an administrator types a number
    // instead of editing the placeholder text.
    txtFax_Number_->setText(setting.isPlaceholder() ? QString() : setting.number);
}

void frmST_SettingFax::save() {
    // The role is checked again because a read-only field alone does not stop save from being
    // called.
    if (!CurrentUser().PMI_System) {
        AppDialogs().message(Dialogs::Icon::Warning, kTitle,
                             QStringLiteral("儲存失敗") + kBreak +
                                 QStringLiteral("您的使用者帳號不具「系統」權限，"
                                                "不允許修改信託部傳真號碼"));
        return;
    }
    QString number;
    try {
        // What gets stored is the text CheckFaxNumber returns, not the raw field text. A Failure's
        // description becomes the warning shown.
        number = CheckFaxNumber(txtFax_Number_->text());
    } catch (const Failure& refusal) {
        AppDialogs().message(Dialogs::Icon::Warning, kTitle, refusal.description());
        SetFocusTextBox(txtFax_Number_, true);
        return;
    }
    Procedure procedure(ScreenLocation(QStringLiteral("subFormSave")));
    // Only StepOutcome::Done counts as stored. Any other outcome returns without the success
    // message and without reloading.
    if (procedure.step([&] { WriteFaxNumber(db_, number, CurrentUser().IdUser); }) !=
        StepOutcome::Done) {
        return;  // the number stays as typed
    }
    AppDialogs().message(Dialogs::Icon::Information, kTitle, QStringLiteral("儲存成功"));
    // Reloading shows the number, user and time as they were stored, and resets the field from
    // them.
    load();
}

void frmST_SettingFax::showEvent(QShowEvent* event) {
    // Non-spontaneous show events come from the program showing the dialog, so it is centred over
    // the parent then, not when the window system re-exposes it.
    if (!event->spontaneous()) {
        CentreOver(this, parentWidget());
    }
    QDialog::showEvent(event);
}

}  // namespace quorvane
