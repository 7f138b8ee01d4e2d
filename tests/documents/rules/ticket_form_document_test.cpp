/*
 * Checks how the confirmation letter for a voucher sample is built and written.
 * BuildTicketFormDocument assembles a WordDocument in memory from the sample texts, the contract's
 * issuer row, the installed layout rows and the front and back images. CreateTicketFormDocument
 * writes that document as a .docx, and ReadTextBoxes reads its boxes back. The fixture adds an
 * issuer and a sample, fills the issuer's other columns and saves two bordered JPEGs, and texts()
 * lays the screen's texts over what ReadContractIssuer reads. Further tests cover the body
 * paragraphs and fax number, box placement under offsets, failures for an unwritable folder or a
 * bad image, and the file-name and message helpers, which need no database.
 */
#include "documents/rules/TicketFormDocuments.h"

#include "VoucherImages.h"
#include "core/DocumentFolders.h"
#include "core/Failure.h"
#include "db/InstallationSettings.h"
#include "support/Fixtures.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

// Positions written in EMU come back within a hundredth of a millimetre.
constexpr double kTolerance = 0.01;

// The contract number shared by the fixture's issuer and sample. The sample number built on it,
// A123-001, names the letter file and fills its header.
const QString kContract = u"A123"_s;
// The introduction is split around the issuer's name, so a test can expect it either with that
// name or with nothing between the two parts.
const QString kIntroductionStart = u"　　　委託人　"_s;
const QString kIntroductionRest =
    u"　與受託人岷澐商業銀行股份有限公司簽訂禮券信託契約，今委託人依照信託本旨及信託契約約定"
    u"指示受託人代為印製禮券，其票券內容如下："_s;

// The text of a paragraph's runs, one after the other.
QString ParagraphText(const Paragraph& paragraph) {
    QString text;
    for (const auto& content : paragraph.content) {
        // Only text runs count: pictures and any other content add nothing to the text.
        if (const auto* run = std::get_if<TextRun>(&content)) {
            text += run->text;
        }
    }
    return text;
}

// The texts of the body's paragraphs outside the tables.
QStringList BodyTexts(const WordDocument& document) {
    QStringList texts;
    for (const Block& block : document.body) {
        // Tables are skipped, so the text inside the sample table's cells is not in this list.
        if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
            texts.append(ParagraphText(*paragraph));
        }
    }
    return texts;
}

class TicketFormDocumentTest : public test::BackendTest {
protected:
    void SetUp() override {
        test::BackendTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        test::AddIssuer(db(), kContract, u"晨曦百貨股份有限公司"_s, u"12345678"_s);
        // The web address carries &, < and >, so the letter test can check that such characters
        // come back from the file exactly as stored.
        db().ConnExecute(
            Statement(u"UPDATE BF_Customer SET NameCEO = ?, AddressCompany = ?, TelCompany = ?, "
                      u"AddressWeb = ? WHERE NoContract = ?"_s,
                      {u"林董事"_s, u"臺北市中山區南京東路一段1號"_s, u"02-2345-6789"_s,
                       u"https://www.example.com.tw/?a=1&b=<2>"_s, kContract}));
        // AddSample returns the sample number, which names the letter file and fills its header.
        sample_ = test::AddSample(db(), kContract, 1, 1000);
        // The image folder ends in a separator because FrontImagePath and BackImagePath append the
        // file name straight onto the folder text.
        imageFolder_ = folder_.filePath(u"圖檔/"_s);
        ASSERT_TRUE(QDir().mkpath(imageFolder_));
        ASSERT_TRUE(test::SaveVoucherImage(FrontImagePath(imageFolder_), Qt::white, Qt::red));
        ASSERT_TRUE(test::SaveVoucherImage(BackImagePath(imageFolder_), Qt::white, Qt::blue));
    }

    // The screen's texts of the sample over the contract's issuer row.
    TicketTemplateTexts texts() {
        TicketTemplateTexts texts;
        texts.title = u"晨曦百貨\r\n「禮券」"_s;
        texts.goodsName = u"商品\"禮券\" <精選> & 好禮"_s;
        texts.faceValue = 1000;
        texts.notes = u"一、本券不找零。\r\n二、請妥善保管。"_s;
        texts.dateBeginning = u"2024/01/01"_s;
        texts.dateEnd = u"2025/02/01"_s;
        // ReadContractIssuer fills the issuer's name, VAT number, CEO, address, phone and web
        // address from the contract's row. Those values therefore come from the UPDATE in SetUp,
        // not from the assignments above.
        ReadContractIssuer(db(), kContract, texts);
        return texts;
    }

