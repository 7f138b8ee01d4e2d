#pragma once

#include "printing/rules/TicketPrintRun.h"
#include "printing/rules/TicketPrints.h"
#include "ui/RecordForm.h"

#include <QHash>

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvane {

class ReportGrid;
class SettingsStore;
class frmAP_ModWait;

// Where the print job screen's print runs send their vouchers: a new sink per run.
using VoucherSinkFactory = std::function<std::unique_ptr<VoucherSink>()>;

// C3-票卷列印作業: prints the vouchers of an approved sample and shows, for the sample on
// display, every printed voucher with its check code, its counters and its issuer's quota. The
// list holds the samples that have printed vouchers. Add mode prints a sample to be chosen,
// modify mode the sample on display; browse mode nullifies vouchers chosen in the grid.
class frmOR_TicketPrint : public RecordForm, private PrintRunObserver {
    Q_OBJECT

public:
    frmOR_TicketPrint(Database& db, const SettingsStore& settings, VoucherSinkFactory sinks,
                      QWidget* parent = nullptr);
    ~frmOR_TicketPrint() override;

    // The number of print records of the sample in the grid, as the caption shows it.
    int recordCount() const { return recordCount_; }

    // The checks before a print run; a refusal is shown in a warning titled "印票" and the
    // focus goes to the field it is about.
    bool ValidatePrintRange();
    // Records and prints the range typed for the sample (印票), then shows the sample in
    // browse mode.
    void subFormPrintTicket();
    // A print preview of the sample's voucher template with the check code 0 (測試範本).
    void TestWordTemplate();
    // Asks the spooler again about the jobs of the sample's active vouchers printed on this
    // workstation (列印追蹤) and shows those that did not complete, or that all did.
    void ShowUncompletedJobs();

protected:
    QString tableName() const override;
    QString keyColumn() const override;
    Statement listQuery() const override;
    void loadRecord(const QString& key) override;
    void clearRecord() override;
    QString fieldsKey() const override;
    void beginAdd() override;
    void beginEdit() override;
    bool checkRecord() override;
    std::optional<QString> writeRecord() override;
    QString deleteDescription() const override;
    QString showRecordTitle() const override;
    void modeChanged(bool editing) override;
    void toolbarKey(const QString& key) override;
    QString titleText() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFields();
    void placeBody();
    void clearScreen();
    void sampleChanged();
    void selectNoTicketForm();
    // Fills the grid with the sample's print records; notes whether it has any.
    void loadTicketGrid(const QString& sample);
    void refreshPrintCounters(const QString& sample);
    void updateNoTicketEnd();
    void gridSelectionChanged();
    void runToolbarCall(const QString& key);
    std::optional<PrintRangeCheck> checkedRange();
    void subFormNullify();
    void warn(const QString& title, const QString& text, QWidget* focus = nullptr);

    // The print run's observer: the wait dialog's status and cancel, the grid as vouchers are
    // saved, and a missing template made by the sample screen.
    void RefreshStatus(const QString& text) override;
    bool CancelJob() override;
    void TicketSaved(qint64 serial) override;
    bool GenerateTemplate(const QString& sample, const QString& templatePath) override;

    const SettingsStore& settings_;
    VoucherSinkFactory sinks_;
    TicketPrints prints_;

    QWidget* body_ = nullptr;
    QGroupBox* ssfTicketForm_ = nullptr;
    QGroupBox* ssfNoTicketRange_ = nullptr;
    QLineEdit* txtNoTicketForm_ = nullptr;
    QPushButton* cmdSelectNoTicketForm_ = nullptr;
    QLabel* sspNameTicket_ = nullptr;
    QLineEdit* txtNoTicketBeginning_ = nullptr;
    QLineEdit* txtCountTicket_ = nullptr;
    QLabel* sspNoTicketEnd_ = nullptr;
    QLabel* sspCountTicketPrint_ = nullptr;
    QLabel* sspCountTicketNullify_ = nullptr;
    QLabel* sspCountTicketTotal_ = nullptr;
    QLabel* sspAccountApprove_ = nullptr;
    QLabel* sspAccountPrinted_ = nullptr;
    QLabel* sspAccountRemain_ = nullptr;
    ReportGrid* flxTicket_ = nullptr;
    // The shading group of each serial in the grid.
    QHash<qint64, int> groups_;

    // The sample on display or chosen for the job, and its contract and face value.
    QString currentSample_;
    QString contract_;
    qint64 faceValue_ = 0;
    int recordCount_ = 0;
    // Whether the grid holds print records of the sample on display: the keys that act on
    // printed vouchers (修改, 作廢, 開啟票樣, 列印追蹤) need them.
    bool printedOnDisplay_ = false;

    // While a print run is going: its wait dialog, and when the grid was last reloaded.
    frmAP_ModWait* wait_ = nullptr;
    qint64 gridShownAt_ = 0;
};

}  // namespace quorvane
