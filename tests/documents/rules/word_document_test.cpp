/*
 * Checks the Word writer and reader against each other and against the raw package. Tests build
 * WordDocument values from Box and LetterWithBoxes and write them with WriteWordFile. They then
 * read the text boxes back with ReadTextBoxes, or open the zip with UnzipEntries and inspect its
 * XML parts, with WrittenParagraphs summarising the main part's body paragraphs and anchors. Other
 * tests pin the millimetre and EMU conversions and the orientation-number mapping. The failure
 * tests use DescriptionOfFailure to turn a thrown Failure into its text, so each case can check
 * that the message names the file or folder involved and that an earlier file survives a failed
 * write.
 */
#include "documents/rules/WordDocument.h"

#include "core/Failure.h"
#include "documents/rules/ZipPackage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

// Converts to std::string for gtest comparisons and messages, so mismatched texts print readably.
std::string Text(const QString& text) {
    return text.toStdString();
}

// Reads a file whole. A file that cannot be opened is recorded as a test failure and yields an
// empty array, without stopping the test.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << Text(path);
    return file.readAll();
}

// Default box: 10 mm from the left, 20 mm from the top, 50 mm wide and 8 mm high, in a 10-point
// font with its flags false; tests override only what they check.
TextBox Box(const QString& name, const QString& text) {
    TextBox box;
    box.name = name;
    box.text = text;
    box.left = MillimetresToEmu(10);
    box.top = MillimetresToEmu(20);
    box.width = MillimetresToEmu(50);
    box.height = MillimetresToEmu(8);
    box.font = Font{u"新細明體"_s, 10, false, false, false};
    return box;
}

// A document with a little of everything the builders put in one: page block, body text,
// a table holding a picture, a page header.
WordDocument LetterWithBoxes(const QList<TextBox>& boxes) {
    WordDocument document;
    document.page = PageSetup{210, 297, false, 22.2, 25.4, 30, 30, 15, 17.5};
    Paragraph title;
    title.alignment = Alignment::Centre;
    title.content.append(TextRun{u"禮 卷 票 樣 確 認 書"_s, Font{u"新細明體"_s, 24}});
    document.body.append(title);
    Table table;
    // Width and indent are given in points, converted from centimetres: 18.4 cm wide, with a
    // negative indent of 1.5 cm.
    table.preferredWidthPoints = 18.4 * kPointsPerCentimetre;
    table.indentPoints = -1.5 * kPointsPerCentimetre;
    Paragraph picture;
    picture.content.append(
        Picture{QByteArray("\xff\xd8\xff\xe0 not really a jpeg"), 510.25, 198.45});
    // The same title paragraph is reused in the first row, so the body holds it twice, once inside
    // a cell.
    table.rows = {{TableCell{{title}}}, {TableCell{{picture}}}};
    document.body.append(table);
    Paragraph header;
    header.alignment = Alignment::Right;
    // The header goes into a part of its own, word/header1.xml.
    header.content.append(TextRun{u"編號：A123-001"_s, Font{{}, 12, true}});
    document.header.append(header);
    document.textBoxes = boxes;
    return document;
}

// ---------------------------------------------------------------------------------------------
// Text boxes come back from the file as they were written.

