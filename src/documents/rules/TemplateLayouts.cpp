/*
 * Checks the texts of the layout screen and reads, lists and updates the text boxes of layout 0 in
 * ST_TicketPrintTemplate. CheckShapeLayout turns each typed measure and point size into the stored
 * type, or returns a message naming the first field that is wrong. read and save find a box by its
 * trimmed name together with the layout id. save changes every editable column with one UPDATE and
 * commits only when exactly one row was changed.
 */
#include "documents/rules/TemplateLayouts.h"

#include "core/Failure.h"
#include "db/FieldReaders.h"
#include "db/TableReader.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <limits>

namespace quorvane {

namespace {

constexpr double kLargestMeasure = 9999;  // four characters in the screen's fields
// The line spacing and font size columns are stored as qint16, so 32767 is the largest point size
// allowed.
constexpr int kLargestPoints = std::numeric_limits<qint16>::max();

// A number typed by the clerk, or nullopt when the text is none (or not finite).
std::optional<double> TypedNumber(const QString& text) {
    // An empty or blank text fails the conversion. Texts such as "inf" can convert, which is why
    // the result is also checked for being finite.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The message is a heading, a blank line, then the field's label, the text as typed and the rule
// it broke.
QString Refused(const QString& label, const QString& text, const QString& rule) {
    return QStringLiteral("儲存失敗\r\n\r\n「") + label + QStringLiteral("」的內容「") + text +
           QStringLiteral("」不正確：") + rule;
}

}  // namespace

QStringList LayoutPointSizes() {
    return {QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
            QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
            QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"), QStringLiteral("28")};
}

int WholePoints(double points) {
    // The default floating-point rounding mode rounds halves to the even neighbour.
    return static_cast<int>(std::nearbyint(points));
}

ShapeLayoutCheck CheckShapeLayout(const QString& nameShape, const ShapeLayoutEntry& entry) {
    ShapeLayout layout;
    layout.NameShape = nameShape.trimmed();
    // Each entry points at its field in the layout, so the loop writes a checked value straight
    // into place. "positive" marks width and height, which must be above 0.
    struct Measure {
        const QString& text;
        const char* label;
        bool positive;
        float* target;
    };
    const Measure measures[] = {
        {entry.ShapeLeft, "水平位置(公厘)", false, &layout.ShapeLeft},
        {entry.ShapeTop, "垂直位置(公厘)", false, &layout.ShapeTop},
        {entry.ShapeWidth, "方塊寬度(公厘)", true, &layout.ShapeWidth},
        {entry.ShapeHeight, "方塊高度(公厘)", true, &layout.ShapeHeight},
    };
    // The fields are checked left, top, width, then height. The first failure returns at once, the
    // half-filled layout is dropped and later fields go unchecked. For example, "12.5" for left is
    // stored as 12.5, while "0" for width is refused.
    for (const Measure& measure : measures) {
        const std::optional<double> value = TypedNumber(measure.text);
        const bool inRange =
            value && *value <= kLargestMeasure && (measure.positive ? *value > 0 : *value >= 0);
        if (!inRange) {
            return {std::nullopt,
                    Refused(QString::fromUtf8(measure.label), measure.text,
                            measure.positive ? QStringLiteral("請輸入大於 0、不超過 9999 的數字")
                                             : QStringLiteral("請輸入 0 到 9999 的數字"))};
        }
        *measure.target = static_cast<float>(*value);
    }
    struct Points {
        const QString& text;
        const char* label;
        qint16* target;
    };
    const Points points[] = {
        {entry.ParagraphLineSpacing, "段落行高(pt)", &layout.ParagraphLineSpacing},
        {entry.FontSize, "字體大小", &layout.FontSize},
    };
    for (const Points& size : points) {
        const std::optional<double> value = TypedNumber(size.text);
        // The raw value is compared with the limits before rounding: 11.5 passes and is stored as
        // 12, while 32767.5 is refused instead of being rounded to 32768.
        if (!value || *value < 1 || *value > kLargestPoints || WholePoints(*value) < 1) {
            return {std::nullopt, Refused(QString::fromUtf8(size.label), size.text,
                                          QStringLiteral("請輸入 1 到 32767 的點數"))};
        }
        *size.target = static_cast<qint16>(WholePoints(*value));
    }
    // The text direction and the font are copied as given; nothing here checks them.
    layout.TextOrientation = entry.TextOrientation;
    layout.FontName = entry.FontName;
    layout.FontBold = entry.FontBold;
    layout.FontItalic = entry.FontItalic;
    return {layout, QString()};
}

// Layout is a constant written into the SQL text; the list needs no bound values.
Statement TemplateLayouts::listQuery() {
    return Statement(
        QStringLiteral("SELECT DescriptionShape, NameShape FROM ST_TicketPrintTemplate "
                       "WHERE (IdTemplate = %1) ORDER BY OrderShape ASC")
            .arg(Layout));
}

QList<TextOrientationChoice> TemplateLayouts::orientations() {
    QList<TextOrientationChoice> choices;
    TableReader rows(db_,
                     Statement(QStringLiteral("SELECT Value, NameDisplay FROM "
                                              "VBA_MsoTextOrientation ORDER BY OrderDisplay")));
    while (rows.next()) {
        // Column 0 is the stored direction number and column 1 is its display name, in the order
        // of the SELECT.
        choices.append({FieldInteger(rows.value(0)), FieldText(rows.value(1))});
    }
    return choices;
}

std::optional<ShapeLayout> TemplateLayouts::read(const QString& nameShape) {
    // The unit of work keeps the connection for the query and the record read below.
    UnitOfWork unit(db_);
    QSqlQuery query =
        db_.Query(Statement(QStringLiteral("SELECT * FROM ST_TicketPrintTemplate "
                                           "WHERE (NameShape = ?) AND (IdTemplate = ?)"),
                            {nameShape.trimmed(), Layout}));
    // Only the first matching row is read. When no box has this name, the result is nullopt.
    if (!query.next()) {
        return std::nullopt;
    }
    const QSqlRecord row = query.record();
    ShapeLayout layout;
    // Fields are read by column name, so the column order of SELECT * does not matter.
    layout.NameShape = FieldText(row, QStringLiteral("NameShape"));
    layout.DescriptionShape = FieldText(row, QStringLiteral("DescriptionShape"));
    layout.ShapeLeft = FieldSingle(row, QStringLiteral("ShapeLeft"));
    layout.ShapeTop = FieldSingle(row, QStringLiteral("ShapeTop"));
    layout.ShapeWidth = FieldSingle(row, QStringLiteral("ShapeWidth"));
    layout.ShapeHeight = FieldSingle(row, QStringLiteral("ShapeHeight"));
    layout.TextOrientation = FieldInteger(row, QStringLiteral("TextOrientation"));
    layout.ParagraphLineSpacing = FieldInteger(row, QStringLiteral("ParagraphLineSpacing"));
    layout.FontName = FieldText(row, QStringLiteral("FontName"));
    layout.FontSize = FieldInteger(row, QStringLiteral("FontSize"));
    layout.FontBold = FieldBoolean(row, QStringLiteral("FontBold"));
    layout.FontItalic = FieldBoolean(row, QStringLiteral("FontItalic"));
    return layout;
}

void TemplateLayouts::save(const ShapeLayout& layout) {
    Transaction transaction(db_);
    // NameShape and DescriptionShape are only matched on, never changed. The flags are bound as 1
    // or 0.
    const qint32 rows = db_.ConnExecute(Statement(
        QStringLiteral("UPDATE ST_TicketPrintTemplate SET ShapeHeight = ?, ShapeWidth = ?, "
                       "ShapeTop = ?, ShapeLeft = ?, TextOrientation = ?, "
                       "ParagraphLineSpacing = ?, FontSize = ?, FontName = ?, FontBold = ?, "
                       "FontItalic = ? WHERE (NameShape = ?) AND (IdTemplate = ?)"),
        {layout.ShapeHeight, layout.ShapeWidth, layout.ShapeTop, layout.ShapeLeft,
         layout.TextOrientation, layout.ParagraphLineSpacing, layout.FontSize, layout.FontName,
         layout.FontBold ? 1 : 0, layout.FontItalic ? 1 : 0, layout.NameShape, Layout}));
    // A row count other than one throws before commit() is reached. For example, 0 rows means the
    // box was deleted.
    if (rows != 1) {
        throw Failure(
            0,
            QStringLiteral("找不到要更新的範本格式（可能已被其他使用者刪除）：") + layout.NameShape,
            QStringLiteral("modDB"));
    }
    transaction.commit();
}

}  // namespace quorvane
