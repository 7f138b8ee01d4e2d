/*
 * Finds the named text boxes in a Word package by unzipping it, finding its main part through the
 * package relationships and streaming that part's XML. Each wp:anchor in the main part goes to an
 * AnchorReader, which reads it to its own end element and keeps it only when it holds a text box;
 * the outer loop then carries on after the anchor. VML fallbacks are skipped, so a box stored in
 * both forms is counted once. A missing main part or an XML error ends in a Failure naming the
 * file.
 */
#include "core/Failure.h"
#include "documents/rules/WordDocument.h"
#include "documents/rules/ZipPackage.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <optional>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

// Source name attached to every Failure thrown here; the writer uses the same one.
const QString kSource = QStringLiteral("WordDocument");
// Namespace URIs compared with each element's namespace, so elements match whatever prefixes the
// file declares for them.
const QString kW = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main"_s;
const QString kWp = u"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"_s;
const QString kWps = u"http://schemas.microsoft.com/office/word/2010/wordprocessingShape"_s;
const QString kMc = u"http://schemas.openxmlformats.org/markup-compatibility/2006"_s;

// Throws a Failure that asks for the file to be produced again; `detail` (the missing part's name
// or the XML error text) goes at the end of the message.
[[noreturn]] void Damaged(const QString& path, const QString& detail) {
    throw Failure(0,
                  u"文件內容已損壞，無法讀取：\n"_s + QDir::toNativeSeparators(path) +
                      u"\n\n請重新產生此文件。\n"_s + detail,
                  kSource);
}

// Maps a bodyPr vert value back through VertAttribute; "horz", a missing attribute or any value
// not in the list gives Horizontal.
TextDirection DirectionFromVert(QStringView vert) {
    for (const TextDirection direction : {TextDirection::EastAsianVertical, TextDirection::Upward,
                                          TextDirection::Downward, TextDirection::Stacked}) {
        if (vert == VertAttribute(direction)) {
            return direction;
        }
    }
    return TextDirection::Horizontal;
}

// An on/off property such as <w:b/> or <w:b w:val="0"/>.
bool IsOn(const QXmlStreamAttributes& attributes) {
    // `val` is read in the w namespace. When it is absent the property is on, so <w:i/> is italic
    // and <w:i w:val="false"/> is not; any value other than the three listed counts as on.
    const QStringView value = attributes.value(kW, u"val"_s);
    return value.isEmpty() || (value != u"0" && value != u"false" && value != u"off");
}

// Reads one wp:anchor (the reader stands on its start) and the text box it holds.
class AnchorReader {
public:
    // Borrows the stream reader, which must outlive this object; read() leaves it on the anchor's
    // end element.
    explicit AnchorReader(QXmlStreamReader& xml) : xml_(xml) {}

    // Visits every element inside the anchor. readNextStartElement returns false at each end
    // element, so the loop goes on until atAnchorEnd sees the anchor's own end, an error or the
    // end of input.
    std::optional<TextBox> read() {
        TextBox box;
        bool isTextBox = false;
        bool inRun = false;
        bool fontTaken = false;
        bool fontFromRun = false;
        bool spacingTaken = false;
        // Counts w:p elements so that every paragraph after the first starts with a newline: three
        // paragraphs "A", "" and "B" give "A\n\nB".
        int paragraphs = 0;
        // Which of positionH or positionV is open; it tells the next posOffset whether it is the
        // left or the top, and is cleared at their end element.
        QString axis;
        while (xml_.readNextStartElement() || !atAnchorEnd()) {
            if (xml_.isEndElement()) {
                if (xml_.namespaceUri() == kW && xml_.name() == u"r") {
                    inRun = false;
                } else if (xml_.name() == u"positionH" || xml_.name() == u"positionV") {
                    axis.clear();
                }
                continue;
            }
            const auto ns = xml_.namespaceUri();
            const auto name = xml_.name();
            const QXmlStreamAttributes attributes = xml_.attributes();
            if (ns == kWp && (name == u"positionH" || name == u"positionV")) {
                axis = name.toString();
                if (name == u"positionV") {
                    // The reference follows positionV alone: "paragraph" gives Paragraph, any
                    // other value gives Page.
                    box.reference = attributes.value(u"relativeFrom"_s) == u"paragraph"
                                        ? BoxReference::Paragraph
                                        : BoxReference::Page;
                }
            } else if (ns == kWp && name == u"posOffset") {
                // readElementText consumes the element's end tag. A posOffset outside both
                // positions has an empty axis and lands in top.
                const qint64 offset = xml_.readElementText().trimmed().toLongLong();
                (axis == u"positionH" ? box.left : box.top) = offset;
            } else if (ns == kWp && name == u"extent") {
                // Width and height in EMU, 0 when an attribute is missing.
                box.width = attributes.value(u"cx"_s).toLongLong();
                box.height = attributes.value(u"cy"_s).toLongLong();
            } else if (ns == kWp && name == u"docPr") {
                box.name = attributes.value(u"name"_s).toString();
            } else if (ns == kWps && name == u"bodyPr") {
                box.direction = DirectionFromVert(attributes.value(u"vert"_s));
            } else if (ns == kW && name == u"txbxContent") {
                isTextBox = true;
            } else if (ns == kW && name == u"p") {
                if (paragraphs++ > 0) {
                    box.text += u'\n';
                }
            } else if (ns == kW && name == u"r") {
                inRun = true;
            } else if (ns == kW && name == u"t") {
                // Text of w:t elements is added in document order; readElementText leaves the
                // reader on the element's end tag.
                box.text += xml_.readElementText();
            } else if (ns == kW && (name == u"br" || name == u"cr")) {
                box.text += u'\n';
            } else if (ns == kW && name == u"tab") {
                box.text += u'\t';
            } else if (ns == kW && name == u"noBreakHyphen") {
                box.text += QChar(0x2011);
            } else if (ns == kW && name == u"spacing" && !spacingTaken) {
                // Only the first w:spacing counts. Its `line` is in twips, so 240 becomes 12
                // points; a spacing without `line` gives 0.
                spacingTaken = true;
                box.lineSpacingPoints = attributes.value(kW, u"line"_s).toDouble() / 20.0;
            } else if (ns == kW && name == u"rPr" && !fontFromRun && (inRun || !fontTaken)) {
                // The first run's font; a box without text keeps its paragraph mark's.
                fontTaken = true;
                // The first rPr seen is taken even when it is the paragraph mark's inside pPr; the
                // first rPr inside a run replaces it once, and fontFromRun then shuts out every
                // later one.
                fontFromRun = inRun;
                box.font = readFont();
            }
        }
        // An anchor without w:txbxContent, such as an anchored picture, gives nothing. After an
        // XML error the caller sees hasError and reports the file as damaged.
        if (xml_.hasError() || !isTextBox) {
            return std::nullopt;
        }
        return box;
    }

private:
    bool atAnchorEnd() const {
        // Also stops on an error or the end of input, so a truncated anchor ends the loop too.
        return xml_.atEnd() || xml_.hasError() ||
               (xml_.isEndElement() && xml_.namespaceUri() == kWp && xml_.name() == u"anchor");
    }