TEST(WordDocument, TextBoxesComeBackWithNameTextFontPlaceAndDirection) {
    // Built to at least 10000 characters and then cut to exactly 10000, giving a long text for the
    // note box.
    QString longText;
    for (int index = 0; longText.size() < 10000; ++index) {
        longText += u"票卷使用說明第"_s + QString::number(index) + u"項。"_s;
    }
    longText.truncate(10000);

    struct Case {
        TextBox box;
        QString expectedText;
    };
    std::vector<Case> cases;
    {
        // The CRLF is read back as a single LF while the lone LF stays, as the expected text
        // shows.
        TextBox box = Box(u"txtTicketTitle"_s, u"第一行\r\n第二行\n第三行"_s);
        box.font = Font{u"標楷體"_s, 26, true, false, false};
        box.direction = TextDirection::Downward;
        box.lineSpacingPoints = 28;
        box.left = MillimetresToEmu(52);
        box.top = MillimetresToEmu(20);
        box.width = MillimetresToEmu(8);
        box.height = MillimetresToEmu(60);
        cases.push_back({box, u"第一行\n第二行\n第三行"_s});
    }
    {
        // Characters that XML must escape have to come back unchanged.
        TextBox box = Box(u"txtAddressWeb"_s, u"https://example.com/?a=1&b=\"2\"<3>'4'"_s);
        box.font = Font{u"新細明體"_s, 8, false, true, false};
        box.direction = TextDirection::Upward;
        cases.push_back({box, box.text});
    }
    {
        TextBox box = Box(u"txtTicketNote"_s, longText);
        box.direction = TextDirection::EastAsianVertical;
        box.lineSpacingPoints = 10.5;
        cases.push_back({box, longText});
    }
    {
        // Leading and trailing spaces and a tab must survive the round trip.
        TextBox box = Box(u"txtTicketDate"_s, u"  2024/01/01～2025/02/01\t止  "_s);
        box.direction = TextDirection::Stacked;
        cases.push_back({box, box.text});
    }
    {
        TextBox box = Box(u"txtTicketCheck"_s, u"0000000000000"_s);
        box.font = Font{u"Arial"_s, 10.5, true, true, false};
        box.left = MillimetresToEmu(130.25);
        // One EMU, to show that positions are kept as whole EMU and not rounded through
        // millimetres.
        box.top = 1;
        cases.push_back({box, box.text});
    }
    {
        // Empty lines before, between and after the text are kept.
        TextBox box = Box(u"txtNoVAT"_s, u"\n\n空行之間\n"_s);
        cases.push_back({box, box.text});
    }
    // An empty text still gives a box.
    cases.push_back({Box(u"txtNameCEO"_s, QString()), QString()});
    {
        // Non-breaking hyphens and spaces next to tabs.
        TextBox box = Box(u"txtTelCompany"_s, u"(02)\u00a02720\u20111234\t\u2011轉\u201112"_s);
        cases.push_back({box, box.text});
    }

    QList<TextBox> boxes;
    for (const Case& c : cases) {
        boxes.append(c.box);
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Both extensions are written and read the same way.
    for (const QString& name : {u"round-trip.docx"_s, u"round-trip.dotx"_s}) {
        SCOPED_TRACE(Text(name));
        const QString path = folder.filePath(name);
        WriteWordFile(LetterWithBoxes(boxes), path);
        const QList<TextBox> read = ReadTextBoxes(path);
        // ReadTextBoxes returns boxes in the order they were written, so read index i matches case
        // i.
        ASSERT_EQ(read.size(), static_cast<qsizetype>(cases.size()));
        for (std::size_t index = 0; index < cases.size(); ++index) {
            const TextBox& expected = cases[index].box;
            const TextBox& actual = read[static_cast<qsizetype>(index)];
            SCOPED_TRACE(Text(expected.name));
            EXPECT_EQ(Text(actual.name), Text(expected.name));
            EXPECT_EQ(Text(actual.text), Text(cases[index].expectedText));
            // Places compare exactly, as integer EMU.
            EXPECT_EQ(actual.left, expected.left);
            EXPECT_EQ(actual.top, expected.top);
            EXPECT_EQ(actual.width, expected.width);
            EXPECT_EQ(actual.height, expected.height);
            EXPECT_EQ(actual.direction, expected.direction);
            EXPECT_DOUBLE_EQ(actual.lineSpacingPoints, expected.lineSpacingPoints);
            EXPECT_EQ(Text(actual.font.face), Text(expected.font.face));
            EXPECT_DOUBLE_EQ(actual.font.points, expected.font.points);
            EXPECT_EQ(actual.font.bold, expected.font.bold);
            EXPECT_EQ(actual.font.italic, expected.font.italic);
        }
    }
}

// What the main part says of one body paragraph.
struct WrittenParagraph {
    // True when the paragraph lies inside a table cell (a tc element), at any depth.
    bool inCell = false;
    // True when the paragraph's properties hold snapToGrid with w:val 0.
    bool offGrid = false;
    QString text;           // with "[-]" for a non-breaking hyphen
    QStringList anchors;    // per box: "name: horizontal reference/vertical reference layoutInCell"
    QStringList fallbacks;  // per box: the VML shape's style
};

// The body's paragraphs (text boxes' own paragraphs left out) as the main part holds them.
std::vector<WrittenParagraph> WrittenParagraphs(const QByteArray& main) {
    // Walks every element once. cellDepth counts open tc elements and boxDepth counts open
    // txbxContent elements; everything inside a txbxContent is skipped, so only body paragraphs
    // are listed.
    std::vector<WrittenParagraph> paragraphs;
    QXmlStreamReader xml(main);
    int cellDepth = 0;
    int boxDepth = 0;
    QString anchor;
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.name();
        // End tags are counted before the skip below, so collection resumes once a text box's
        // content closes. At the end of an anchor, the assembled description goes to the current
        // paragraph.
        if (xml.isEndElement()) {
            cellDepth -= name == u"tc" ? 1 : 0;
            boxDepth -= name == u"txbxContent" ? 1 : 0;
            if (name == u"anchor") {
                paragraphs.back().anchors.append(anchor);
            }
            continue;
        }
        if (!xml.isStartElement()) {
            continue;
        }
        // Every element other than tc and txbxContent is taken to lie inside a body paragraph,
        // since the branches below write to paragraphs.back().
        const QXmlStreamAttributes attributes = xml.attributes();
        if (name == u"tc") {
            ++cellDepth;
        } else if (name == u"txbxContent") {
            ++boxDepth;
        } else if (boxDepth > 0) {
            continue;
        } else if (name == u"p") {
            paragraphs.emplace_back();
            paragraphs.back().inCell = cellDepth > 0;
        } else if (name == u"snapToGrid") {
            paragraphs.back().offGrid = attributes.value(u"w:val"_s) == u"0";
        } else if (name == u"t") {
            paragraphs.back().text += xml.readElementText();
        } else if (name == u"noBreakHyphen") {
            paragraphs.back().text += u"[-]"_s;
        } else if (name == u"anchor") {
            // The description is assembled in file order. The anchor start gives "
            // layoutInCell=1", positionH prepends "page", positionV inserts "/page" before the
            // first space, and docPr prepends "txtOnPage: ", ending as "txtOnPage: page/page
            // layoutInCell=1".
            anchor = u" layoutInCell="_s + attributes.value(u"layoutInCell"_s).toString();
        } else if (name == u"positionH") {
            anchor.prepend(attributes.value(u"relativeFrom"_s).toString());
        } else if (name == u"positionV") {
            anchor.insert(anchor.indexOf(u' '),
                          u"/"_s + attributes.value(u"relativeFrom"_s).toString());
        } else if (name == u"docPr") {
            anchor.prepend(attributes.value(u"name"_s).toString() + u": "_s);
        } else if (name == u"shape") {
            // The VML fallback shape's style records its position references for the checks below.
            paragraphs.back().fallbacks.append(attributes.value(u"style"_s).toString());
        }
    }
    EXPECT_FALSE(xml.hasError()) << Text(xml.errorString());
    return paragraphs;
}