    QString create(const TicketTemplateTexts& texts, const QString& folder,
                   const PrintOffsetValues& offsets = {}) {
        // create writes the file and returns its path. build below only assembles the document in
        // memory, and it always uses zero offsets.
        return CreateTicketFormDocument(db(), sample_, texts, FrontImagePath(imageFolder_),
                                        BackImagePath(imageFolder_), folder, offsets);
    }

    WordDocument build(const TicketTemplateTexts& texts) {
        return BuildTicketFormDocument(db(), sample_, texts, FrontImagePath(imageFolder_),
                                       BackImagePath(imageFolder_), PrintOffsetValues{});
    }

    QTemporaryDir folder_;
    QString imageFolder_;
    QString sample_;
};

TEST_P(TicketFormDocumentTest, LetterHoldsTheTwelveBoxesWithTheSampleAndIssuerTexts) {
    const QString letterFolder = folder_.filePath(u"客戶票樣確認/"_s);
    const QString path = create(texts(), letterFolder);
    EXPECT_EQ(path, letterFolder + u"客戶票樣確認-A123-001.docx"_s);

    const QList<TextBox> boxes = ReadTextBoxes(path);
    // The boxes come back in the listing order of the installed rows. Each \r\n in the title and
    // notes comes back as \n, and markup characters stay literal. The face value is written as
    // digits, the date box joins the beginning and end with a full-width tilde, and txtTicketCheck
    // holds thirteen zeros.
    const std::pair<QString, QString> expected[] = {
        {u"txtTicketTitle"_s, u"晨曦百貨\n「禮券」"_s},
        {u"txtAddressWeb"_s, u"https://www.example.com.tw/?a=1&b=<2>"_s},
        {u"txtTicketName"_s, u"商品\"禮券\" <精選> & 好禮"_s},
        {u"txtTicketAmount"_s, u"1000"_s},
        {u"txtNameCompany"_s, u"晨曦百貨股份有限公司"_s},
        {u"txtNoVAT"_s, u"12345678"_s},
        {u"txtNameCEO"_s, u"林董事"_s},
        {u"txtAddressCompany"_s, u"臺北市中山區南京東路一段1號"_s},
        {u"txtTelCompany"_s, u"02-2345-6789"_s},
        {u"txtTicketNote"_s, u"一、本券不找零。\n二、請妥善保管。"_s},
        {u"txtTicketDate"_s, u"2024/01/01～2025/02/01"_s},
        {u"txtTicketCheck"_s, u"0000000000000"_s},
    };
    ASSERT_EQ(boxes.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const TextBox& box = boxes[int(i)];
        SCOPED_TRACE(expected[i].first.toStdString());
        EXPECT_EQ(box.name, expected[i].first);
        EXPECT_EQ(box.text, expected[i].second);
        // Over the front image the text always runs across, whatever the row's direction.
        EXPECT_EQ(box.direction, TextDirection::Horizontal);
    }
    // Fonts come from the layout rows as installed.
    EXPECT_EQ(boxes[0].font.face, u"標楷體"_s);
    EXPECT_EQ(boxes[0].font.points, 26);
    EXPECT_TRUE(boxes[0].font.bold);
}

TEST_P(TicketFormDocumentTest, LongNoteRoundTrips) {
    // The notes are built until they pass 10000 characters, then cut to exactly 10000, which ends
    // them mid-clause. Box 9 must hold the whole text, with each \r\n turned into \n.
    TicketTemplateTexts longNote = texts();
    longNote.notes.clear();
    for (int i = 0; longNote.notes.size() < 10000; ++i) {
        longNote.notes += u"第%1條：本券不得兌換現金 & <不找零>。\r\n"_s.arg(i);
    }
    longNote.notes.truncate(10000);
    const QString path = create(longNote, folder_.path());
    const QList<TextBox> boxes = ReadTextBoxes(path);
    ASSERT_EQ(boxes.size(), 12);
    QString expected = longNote.notes;
    expected.replace(u"\r\n"_s, u"\n"_s);
    EXPECT_EQ(boxes[9].name, u"txtTicketNote"_s);
    EXPECT_EQ(boxes[9].text, expected);
}

