/*
 * Shows a report's rows in a table view and sorts them when a column caption is clicked.
 * ReportGridModel holds the ReportTable, a block of pinned rows above the data rows, and order_, a
 * list of the table rows in their shown order. Sorting rewrites only order_. ReportGridHeader
 * draws the pinned rows as a bold band under the captions, so ReportGrid hides those rows in its
 * own body. ReportGrid can lay a second view over its left edge for frozen columns, and passes
 * header clicks to GridMouseUP, which moves the arrow between captions and sorts the model.
 * textMatrix and rows count the caption line as row 0.
 */
#include "ui/ReportGrid.h"

#include "core/Failure.h"
#include "core/FailureRouting.h"
#include "ui/FormWidgets.h"
#include "ui/Twips.h"

#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QMetaType>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTime>
#include <QVariant>

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

namespace quorvane {

namespace {

// A caption gaining the arrow widens by this much, one losing it narrows by as much.
constexpr int kArrowWidthTwips = 240;
// The grid's row height as designed (the text's own height when that is taller).
constexpr int kRowHeightTwips = 240;

const QChar kAscending(0x25B3);   // △
const QChar kDescending(0x25BD);  // ▽

// Only the last character is checked: a caption carries at most one arrow, and it is always placed
// at the end.
bool endsWithArrow(const QString& caption) {
    return caption.endsWith(kAscending) || caption.endsWith(kDescending);
}

int pixelsToTwipsX(int pixels, const QWidget* widget) {
    const QScreen* screen = ScreenOf(widget);
    // If no screen can be found, 96 dpi is assumed so the conversion still yields a number.
    const qreal dpi = screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
    // This is the inverse of TwipsToPixelsX, so a width read back from the grid in twips can
    // differ from the width set by one rounding step.
    return qRound(pixels * TwipsPerInch / dpi);
}

// One data row's sort key. Categories order the kinds of cell that never compare by value:
// empty cells first (an empty text precedes every other), then numbers, then texts.
struct SortKey {
    // Only Generic keys use Empty and Number together. Numeric keys are all Number, and Text or
    // TextNoCase keys are all Text.
    enum Category : int { Empty = 0, Number = 1, Text = 2 };

    // A view, not a copy: it points into the text list handed to rankTexts, or into the folded
    // buffer there, and must not outlive either.
    QStringView text;
    double number = 0.0;
    // rankTexts uses this to write each rank back to the row's original slot after the keys are
    // sorted.
    int position = 0;  // the row's place before the sort
    int category = Text;
};

// position is ignored here, so keys that differ only in position are equal. rankTexts relies on
// this to give equal keys the same rank.
bool keyLess(const SortKey& a, const SortKey& b) {
    if (a.category != b.category) {
        return a.category < b.category;
    }
    if (a.category == SortKey::Number) {
        return a.number < b.number;
    }
    // A plain QStringView comparison, so for the Text kind upper and lower case differ and empty
    // text comes before any other text.
    return a.text.compare(b.text) < 0;
}

// Restores a widget's redraw setting when a procedure leaves, however it leaves.
class RedrawOff {
public:
    // The setting in force on entry is stored so it can be put back later, even if it was already
    // off.
    explicit RedrawOff(QWidget* widget) : widget_(widget), enabled_(widget->updatesEnabled()) {
        widget_->setUpdatesEnabled(false);
    }
    // The destructor runs when an exception leaves the procedure too, so redraw is restored
    // however the procedure ends.
    ~RedrawOff() { widget_->setUpdatesEnabled(enabled_); }
    RedrawOff(const RedrawOff&) = delete;
    RedrawOff& operator=(const RedrawOff&) = delete;

private:
    QWidget* widget_;
    bool enabled_;
};

}  // namespace

QString CaptionWithoutArrow(const QString& caption) {
    // Removes one trailing arrow. A caption without an arrow is returned unchanged.
    return endsWithArrow(caption) ? caption.chopped(1) : caption;
}

// --- ReportGridModel ---

ReportGridModel::ReportGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void ReportGridModel::setTable(ReportTable table) {
    // The reset marks every earlier index invalid, so no persistent index is remapped.
    beginResetModel();
    table_ = std::move(table);
    table_.compact();
    captions_.clear();
    for (const ReportColumn& column : table_.columns()) {
        captions_ << column.caption;
    }
    // order_ starts as the identity (0, 1, 2, …) because a new fill shows rows in the order they
    // were read, unsorted.
    order_.resize(static_cast<std::size_t>(table_.rowCount()));
    std::iota(order_.begin(), order_.end(), 0);
    // The pinned texts are cleared but the pinned row count stays. A screen has to write its
    // pinned texts again after each fill.
    pinned_.assign(
        static_cast<std::size_t>(pinnedRows_) * static_cast<std::size_t>(table_.columnCount()),
        QString());
    endResetModel();
}

void ReportGridModel::clear() {
    // Filling with an empty table keeps the pinned row count, with no columns, so pinned_ becomes
    // empty as well.
    setTable({});
}

bool ReportGridModel::readMore(ReportTableReader& reader, int rows) {
    const int first = table_.rowCount();
    bool more = false;
    // reader.read appends up to rows rows to table_ and returns whether more remain.
    try {
        more = reader.read(table_, rows);
    } catch (...) {
        // Rows the reader added before it threw are still announced to the views, so they match
        // table_, and then the error is passed on.
        insertRowsFrom(first);
        throw;
    }
    insertRowsFrom(first);
    if (!more) {
        // Compaction runs only once the reader is done; during reading columns are left as read.
        table_.compact();
        // The columns left to what they hold may have changed type or alignment on the way.
        if (rowCount() > 0 && columnCount() > 0) {
            // One signal covering every cell, pinned rows included, so views redraw anything whose
            // text or alignment compaction changed.
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        }
    }
    return more;
}

void ReportGridModel::insertRowsFrom(int first) {
    // Nothing has to be announced when the read added no rows.
    const int added = table_.rowCount() - first;
    if (added <= 0) {
        return;
    }
    const int shown = pinnedRows_ + dataRowCount();
    // New rows always go after every row already shown, in the order they were read, even if the
    // rows above were sorted.
    beginInsertRows(QModelIndex(), shown, shown + added - 1);
    for (int row = first; row < table_.rowCount(); ++row) {
        order_.push_back(row);
    }
    endInsertRows();
}

void ReportGridModel::setPinnedRowCount(int count) {
    // Negative counts become 0. The reset also clears every pinned text, whether the count changed
    // or not.
    count = qMax(0, count);
    beginResetModel();
    pinnedRows_ = count;
    pinned_.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(columnCount()),
                   QString());
    endResetModel();
}

