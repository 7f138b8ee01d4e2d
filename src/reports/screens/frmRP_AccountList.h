#pragma once

#include "ui/ReportForm.h"

class QCloseEvent;

namespace quorvane {

class ContractCriterion;
class Database;
class SettingsStore;

// D2-發行業者額度查詢報表: each issuer's approved, printed and remaining quota, for one contract
// or every issuer, with their totals in a row pinned under the captions. The contract number
// typed last is kept in the workstation's settings for the next time the screen opens.
class frmRP_AccountList : public ReportForm {
    Q_OBJECT

public:
    frmRP_AccountList(Database& db, const SettingsStore& settings, QWidget* parent = nullptr);

    // Rows of the last query, as the caption reports them.
    int rowCount() const { return rowCount_; }

    void runQuery() override;
    void exportGrid() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void prepareGrid();
    // The query into the prepared grid; the rows it listed (0 when the contract was refused).
    int FormQuery();

    Database& db_;
    const SettingsStore& settings_;
    ContractCriterion* contract_;
    int rowCount_ = 0;
};

}  // namespace quorvane