    // The run properties the reader stands on, up to their end.
    Font readFont() {
        // Starts at 0 points rather than Font's default, so a run without w:sz reads as size 0.
        Font font;
        font.points = 0;
        // Children are matched by local name only. Each is skipped to its end so that nested
        // content is not read, and the loop stops at the rPr end element.
        while (xml_.readNextStartElement()) {
            const QXmlStreamAttributes attributes = xml_.attributes();
            const auto name = xml_.name();
            if (name == u"rFonts") {
                // The East Asian face first, the ASCII face when that one is empty; the writer
                // puts the same face in every slot.
                font.face = attributes.value(kW, u"eastAsia"_s).toString();
                if (font.face.isEmpty()) {
                    font.face = attributes.value(kW, u"ascii"_s).toString();
                }
            } else if (name == u"b") {
                font.bold = IsOn(attributes);
            } else if (name == u"i") {
                font.italic = IsOn(attributes);
            } else if (name == u"u") {
                // Any w:u other than val="none" counts as underlined, including one without val.
                font.underline = attributes.value(kW, u"val"_s) != u"none";
            } else if (name == u"sz") {
                // w:sz is in half-points, so 21 reads as 10.5 points.
                font.points = attributes.value(kW, u"val"_s).toDouble() / 2.0;
            }
            xml_.skipCurrentElement();
        }
        return font;
    }

    QXmlStreamReader& xml_;
};

// Looks in the root relationships for the officeDocument target and drops a leading slash so it
// matches zip entry names: "/word/document.xml" becomes "word/document.xml". A missing .rels, or
// one without that relationship, gives the usual name.
QString MainPartName(const QHash<QString, QByteArray>& entries) {
    QXmlStreamReader xml(entries.value(u"_rels/.rels"_s));
    while (xml.readNextStartElement()) {
        if (xml.name() == u"Relationship" &&
            xml.attributes().value(u"Type"_s).endsWith(u"/officeDocument")) {
            QString target = xml.attributes().value(u"Target"_s).toString();
            return target.startsWith(u'/') ? target.mid(1) : target;
        }
        // Steps into the root element and skips anything else, content included.
        if (xml.name() != u"Relationships") {
            xml.skipCurrentElement();
        }
    }
    return u"word/document.xml"_s;
}

}  // namespace

// The whole file is read into memory and unzipped before any XML is parsed.
QList<TextBox> ReadTextBoxes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Failure(0,
                      u"找不到文件或無法開啟：\n"_s + QDir::toNativeSeparators(path) +
                          u"\n\n請確認此檔案存在，或重新產生此文件。"_s,
                      kSource);
    }
    const QHash<QString, QByteArray> entries = UnzipEntries(file.readAll(), path);
    const QString main = MainPartName(entries);
    // A main part named by the relationships but absent from the zip is reported as damaged, with
    // its name.
    if (!entries.contains(main)) {
        Damaged(path, u"缺少 "_s + main);
    }
    QList<TextBox> boxes;
    QXmlStreamReader xml(entries.value(main));
    // Only start elements matter here. AnchorReader reads each anchor to its end, and the loop
    // continues after it.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.namespaceUri() == kMc && xml.name() == u"Fallback") {
            // The same drawing again, for older readers.
            xml.skipCurrentElement();
        } else if (xml.namespaceUri() == kWp && xml.name() == u"anchor") {
            if (std::optional<TextBox> box = AnchorReader(xml).read()) {
                boxes.append(*box);
            }
        }
    }
    // Errors met inside AnchorReader also end the loop, since atEnd is true once the stream has an
    // error.
    if (xml.hasError()) {
        Damaged(path, xml.errorString());
    }
    return boxes;
}

}  // namespace quorvane
