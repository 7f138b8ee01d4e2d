/*
 * Stores a query result column by column. A text column keeps one index per row into its list of
 * distinct texts. Every other column keeps one qint64 per row: whole numbers as they are, dates
 * and times as Julian day × 86400000 plus milliseconds of the day, and kNull for NULL.
 * ReportTableReader pulls rows from a TableReader, lets an optional callback change each row, and
 * appends it. Columns beyond those declared take a type from the result's field and change type as
 * values arrive. Accessors decode cells by column type; rows and columns passed must be in range.
 */
#include "db/ReportTable.h"

#include "core/Failure.h"
#include "core/Text.h"
#include "db/Dialect.h"
#include "db/TableReader.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QSqlField>
#include <QSqlRecord>
#include <QTime>

#include <charconv>
#include <cmath>
#include <utility>

namespace quorvane {

namespace {

// Integer and floating types only, so a string of digits is not numeric here.
bool isNumericType(const QMetaType& type) {
    switch (type.id()) {
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Float:
        case QMetaType::Double:
            return true;
        default:
            return false;
    }
}

// NULL and invalid become empty text, so in a text column they share index 0 with the empty
// string.
QString cellText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    switch (value.typeId()) {
        case QMetaType::QDateTime:
            return TimeText(value.toDateTime());
        case QMetaType::QDate:
            return value.toDate().toString(QStringLiteral("yyyy/MM/dd"));
        case QMetaType::QTime:
            return value.toTime().toString(QStringLiteral("HH:mm:ss"));
        default:
            return value.toString();
    }
}

}  // namespace

SortKind SortKindFromCode(int code) {
    switch (code) {
        case 2:
            return SortKind::Numeric;
        case 4:
            return SortKind::TextNoCase;
        case 6:
            return SortKind::Text;
        default:
            return SortKind::Generic;
    }
}

// Accepts an optional sign, digits, commas anywhere before the decimal point, and one point. "
// -1,234 " trims to "-1,234", reads whole 1234 with no point and gives -1234. "1,234.5" puts
// "1234.5" in the buffer for from_chars. A comma after the point, or no digit at all, gives false.
bool ParseCellNumber(QStringView text, double* number) {
    // Most cells that are no number (names, dates) are told by their first character alone.
    const auto mayStartNumber = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || u == u'-' || u == u'+' || u == u'.' || u == u',';
    };
    // A leading space passes this first-character test and is removed by the trim.
    if (text.isEmpty() || (!mayStartNumber(text.front()) && !text.front().isSpace())) {
        return false;
    }
    text = text.trimmed();
    // Longer than any number a report shows: not worth reading as one.
    constexpr qsizetype kMaxLength = 40;
    if (text.isEmpty() || text.size() > kMaxLength) {
        return false;
    }
    // Only digits and the point are copied, at most one byte per character of a text of at most
    // 40, so length never exceeds kMaxLength.
    char buffer[kMaxLength + 1];
    int length = 0;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        ++i;
    }
    bool digits = false;
    bool point = false;
    // Whole numbers of up to 18 digits are read here; anything else goes to from_chars.
    qint64 whole = 0;
    int wholeDigits = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            digits = true;
            buffer[length++] = static_cast<char>(c);
            // Leading zeros do not count toward the 18 digits; "0007" reads whole 7 with one
            // digit.
            if (!point && (wholeDigits > 0 || c != u'0')) {
                whole = whole * 10 + (c - u'0');
                ++wholeDigits;
            }
        } else if (c == u',' && !point) {
            continue;
        } else if (c == u'.' && !point) {
            point = true;
            buffer[length++] = '.';
        } else {
            return false;
        }
    }
    if (!digits) {
        return false;
    }
    // Eighteen digits stay below the qint64 limit, so `whole` cannot overflow. Longer numbers and
    // any number with a point go to from_chars, and the sign is applied afterwards.
    if (!point && wholeDigits <= 18) {
        const double value = static_cast<double>(whole);
        *number = negative ? -value : value;
        return true;
    }
    double value = 0.0;
    const auto result = std::from_chars(buffer, buffer + length, value);
    // The whole buffer must be consumed, or the text is not a number.
    if (result.ec != std::errc() || result.ptr != buffer + length) {
        return false;
    }
    *number = negative ? -value : value;
    return true;
}

// --- Whole numbers as a spreadsheet format shows them ---

