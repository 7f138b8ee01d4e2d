#include "VoucherImages.h"
#include "db/InstallationSettings.h"
#include "db/SchemaInstaller.h"
#include "documents/rules/TemplateLayouts.h"
#include "documents/rules/TicketFormDocuments.h"
#include "documents/rules/WordDocument.h"
#include "support/PlacedText.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Documents as a user sees them: LibreOffice turns the generated files into PDF, and the
// words of each text box must land where the box was placed.

namespace quorvane {
namespace {

using test::ExpectPlaced;
using test::FirstPdfPage;
using test::MarkedBox;
using test::RunTool;
using test::VoucherProbeBoxes;

TEST(LibreOfficeRendering, TextBoxesLandWhereTheyWerePlaced) {
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice (libreoffice-writer-nogui) is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    // The voucher template page, 70 x 180 mm, with a box in each direction.
    WordDocument voucher;
    voucher.page = PageSetup{70, 180, false, 10, 5, 0, 0, 0, 0};
    voucher.textBoxes = VoucherProbeBoxes();
    const QString voucherPath = folder.filePath(u"voucher.dotx"_s);
    WriteWordFile(voucher, voucherPath);

    // An A4 letter: body text, a table and a header under horizontal boxes.
    WordDocument letter;
    letter.page = PageSetup{210, 297, false, 22.2, 25.4, 30, 30, 15, 17.5};
    Paragraph title;
    title.alignment = Alignment::Centre;
    title.content.append(TextRun{u"禮 卷 票 樣 確 認 書"_s, Font{u"新細明體"_s, 24}});
    Table table;
    table.preferredWidthPoints = 18.4 * kPointsPerCentimetre;
    table.indentPoints = -1.5 * kPointsPerCentimetre;
    table.rows = {{TableCell{{title}}}, {TableCell{}}};
    letter.body = {title, table};
    Paragraph header;
    header.alignment = Alignment::Right;
    header.content.append(TextRun{u"編號：A123-001"_s, Font{{}, 12, true}});
    letter.header = {header};
    letter.textBoxes = {
        MarkedBox(u"Title"_s, 27, 74, 160, 12, TextDirection::Horizontal, u"標楷體"_s, 26),
        MarkedBox(u"Note"_s, 27, 98, 100, 22, TextDirection::Horizontal, u"新細明體"_s, 8),
        MarkedBox(u"Check"_s, 147, 133, 45, 6, TextDirection::Horizontal, u"新細明體"_s, 10),
    };
    const QString letterPath = folder.filePath(u"letter.docx"_s);
    WriteWordFile(letter, letterPath);

    // One conversion for both files, with a profile of its own.
    const QString profile = QUrl::fromLocalFile(folder.filePath(u"profile"_s)).toString();
    RunTool(soffice, {u"--headless"_s, u"-env:UserInstallation="_s + profile, u"--convert-to"_s,
                      u"pdf"_s, u"--outdir"_s, folder.path(), voucherPath, letterPath});

    const test::PdfPage voucherPage = FirstPdfPage(folder.filePath(u"voucher.pdf"_s));
    EXPECT_NEAR(voucherPage.widthMillimetres, 70, 0.1);
    EXPECT_NEAR(voucherPage.heightMillimetres, 180, 0.1);
    for (const TextBox& box : voucher.textBoxes) {
        ExpectPlaced(voucherPage, box);
    }
    const test::PdfPage letterPage = FirstPdfPage(folder.filePath(u"letter.pdf"_s));
    EXPECT_NEAR(letterPage.widthMillimetres, 210, 0.1);
    EXPECT_NEAR(letterPage.heightMillimetres, 297, 0.1);
    for (const TextBox& box : letter.textBoxes) {
        ExpectPlaced(letterPage, box);
    }
}

// Where the pixels of `colour` (within a small distance, JPEG being lossy) lie on a page image,
// in millimetres from the page's top left corner.
QRectF ColouredArea(const QImage& page, double pixelsPerMillimetre, const QColor& colour) {
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) <
                120) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    return QRectF(left / pixelsPerMillimetre, top / pixelsPerMillimetre,
                  (right - left) / pixelsPerMillimetre, (bottom - top) / pixelsPerMillimetre);
}

// The number of pages of `pdf`, as pdfinfo counts them.
int PdfPages(const QString& pdf) {
    static const QRegularExpression pages(u"Pages:\\s+(\\d+)"_s);
    const QString info = RunTool(u"pdfinfo"_s, {pdf});
    const QRegularExpressionMatch match = pages.match(info);
    EXPECT_TRUE(match.hasMatch()) << info.toStdString();
    return match.captured(1).toInt();
}