void ReportGridModel::setPinnedText(int pinnedRow, int column, const QString& text) {
    // Cells outside the pinned block are ignored silently, and no signal is sent for them.
    if (pinnedRow < 0 || pinnedRow >= pinnedRows_ || column < 0 || column >= columnCount()) {
        return;
    }
    // Pinned texts are stored row by row with a stride of the column count. For example, with 5
    // columns, pinned row 1 and column 2 sit at index 1×5+2 = 7.
    pinned_[static_cast<std::size_t>(pinnedRow) * captions_.size() + column] = text;
    const QModelIndex changed = index(pinnedRow, column);
    // The view's dataChanged handler repaints the header band for this row, because pinned rows
    // are drawn there and not in the table body.
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
}

// Out-of-range positions return an empty text, matching what setPinnedText would accept.
QString ReportGridModel::pinnedText(int pinnedRow, int column) const {
    if (pinnedRow < 0 || pinnedRow >= pinnedRows_ || column < 0 || column >= columnCount()) {
        return {};
    }
    return pinned_[static_cast<std::size_t>(pinnedRow) * captions_.size() + column];
}

// No range check: text, value and data check the index first, and every path here goes through one
// of them.
QString ReportGridModel::cell(int row, int column) const {
    if (row < pinnedRows_) {
        return pinned_[static_cast<std::size_t>(row) * captions_.size() + column];
    }
    // Data rows go through order_, so after a sort model row r shows table row order_[r - pinned].
    return table_.text(order_[static_cast<std::size_t>(row - pinnedRows_)], column);
}

QString ReportGridModel::text(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return {};
    }
    // Out-of-range rows and columns give an empty text. Used by textMatrix and therefore by
    // shownRows.
    return cell(row, column);
}

QVariant ReportGridModel::value(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return {};
    }
    if (row < pinnedRows_) {
        // A pinned row has only text, so its value is that text and not a typed value.
        return cell(row, column);
    }
    // Data rows give the table's typed value, unlike text, which gives the shown string.
    return table_.value(order_[static_cast<std::size_t>(row - pinnedRows_)], column);
}

const ReportColumn& ReportGridModel::column(int column) const {
    return table_.column(column);
}

QString ReportGridModel::caption(int column) const {
    // QStringList::value returns an empty caption for a column out of range.
    return captions_.value(column);
}

void ReportGridModel::setCaption(int column, const QString& caption) {
    // Setting a caption to its current text sends no header signal.
    if (column < 0 || column >= columnCount() || captions_.at(column) == caption) {
        return;
    }
    captions_[column] = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

Qt::Alignment ReportGridModel::alignment(int column) const {
    // Columns out of range read as left-aligned rather than failing.
    return column >= 0 && column < columnCount() ? table_.column(column).alignment
                                                 : Qt::Alignment(Qt::AlignLeft);
}

void ReportGridModel::setAlignment(int column, Qt::Alignment alignment) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    // Writes the table's column entry directly, so later reads of alignment and data return the
    // new setting.
    table_.columns_[column].alignment = alignment;
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column),
                           {Qt::TextAlignmentRole});
    }
}

