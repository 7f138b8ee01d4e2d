#pragma once

#include "ui/ReportForm.h"

namespace quorvane {

class Database;

// D1-發行業者基本資料查詢: every issuer with its contract, contacts, quota balance and audit
// stamps, as the issuer view v_BF_Customer names its columns; exported without report lines.
class frmRP_Customer : public ReportForm {
    Q_OBJECT

public:
    explicit frmRP_Customer(Database& db, QWidget* parent = nullptr);

    void runQuery() override;
    void exportGrid() override;

private:
    Database& db_;
};

}  // namespace quorvane
