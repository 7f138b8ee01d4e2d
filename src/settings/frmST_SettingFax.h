#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QShowEvent;
class QTabWidget;
class QToolBar;

namespace quorvane {

class Database;

// E6-信託部傳真號碼設定: the trust department's fax number that the confirmation letter prints,
// shared by every workstation, with who changed it last and when. An administrator (the 系統
// role) types a new number and Save checks and stores it with the user and the server's time,
// then shows the stored setting; the screen stays open. Any other user sees the number
// read-only and Save is refused. Esc or Quit closes the screen without storing.
class frmST_SettingFax : public QDialog {
    Q_OBJECT

public:
    static constexpr int WidthTwips = 6000;
    static constexpr int HeightTwips = 2760;

    // `parent` is the main window, over which the screen opens centred.
    explicit frmST_SettingFax(Database& db, QWidget* parent = nullptr);

    // Checks and stores the typed number and shows the outcome (the toolbar's Save). A user
    // without the 系統 role, or a number that is not a fax number, is refused with a message
    // (the focus back in the field for a bad number) and nothing is stored.
    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reads the stored setting and shows it; the new number field starts from the stored number,
    // empty while the placeholder stands.
    void load();

    Database& db_;
    QToolBar* tlbMain_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLabel* sspFax_Number_ = nullptr;
    QLabel* sspFax_IdUserModify_ = nullptr;
    QLabel* sspFax_TimeModify_ = nullptr;
    QLabel* lblFax_Placeholder_ = nullptr;
    QLineEdit* txtFax_Number_ = nullptr;
};

}  // namespace quorvane