namespace {

// The rank of each text under a sort kind: equal keys share a rank, a greater key has a
// greater rank.
std::vector<qint64> rankTexts(const QStringList& texts, SortKind kind) {
    // Every text gets a rank; rankTexts is called once per sort and returns one rank per text, in
    // the texts' own order.
    const std::size_t count = static_cast<std::size_t>(texts.size());
    std::vector<SortKey> keys(count);
    std::vector<QString> folded;
    if (kind == SortKind::TextNoCase) {
        // The folded copies are all allocated before any key points at one. Growing this vector
        // later would move the strings and leave key.text pointing at freed memory.
        folded.resize(count);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const QString& text = texts.at(static_cast<qsizetype>(i));
        SortKey& key = keys[i];
        key.position = static_cast<int>(i);
        switch (kind) {
            case SortKind::Generic:
                if (text.isEmpty()) {
                    key.category = SortKey::Empty;
                } else if (ParseCellNumber(text, &key.number)) {
                    key.category = SortKey::Number;
                } else {
                    key.text = text;
                }
                break;
            case SortKind::Numeric:
                key.category = SortKey::Number;
                // A Numeric sort counts a text that does not parse as a number as 0, so it ties
                // with a real 0.
                if (!ParseCellNumber(text, &key.number)) {
                    key.number = 0.0;
                }
                break;
            case SortKind::TextNoCase:
                folded[i] = text.toCaseFolded();
                key.text = folded[i];
                break;
            case SortKind::Text:
                key.text = text;
                break;
        }
    }
    // The sorted copy is kept separate so that keys still holds each key at its original position.
    std::vector<SortKey> sorted = keys;
    std::sort(sorted.begin(), sorted.end(), keyLess);
    std::vector<qint64> ranks(count);
    qint64 rank = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Rank goes up only when a key is strictly greater than the one before, so equal keys
        // share a rank. For ["b", "", "10", "a"], the ranks come out as 3, 0, 1, 2.
        if (i > 0 && keyLess(sorted[i - 1], sorted[i])) {
            ++rank;
        }
        ranks[static_cast<std::size_t>(sorted[i].position)] = rank;
    }
    return ranks;
}

// A whole number as an unsigned key of the same order.
quint64 orderedKey(qint64 value) {
    // Flipping the sign bit maps signed order onto unsigned order: -1 becomes 0x7FFF…FF, 0 becomes
    // 0x8000…00 and 1 becomes 0x8000…01, so every negative value sorts below every non-negative
    // one.
    return static_cast<quint64>(value) ^ (quint64{1} << 63);
}

// The places 0 … n-1 ordered by their keys, stably (equal keys keep their places' order): a
// radix sort, least significant byte first, one counting pass per byte, passing over the bytes
// every key shares. A column's keys share most of their bytes (small numbers, times of a few
// years, ranks of a few thousand texts), so this takes one to a few passes over the rows.
std::vector<int> sortedPlaces(const std::vector<quint64>& keys) {
    // Keys are 64-bit, so there is one counting pass per byte, from lowest to highest.
    constexpr int kBytes = 8;
    const std::size_t count = keys.size();
    std::vector<std::array<std::size_t, 256>> counts(kBytes);
    for (auto& byte : counts) {
        byte.fill(0);
    }
    // A single pass over the keys fills all eight byte histograms together.
    for (const quint64 key : keys) {
        for (int byte = 0; byte < kBytes; ++byte) {
            ++counts[static_cast<std::size_t>(byte)][(key >> (8 * byte)) & 0xFF];
        }
    }
    std::vector<int> places(count);
    std::iota(places.begin(), places.end(), 0);
    std::vector<int> next(count);
    for (int byte = 0; byte < kBytes; ++byte) {
        auto& buckets = counts[static_cast<std::size_t>(byte)];
        // The caller always passes at least two keys; front() needs the list to have at least one.
        const quint64 shared = (keys.front() >> (8 * byte)) & 0xFF;
        // If every key has the same value in this byte, the pass would leave the order as it is,
        // so it is skipped. For keys {3, 1, 3}, only byte 0 is sorted.
        if (buckets[shared] == count) {
            continue;
        }
        // Turns the counts into start offsets: bucket b begins after all the keys in smaller
        // buckets.
        std::size_t start = 0;
        for (std::size_t& bucket : buckets) {
            const std::size_t size = bucket;
            bucket = start;
            start += size;
        }
        // Places are handled in their current order, which keeps each pass stable. For keys {3, 1,
        // 3} the result is {1, 0, 2}.
        for (const int place : places) {
            next[buckets[(keys[static_cast<std::size_t>(place)] >> (8 * byte)) & 0xFF]++] = place;
        }
        places.swap(next);
    }
    return places;
}

}  // namespace

void ReportGridModel::sort(int column, Qt::SortOrder order) {
    // The view's own sort entry point always uses the Generic kind; GridMouseUP instead passes the
    // column's kind.
    sort(column, order, SortKind::Generic);
}

