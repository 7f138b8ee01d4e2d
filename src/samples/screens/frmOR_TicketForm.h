#pragma once

#include "samples/rules/TicketForms.h"
#include "ui/RecordForm.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace quorvane {

class SettingsStore;
struct TicketTemplateTexts;

// C2-禮卷票樣確認單: voucher samples, one OR_TicketForm row each, keyed by the sample number. A
// clerk records the voucher's texts and the customer's signed confirmation; a supervisor
// approves or returns a confirmed sample. The screen also makes and opens the sample's print
// template and its confirmation letter, from the texts as they stand in its fields.
class frmOR_TicketForm : public RecordForm {
    Q_OBJECT

public:
    frmOR_TicketForm(Database& db, const SettingsStore& settings, QWidget* parent = nullptr);

    // The confirmation letter of the sample on display: asks before replacing an existing
    // letter, needs both voucher images in the letter folder, and opens the new letter.
    Q_INVOKABLE void FormTicketForm_AddNew();
    // Opens the sample's existing confirmation letter; a warning when there is none.
    Q_INVOKABLE void FormTicketForm_Open();
    // Writes the print template of the sample (empty: the one on display), loading another
    // sample into the fields first; asks before replacing an existing template. With
    // `showTemplate` the written template is opened. True when the template was written.
    Q_INVOKABLE bool FormTicketTemplate_AddNew(const QString& sample, bool showTemplate);
    // Opens the existing print template of the sample (empty: the one on display); a warning
    // when there is none. True when it was handed to the desktop's application.
    Q_INVOKABLE bool FormTicketTemplate_Open(const QString& sample);

protected:
    QString tableName() const override;
    QString keyColumn() const override;
    Statement listQuery() const override;
    void loadRecord(const QString& key) override;
    void clearRecord() override;
    QString fieldsKey() const override;
    bool allowAdd() override;
    bool allowEdit() override;
    void beginAdd() override;
    void beginEdit() override;
    bool checkRecord() override;
    std::optional<QString> writeRecord() override;
    QString deleteDescription() const override { return {}; }
    bool allowDelete() override;
    bool asksBeforeDelete() const override { return false; }
    qint32 deleteRecord(const QString& key) override;
    QString showRecordTitle() const override;
    void modeChanged(bool editing) override;
    void toolbarKey(const QString& key) override;

private:
    void buildFields();
    void clearFields();
    void setVerdict(const QVariant& verifyApprove);
    void refreshNameCompany();
    void applyEndDateRule();
    void pickDate(QLineEdit* field);
    void selectNoContract();
    void find();
    void popUpMenu(const QString& objectName);
    // The sample's texts as the fields hold them; false (after a warning titled `title`) when
    // the face value is not a whole number of dollars.
    bool fieldTexts(const QString& title, TicketTemplateTexts& texts);
    QString sampleOrShown(const QString& sample) const;
    void warn(const QString& title, const QString& text, QWidget* focus = nullptr);

    const SettingsStore& settings_;
    TicketForms forms_;

    QGroupBox* ssfHandling_ = nullptr;
    QGroupBox* ssfVerify_ = nullptr;
    QLineEdit* txtNoContract_ = nullptr;
    QPushButton* cmdSelectNoContract_ = nullptr;
    QLabel* sspNoTicketForm_ = nullptr;
    QPlainTextEdit* txtTitleTicket_ = nullptr;
    QLabel* sspNameCompany_ = nullptr;
    QLineEdit* txtNameTicket_ = nullptr;
    QLineEdit* txtAmountTicket_ = nullptr;
    QLineEdit* txtDateBeginning_ = nullptr;
    QPushButton* cmdSelectDateBeginning_ = nullptr;
    QLineEdit* txtDateEnd_ = nullptr;
    QPushButton* cmdSelectDateEnd_ = nullptr;
    QPlainTextEdit* txtNoteTicket_ = nullptr;
    QLineEdit* txtNoteHandling_ = nullptr;
    QLabel* sspIdUserAddNew_ = nullptr;
    QLabel* sspTimeAddNew_ = nullptr;
    QCheckBox* chkConfirmCustomer_ = nullptr;
    QLabel* sspDateConfirm_ = nullptr;
    QButtonGroup* verdicts_ = nullptr;
    QRadioButton* ssoVerifyApprove_ = nullptr;
    QRadioButton* ssoVerifyReturn_ = nullptr;
    QLineEdit* txtNoteVerify_ = nullptr;
    QLabel* sspIdUserVerifyApprove_ = nullptr;
    QLabel* sspTimeVerifyApprove_ = nullptr;
    QLabel* sspIdUserVerifyReturn_ = nullptr;
    QLabel* sspTimeVerifyReturn_ = nullptr;

    // Set while a record is put into the fields: stored texts are shown as stored.
    bool loading_ = false;
};

}  // namespace quorvane
