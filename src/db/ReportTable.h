#pragma once

#include <QDate>
#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <Qt>

#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace quorvane {

class Database;
class TableReader;
struct Statement;

// --- Cells and how they compare ---

// How a column's cells compare when the grid is sorted by it. The numbers are the grid's sort
// settings without the direction.
enum class SortKind : int {
    // Two cells that both read as numbers compare as numbers, two texts as texts. So that the
    // order is well defined in a column that mixes them, empty cells come first, then numbers,
    // then texts (descending: the other way round).
    Generic = 0,
    // Every cell as a number; a cell that is not one counts as 0.
    Numeric = 2,
    // Text, letter case ignored.
    TextNoCase = 4,
    // Text, letter case significant.
    Text = 6,
};
// The sort kind of a sort-kind table entry; any number that is not a kind counts as generic.
SortKind SortKindFromCode(int code);

// Reads a cell as a number: an optional sign, digits with thousands separators (",") ignored,
// an optional decimal part, blanks around it allowed. "1,000" is 1000, "0000012345" is 12345,
// "-12.5" is -12.5. False for anything else: an empty cell, a date, a name.
bool ParseCellNumber(QStringView text, double* number);

// --- What a report shows ---

// What a column's values are.
enum class CellType {
    Text,
    // Whole numbers, 64-bit: amounts, counts, serials, check codes.
    Integer,
    // A day.
    Date,
    // A day and a time of day (the database server's local time).
    Time,
};

// One column of a report: everything the grid shows it with and the export writes it with.
struct ReportColumn {
    ReportColumn() = default;
    // NOLINTNEXTLINE(google-explicit-constructor): a caption alone makes a text column
    ReportColumn(QString caption, CellType type = CellType::Text,
                 Qt::Alignment alignment = Qt::AlignLeft, SortKind sortKind = SortKind::Generic,
                 QString numberFormat = {}, int widthTwips = 0)
        : caption(std::move(caption)),
          type(type),
          alignment(alignment),
          sortKind(sortKind),
          numberFormat(std::move(numberFormat)),
          widthTwips(widthTwips) {}

    QString caption;
    CellType type = CellType::Text;
    Qt::Alignment alignment = Qt::AlignLeft;
    // How a caption click sorts the column. Whole numbers compare as numbers (NULL first)
    // except under the text kinds, which compare the texts shown; dates and times always
    // compare as times.
    SortKind sortKind = SortKind::Generic;
    // The spreadsheet number format the export gives the column ("###,##0", "0000000000",
    // "yyyy/mm/dd hh:mm:ss"); empty for the spreadsheet's general format. The grid shows whole
    // numbers with it too.
    QString numberFormat;
    // The width the grid gives the column when filled; 0 for the grid's default width.
    int widthTwips = 0;
};

// A whole number as a spreadsheet number format of digits shows it ("0", "###,##0",
// "0000000000"): at least as many digits as the format has zeros, with thousands separators
// when it has a comma. Any other format shows the plain number.
QString FormatWholeNumber(qint64 value, QStringView format);

// A report's rows: its columns and their values, typed and kept column by column (whole
// numbers and times as 64-bit numbers, each different text once per column), so that a large
// report takes little memory and the grid and the export read the values themselves, never
// their display texts.
class ReportTable {
public:
    ReportTable() = default;
    explicit ReportTable(QVector<ReportColumn> columns);

    int columnCount() const { return static_cast<int>(columns_.size()); }
    int rowCount() const { return rows_; }
    const QVector<ReportColumn>& columns() const { return columns_; }
    const ReportColumn& column(int column) const { return columns_.at(column); }

    // Appends one row; missing values are NULL, values beyond the columns are dropped. Each
    // value is converted to its column's type: NULL stays NULL, a date column also takes a day
    // kept as typed text ("2024/03/05", the empty text for none), a value that is not of the
    // type raises a Failure naming the column and the value.
    void appendRow(const QVariantList& values);