void ReportGridModel::sort(int column, Qt::SortOrder order, SortKind kind) {
    const int rows = dataRowCount();
    // With fewer than two data rows there is nothing to reorder, and no layout signals are sent.
    if (column < 0 || column >= columnCount() || rows < 2) {
        return;
    }
    // The keys, read once: for texts the rank of each different text (numbers parsed, texts
    // folded once per text, not per row), for whole numbers and times the values themselves.
    const ReportTable::Cells& cells = table_.cells_[static_cast<std::size_t>(column)];
    // The column type decides where keys come from: text ranks, ranks of the shown texts, or the
    // stored whole numbers (a column of times included).
    const CellType type = table_.column(column).type;
    // Each row's key in one unsigned number: empty cells (NULL) first, then the values in
    // their order; descending, the complement, which keeps equal keys in their order.
    std::vector<quint64> keys(static_cast<std::size_t>(rows));
    std::vector<qint64> ranks;
    if (type == CellType::Text) {
        // Ranks are computed over the column's distinct texts, one per distinct text, and each
        // row's key is the rank of its text id.
        ranks = rankTexts(cells.distinct, kind);
    } else if (type == CellType::Integer &&
               (kind == SortKind::Text || kind == SortKind::TextNoCase)) {
        // Whole numbers compared as the texts the grid shows.
        QStringList shown;
        shown.reserve(rows);
        for (int position = 0; position < rows; ++position) {
            shown << table_.text(order_[static_cast<std::size_t>(position)], column);
        }
        // Here ranks are indexed by current position rather than by text id, because shown was
        // built in display order.
        ranks = rankTexts(shown, kind);
    }
    // A number-only sort counts an empty whole number as 0.
    const quint64 emptyKey =
        kind == SortKind::Numeric && type == CellType::Integer ? orderedKey(0) : 0;
    for (int position = 0; position < rows; ++position) {
        const auto row = static_cast<std::size_t>(order_[static_cast<std::size_t>(position)]);
        quint64& key = keys[static_cast<std::size_t>(position)];
        if (type == CellType::Text) {
            // Text ranks are never negative, so they can be cast to unsigned without orderedKey.
            key = static_cast<quint64>(ranks[cells.texts[row]]);
        } else if (!ranks.empty()) {
            // Positions here are display positions, matching how shown was built above.
            key = static_cast<quint64>(ranks[static_cast<std::size_t>(position)]);
        } else if (cells.numbers[row] == ReportTable::kNull) {
            // NULL is the least whole number there is, below every value a cell holds.
            key = emptyKey;
        } else {
            // A stored whole number is remapped so that its unsigned key keeps its signed order.
            key = orderedKey(cells.numbers[row]);
        }
        if (order == Qt::DescendingOrder) {
            // The complement reverses the order of the keys. Because the radix sort is stable,
            // rows with equal keys keep their existing relative order in both directions.
            key = ~key;
        }
    }
    const std::vector<int> places = sortedPlaces(keys);

    // Views are told before order_ changes, so they can save their persistent indexes against the
    // old order.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> sorted(static_cast<std::size_t>(rows));
    // moved[old] = new lets each persistent index be remapped without a search.
    std::vector<int> moved(static_cast<std::size_t>(rows));  // old position -> new position
    for (int position = 0; position < rows; ++position) {
        const int from = places[static_cast<std::size_t>(position)];
        sorted[static_cast<std::size_t>(position)] = order_[static_cast<std::size_t>(from)];
        // For example, if places is {1, 0, 2}, then sorted[0] = order_[1] and moved[1] = 0, and
        // also moved[0] = 1 and moved[2] = 2.
        moved[static_cast<std::size_t>(from)] = position;
    }
    order_.swap(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        if (index.row() < pinnedRows_) {
            // Pinned rows never move, so their indexes stay as they are.
            after << index;
        } else {
            // Data rows keep their column and move to their new position, offset by the number of
            // pinned rows.
            after << createIndex(
                pinnedRows_ + moved[static_cast<std::size_t>(index.row() - pinnedRows_)],
                index.column());
        }
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ReportGridModel::rowCount(const QModelIndex& parent) const {
    // As a flat table, only the invisible root has rows, and pinned rows come before data rows.
    return parent.isValid() ? 0 : pinnedRows_ + dataRowCount();
}

int ReportGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

QVariant ReportGridModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            return cell(index.row(), index.column());
        case Qt::TextAlignmentRole:
            // Cells always centre vertically; only the horizontal alignment comes from the column.
            return static_cast<int>(alignment(index.column()) | Qt::AlignVCenter);
        case Qt::FontRole:
            if (index.row() < pinnedRows_) {
                // Pinned rows are bold, and the header band uses the same bold when it draws them.
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        case PinnedRole:
            // Lets a view or delegate tell a pinned row from a data row without knowing the pinned
            // count.
            return index.row() < pinnedRows_;
        default:
            return {};
    }
}

QVariant ReportGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount()) {
            return {};
        }
        // Only the caption text is given; the header's own default alignment centres it.
        return role == Qt::DisplayRole ? QVariant(captions_.at(section)) : QVariant();
    }
    // Row headers fall back to the base numbering; the grid hides its row header in any case.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ReportGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Cells can be selected but never edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// --- ReportGridHeader ---

