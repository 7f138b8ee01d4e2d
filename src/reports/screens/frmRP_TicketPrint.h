#pragma once

#include "reports/rules/TicketPrintReport.h"
#include "ui/ReportForm.h"

class QCheckBox;
class QCloseEvent;
class QLineEdit;
class QPushButton;

namespace quorvane {

class ContractCriterion;
class Database;
class SettingsStore;

// D3-票卷發行查詢報表: every printed voucher with its issuer, sample, serial, check code,
// guarantee period and print and nullify stamps, filtered by contract, serial range and print
// date, with the count and the face-value total in a row pinned under the captions; the first
// column stays in view when the grid scrolls sideways. The contract number typed last is kept
// in the workstation's settings for the next time the screen opens.
class frmRP_TicketPrint : public ReportForm {
    Q_OBJECT

public:
    frmRP_TicketPrint(Database& db, const SettingsStore& settings, QWidget* parent = nullptr);
    ~frmRP_TicketPrint() override;

    // Rows and face-value total of the last query, as the caption reports them.
    int rowCount() const { return rowCount_; }
    qint64 faceValueTotal() const { return faceValueTotal_; }

    // Query: the grid prepared again, FormQuery, the caption.
    void runQuery() override;
    // subConverExcel: the grid exported with the report's lines (contract, issuer, serial range,
    // whether nullified vouchers are included).
    void exportGrid() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildCriteria();
    void prepareGrid();
    // The query into the prepared grid; the rows it listed (0 when a criterion was refused:
    // the warning is shown and the focus goes to the field).
    int FormQuery();
    TicketPrintCriteria criteria() const;
    void pickDate(QLineEdit* field);

    Database& db_;
    const SettingsStore& settings_;
    TicketPrintReport report_;
    ContractCriterion* contract_ = nullptr;
    QLineEdit* txtNoTicketBeginning_ = nullptr;
    QLineEdit* txtNoTicketEnd_ = nullptr;
    QLineEdit* txtDate1_ = nullptr;
    QLineEdit* txtDate2_ = nullptr;
    QPushButton* cmdSelectDateBeginning_ = nullptr;
    QPushButton* cmdSelectDateEnd_ = nullptr;
    QCheckBox* sscIncludeInActive_ = nullptr;
    int rowCount_ = 0;
    qint64 faceValueTotal_ = 0;
};

}  // namespace quorvane