QString FormatWholeNumber(qint64 value, QStringView format) {
    // The format may hold only '0', '#' and ','. The count of zeros sets the minimum number of
    // digits, and any comma groups the digits by three. 1234567 with "#,##0" gives "1,234,567", 5
    // with "000" gives "005", and -42 with "0.00" gives "-42" because '.' falls back to the plain
    // number.
    qsizetype zeros = 0;
    bool grouped = false;
    for (const QChar c : format) {
        if (c == u'0') {
            ++zeros;
        } else if (c == u',') {
            grouped = true;
        } else if (c != u'#') {
            return QString::number(value);
        }
    }
    const quint64 magnitude =
        value < 0 ? quint64(0) - static_cast<quint64>(value) : static_cast<quint64>(value);
    QString digits = QString::number(magnitude);
    if (digits.size() < zeros) {
        digits.prepend(QString(zeros - digits.size(), u'0'));
    }
    if (grouped) {
        // For "1234567": commas go in at 4, then at 1, giving "1,234,567".
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
            digits.insert(at, u',');
        }
    }
    return value < 0 ? u'-' + digits : digits;
}

namespace {

constexpr qint64 kMsecsPerDay = 86400000;

// Noon on Julian day J encodes to J × 86400000 + 43200000. Decoding splits the value again by
// division and remainder.
qint64 encodeTime(const QDateTime& time) {
    return time.date().toJulianDay() * kMsecsPerDay + time.time().msecsSinceStartOfDay();
}

QDate decodeDate(qint64 value) {
    return QDate::fromJulianDay(value / kMsecsPerDay);
}

QTime decodeTimeOfDay(qint64 value) {
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(value % kMsecsPerDay));
}

QDateTime decodeTime(qint64 value) {
    return QDateTime(decodeDate(value), decodeTimeOfDay(value));
}

// A time kept as text the way the database stores it, "yyyy-MM-dd HH:mm:ss" with an optional
// fraction of a second (and "T" for the space), read without a QDateTime: a local QDateTime
// looks the time zone up each time one is made, which is most of what reading the times of a
// large report would cost. False for any other text.
bool encodeTimeText(QStringView text, qint64* encoded) {
    constexpr qsizetype kSeconds = 19;  // "yyyy-MM-dd HH:mm:ss"
    // Length is checked first, so the fixed indexes 0 to 18 below are in range.
    if (text.size() < kSeconds) {
        return false;
    }
    const auto number = [&text](qsizetype at, qsizetype count, int* value) {
        *value = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9') {
                return false;
            }
            *value = *value * 10 + (c - u'0');
        }
        return true;
    };
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!number(0, 4, &year) || text[4] != u'-' || !number(5, 2, &month) || text[7] != u'-' ||
        !number(8, 2, &day) || (text[10] != u' ' && text[10] != u'T') || !number(11, 2, &hour) ||
        text[13] != u':' || !number(14, 2, &minute) || text[16] != u':' ||
        !number(17, 2, &second)) {
        return false;
    }
    // A fraction of a second: its first three digits are the milliseconds.
    int milliseconds = 0;
    if (text.size() > kSeconds) {
        if (text[kSeconds] != u'.' || text.size() == kSeconds + 1) {
            return false;
        }
        // Each fraction digit is weighted 100, 10 and then 1. ".25" gives 250, and ".1234" gives
        // 123 because the fourth and later digits have a weight of 0.
        int scale = 100;
        for (qsizetype at = kSeconds + 1; at < text.size(); ++at) {
            const char16_t c = text[at].unicode();
            if (c < u'0' || c > u'9') {
                return false;
            }
            milliseconds += (c - u'0') * scale;
            scale /= 10;
        }
    }
    const QDate date(year, month, day);
    const QTime clock(hour, minute, second, milliseconds);
    // Month 13 or hour 24 is refused, not carried into the next unit.
    if (!date.isValid() || !clock.isValid()) {
        return false;
    }
    *encoded = date.toJulianDay() * kMsecsPerDay + clock.msecsSinceStartOfDay();
    return true;
}

// A double counts only when it is integral and below 2^53: 3.0 gives 3, while 3.5 and 1e16 give
// false. Strings are never whole numbers here, even "12".
bool isWholeNumber(const QVariant& value, qint64* number) {
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double real = value.toDouble();
        constexpr double kExact = 9007199254740992.0;  // 2^53: every whole double below is exact
        if (std::trunc(real) != real || std::fabs(real) >= kExact) {
            return false;
        }
        *number = static_cast<qint64>(real);
        return true;
    }
    if (isNumericType(value.metaType())) {
        *number = value.toLongLong();
        return true;
    }
    return false;
}