ReportGridHeader::ReportGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    // Clicks are kept even though the built-in sort indicator is off: the arrow is drawn into the
    // caption text by GridMouseUP.
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setStretchLastSection(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setDefaultAlignment(Qt::AlignCenter);
}

int ReportGridHeader::captionHeight() const {
    // The caption area is the header's height minus the pinned band. GridMouseUP sorts only on
    // clicks inside this area.
    return qMax(0, height() - pinnedRows_ * rowHeight_);
}

void ReportGridHeader::setPinnedBand(int rows, int rowHeight) {
    // Calling this again with the same values causes no relayout.
    if (rows == pinnedRows_ && rowHeight == rowHeight_) {
        return;
    }
    pinnedRows_ = rows;
    rowHeight_ = rowHeight;
    // updateGeometry makes the view read sizeHint again, so the header grows or shrinks by the
    // band's height.
    updateGeometry();
    viewport()->update();
}

bool ReportGridHeader::isOnSectionBorder(int x) const {
    // Points past the last section return -1 and never count as a border.
    const int visual = visualIndexAt(x);
    if (visual < 0) {
        return false;
    }
    const int logical = logicalIndex(visual);
    const int start = sectionViewportPosition(logical);
    // The style's grip margin is the width, on each side of a section edge, in which a press
    // starts a resize.
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    int resized = -1;
    // For example, with a grip of 4 pixels and a section starting at 100, a press at x = 102
    // counts as being on the previous visible section's right border.
    if (x < start + grip) {
        // The border before this section belongs to the visible section left of it.
        for (int before = visual - 1; before >= 0; --before) {
            if (!isSectionHidden(logicalIndex(before))) {
                resized = logicalIndex(before);
                break;
            }
        }
    } else if (x > start + sectionSize(logical) - grip) {
        resized = logical;
    }
    // Fixed or stretched sections cannot be dragged, so a press on their edge counts as a click on
    // the caption.
    return resized >= 0 && sectionResizeMode(resized) == QHeaderView::Interactive;
}

QSize ReportGridHeader::sizeHint() const {
    QSize hint = QHeaderView::sizeHint();
    // The band height is the pinned row count times the row height that setPinnedBand received.
    hint.rheight() += pinnedRows_ * rowHeight_;
    return hint;
}

void ReportGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const int band = pinnedRows_ * rowHeight_;
    QRect captionRect = rect;
    // The caption is drawn in the top part of the section, and the band fills the rest below it.
    captionRect.setBottom(rect.bottom() - band);
    // The style clips to the caption and leaves the clip in place.
    painter->save();
    QHeaderView::paintSection(painter, captionRect, logicalIndex);
    painter->restore();
    if (band <= 0 || model() == nullptr) {
        return;
    }

    painter->save();
    QStyleOptionHeader option;
    initStyleOption(&option);
    const QColor gridColor(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    // Uses the grid's own font, made bold, to match what the model's FontRole gives pinned rows.
    QFont bold = parentWidget() != nullptr ? parentWidget()->font() : font();
    bold.setBold(true);
    painter->setFont(bold);
    const QFontMetrics metrics(bold);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    for (int row = 0; row < pinnedRows_; ++row) {
        // Pinned row r starts r row heights below the caption's bottom edge.
        const QRect cellRect(rect.left(), captionRect.bottom() + 1 + row * rowHeight_, rect.width(),
                             rowHeight_);
        painter->fillRect(cellRect, palette().button());
        painter->setPen(gridColor);
        painter->drawLine(cellRect.bottomLeft(), cellRect.bottomRight());
        // Only the bottom and right edges are drawn; the edges of the neighbouring cells complete
        // the grid.
        painter->drawLine(cellRect.topRight(), cellRect.bottomRight());
        const QModelIndex index = model()->index(row, logicalIndex);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty()) {
            continue;
        }
        // The alignment comes from the model, so pinned texts line up with their column's data.
        const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        const QRect textRect = cellRect.adjusted(margin, 0, -margin - 1, -1);
        painter->setPen(palette().color(QPalette::ButtonText));
        // Text that is too long is cut off with an ellipsis at the cell's width, like the table's
        // own cells.
        painter->drawText(textRect, static_cast<int>(alignment),
                          metrics.elidedText(text, Qt::ElideRight, textRect.width()));
    }
    painter->restore();
}

// --- ReportGrid ---