// A box anchored in a paragraph is written inside it, measured from its column and its top,
// laid out in the table cell it lies in; the document's own boxes stay on the first paragraph,
// measured from the page. Reading gives every box back, in the order of the file, with its
// reference.
TEST(WordDocument, BoxesAnchoredInAParagraphAreMeasuredFromItAndComeBackWithTheirReference) {
    TextBox onPage = Box(u"txtOnPage"_s, u"頁"_s);
    TextBox overPicture = Box(u"txtOverPicture"_s, u"圖上"_s);
    overPicture.reference = BoxReference::Paragraph;
    overPicture.left = MillimetresToEmu(12.5);
    overPicture.top = MillimetresToEmu(-3);
    TextBox belowTable = Box(u"txtBelowTable"_s, u"表下"_s);
    belowTable.reference = BoxReference::Paragraph;

    // The document's own box goes on the first paragraph. The two paragraph-anchored boxes go in
    // the picture's cell paragraph and in a new closing paragraph after the table.
    WordDocument document = LetterWithBoxes({onPage});
    // body[1] is the table that LetterWithBoxes appends after the title; its row 1 holds the
    // picture paragraph.
    Table& table = std::get<Table>(document.body[1]);
    Paragraph& picture = table.rows[1][0].paragraphs[0];
    picture.snapToGrid = false;
    picture.textBoxes = {overPicture};
    Paragraph closing;
    closing.content.append(TextRun{u"FAX:(02)\u00a02712\u20113456"_s, Font{}});
    closing.textBoxes = {belowTable};
    document.body.append(closing);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(u"anchored.docx"_s);
    WriteWordFile(document, path);

    // Order follows the file: the first paragraph's box, then the cell's box, then the closing
    // paragraph's box.
    const QList<TextBox> read = ReadTextBoxes(path);
    ASSERT_EQ(read.size(), 3);
    const TextBox* expected[] = {&onPage, &overPicture, &belowTable};
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(Text(expected[index]->name));
        EXPECT_EQ(Text(read[index].name), Text(expected[index]->name));
        EXPECT_EQ(Text(read[index].text), Text(expected[index]->text));
        EXPECT_EQ(read[index].reference, expected[index]->reference);
        EXPECT_EQ(read[index].left, expected[index]->left);
        EXPECT_EQ(read[index].top, expected[index]->top);
    }

    // Checks the raw main part, which the reader alone would not show: where each anchor sits and
    // how it is measured.
    const std::vector<WrittenParagraph> paragraphs =
        WrittenParagraphs(UnzipEntries(ReadAll(path), path).value(u"word/document.xml"_s));
    // Title, the two cell paragraphs, the closing paragraph.
    ASSERT_EQ(paragraphs.size(), 4u);
    EXPECT_EQ(Text(paragraphs[0].anchors.join(u" | "_s)),
              Text(u"txtOnPage: page/page layoutInCell=1"_s));
    // The VML fallback also measures the page box from the page.
    EXPECT_TRUE(paragraphs[0].fallbacks.value(0).contains(
        u"mso-position-horizontal-relative:page;mso-position-vertical-relative:page"_s))
        << Text(paragraphs[0].fallbacks.value(0));
    EXPECT_FALSE(paragraphs[0].offGrid);

    // Paragraph 1 is the title's copy in the first row, and it carries no box.
    EXPECT_TRUE(paragraphs[1].inCell && paragraphs[1].anchors.isEmpty());
    EXPECT_FALSE(paragraphs[1].offGrid);
    EXPECT_TRUE(paragraphs[2].inCell);
    EXPECT_TRUE(paragraphs[2].offGrid);
    EXPECT_EQ(Text(paragraphs[2].anchors.join(u" | "_s)),
              Text(u"txtOverPicture: column/paragraph layoutInCell=1"_s));
    // 12.5 mm and -3 mm in points: 12.5 / 25.4 × 72 = 35.43 and -3 / 25.4 × 72 = -8.50, written
    // with two decimals.
    EXPECT_TRUE(
        paragraphs[2].fallbacks.value(0).contains(u"margin-left:35.43pt;margin-top:-8.50pt;"_s))
        << Text(paragraphs[2].fallbacks.value(0));
    // In the fallback, a paragraph-anchored box is measured from the text.
    EXPECT_TRUE(paragraphs[2].fallbacks.value(0).contains(
        u"mso-position-horizontal-relative:text;mso-position-vertical-relative:text"_s))
        << Text(paragraphs[2].fallbacks.value(0));

    EXPECT_FALSE(paragraphs[3].inCell);
    EXPECT_EQ(Text(paragraphs[3].anchors.join(u" | "_s)),
              Text(u"txtBelowTable: column/paragraph layoutInCell=1"_s));
    // A non-breaking hyphen in the text is Word's own, the non-breaking space stays a character.
    EXPECT_EQ(Text(paragraphs[3].text), Text(u"FAX:(02)\u00a02712[-]3456"_s));
}