// The type a value has by itself, as a column left to what it holds takes it.
CellType naturalType(const QVariant& value) {
    // A double with a fraction, such as 2.5, is Text here, because Integer columns hold only whole
    // numbers.
    qint64 number = 0;
    if (isWholeNumber(value, &number)) {
        return CellType::Integer;
    }
    switch (value.typeId()) {
        case QMetaType::QDateTime:
            return CellType::Time;
        case QMetaType::QDate:
            return CellType::Date;
        default:
            return CellType::Text;
    }
}

CellType declaredType(const QMetaType& type) {
    switch (type.id()) {
        case QMetaType::QDateTime:
            return CellType::Time;
        case QMetaType::QDate:
            return CellType::Date;
        default:
            // Every numeric field, floating ones included, starts as Integer; a fractional value
            // later makes the column text.
            return isNumericType(type) ? CellType::Integer : CellType::Text;
    }
}

[[noreturn]] void refuse(const ReportColumn& column, const QVariant& value, const QString& what) {
    // appendRow catches this and removes the partial row before the Failure propagates.
    throw Failure(0,
                  QStringLiteral("報表欄位「%1」的值「%2」不是%3")
                      .arg(column.caption, value.toString(), what),
                  QStringLiteral("ReportTable"));
}

}  // namespace

ReportTable::ReportTable(QVector<ReportColumn> columns)
    : columns_(std::move(columns)), cells_(static_cast<std::size_t>(columns_.size())) {}

// distinct[0] is the empty text. `last` remembers the previous hit, so a run of equal texts skips
// the hash. The hash is rebuilt whenever its size differs from distinct, for example after compact
// clears it or for a new Cells in retype. "A", "A", "B" give distinct ["", "A", "B"] and indexes
// 1, 1, 2.
quint32 ReportTable::intern(Cells& cells, const QString& text) {
    if (cells.distinct.isEmpty()) {
        // The empty text (and NULL) is always the first.
        cells.distinct << QString();
    }
    if (cells.distinct.at(cells.last) == text) {
        return cells.last;
    }
    if (cells.index.size() != cells.distinct.size()) {
        cells.index.clear();
        for (qsizetype i = 0; i < cells.distinct.size(); ++i) {
            cells.index.insert(cells.distinct.at(i), static_cast<quint32>(i));
        }
    }
    const auto found = cells.index.constFind(text);
    if (found != cells.index.constEnd()) {
        cells.last = found.value();
        return cells.last;
    }
    const auto place = static_cast<quint32>(cells.distinct.size());
    cells.distinct << text;
    cells.index.insert(text, place);
    cells.last = place;
    return place;
}

// An Integer column also takes digit strings: " 42 " is trimmed to 42, while "4.5" is refused.
// Date and Time columns try, in order: stored time text, typed day text (date columns only),
// QDate, and then Dialect::readTime.
void ReportTable::append(int column, const QVariant& value) {
    const ReportColumn& described = columns_.at(column);
    Cells& cells = cells_[static_cast<std::size_t>(column)];
    if (described.type == CellType::Text) {
        cells.texts.push_back(intern(cells, cellText(value)));
        return;
    }
    if (!value.isValid() || value.isNull()) {
        cells.numbers.push_back(kNull);
        return;
    }
    qint64 number = 0;
    switch (described.type) {
        case CellType::Integer:
            if (!isWholeNumber(value, &number)) {
                bool whole = false;
                number = value.toString().trimmed().toLongLong(&whole);
                if (!whole) {
                    refuse(described, value, QStringLiteral("整數"));
                }
            }
            break;
        case CellType::Date:
        case CellType::Time: {
            if (value.typeId() == QMetaType::QString) {
                const QString text = value.toString();
                if (encodeTimeText(text, &number)) {
                    // A stored time; a date column keeps its day.
                    cells.numbers.push_back(
                        described.type == CellType::Date ? number - number % kMsecsPerDay : number);
                    return;
                }
                if (described.type == CellType::Date) {
                    // A day kept as the text a clerk typed ("2024/03/05"); no text is no day.
                    const QString typed = text.trimmed();
                    if (typed.isEmpty()) {
                        cells.numbers.push_back(kNull);
                        return;
                    }
                    const QDate day = DateFromText(typed);
                    if (day.isValid()) {
                        cells.numbers.push_back(day.toJulianDay() * kMsecsPerDay);
                        return;
                    }
                }
            }
            // Text that a Time column could not read as a stored time falls through to
            // Dialect::readTime below.
            if (value.typeId() == QMetaType::QDate) {
                const QDate day = value.toDate();
                if (!day.isValid()) {
                    refuse(described, value, QStringLiteral("日期"));
                }
                number = day.toJulianDay() * kMsecsPerDay;
                break;
            }
            const QDateTime time = Dialect::readTime(value);
            if (!time.isValid()) {
                refuse(described, value,
                       described.type == CellType::Date ? QStringLiteral("日期")
                                                        : QStringLiteral("時間"));
            }
            number = encodeTime(time);
            if (described.type == CellType::Date) {
                number -= number % kMsecsPerDay;
            }
            break;
        }
        case CellType::Text:
            break;
    }
    cells.numbers.push_back(number);
}