// The confirmation letter of a sample on one A4 page: every box's text lies where its layout
// row and the document offsets place it on the front image, wherever the image lands; the fax
// number stays on one line; title, page header and closing date on the page.
TEST(LibreOfficeRendering, ConfirmationLetterBoxesLieWhereTheLayoutPlacesThem) {
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice (libreoffice-writer-nogui) is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    test::ScratchDatabase scratch(test::Backend::Sqlite);
    const std::unique_ptr<Database> db = scratch.connect();
    SchemaInstaller::Install(*db);

    // Each text begins with a word of its own to find it by.
    TicketTemplateTexts texts;
    texts.title = u"Title 晨曦百貨禮券"_s;
    texts.webAddress = u"Web www.example.com.tw"_s;
    texts.goodsName = u"Goods 商品禮券"_s;
    texts.faceValue = 1000;
    texts.issuerName = u"Issuer 晨曦百貨股份有限公司"_s;
    texts.noVAT = u"VAT 12345678"_s;
    texts.nameCEO = u"CEO 林董事"_s;
    texts.addressCompany = u"Address 臺北市中山區"_s;
    texts.telCompany = u"Tel 02-2345-6789"_s;
    texts.notes = u"Note 一、本券不找零。\r\n二、請妥善保管。"_s;
    texts.dateBeginning = u"Date 2024/01/01"_s;
    texts.dateEnd = u"2025/02/01"_s;
    const QColor frontBorder(220, 0, 0);
    ASSERT_TRUE(
        test::SaveVoucherImage(FrontImagePath(folder.path() + u"/"_s), Qt::white, frontBorder));
    const QColor backBorder(0, 0, 220);
    ASSERT_TRUE(
        test::SaveVoucherImage(BackImagePath(folder.path() + u"/"_s), Qt::white, backBorder));
    // A number that would break at its hyphen at the end of the line.
    WriteFaxNumber(*db, u"(02) 2712-3456"_s, u"ADMIN"_s);
    PrintOffsetValues offsets;
    offsets.ticketFormLeft = 2;
    offsets.ticketFormTop = -1;
    const QString path =
        CreateTicketFormDocument(*db, u"A123-001"_s, texts, FrontImagePath(folder.path() + u"/"_s),
                                 BackImagePath(folder.path() + u"/"_s), folder.path(), offsets);
    const QList<TextBox> boxes = ReadTextBoxes(path);
    ASSERT_EQ(boxes.size(), 12);

    const QString profile = QUrl::fromLocalFile(folder.filePath(u"profile"_s)).toString();
    RunTool(soffice, {u"--headless"_s, u"-env:UserInstallation="_s + profile, u"--convert-to"_s,
                      u"pdf"_s, u"--outdir"_s, folder.path(), path});
    const QString pdf = folder.filePath(u"客戶票樣確認-A123-001.pdf"_s);
    EXPECT_EQ(PdfPages(pdf), 1);
    const test::PdfPage page = FirstPdfPage(pdf);
    EXPECT_NEAR(page.widthMillimetres, 210, 0.1);
    EXPECT_NEAR(page.heightMillimetres, 297, 0.1);

    // The voucher images as the page shows them, found by their borders.
    constexpr double kPixelsPerMillimetre = 200 / 25.4;
    RunTool(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"200"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s,
                            u"-singlefile"_s, pdf, folder.filePath(u"page"_s)});
    const QImage pageImage(folder.filePath(u"page.png"_s));
    ASSERT_FALSE(pageImage.isNull());
    const QRectF front = ColouredArea(pageImage, kPixelsPerMillimetre, frontBorder);
    const QRectF back = ColouredArea(pageImage, kPixelsPerMillimetre, backBorder);
    for (const QRectF& image : {front, back}) {
        EXPECT_NEAR(image.width(), 180, 1);
        EXPECT_NEAR(image.height(), 70, 1);
        // The sample table's indent and cell margin put the images 17 mm from the page's edge.
        EXPECT_NEAR(image.left(), 17, 1);
    }
    // One under the other, each line as high as its image.
    EXPECT_NEAR(back.top(), front.bottom(), 1);

    // The words over the voucher images are the boxes' alone: the body's own text (which
    // repeats the issuer's name) lies above and below the images.
    test::PdfPage overImages = page;
    overImages.words.clear();
    for (const test::PdfWord& word : page.words) {
        const QRectF area(word.left, word.top, word.right - word.left, word.bottom - word.top);
        if (front.united(back).contains(area)) {
            overImages.words.push_back(word);
        }
    }
    // Each box where its layout row and the offsets place it on the front image as rendered,
    // as the file holds it.
    for (TextBox box : boxes) {
        const std::optional<ShapeLayout> layout = TemplateLayouts(*db).read(box.name);
        ASSERT_TRUE(layout) << box.name.toStdString();
        EXPECT_EQ(box.reference, BoxReference::Paragraph) << box.name.toStdString();
        const BoxPlacement place =
            PlaceShape(layout->ShapeLeft, layout->ShapeTop, layout->ShapeWidth, layout->ShapeHeight,
                       ShapeMode::Confirmation, offsets);
        EXPECT_NEAR(place.left, layout->ShapeLeft + 2, 0.01);
        EXPECT_NEAR(place.top, layout->ShapeTop - 1, 0.01);
        box.left = MillimetresToEmu(front.left() + place.left);
        box.top = MillimetresToEmu(front.top() + place.top);
        box.width = MillimetresToEmu(place.width);
        box.height = MillimetresToEmu(place.height);
        ExpectPlaced(overImages, box);
    }

    // The number after the area code on one line, whole: the body's words of the line that
    // holds "2712", put together.
    QString faxLine;
    const auto inBody = [&](const test::PdfWord& word) {
        return !front.united(back).contains(
            QRectF(word.left, word.top, word.right - word.left, word.bottom - word.top));
    };
    for (const test::PdfWord& number : page.words) {
        if (inBody(number) && number.text.contains(u"2712"_s)) {
            for (const test::PdfWord& word : page.words) {
                if (inBody(word) && std::abs(word.top - number.top) < 0.5) {
                    faxLine += word.text;
                }
            }
        }
    }
    faxLine.replace(QChar(0x2011), u'-');
    EXPECT_TRUE(faxLine.contains(u"2712-3456）"_s)) << faxLine.toStdString();

    QStringList words;
    for (const test::PdfWord& word : page.words) {
        words.append(word.text);
    }
    const QString text = words.join(u' ');
    EXPECT_TRUE(text.contains(u"禮 卷 票 樣 確 認 書"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"編號：A123-001"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"中 華 民 國 年 月 日"_s)) << text.toStdString();
}

}  // namespace
}  // namespace quorvane