TEST(WordDocument, PositionsConvertBetweenMillimetresAndEmu) {
    // 36000 EMU per millimetre, so 52.5 × 36000 = 1890000.
    EXPECT_EQ(MillimetresToEmu(1), 36000);
    EXPECT_EQ(MillimetresToEmu(52.5), 1890000);
    // A negative value survives the round trip.
    EXPECT_DOUBLE_EQ(EmuToMillimetres(MillimetresToEmu(-1.25)), -1.25);
    // One centimetre handed over in points, as the builders compute it.
    EXPECT_EQ(std::llround(kPointsPerCentimetre * kEmuPerPoint), 360000);
}

// ---------------------------------------------------------------------------------------------
// The package holds what Word needs to open it.

TEST(WordDocument, PackageDeclaresItsKindPartsAndPictures) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The kind follows the extension, whatever its case.
    for (const auto& [name, mainType] :
         {std::pair{u"letter.docx"_s, "wordprocessingml.document.main+xml"},
          std::pair{u"票卷範本-A1.DOTX"_s, "wordprocessingml.template.main+xml"}}) {
        SCOPED_TRACE(Text(name));
        const QString path = folder.filePath(name);
        WriteWordFile(LetterWithBoxes({Box(u"txtTicketName"_s, u"商品"_s)}), path);
        const QHash<QString, QByteArray> parts = UnzipEntries(ReadAll(path), path);
        const QByteArray types = parts.value(u"[Content_Types].xml"_s);
        // The upper-case .DOTX name must still declare the template main type.
        EXPECT_TRUE(types.contains(mainType)) << types.constData();
        EXPECT_TRUE(types.contains("PartName=\"/word/header1.xml\"")) << types.constData();
        for (const char* part :
             {"_rels/.rels", "word/_rels/document.xml.rels", "word/styles.xml", "word/settings.xml",
              "word/fontTable.xml", "word/header1.xml", "word/media/image1.jpeg"}) {
            EXPECT_TRUE(parts.contains(QString::fromLatin1(part))) << part;
        }
        // Every part is well-formed XML, and the main part refers only to relationships the
        // package defines.
        const QByteArray relationships = parts.value(u"word/_rels/document.xml.rels"_s);
        // Every XML or .rels part must parse, and each r:id or r:embed value in it must appear as
        // an Id in the document's relationships part, checked as a substring.
        for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
            if (!it.key().endsWith(u".xml"_s) && !it.key().endsWith(u".rels"_s)) {
                continue;
            }
            QXmlStreamReader xml(it.value());
            while (!xml.atEnd()) {
                xml.readNext();
                for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                    if (attribute.qualifiedName() == u"r:id" ||
                        attribute.qualifiedName() == u"r:embed") {
                        EXPECT_TRUE(relationships.contains(
                            (u"Id=\""_s + attribute.value().toString() + u'"').toUtf8()))
                            << Text(attribute.value().toString());
                    }
                }
            }
            EXPECT_FALSE(xml.hasError()) << Text(it.key()) << ": " << Text(xml.errorString());
        }
        const QByteArray main = parts.value(u"word/document.xml"_s);
        // The body font is declared for East Asian text as well.
        EXPECT_TRUE(main.contains("w:eastAsia=\"新細明體\""));
        // Text boxes have zero insets in both the DrawingML shape and its VML fallback.
        EXPECT_TRUE(
            main.contains("<wps:bodyPr rot=\"0\" vert=\"horz\" wrap=\"square\" lIns=\"0\" "
                          "tIns=\"0\" rIns=\"0\" bIns=\"0\""));
        EXPECT_TRUE(main.contains("<v:textbox inset=\"0,0,0,0\">"));
    }
}