void ReportTable::appendRow(const QVariantList& values) {
    try {
        for (int column = 0; column < columnCount(); ++column) {
            // A row shorter than the columns gives invalid QVariants for the missing cells, which
            // are stored as NULL.
            append(column, values.value(column));
        }
    } catch (...) {
        // A refused value leaves the table as it was before the row.
        for (Cells& cells : cells_) {
            // Each column fills only one of its two vectors, so cutting both back to rows_ removes
            // exactly the failed row's cells.
            cells.numbers.resize(std::min(cells.numbers.size(), std::size_t(rows_)));
            cells.texts.resize(std::min(cells.texts.size(), std::size_t(rows_)));
        }
        throw;
    }
    // The row count grows only after every column has taken its value.
    ++rows_;
}

QVariant ReportTable::value(int row, int column) const {
    const Cells& cells = cells_[static_cast<std::size_t>(column)];
    const CellType type = columns_.at(column).type;
    if (type == CellType::Text) {
        return cells.distinct.at(cells.texts[static_cast<std::size_t>(row)]);
    }
    const qint64 number = cells.numbers[static_cast<std::size_t>(row)];
    // NULL gives an invalid QVariant; a Time column decodes to a QDateTime.
    if (number == kNull) {
        return {};
    }
    switch (type) {
        case CellType::Integer:
            return QVariant::fromValue<qlonglong>(number);
        case CellType::Date:
            return decodeDate(number);
        default:
            return decodeTime(number);
    }
}

bool ReportTable::isEmpty(int row, int column) const {
    const Cells& cells = cells_[static_cast<std::size_t>(column)];
    const auto at = static_cast<std::size_t>(row);
    if (columns_.at(column).type == CellType::Text) {
        // The empty string and NULL both intern to index 0, so both count as empty.
        return cells.distinct.at(cells.texts[at]).isEmpty();
    }
    return cells.numbers[at] == kNull;
}

qint64 ReportTable::wholeNumber(int row, int column) const {
    // Only non-text columns fill `numbers`; NULL reads as 0.
    const qint64 number =
        cells_[static_cast<std::size_t>(column)].numbers[static_cast<std::size_t>(row)];
    return number == kNull ? 0 : number;
}

std::pair<QDate, QTime> ReportTable::dayAndTime(int row, int column) const {
    const qint64 number =
        cells_[static_cast<std::size_t>(column)].numbers[static_cast<std::size_t>(row)];
    // Splits the encoded value into its day and time of day without building a QDateTime.
    return {decodeDate(number), decodeTimeOfDay(number)};
}

const QString& ReportTable::textAt(int row, int column) const {
    const Cells& cells = cells_[static_cast<std::size_t>(column)];
    // The reference points into the column's distinct list and holds only until that list grows or
    // the column is retyped.
    return cells.distinct.at(cells.texts[static_cast<std::size_t>(row)]);
}

QString ReportTable::text(int row, int column) const {
    const Cells& cells = cells_[static_cast<std::size_t>(column)];
    const ReportColumn& described = columns_.at(column);
    if (described.type == CellType::Text) {
        return cells.distinct.at(cells.texts[static_cast<std::size_t>(row)]);
    }
    const qint64 number = cells.numbers[static_cast<std::size_t>(row)];
    if (number == kNull) {
        return {};
    }
    switch (described.type) {
        case CellType::Integer:
            // 1234567 with numberFormat "#,##0" shows as "1,234,567".
            return FormatWholeNumber(number, described.numberFormat);
        case CellType::Date:
            return decodeDate(number).toString(QStringLiteral("yyyy/MM/dd"));
        default:
            return TimeText(decodeTime(number));
    }
}

void ReportTable::compact() {
    for (Cells& cells : cells_) {
        // Frees the hash and spare capacity once reading is done; a later intern rebuilds the hash
        // because its size no longer matches.
        cells.index = {};
        cells.numbers.shrink_to_fit();
        cells.texts.shrink_to_fit();
        cells.distinct.squeeze();
    }
}

