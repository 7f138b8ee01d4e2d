#pragma once

#include "ui/ReportForm.h"

namespace quorvane {

class Database;

// D4-票卷作業稽核查詢: the print-task log, one row per print run by task number (who printed which
// range of which sample, on which workstation and printer, how far the run got, how many
// vouchers it recorded and how many of their spooler jobs did not complete), as the view
// v_ST_TicketTask names its columns; no criteria. Exported without report lines.
class frmRP_TicketTask : public ReportForm {
    Q_OBJECT

public:
    explicit frmRP_TicketTask(Database& db, QWidget* parent = nullptr);

    void runQuery() override;
    // subFormExport.
    void exportGrid() override;

private:
    Database& db_;
};

}  // namespace quorvane