ReportGrid::ReportGrid(QWidget* parent)
    : QTableView(parent), model_(new ReportGridModel(this)), header_(new ReportGridHeader(this)) {
    // The custom header is set before the model, so it is the one attached to the model.
    setHorizontalHeader(header_);
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Sorting goes only through caption clicks handled by GridMouseUP, never through QTableView's
    // built-in sorting.
    setSortingEnabled(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);

    // Uniform rows: no row is ever measured.
    QHeaderView* rowsHeader = verticalHeader();
    rowsHeader->hide();
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
    rowsHeader->setMinimumSectionSize(1);
    // For example, if the designed height is smaller than a font 20 pixels high, rows are 24
    // pixels high.
    rowsHeader->setDefaultSectionSize(
        qMax(TwipsToPixelsY(kRowHeightTwips, this), fontMetrics().height() + 4));

    // The filter sees header mouse presses and releases for the caption-click sort.
    header_->viewport()->installEventFilter(this);
    connect(model_, &QAbstractItemModel::modelReset, this, &ReportGrid::modelWasReset);
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex&) {
                // Only a change whose top row is pinned repaints the header band; changes to data
                // rows repaint the table itself.
                if (topLeft.row() < model_->pinnedRowCount()) {
                    header_->viewport()->update();
                    if (frozenHeader_ != nullptr) {
                        frozenHeader_->viewport()->update();
                    }
                }
            });
    // Run once here so a grid that is never filled still has its column widths and header band
    // set.
    modelWasReset();
}

ReportGrid::~ReportGrid() = default;

void ReportGrid::setTable(ReportTable table) {
    model_->setTable(std::move(table));
}

void ReportGrid::clear() {
    model_->clear();
}

bool ReportGrid::readMore(ReportTableReader& reader, int rows) {
    return model_->readMore(reader, rows);
}

void ReportGrid::setPinnedRowCount(int count) {
    model_->setPinnedRowCount(count);
}

int ReportGrid::pinnedRowCount() const {
    return model_->pinnedRowCount();
}

void ReportGrid::setPinnedText(int pinnedRow, int column, const QString& text) {
    model_->setPinnedText(pinnedRow, column, text);
}

void ReportGrid::modelWasReset() {
    // A new fill shows every column at its width (or the default width), as the captions come
    // without arrow.
    for (int column = 0; column < model_->columnCount(); ++column) {
        const int twips = model_->column(column).widthTwips;
        // A width of 0 or less in the table means the header's default width.
        header_->resizeSection(
            column, twips > 0 ? TwipsToPixelsX(twips, this) : header_->defaultSectionSize());
    }
    // The pinned rows are drawn by the header; the table itself shows only the data rows. The
    // row header keeps its sections through a reset, so rows pinned before are shown again.
    const int pinned = model_->pinnedRowCount();
    // The loop covers the previous pinned count too, so rows hidden before and now data rows are
    // shown again. For example, going from 2 pinned rows to 1 hides row 0 and shows row 1.
    const int rows = qMin(model_->rowCount(), qMax(pinned, hiddenRows_));
    for (int row = 0; row < rows; ++row) {
        setRowHidden(row, row < pinned);
    }
    hiddenRows_ = pinned;
    // The band uses the same row height as the data rows, so pinned and data rows look alike.
    header_->setPinnedBand(pinned, verticalHeader()->defaultSectionSize());
    updateGeometries();
}

void ReportGrid::setFrozenColumns(int count) {
    frozenColumns_ = qMax(0, count);
    // The overlay is built the first time only; later calls just change the count. A count of 0
    // hides every column in it.
    if (frozenColumns_ > 0 && frozen_ == nullptr) {
        frozen_ = new QTableView(this);
        frozenHeader_ = new ReportGridHeader(frozen_);
        frozen_->setHorizontalHeader(frozenHeader_);
        frozen_->setModel(model_);
        // Sharing the selection model means a selection made in either view shows in both.
        frozen_->setSelectionModel(selectionModel());
        // Without focus, the keyboard always stays in the grid itself.
        frozen_->setFocusPolicy(Qt::NoFocus);
        frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        frozen_->setWordWrap(false);
        frozen_->setTextElideMode(Qt::ElideRight);
        frozen_->setFrameShape(QFrame::NoFrame);
        frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        QHeaderView* rowsHeader = frozen_->verticalHeader();
        rowsHeader->hide();
        rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
        rowsHeader->setMinimumSectionSize(1);
        frozenHeader_->viewport()->installEventFilter(this);
        // Puts the grid's viewport below the overlay, so the frozen columns cover the grid's own
        // copies of them.
        viewport()->stackUnder(frozen_);
        // Both views scroll up and down together, pixel by pixel.
        connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
                &QAbstractSlider::setValue);
        // A frozen column keeps one width in both, whichever header it is resized in.
        connect(header_, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
            if (column < frozenColumns_) {
                frozenHeader_->resizeSection(column, size);
                updateGeometries();
            }
        });
        connect(frozenHeader_, &QHeaderView::sectionResized, this,
                [this](int column, int, int size) {
                    // The columns the frozen view hides are no resize of the grid's.
                    if (column < frozenColumns_) {
                        header_->resizeSection(column, size);
                    }
                });
        // After the frozen view has taken a new fill itself.
        connect(model_, &QAbstractItemModel::modelReset, this, &ReportGrid::followFrozen);
    }
    const auto mode =
        frozenColumns_ > 0 ? QAbstractItemView::ScrollPerPixel : QAbstractItemView::ScrollPerItem;
    setHorizontalScrollMode(mode);
    setVerticalScrollMode(mode);
    // Brings the overlay up to date with the new count whether it was just built or not.
    followFrozen();
}

