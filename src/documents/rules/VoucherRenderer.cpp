#include "documents/rules/VoucherRenderer.h"

#include "core/Failure.h"
#include "documents/rules/FontFaces.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRectF>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

const QString kSource = u"VoucherRenderer"_s;
const QString kCheckBoxName = u"txtTicketCheck"_s;
constexpr qint64 kCheckCodeLimit = 10'000'000'000'000;  // 13 digits

QString CheckCodeText(qint64 checkCode) {
    if (checkCode < 0 || checkCode >= kCheckCodeLimit) {
        throw Failure(0,
                      u"票券檢查碼 "_s + QString::number(checkCode) +
                          u" 不是 13 位數字，無法列印此票券。\n請確認票券資料是否正確。"_s,
                      kSource);
    }
    return u"%1"_s.arg(checkCode, 13, 10, QLatin1Char('0'));
}

// A box's font as drawn. The AR PL faces the templates' Chinese faces map to have no bold style
// of their own; the raster engine thickens such a face when bold is asked for, but the PDF engine
// embeds the regular face and draws it hardly heavier, so printed vouchers lost their bold. A bold
// box whose face has no bold is therefore laid out in the regular face and thickened here, the same
// way on every device.
struct Face {
    QFont font;
    bool strokedBold = false;
};

Face BoxFace(const Font& font) {
    Face face{QFont(font.face)};
    face.font.setPointSizeF(font.points);
    face.font.setBold(font.bold);
    face.font.setItalic(font.italic);
    face.font.setUnderline(font.underline);
    if (font.bold) {
        // The face the font database matched for the bold request (after the Windows faces'
        // substitutions): its own weight, not the weight asked for, which QFontInfo::weight
        // reports even for a thickened regular face.
        const QFontInfo matched(face.font);
        face.strokedBold =
            QFontDatabase::weight(matched.family(), matched.styleName()) < QFont::DemiBold;
        face.font.setBold(!face.strokedBold);
    }
    return face;
}

// Draws `layout` with its top left corner at `origin`. A bold drawn by hand strokes the same glyph
// outlines over the drawn text (which stays text in a PDF, so the check code can be read back)
// with a pen one 24th of the em wide: the outline grows by one 48th of the em on each side, as
// FreeType's emboldening grows the glyphs on screen.
void DrawLayout(QPainter& painter, const QTextLayout& layout, QPointF origin, bool strokedBold) {
    layout.draw(&painter, origin);
    if (!strokedBold) {
        return;
    }
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont rawFont = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        QPainterPath outlines;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            outlines.addPath(
                rawFont.pathForGlyph(glyphs.at(i)).translated(origin + positions.at(i)));
        }
        painter.strokePath(outlines, QPen(painter.pen().brush(), rawFont.pixelSize() / 24,
                                          Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
}

// Lays the paragraphs of `text` out in lines `lineLength` long, one line every `pitch` downward
// from the origin, the font's line centred in each exact-height line, and draws them.
void DrawLines(QPainter& painter, const QString& text, const Face& face, double lineLength,
               double pitch) {
    const QFontMetricsF metrics(face.font, painter.device());
    const double baseline = (pitch - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    double top = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, face.font, painter.device());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(lineLength);
            line.setPosition(QPointF(0, top + baseline - line.ascent()));
            top += pitch;
        }
        layout.endLayout();
        DrawLayout(painter, layout, QPointF(0, 0), face.strokedBold);
    }
}

// Chinese, Japanese and Korean characters and full-width forms stand upright in vertical text;
// other letters lie on their side.
bool Upright(const QString& grapheme) {
    const char32_t first = grapheme.toUcs4().value(0);
    switch (QChar::script(first)) {
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Hangul:
        case QChar::Script_Bopomofo:
            return true;
        default:
            return (first >= 0x3000 && first <= 0x303F) || (first >= 0xFF00 && first <= 0xFFEF);
    }
}

// The pieces a vertical column is filled with: each upright character alone, the other
// letters in words (spaces alone) laid on their side.
QStringList ColumnPieces(const QString& paragraph) {
    QStringList pieces;
    bool extendable = false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, paragraph);
    for (qsizetype start = 0, end = finder.toNextBoundary(); end != -1;
         start = end, end = finder.toNextBoundary()) {
        const QString grapheme = paragraph.mid(start, end - start);
        const bool word = !Upright(grapheme) && !grapheme.at(0).isSpace();
        if (word && extendable) {
            pieces.last() += grapheme;
        } else {
            pieces.append(grapheme);
        }
        extendable = word;
    }
    return pieces;
}