// ---------------------------------------------------------------------------------------------
// Text directions.

TEST(TextDirection, OrientationNumbersMapToTheFilesVerticalKinds) {
    // Orientation numbers 0 to 3 and 5 each map to one direction and one vert value; 4 has no
    // mapping.
    struct Case {
        int orientation;
        TextDirection direction;
        const char* vert;
    };
    const std::vector<Case> cases = {
        {0, TextDirection::Horizontal, "horz"},     {1, TextDirection::EastAsianVertical, "eaVert"},
        {2, TextDirection::Upward, "vert270"},      {3, TextDirection::Downward, "vert"},
        {5, TextDirection::Stacked, "wordArtVert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        EXPECT_EQ(TextDirectionFromOrientation(c.orientation), c.direction);
        EXPECT_EQ(Text(VertAttribute(c.direction)), c.vert);
    }
    // Numbers outside the mapping throw a Failure whose description contains the number.
    for (const int unknown : {-1, 4, 6, 99}) {
        try {
            TextDirectionFromOrientation(unknown);
            ADD_FAILURE() << "no failure for " << unknown;
        } catch (const Failure& failure) {
            EXPECT_TRUE(failure.description().contains(QString::number(unknown)));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Writing replaces a file only when the new one is whole.

QString DescriptionOfFailure(const std::function<void()>& action) {
    // Returns the description of the Failure the action throws. If the action throws nothing, a
    // test failure is recorded and an empty string is returned, so a following contains check
    // fails too; other exceptions pass through.
    try {
        action();
    } catch (const Failure& failure) {
        return failure.description();
    }
    ADD_FAILURE() << "no failure";
    return {};
}

TEST(WordDocument, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(u"票卷範本-A123-001.dotx"_s);
    // This first write succeeds and gives the file whose bytes must survive the failures below.
    WriteWordFile(LetterWithBoxes({Box(u"txtTicketName"_s, u"舊商品"_s)}), path);
    const QByteArray old = ReadAll(path);

    // A picture that cannot be loaded fails the generation before anything is written.
    const QString missingPicture = folder.filePath(u"票卷圖檔(正面).jpg"_s);
    // The failure for the unloadable picture must name its path.
    EXPECT_TRUE(DescriptionOfFailure([&] {
                    WordDocument document = LetterWithBoxes({Box(u"txtTicketName"_s, u"新"_s)});
                    Paragraph paragraph;
                    paragraph.content.append(LoadPicture(missingPicture, 10, 10));
                    document.body.append(paragraph);
                    WriteWordFile(document, path);
                }).contains(QDir::toNativeSeparators(missingPicture)));

    // The target cannot be replaced (a folder stands in its place): the failure names it.
    const QString blocked = folder.filePath(u"blocked.docx"_s);
    // With a folder at the target path, the new file cannot take its place.
    ASSERT_TRUE(QDir().mkdir(blocked));
    EXPECT_TRUE(DescriptionOfFailure([&] {
                    WriteWordFile(LetterWithBoxes({}), blocked);
                }).contains(QDir::toNativeSeparators(blocked)));
    // The folder is left as it was.
    EXPECT_TRUE(QFileInfo(blocked).isDir());

    // The old file keeps both its bytes and its box text.
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(ReadTextBoxes(path).first().text, u"舊商品"_s);
    // Hidden files are listed too, and only the one template may remain, so neither failed write
    // leaves a temporary file; the blocked folder is not listed because only files are asked for.
    const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{u"票卷範本-A123-001.dotx"_s}) << Text(left.join(u", "_s));
}

TEST(WordDocument, AMissingFolderIsAFailureThatNamesIt) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The test does not create this folder, and the write must not create it either.
    const QString missing = folder.filePath(u"票卷列印範本檔"_s);
    const QString description =
        DescriptionOfFailure([&] { WriteWordFile(LetterWithBoxes({}), missing + u"/x.dotx"_s); });
    EXPECT_TRUE(description.contains(u"找不到存放文件的資料夾"_s)) << Text(description);
    EXPECT_TRUE(description.contains(QDir::toNativeSeparators(missing))) << Text(description);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(WordDocument, AFolderThatCannotBeWrittenIsAFailureThatNamesIt) {
    // A folder nobody may create files in, whoever runs the test.
    const QString locked = u"/proc"_s;
    const QString description =
        DescriptionOfFailure([&] { WriteWordFile(LetterWithBoxes({}), locked + u"/x.docx"_s); });
    EXPECT_TRUE(description.contains(u"無法寫入文件"_s)) << Text(description);
    EXPECT_TRUE(description.contains(QDir::toNativeSeparators(locked))) << Text(description);
}

// ---------------------------------------------------------------------------------------------
// Reading what is not a whole Word file.

TEST(ReadTextBoxes, MissingOrDamagedFilesAreFailuresThatNameTheFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Writes raw bytes to a file in the temporary folder and returns the file's path.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // A minimal content-types part, so that the archive lacks only its main part.
    const QByteArray types = "<Types/>";
    struct Case {
        const char* what;
        QString path;
    };
    // Each case fails at a different stage: opening the file, unzipping it, finding
    // word/document.xml, and parsing it.
    const std::vector<Case> cases = {
        {"no file", folder.filePath(u"none.docx"_s)},
        {"not a zip archive", write(u"text.docx"_s, "just some text")},
        {"no main part", write(u"empty.docx"_s, ZipEntries({{u"[Content_Types].xml"_s, types}}))},
        {"main part cut short",
         write(u"cut.docx"_s,
               ZipEntries({{u"word/document.xml"_s, "<w:document xmlns:w=\"x\"><w:body><w:p>"}}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString description = DescriptionOfFailure([&] { ReadTextBoxes(c.path); });
        // Whatever the stage, the message must name the file in native separators.
        EXPECT_TRUE(description.contains(QDir::toNativeSeparators(c.path))) << Text(description);
    }
}

TEST(ReadTextBoxes, ADocumentWithoutBoxesHasNone) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(u"plain.docx"_s);
    WriteWordFile(LetterWithBoxes({}), path);
    // A document without boxes gives an empty list rather than a failure.
    EXPECT_TRUE(ReadTextBoxes(path).isEmpty());
}

}  // namespace
}  // namespace quorvane