void ReportGrid::followFrozen() {
    if (frozen_ == nullptr) {
        return;
    }
    // The selection settings are copied because both views share one selection model.
    frozen_->setSelectionBehavior(selectionBehavior());
    frozen_->setSelectionMode(selectionMode());
    for (int column = 0; column < model_->columnCount(); ++column) {
        // The overlay shows only the frozen columns, at the widths the grid's header has.
        frozen_->setColumnHidden(column, column >= frozenColumns_);
        if (column < frozenColumns_) {
            frozenHeader_->resizeSection(column, header_->sectionSize(column));
        }
    }
    const int rowHeight = verticalHeader()->defaultSectionSize();
    frozen_->verticalHeader()->setDefaultSectionSize(rowHeight);
    const int pinned = model_->pinnedRowCount();
    // Uses the same technique as modelWasReset, tracked separately because the overlay keeps its
    // own hidden rows.
    const int rows = qMin(model_->rowCount(), qMax(pinned, frozenHiddenRows_));
    for (int row = 0; row < rows; ++row) {
        frozen_->setRowHidden(row, row < pinned);
    }
    frozenHiddenRows_ = pinned;
    frozenHeader_->setPinnedBand(pinned, rowHeight);
    updateGeometries();
}

int ReportGrid::frozenWidth() const {
    int width = 0;
    for (int column = 0; column < frozenColumns_ && column < model_->columnCount(); ++column) {
        // Frozen columns hidden in the grid take up no width in the overlay.
        if (!header_->isSectionHidden(column)) {
            width += header_->sectionSize(column);
        }
    }
    return width;
}

void ReportGrid::updateGeometries() {
    QTableView::updateGeometries();
    if (frozen_ == nullptr) {
        return;
    }
    const int width = frozenWidth();
    // An overlay with no width is hidden, for example after setFrozenColumns(0).
    frozen_->setVisible(width > 0);
    const int left = frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
    // The height includes the header, so the overlay also covers the captions and band of the
    // frozen columns.
    frozen_->setGeometry(left, frameWidth(), width, viewport()->height() + header_->height());
}

void ReportGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (frozenColumns_ == 0 || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // The horizontal scroll position is saved before the base scroll, in case the target cell is
    // frozen.
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (index.column() < frozenColumns_) {
        // A frozen cell is in view whatever the grid shows sideways: only the rows scroll.
        horizontalScrollBar()->setValue(sideways);
        return;
    }
    // For example, with a frozen width of 120 pixels and a cell starting at x = 80, 40 pixels lie
    // under the overlay and the grid scrolls back by 40.
    const int covered = frozenWidth() - visualRect(index).left();
    if (covered > 0) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - covered);
    }
}

void ReportGrid::setColumnWidthTwips(int column, int twips) {
    setColumnWidth(column, TwipsToPixelsX(twips, this));
}

int ReportGrid::columnWidthTwips(int column) const {
    // Gives back the column width in twips, converted at the grid's own screen.
    return pixelsToTwipsX(columnWidth(column), this);
}

int ReportGrid::rows() const {
    // Row 0 is the caption line, followed by the pinned rows and then the data rows in shown
    // order.
    return 1 + model_->rowCount();
}

int ReportGrid::cols() const {
    return model_->columnCount();
}

int ReportGrid::fixedRows() const {
    // The fixed rows are the caption line plus every pinned row.
    return 1 + model_->pinnedRowCount();
}

QString ReportGrid::textMatrix(int row, int column) const {
    // Row 0 gives the caption as shown, with its arrow if it has one; captions() removes the
    // arrow.
    if (row == 0) {
        return model_->caption(column);
    }
    // For example, with 2 pinned rows, row 3 is model row 2, the first data row.
    return model_->text(row - 1, column);
}

QList<QStringList> ReportGrid::shownRows() const {
    QList<QStringList> shown;
    const int rowCount = rows();
    const int columnCount = cols();
    shown.reserve(rowCount);
    // Builds the whole matrix, captions first, in the current sort order.
    for (int row = 0; row < rowCount; ++row) {
        QStringList texts;
        texts.reserve(columnCount);
        for (int column = 0; column < columnCount; ++column) {
            texts << textMatrix(row, column);
        }
        shown << texts;
    }
    return shown;
}

QStringList ReportGrid::captions() const {
    QStringList plain;
    for (int column = 0; column < cols(); ++column) {
        // Arrows are removed, so callers get the captions as designed.
        plain << CaptionWithoutArrow(model_->caption(column));
    }
    return plain;
}

