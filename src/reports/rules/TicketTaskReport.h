#pragma once

#include "db/Database.h"
#include "db/ReportTable.h"

namespace quorvane {

// The print-task report (D4): every row of v_ST_TicketTask as the view returns them (by task
// number), under the view's column names, typed: task numbers and counts as whole numbers,
// serials shown with 10 digits, the start and end as times, the rest as texts. Raises
// DatabaseFailure.
ReportTable TicketTaskRows(Database& db);

}  // namespace quorvane