    // A value as typed: QString, qlonglong, QDate or QDateTime; an invalid QVariant for NULL
    // (a text column reads NULL as the empty text).
    QVariant value(int row, int column) const;
    // A value as the grid shows it: whole numbers with the column's number format, dates as
    // "yyyy/MM/dd", times as "yyyy/MM/dd HH:mm:ss", NULL as empty.
    QString text(int row, int column) const;

    // The same values read without a QVariant, for a writer that goes through every cell (the
    // spreadsheet export). Each reads a column of its type only.
    // True for NULL, and in a text column for the empty text.
    bool isEmpty(int row, int column) const;
    // A whole-number column's value; 0 for NULL.
    qint64 wholeNumber(int row, int column) const;
    // A date or time column's value as its day and its time of day (midnight for a date).
    std::pair<QDate, QTime> dayAndTime(int row, int column) const;
    // A text column's text.
    const QString& textAt(int row, int column) const;

    // Drops what only appending needs (the index of each column's texts).
    void compact();

    // Reads every row of a query (ReportTableReader, to the end). A read error part-way raises
    // DatabaseFailure.
    static ReportTable read(Database& db, const Statement& statement,
                            QVector<ReportColumn> declared = {});

private:
    friend class ReportGridModel;
    friend class ReportTableReader;

    // NULL among the numbers of a whole-number, date or time column.
    static constexpr qint64 kNull = std::numeric_limits<qint64>::min();

    // The values of one column: numbers for whole numbers, dates and times, or for texts the
    // place of each row's text among the column's different texts.
    struct Cells {
        std::vector<qint64> numbers;
        std::vector<quint32> texts;
        QStringList distinct;
        QHash<QString, quint32> index;
        // The text interned last: a report's rows often repeat the text of the row before.
        quint32 last = 0;
    };

    void append(int column, const QVariant& value);
    quint32 intern(Cells& cells, const QString& text);
    // Gives a column another type: text, or any type to a column of NULLs.
    void retype(int column, CellType type);

    QVector<ReportColumn> columns_;
    std::vector<Cells> cells_;
    int rows_ = 0;
};

// Completes a row's values before it is appended: a value the query does not give, computed
// from the others.
using RowCompletion = std::function<void(QVariantList& values)>;

// Reads a query's rows into a ReportTable through the table reader, all at once or a part at a
// time (so that a long report can be shown before its last row is read). Column n takes what
// `declared` says at n (its caption when that is empty: the query's column name); the other
// columns are captioned with the query's column names and typed by what they hold: whole
// numbers, dates or times when every value is one, text otherwise, right-aligned when every
// value is a number. It holds the connection open (one unit of work) for as long as it lives.
class ReportTableReader {
public:
    // Runs the statement; raises DatabaseFailure when it cannot run.
    ReportTableReader(Database& db, const Statement& statement, QVector<ReportColumn> declared = {},
                      RowCompletion complete = {});
    ~ReportTableReader();
    ReportTableReader(const ReportTableReader&) = delete;
    ReportTableReader& operator=(const ReportTableReader&) = delete;

    // A table of the query's columns without rows, for read() to fill.
    ReportTable table() const;
    // Appends up to `rows` more rows to `table` (made by table() and filled by this reader
    // only). False once the last row was read: the columns left to what they hold then have
    // their alignment. A read error raises DatabaseFailure; the rows appended before it stay.
    bool read(ReportTable& table, int rows);
    // Every row not read yet, in a table of its own.
    ReportTable readAll();
    bool done() const { return done_; }

private:
    std::unique_ptr<TableReader> rows_;
    QSqlRecord record_;
    QVector<ReportColumn> columns_;
    RowCompletion complete_;
    // Per column: left to what it holds, a value seen, every value seen a number.
    std::vector<char> open_;
    std::vector<char> seen_;
    std::vector<char> numbersOnly_;
    QVariantList values_;
    bool done_ = false;
};

}  // namespace quorvane