// Vertical text as LibreOffice draws East Asian vertical and stacked boxes: columns `pitch`
// apart from the box's right edge leftward, filled top to bottom with upright characters one em
// each and other words turned a quarter turn clockwise; a new column when the column is full or
// a paragraph ends.
void DrawColumns(QPainter& painter, const QString& text, const Face& face, const QRectF& box,
                 double pitch, double em) {
    const QFontMetricsF metrics(face.font, painter.device());
    const double sidewaysBaseline = (metrics.ascent() - metrics.descent()) / 2;
    int column = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        double top = 0;
        for (const QString& piece : ColumnPieces(paragraph)) {
            const bool upright = Upright(piece);
            const double advance = upright ? em : metrics.horizontalAdvance(piece);
            if (top > 0 && top + advance > box.height()) {
                ++column;
                top = 0;
            }
            const double left = box.right() - (column + 1) * pitch;
            QTextLayout layout(piece, face.font, painter.device());
            layout.beginLayout();
            const QTextLine line = layout.createLine();
            layout.endLayout();
            if (upright) {
                // Centred in its one-em square of the column.
                const QPointF origin(left + (pitch - line.naturalTextWidth()) / 2,
                                     box.top() + top + (em - line.height()) / 2);
                DrawLayout(painter, layout, origin, face.strokedBold);
            } else {
                painter.save();
                painter.translate(left + pitch / 2, box.top() + top);
                painter.rotate(90);
                DrawLayout(painter, layout, QPointF(0, sidewaysBaseline - line.ascent()),
                           face.strokedBold);
                painter.restore();
            }
            top += advance;
        }
        ++column;
    }
}

}  // namespace

VoucherRenderer::VoucherRenderer(const QString& templatePath)
    : boxes_(ReadTextBoxes(templatePath)) {}

void VoucherRenderer::render(QPaintDevice& device, qint64 checkCode) const {
    QPainter painter(&device);
    render(painter, checkCode);
}

void VoucherRenderer::render(QPainter& painter, qint64 checkCode) const {
    const QString code = CheckCodeText(checkCode);
    InstallFaceSubstitutions();
    const QPaintDevice* device = painter.device();
    const double xPerEmu = device->logicalDpiX() / 25.4 / kEmuPerMillimetre;
    const double yPerEmu = device->logicalDpiY() / 25.4 / kEmuPerMillimetre;
    // Fonts are sized in points through the device's vertical resolution; line pitches too.
    const double unitsPerPoint = device->logicalDpiY() / 72.0;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    for (const TextBox& box : boxes_) {
        const QString text = box.name == kCheckBoxName ? code : box.text;
        const QRectF rect(box.left * xPerEmu, box.top * yPerEmu, box.width * xPerEmu,
                          box.height * yPerEmu);
        const Face face = BoxFace(box.font);
        const double pitch = box.lineSpacingPoints * unitsPerPoint;
        painter.save();
        // A box of fixed size shows only what fits in it, as Word and LibreOffice show the
        // template: lines beyond its edge are cut there, never drawn over the next box.
        painter.setClipRect(rect, Qt::IntersectClip);
        switch (box.direction) {
            case TextDirection::Horizontal:
                painter.translate(rect.topLeft());
                DrawLines(painter, text, face, rect.width(), pitch);
                break;
            case TextDirection::Downward:
                // Turned a quarter turn clockwise: lines run down the box, the first at its
                // right edge.
                painter.translate(rect.topRight());
                painter.rotate(90);
                DrawLines(painter, text, face, rect.height(), pitch);
                break;
            case TextDirection::Upward:
                painter.translate(rect.bottomLeft());
                painter.rotate(-90);
                DrawLines(painter, text, face, rect.height(), pitch);
                break;
            case TextDirection::EastAsianVertical:
            case TextDirection::Stacked:
                DrawColumns(painter, text, face, rect, pitch, box.font.points * unitsPerPoint);
                break;
        }
        painter.restore();
    }
    painter.restore();
}

}  // namespace quorvane
