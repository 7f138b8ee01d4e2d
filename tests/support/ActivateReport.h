#pragma once

#include "ui/ReportForm.h"
#include "ui/ReportGrid.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quorvane::test {

// Shows a report screen as the active window with its grid focused, so its function keys
// reach it.
inline void ActivateReport(ReportForm* screen) {
    screen->show();
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    screen->flxMain()->setFocus();
}

}  // namespace quorvane::test