// The boxes hang on the paragraph of the front image, which starts with the image and keeps
// the image's height; the back image's paragraph likewise.
TEST_P(TicketFormDocumentTest, BoxesHangOnTheFrontImagesParagraph) {
    // body[2] is the sample table. The single cell of its second row holds the front image's
    // paragraph and then the back image's. letter.textBoxes stays empty because all twelve boxes
    // are carried by the front paragraph.
    const WordDocument letter = build(texts());
    EXPECT_TRUE(letter.textBoxes.isEmpty());
    ASSERT_GE(letter.body.size(), 3);
    const auto* table = std::get_if<Table>(&letter.body[2]);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rows.size(), 2);
    const QList<Paragraph>& cell = table->rows[1][0].paragraphs;
    ASSERT_GE(cell.size(), 2);
    for (const int image : {0, 1}) {
        SCOPED_TRACE(image == 0 ? "front" : "back");
        ASSERT_EQ(cell[image].content.size(), 1);
        EXPECT_TRUE(std::holds_alternative<Picture>(cell[image].content[0]));
        EXPECT_EQ(cell[image].alignment, Alignment::Left);
        EXPECT_FALSE(cell[image].snapToGrid);
    }
    ASSERT_EQ(cell[0].textBoxes.size(), 12);
    EXPECT_EQ(cell[0].textBoxes[0].name, u"txtTicketTitle"_s);
    for (const TextBox& box : cell[0].textBoxes) {
        EXPECT_EQ(box.reference, BoxReference::Paragraph) << box.name.toStdString();
    }
    EXPECT_TRUE(cell[1].textBoxes.isEmpty());
}

