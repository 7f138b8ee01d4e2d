#pragma once

#include "db/ReportTable.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QHeaderView>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTableView>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <utility>
#include <vector>

class QMouseEvent;

namespace quorvane {

// A caption without the trailing sort arrow it may carry.
QString CaptionWithoutArrow(const QString& caption);

// The cells of a report grid. Model rows 0 .. pinnedRowCount() - 1 are the pinned rows (a
// totals row): they stay at the top through every sort. The data rows follow in the order the
// grid shows them; a sort reorders them in place with one layout change. Captions are the
// horizontal header; they carry the sort arrow the way the grid shows it.
class ReportGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // True for the cells of a pinned row.
    static constexpr int PinnedRole = Qt::UserRole + 1;

    explicit ReportGridModel(QObject* parent = nullptr);

    // Replaces the captions and the data rows in one model reset. The pinned rows stay, with
    // empty texts.
    void setTable(ReportTable table);
    // No columns, no rows (the pinned rows stay, empty).
    void clear();
    // Reads up to `rows` more rows of `reader` into the table shown (one that `reader` made and
    // filled), inserted after the data rows shown, so that a long report is shown from its
    // first part on. False once the reader has read its last row. A read error raises
    // DatabaseFailure; the rows read before it are shown.
    bool readMore(ReportTableReader& reader, int rows);

    int pinnedRowCount() const { return pinnedRows_; }
    // Sets the number of pinned rows (with empty texts) in one model reset.
    void setPinnedRowCount(int count);
    // A pinned row's cell; a row or column outside the grid is ignored.
    void setPinnedText(int pinnedRow, int column, const QString& text);
    QString pinnedText(int pinnedRow, int column) const;

    int dataRowCount() const { return static_cast<int>(order_.size()); }
    // The text of a model row's cell as shown (pinned rows first, then the data rows as shown).
    QString text(int row, int column) const;
    // The value of a model row's cell as typed (ReportTable::value); a pinned row's cell is its
    // text.
    QVariant value(int row, int column) const;

    // The data rows as filled, and for each data row as shown the table row it shows: what the
    // export writes, in the order the grid shows it.
    const ReportTable& table() const { return table_; }
    const std::vector<int>& order() const { return order_; }

    // A column as filled; its caption carries no arrow.
    const ReportColumn& column(int column) const;

    // A caption as the header shows it, with its arrow.
    QString caption(int column) const;
    void setCaption(int column, const QString& caption);
    Qt::Alignment alignment(int column) const;
    void setAlignment(int column, Qt::Alignment alignment);

    // Sorts the data rows by a column: keys read once, a stable sort of the row order (equal
    // keys keep the order they were in), one layout change with the persistent indexes
    // following their rows. The pinned rows do not move. The override sorts generically.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void sort(int column, Qt::SortOrder order, SortKind kind);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString cell(int row, int column) const;
    // Shows the table's rows from `first` on, after the data rows shown.
    void insertRowsFrom(int first);

    // The data rows as filled; the column captions as the header shows them.
    ReportTable table_;
    QStringList captions_;
    // For each data row as shown, the row of table_ it shows.
    std::vector<int> order_;
    int pinnedRows_ = 0;
    // Pinned rows, row-major.
    std::vector<QString> pinned_;
};

// The grid's column header: the captions, and beneath them the pinned rows, so that those stay
// in view (and under their columns) however the grid is scrolled.
class ReportGridHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit ReportGridHeader(QWidget* parent = nullptr);

    // Height of the caption row; the pinned rows take the rest of the header.
    int captionHeight() const;
    // The pinned rows drawn beneath the captions, and the height of one.
    void setPinnedBand(int rows, int rowHeight);
    int pinnedRows() const { return pinnedRows_; }
    // Whether a header position (x) is on the border between two sections, where a press
    // starts a resize instead of a click.
    bool isOnSectionBorder(int x) const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int pinnedRows_ = 0;
    int rowHeight_ = 0;
};

