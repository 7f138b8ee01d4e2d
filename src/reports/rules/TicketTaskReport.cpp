/*
 * Reads every row of v_ST_TicketTask into a report table. The view's columns are paired by
 * position with twenty typed column descriptions built by three small helpers. The captions come
 * from the view's column names, so only types, alignment, formats and widths are set here. The
 * list must stay in the view's column order.
 */
#include "reports/rules/TicketTaskReport.h"

namespace quorvane {

// The column widths passed below are in twips.
ReportTable TicketTaskRows(Database& db) {
    // A ten-digit zero-padded format for serials: 123 is shown as 0000000123.
    const QString serial = QStringLiteral("0000000000");
    // Used for the start and end time columns.
    const QString time = QStringLiteral("yyyy/mm/dd HH:MM:SS");
    // Builds whole-number columns, right-aligned unless another alignment is passed, as the four
    // flag columns do to centre their values.
    const auto whole = [](int width, const QString& format = {},
                          Qt::Alignment alignment = Qt::AlignRight) {
        // Every helper sets SortKind::Generic, so all twenty columns sort the same way.
        return ReportColumn({}, CellType::Integer, alignment, SortKind::Generic, format, width);
    };
    // Builds text columns, left-aligned and with no format.
    const auto text = [](int width) {
        return ReportColumn({}, CellType::Text, Qt::AlignLeft, SortKind::Generic, {}, width);
    };
    // Builds time columns, shown with the given date-and-time pattern.
    const auto at = [](int width, const QString& format) {
        return ReportColumn({}, CellType::Time, Qt::AlignLeft, SortKind::Generic, format, width);
    };
    // The view's columns in its order; the captions are its column names.
    return ReportTable::read(db, Statement(QStringLiteral("SELECT * FROM v_ST_TicketTask")),
                             {
                                 whole(900),                              // 作業編號
                                 text(900),                               // 列印人員
                                 text(1400),                              // 作業系統使用者
                                 at(2300, time),                          // 開始時間
                                 at(2300, time),                          // 結束時間
                                 text(1500),                              // 票樣編號
                                 text(1100),                              // 契約編號
                                 text(2000),                              // 發行業者
                                 whole(1300, serial),                     // 起始流水號
                                 whole(1500, serial),                     // 預定終止流水號
                                 whole(1500, serial),                     // 實際終止流水號
                                 whole(600, {}, Qt::AlignCenter),         // 列印
                                 whole(600, {}, Qt::AlignCenter),         // 儲存
                                 whole(600, {}, Qt::AlignCenter),         // 作廢
                                 whole(600, {}, Qt::AlignCenter),         // 完成
                                 text(1300),                              // 電腦名稱
                                 text(1300),                              // IP位址
                                 text(1800),                              // 印表機
                                 whole(1000, QStringLiteral("###,##0")),  // 列印張數
                                 whole(1900, QStringLiteral("###,##0")),  // 未完成列印工作張數
                             });
}

}  // namespace quorvane