// A layout row L 20, T 10, W 60, H 8 lies over the front image, measured from its top left
// corner and moved by the document offsets alone.
TEST_P(TicketFormDocumentTest, BoxesLieOverTheFrontImageMovedByTheDocumentOffsets) {
    // Only layout 0's txtTicketName row is moved, so box index 2 can be checked against known
    // numbers.
    db().ConnExecute(
        Statement(u"UPDATE ST_TicketPrintTemplate SET ShapeLeft = 20, ShapeTop = 10, "
                  u"ShapeWidth = 60, ShapeHeight = 8 "
                  u"WHERE IdTemplate = 0 AND NameShape = 'txtTicketName'"_s));
    struct Case {
        float offsetLeft;
        float offsetTop;
        double left;
        double top;
    };
    // Worked cases: offsets of 2 and -1 move L 20, T 10 to 22 and 9, and offsets of -1.5 and 3.5
    // give 18.5 and 13.5. The width and height stay 60 and 8 whatever the offsets.
    const Case cases[] = {
        {0, 0, 20, 10},
        {2, -1, 22, 9},
        {-1.5f, 3.5f, 18.5, 13.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offsets " << c.offsetLeft << ", " << c.offsetTop);
        PrintOffsetValues offsets;
        offsets.ticketFormLeft = c.offsetLeft;
        offsets.ticketFormTop = c.offsetTop;
        // The template's offsets do not move the letter's boxes.
        offsets.templateLeft = 7;
        offsets.templateTop = 9;
        // PlaceShape in Confirmation mode is checked on its own first. The same numbers are then
        // expected in the written file after converting EMU to millimetres.
        const BoxPlacement place = PlaceShape(20, 10, 60, 8, ShapeMode::Confirmation, offsets);
        EXPECT_NEAR(place.left, c.left, kTolerance);
        EXPECT_NEAR(place.top, c.top, kTolerance);

        const QList<TextBox> boxes = ReadTextBoxes(create(texts(), folder_.path(), offsets));
        ASSERT_EQ(boxes.size(), 12);
        const TextBox& box = boxes[2];
        ASSERT_EQ(box.name, u"txtTicketName"_s);
        EXPECT_EQ(box.reference, BoxReference::Paragraph);
        EXPECT_NEAR(EmuToMillimetres(box.left), c.left, kTolerance);
        EXPECT_NEAR(EmuToMillimetres(box.top), c.top, kTolerance);
        EXPECT_NEAR(EmuToMillimetres(box.width), 60, kTolerance);
        EXPECT_NEAR(EmuToMillimetres(box.height), 8, kTolerance);
    }
}

TEST_P(TicketFormDocumentTest, BodyNamesTheIssuerTheFaxNumberAndTheSample) {
    struct Case {
        QString fax;  // empty: the installation's placeholder stands
        QString printed;
    };
    // With no fax written, the placeholder is printed. A written number is printed with each ASCII
    // hyphen turned into U+2011, the non-breaking hyphen, while spaces, brackets and other
    // characters stay as typed.
    const Case cases[] = {
        {QString(), kFaxPlaceholder},
        // A line never ends at one of the number's hyphens.
        {u"(02) 2345-6789"_s, u"(02) 2345\u20116789"_s},
        {u"02-2345-6789 #12"_s, u"02\u20112345\u20116789 #12"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed.toStdString());
        // All the cases run in order on one database, so a number written by one case stays until
        // a later case overwrites it. That is why the empty case, which expects the placeholder,
        // comes first.
        if (!c.fax.isEmpty()) {
            WriteFaxNumber(db(), c.fax, u"ADMIN"_s);
        }
        const WordDocument letter = build(texts());
        const QStringList body = BodyTexts(letter);
        // There are eight body paragraphs outside the table: the title, the introduction and the
        // fax sentence come first, and the date line comes last.
        ASSERT_EQ(body.size(), 8);
        EXPECT_EQ(body[0], u"禮 卷 票 樣 確 認 書"_s);
        EXPECT_EQ(body[1], kIntroductionStart + u"晨曦百貨股份有限公司"_s + kIntroductionRest);
        EXPECT_EQ(body[2], u"以上票券內容無誤。（請確認無誤後，用印後回傳岷澐信託部FAX:"_s +
                               c.printed + u"）"_s);
        EXPECT_EQ(body[7], u"中華民國   年   月   日"_s);
        ASSERT_EQ(letter.header.size(), 1);
        EXPECT_EQ(ParagraphText(letter.header[0]), u"編號：A123-001"_s);
    }
}

TEST_P(TicketFormDocumentTest, ContractWithoutIssuerLeavesTheIssuerTextsEmpty) {
    TicketTemplateTexts withoutIssuer;
    withoutIssuer.issuerName = u"畫面上的名稱"_s;
    withoutIssuer.noVAT = u"99999999"_s;
    withoutIssuer.webAddress = u"https://old.example"_s;
    // A contract with no issuer row clears every issuer field, including those the caller had
    // already set, instead of leaving them as they were.
    ReadContractIssuer(db(), u"NONE"_s, withoutIssuer);
    for (const QString& text :
         {withoutIssuer.issuerName, withoutIssuer.noVAT, withoutIssuer.nameCEO,
          withoutIssuer.addressCompany, withoutIssuer.telCompany, withoutIssuer.webAddress}) {
        EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    }
    // A quote in the contract number is a value, not part of the statement.
    ReadContractIssuer(db(), u"A123' OR '1'='1"_s, withoutIssuer);
    EXPECT_TRUE(withoutIssuer.issuerName.isEmpty());

    // With no issuer name, the two parts of the introduction join with nothing between them.
    const QStringList body = BodyTexts(build(withoutIssuer));
    ASSERT_GE(body.size(), 2);
    EXPECT_EQ(body[1], kIntroductionStart + kIntroductionRest);
}

TEST_P(TicketFormDocumentTest, UnwritableFolderIsAFailureAndWritesNothing) {
    // A file stands where the letter folder should be created.
    const QString blocker = folder_.filePath(u"blocker"_s);
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString letterFolder = blocker + u"/客戶票樣確認/"_s;
    // The Failure must name the folder with native separators. Afterwards no letter file may
    // exist, and the blocking file must still be a plain file.
    try {
        create(texts(), letterFolder);
        FAIL() << "writing under a file succeeded";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.description().contains(u"無法建立客戶票樣確認資料夾"_s))
            << failure.description().toStdString();
        EXPECT_TRUE(failure.description().contains(QDir::toNativeSeparators(letterFolder)));
    }
    EXPECT_FALSE(QFileInfo::exists(letterFolder + TicketFormFileName(sample_)));
    EXPECT_TRUE(QFileInfo(blocker).isFile());
}