// A read-only report grid: typed columns shown as text, uniform row heights, a caption row,
// optional pinned rows beneath it, and sorting by a click on a caption (GridMouseUP). Rows are
// numbered the way the grid shows them and the export reads them: row 0 the captions, then the
// pinned rows, then the data rows in the order shown.
class ReportGrid : public QTableView {
    Q_OBJECT

public:
    explicit ReportGrid(QWidget* parent = nullptr);
    ~ReportGrid() override;

    ReportGridModel* gridModel() const { return model_; }
    ReportGridHeader* gridHeader() const { return header_; }

    // Fills the grid (one model reset); each column gets its width, or the default width.
    void setTable(ReportTable table);
    void clear();
    // More rows of the reader that made the table shown (ReportGridModel::readMore).
    bool readMore(ReportTableReader& reader, int rows);

    // Pinned rows beneath the captions (1 for a totals row); a model reset like a fill, so set
    // it when preparing the grid. It stays through later fills.
    void setPinnedRowCount(int count);
    int pinnedRowCount() const;
    void setPinnedText(int pinnedRow, int column, const QString& text);

    // Keeps the first `count` columns in view when the grid scrolls sideways (0: none, as a new
    // grid has it): a second view of the same rows, sharing the selection and scrolling up and
    // down with the grid, shows them over its left edge, with their captions and pinned rows.
    // A caption click there sorts as one on the grid does. It stays through later fills.
    void setFrozenColumns(int count);
    int frozenColumns() const { return frozenColumns_; }
    // The view that shows the frozen columns; null until columns are frozen.
    QTableView* frozenView() const { return frozen_; }

    // Column widths in twips, at the screen's logical DPI.
    void setColumnWidthTwips(int column, int twips);
    int columnWidthTwips(int column) const;

    // The grid as shown. rows() counts the caption row, the pinned rows and the data rows;
    // fixedRows() the caption row and the pinned rows.
    int rows() const;
    int cols() const;
    int fixedRows() const;
    // A cell as shown: row 0 the captions with their arrow, then the pinned rows, then the
    // data rows in the order shown. Empty outside the grid.
    QString textMatrix(int row, int column) const;
    // Every row as shown, numbered as textMatrix.
    QList<QStringList> shownRows() const;
    // The captions without the sort arrow.
    QStringList captions() const;

    // Keeps a cell out from under the frozen columns when it is scrolled to.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateGeometries() override;

private:
    void modelWasReset();
    // The frozen view as the grid now is: its columns, widths, rows and place.
    void followFrozen();
    int frozenWidth() const;
    // A press or release on a header's viewport: a release that ends no resize is a click.
    void headerMouse(ReportGridHeader* header, const QMouseEvent* mouse, bool press);

    ReportGridModel* model_;
    ReportGridHeader* header_;
    QTableView* frozen_ = nullptr;
    ReportGridHeader* frozenHeader_ = nullptr;
    int frozenColumns_ = 0;
    // Rows of the frozen view hidden because they are pinned.
    int frozenHiddenRows_ = 0;
    // Rows of the table hidden because they are pinned.
    int hiddenRows_ = 0;
    // A press on a section border: its release ends a resize, not a click.
    bool pressOnBorder_ = false;
};

// The mouse released over a report grid's header (position in the header's coordinates): for
// the left button on a caption, when the grid has at least two data rows, the sort arrow moves
// to the clicked column ("△" ascending, a second click on it "▽" descending, then ascending
// again), a column losing its arrow narrows by 240 twips and one gaining it widens by as much,
// the data rows are sorted by the column with the column's sort kind, and the clicked column
// becomes current. True when it acted (false for a click it ignores, or when the user left it
// after a failure). Failures are shown with the location "modUI.GridMouseUP".
bool GridMouseUP(ReportGrid* grid, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                 const QPoint& position);

}  // namespace quorvane