void ReportTable::retype(int column, CellType type) {
    ReportColumn& described = columns_[column];
    if (described.type == type) {
        return;
    }
    // Only a column of NULLs takes another type than text: its values stay NULL.
    Cells retyped;
    for (int row = 0; row < rows_; ++row) {
        if (type == CellType::Text) {
            // text() still decodes the old cells here, because the column's type changes only
            // after the loop; Integer rows 1 and 2 become their formatted texts.
            retyped.texts.push_back(intern(retyped, text(row, column)));
        } else {
            retyped.numbers.push_back(kNull);
        }
    }
    cells_[static_cast<std::size_t>(column)] = std::move(retyped);
    described.type = type;
}

ReportTable ReportTable::read(Database& db, const Statement& statement,
                              QVector<ReportColumn> declared) {
    // Reads every row of the statement in one pass and compacts the result.
    return ReportTableReader(db, statement, std::move(declared)).readAll();
}

// --- Reading a query ---

ReportTableReader::ReportTableReader(Database& db, const Statement& statement,
                                     QVector<ReportColumn> declared, RowCompletion complete)
    : rows_(std::make_unique<TableReader>(db, statement)),
      record_(rows_->columns()),
      complete_(std::move(complete)) {
    const int columns = rows_->columnCount();
    // open_ marks columns beyond the declared ones, seen_ records whether a non-NULL value has
    // appeared, and numbersOnly_ records whether every such value was numeric.
    open_.assign(static_cast<std::size_t>(columns), 0);
    seen_.assign(static_cast<std::size_t>(columns), 0);
    numbersOnly_.assign(static_cast<std::size_t>(columns), 1);
    columns_.reserve(columns);
    for (int column = 0; column < columns; ++column) {
        ReportColumn one;
        if (column < declared.size()) {
            one = std::move(declared[column]);
        } else {
            one.type = declaredType(record_.field(column).metaType());
            open_[static_cast<std::size_t>(column)] = 1;
        }
        if (one.caption.isEmpty()) {
            // A caption left empty takes the result field's name.
            one.caption = record_.fieldName(column);
        }
        columns_ << std::move(one);
    }
    values_.reserve(columns);
}

ReportTableReader::~ReportTableReader() = default;

// An empty table with the reader's current columns, to be filled by calls to read() in batches.
ReportTable ReportTableReader::table() const {
    return ReportTable(columns_);
}

ReportTable ReportTableReader::readAll() {
    ReportTable table = this->table();
    while (read(table, std::numeric_limits<int>::max())) {
    }
    table.compact();
    return table;
}

// Reads up to `rows` rows and returns true while more may follow. The call that reaches the end
// returns false, and every later call returns false at once. At the end, each open column is
// aligned right when all its non-NULL values were numeric and left otherwise.
bool ReportTableReader::read(ReportTable& table, int rows) {
    if (done_) {
        return false;
    }
    const int columns = static_cast<int>(columns_.size());
    for (int row = 0; row < rows; ++row) {
        if (!rows_->next()) {
            // The last row was read: the connection goes back now.
            rows_.reset();
            done_ = true;
            for (int column = 0; column < columns; ++column) {
                const auto at = static_cast<std::size_t>(column);
                if (open_[at] == 0) {
                    continue;
                }
                // A column of NULLs only is aligned by the type the result declares for it.
                const bool numeric = seen_[at] != 0
                                         ? numbersOnly_[at] != 0
                                         : isNumericType(record_.field(column).metaType());
                table.columns_[column].alignment = numeric ? Qt::AlignRight : Qt::AlignLeft;
            }
            return false;
        }
        values_.clear();
        for (int column = 0; column < columns; ++column) {
            values_ << rows_->value(column);
        }
        if (complete_) {
            // The callback may change values_, so typing below sees each value after that change.
            complete_(values_);
        }
        for (int column = 0; column < columns; ++column) {
            const auto at = static_cast<std::size_t>(column);
            const QVariant& value = values_.at(column);
            if (open_[at] == 0 || !value.isValid() || value.isNull()) {
                continue;
            }
            // A single non-numeric value clears the flag for good.
            numbersOnly_[at] &= isNumericType(value.metaType()) ? 1 : 0;
            const CellType natural = naturalType(value);
            // A column read as Integer with values 1 and 2 that then meets 2.5 becomes Text,
            // holding "1", "2" and "2.5". Once a column is Text, a later number matches it again
            // through retype's same-type return.
            if (natural != table.columns_.at(column).type) {
                // A first value decides a column of NULLs; a value of another type than those
                // before it makes the column text.
                table.retype(column, seen_[at] != 0 ? CellType::Text : natural);
            }
            seen_[at] = 1;
        }
        // The row is appended after any retype, so it is stored in the column's final type. A
        // refused value propagates out of read and leaves earlier rows in the table.
        table.appendRow(values_);
    }
    return true;
}

}  // namespace quorvane