TEST_P(TicketFormDocumentTest, ImageThatIsNoPictureIsAFailureAndKeepsTheOldLetter) {
    // A first, good letter is written and its bytes are kept. Overwriting the front image with
    // text then makes the second create throw a Failure naming that image, and the old letter must
    // still match byte for byte.
    const QString path = create(texts(), folder_.path());
    const QByteArray before = [&] {
        QFile old(path);
        return old.open(QIODevice::ReadOnly) ? old.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());
    QFile front(FrontImagePath(imageFolder_));
    ASSERT_TRUE(front.open(QIODevice::WriteOnly | QIODevice::Truncate));
    front.write("not a picture");
    front.close();
    try {
        create(texts(), folder_.path());
        FAIL() << "a text file was taken for the front image";
    } catch (const Failure& failure) {
        EXPECT_TRUE(
            failure.description().contains(QDir::toNativeSeparators(FrontImagePath(imageFolder_))))
            << failure.description().toStdString();
    }
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), before);
}

QUORVANE_INSTANTIATE_BACKENDS(TicketFormDocumentTest);

// The back image is checked first: when both images are missing, the message names the back one,
// and the front is named only when the back exists. With both present, the result is an empty
// string. Each case deletes both files first, so earlier cases leave nothing behind.
TEST(TicketFormFiles, ImageFailureNamesTheBackImageFirst) {
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString folder = temporary.path() + u"/"_s;
    const QString front = folder + u"票卷圖檔(正面).jpg"_s;
    const QString back = folder + u"票卷圖檔(背面).jpg"_s;
    EXPECT_EQ(FrontImagePath(folder), front);
    EXPECT_EQ(BackImagePath(folder), back);
    const QString backMissing = u"找不到票卷圖檔(背面)\r\n\r\n請檢查此檔案是否存在："_s + back;
    const QString frontMissing = u"找不到票卷圖檔(正面)\r\n\r\n請檢查此檔案是否存在："_s + front;
    struct Case {
        bool front;
        bool back;
        QString message;
    };
    const Case cases[] = {
        {false, false, backMissing},
        {true, false, backMissing},
        {false, true, frontMissing},
        {true, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "front " << c.front << ", back " << c.back);
        QFile::remove(front);
        QFile::remove(back);
        if (c.front) {
            ASSERT_TRUE(test::SaveVoucherImage(front, Qt::white, Qt::red));
        }
        if (c.back) {
            ASSERT_TRUE(test::SaveVoucherImage(back, Qt::white, Qt::blue));
        }
        EXPECT_EQ(TicketFormImageFailure(folder), c.message);
    }
}

// With no path configured, the default folder is used, and a configured path comes back with a
// trailing slash added. Both messages put the folder and the file name on separate lines after a
// heading, using \r\n breaks.
TEST(TicketFormFiles, FolderNamesAndMessages) {
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    SettingsStore settings(temporary.filePath(u"settings.ini"_s));
    EXPECT_EQ(TicketFormFolder(settings), DefaultPathTicketForm());
    ASSERT_TRUE(settings.SetPathTicketForm(u"/srv/確認"_s));
    EXPECT_EQ(TicketFormFolder(settings), u"/srv/確認/"_s);
    EXPECT_EQ(TicketFormFileName(u"A123-001"_s), u"客戶票樣確認-A123-001.docx"_s);
    EXPECT_EQ(TicketFormOverwriteQuestion(u"/srv/確認/"_s, u"客戶票樣確認-A123-001.docx"_s),
              u"檔案已存在，是否覆蓋？\r\n\r\n系統在產生客戶票樣文件時發現舊有檔案已存在\r\n"
              u"檔案位置：/srv/確認/\r\n檔案名稱：客戶票樣確認-A123-001.docx"_s);
    EXPECT_EQ(TicketFormMissingMessage(u"/srv/確認/"_s, u"客戶票樣確認-A123-001.docx"_s),
              u"開啟失敗，找不到檔案\r\n\r\n系統找不到以下檔案\r\n"
              u"檔案位置：/srv/確認/\r\n檔案名稱：客戶票樣確認-A123-001.docx"_s);
}

}  // namespace
}  // namespace quorvane