bool ReportGrid::eventFilter(QObject* watched, QEvent* event) {
    ReportGridHeader* header = nullptr;
    if (watched == header_->viewport()) {
        header = header_;
    } else if (frozenHeader_ != nullptr && watched == frozenHeader_->viewport()) {
        header = frozenHeader_;
    }
    // Presses and releases are only watched here; they are always passed on, so the header still
    // resizes and clicks as normal.
    if (header != nullptr && (event->type() == QEvent::MouseButtonPress ||
                              event->type() == QEvent::MouseButtonRelease)) {
        headerMouse(header, static_cast<QMouseEvent*>(event),
                    event->type() == QEvent::MouseButtonPress);
    }
    return QTableView::eventFilter(watched, event);
}

void ReportGrid::headerMouse(ReportGridHeader* header, const QMouseEvent* mouse, bool press) {
    QPoint position = mouse->position().toPoint();
    if (press) {
        // The press decides whether this press and its release form a resize or a click.
        pressOnBorder_ = header->isOnSectionBorder(position.x());
        return;
    }
    // A release that ends a column resize is no click on a caption.
    const bool resized = pressOnBorder_;
    pressOnBorder_ = false;
    if (resized) {
        return;
    }
    if (header == frozenHeader_) {
        // The same point of the caption as the grid's own header places it.
        const int column = frozenHeader_->logicalIndexAt(position.x());
        if (column < 0) {
            return;
        }
        // GridMouseUP reads columns from the grid's header, so the point is shifted by the
        // difference between the column's positions in the two headers.
        position.rx() += header_->sectionViewportPosition(column) -
                         frozenHeader_->sectionViewportPosition(column);
    }
    GridMouseUP(this, mouse->button(), mouse->modifiers(), position);
}

bool GridMouseUP(ReportGrid* grid, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                 const QPoint& position) {
    // The modifier keys do not affect sorting.
    Q_UNUSED(shift)
    if (grid == nullptr || button != Qt::LeftButton) {
        return false;
    }
    ReportGridHeader* header = grid->gridHeader();
    ReportGridModel* model = grid->gridModel();
    // Clicks on the pinned band below the captions do not sort.
    if (position.y() < 0 || position.y() >= header->captionHeight()) {
        return false;
    }
    const int column = header->logicalIndexAt(position.x());
    // One data row or none would not change, so no arrows move.
    if (column < 0 || model->dataRowCount() < 2) {
        return false;
    }

    Procedure procedure(QStringLiteral("例外程序：\tmodUI.GridMouseUP"));
    // Redraw stays off until the function returns, so the caption and width changes and the sort
    // appear as a single update.
    RedrawOff redrawOff(grid);
    bool descending = false;
    if (procedure.step([&] {
            // The width of the arrow in pixels. A caption that gains the arrow widens by this
            // much; one that loses it narrows by the same amount.
            const int step = TwipsToPixelsX(kArrowWidthTwips, grid);
            bool hadArrow = false;
            for (int other = 0; other < model->columnCount(); ++other) {
                const QString caption = model->caption(other);
                if (!endsWithArrow(caption)) {
                    continue;
                }
                // Every arrow is removed, so afterwards only the clicked column carries one.
                model->setCaption(other, caption.chopped(1));
                if (other == column) {
                    hadArrow = true;
                    // An ascending arrow on the clicked column turns it descending. A descending
                    // arrow or no arrow gives ascending, so clicks alternate △, ▽, △.
                    descending = caption.endsWith(kAscending);
                } else {
                    // Columns that lose their arrow narrow again, but never below zero width.
                    header->resizeSection(other, qMax(0, header->sectionSize(other) - step));
                }
            }
            model->setCaption(column,
                              model->caption(column) + (descending ? kDescending : kAscending));
            if (!hadArrow) {
                // The clicked column widens only when it gains an arrow for the first time.
                // Switching between △ and ▽ keeps its width.
                header->resizeSection(column, header->sectionSize(column) + step);
            }
        }) == StepOutcome::Left) {
        return false;
    }

    // The row number that is current stays current, in the clicked column.
    const int pinned = model->pinnedRowCount();
    // It is the row number that is kept, not the data row. After the sort, the cell at that number
    // may hold a different record.
    int row = grid->currentIndex().row();
    if (row < pinned) {
        // A current row in the pinned block, or no current row (-1), moves to the first data row.
        row = pinned;
    }
    if (procedure.step([&] {
            // A selection would be carried through the sort row by row; the clicked cell is all
            // that is selected afterwards anyway.
            grid->selectionModel()->clearSelection();
            // Sorts with the column's own sort kind, which is not necessarily the Generic kind the
            // view's sort() uses.
            model->sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder,
                        model->column(column).sortKind);
        }) == StepOutcome::Left) {
        return false;
    }
    return procedure.step([&] {
        // The current cell becomes the kept row number in the clicked column, and it is the only
        // cell selected.
        grid->selectionModel()->setCurrentIndex(model->index(row, column),
                                                QItemSelectionModel::ClearAndSelect);
    }) != StepOutcome::Left;
}

}  // namespace quorvane
