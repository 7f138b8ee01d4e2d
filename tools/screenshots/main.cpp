// Renders the documentation's screenshots from a database holding the demo data:
//   quorvane-screenshots DATABASE_FILE OUTPUT_FOLDER
// The main window with the issuer screen open, the quota application, voucher sample and
// template layout screens, the exception dialog with its details shown, the selection dialog
// over the issuers, the user-account screen, the two workstation settings screens and the fax
// number's screen; the print job screen after a few demo print runs into PDF files (runs with
// gaps between them and two vouchers nullified) and the wait dialog during one of those runs; the
// four reports over the demo data and those printed vouchers; and
// demo sample K1-001's voucher, drawn by the voucher renderer from its print
// template, one voucher of those demo runs as printed (its PDF page rendered by pdftoppm) and
// the same template as LibreOffice renders it (soffice and pdftoppm), all turned back to
// landscape as a customer holds the voucher.

#include "app/Program.h"
#include "app/frmAP_Main.h"
#include "core/CurrentUser.h"
#include "core/Failure.h"
#include "core/FailureRouting.h"
#include "core/HostInfo.h"
#include "core/Settings.h"
#include "db/BusinessLookups.h"
#include "db/Database.h"
#include "documents/rules/TicketTemplates.h"
#include "documents/rules/VoucherRenderer.h"
#include "masterdata/screens/frmBF_User.h"
#include "printing/rules/PdfVoucherSink.h"
#include "printing/rules/TicketNullify.h"
#include "printing/rules/TicketPrintRun.h"
#include "settings/frmST_SettingClient.h"
#include "settings/frmST_SettingFax.h"
#include "settings/frmST_SettingUser.h"
#include "ui/QtDialogs.h"
#include "ui/ReportForm.h"
#include "ui/ReportGrid.h"
#include "ui/ScreenNames.h"
#include "ui/frmAP_ModErr.h"
#include "ui/frmAP_ModSelectItem.h"
#include "ui/frmAP_ModWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include <algorithm>
#include <cstdio>

namespace {

bool save(QWidget* widget, const QString& file) {
    QApplication::processEvents();
    QTest::qWait(200);
    // The whole window as the user sees it, frame included where there is a window manager.
    const QPixmap picture = widget->window()->grab();
    if (!picture.save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

// The template page turned a quarter turn back, so the voucher reads landscape.
bool saveLandscape(const QImage& page, const QString& file) {
    if (page.isNull() || !page.transformed(QTransform().rotate(-90)).save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(180000) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return false;
    }
    return true;
}

// The resolution the voucher images are drawn and rendered at.
constexpr int kDotsPerInch = 200;

// The first page of a PDF file as pdftoppm renders it, turned back to landscape.
bool savePdfPage(const QString& pdf, const QString& file) {
    QTemporaryDir work;
    return run(QStringLiteral("pdftoppm"),
               {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(kDotsPerInch),
                QStringLiteral("-singlefile"), pdf, work.filePath(QStringLiteral("page"))}) &&
           saveLandscape(QImage(work.filePath(QStringLiteral("page.png"))), file);
}

bool saveVouchers(quorvane::Database& db, const QDir& output) {
    constexpr double kDotsPerMetre = kDotsPerInch / 0.0254;
    QTemporaryDir work;
    const QString sample = QStringLiteral("K1-001");
    const QString path = work.filePath(quorvane::TicketTemplateFileName(sample));
    const quorvane::TicketTemplateOutcome outcome = quorvane::CreateTicketDocumentsTemplate(
        db, path, quorvane::StoredTicketTemplateTexts(db, sample), {});
    if (!outcome.built) {
        std::fprintf(stderr, "template: %s\n", qPrintable(outcome.message));
        return false;
    }

    const quorvane::VoucherRenderer renderer(path);
    QImage page(qRound(quorvane::VoucherRenderer::kPageWidthMillimetres / 25.4 * kDotsPerInch),
                qRound(quorvane::VoucherRenderer::kPageHeightMillimetres / 25.4 * kDotsPerInch),
                QImage::Format_RGB32);
    page.setDotsPerMeterX(qRound(kDotsPerMetre));
    page.setDotsPerMeterY(qRound(kDotsPerMetre));
    page.fill(Qt::white);
    renderer.render(page, 1234567890123);
    bool ok = saveLandscape(page, output.filePath(QStringLiteral("voucher.png")));

    ok = run(QStringLiteral("soffice"),
             {QStringLiteral("-env:UserInstallation=file://") + work.filePath(QStringLiteral("lo")),
              QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
              QStringLiteral("--outdir"), work.path(), path}) &&
         ok;
    const QString pdf = QFileInfo(path).completeBaseName() + QStringLiteral(".pdf");
    return savePdfPage(work.filePath(pdf),
                       output.filePath(QStringLiteral("voucher-libreoffice.png"))) &&
           ok;
}

// Follows a demo print run in the wait dialog and photographs the dialog at one voucher.
class ShotObserver : public quorvane::PrintRunObserver {
public:
    ShotObserver(quorvane::frmAP_ModWait& wait, qint64 shotSerial, QString file)
        : wait_(wait), shotSerial_(shotSerial), file_(std::move(file)) {}

    void RefreshStatus(const QString& text) override { wait_.RefreshStatus(text); }
    bool CancelJob() override { return wait_.Cancel(); }
    void TicketSaved(qint64 serial) override {
        if (serial == shotSerial_) {
            shot = save(&wait_, file_);
        }
    }
    bool GenerateTemplate(const QString&, const QString&) override { return false; }

    bool shot = false;

private:
    quorvane::frmAP_ModWait& wait_;
    qint64 shotSerial_;
    QString file_;
};

// Prints demo vouchers of K1-001 and K1-002 into PDF files in runs with gaps between them,
// photographing the wait dialog during the last run, saves K1-001's first voucher as printed
// (voucher-printed.png) and nullifies two of K1-001's vouchers.
bool printDemoVouchers(quorvane::Database& db, const quorvane::SettingsStore& settings,
                       QWidget* owner, const QString& pdfFolder, const QDir& output) {
    const QString folder = quorvane::TicketTemplateFolder(settings);
    for (const QString& sample : {QStringLiteral("K1-001"), QStringLiteral("K1-002")}) {
        const quorvane::TicketTemplateOutcome outcome = quorvane::CreateTicketDocumentsTemplate(
            db, folder + quorvane::TicketTemplateFileName(sample),
            quorvane::StoredTicketTemplateTexts(db, sample), {});
        if (!outcome.built) {
            std::fprintf(stderr, "template: %s\n", qPrintable(outcome.message));
            return false;
        }
    }
    const struct {
        const char* sample;
        qint64 first;
        qint64 last;
    } runs[] = {{"K1-001", 1, 6}, {"K1-001", 9, 12}, {"K1-002", 13, 15}, {"K1-001", 18, 21}};
    quorvane::PdfVoucherSink sink(pdfFolder);
    quorvane::frmAP_ModWait wait(owner);
    wait.show();
    ShotObserver observer(wait, 20, output.filePath(QStringLiteral("frmAP_ModWait-print.png")));
    bool ok = true;
    for (const auto& run : runs) {
        quorvane::TicketPrintJob job;
        job.sample = QString::fromLatin1(run.sample);
        job.firstSerial = run.first;
        job.lastSerial = run.last;
        job.printerName = QStringLiteral("PDF");
        job.templatePath = folder + quorvane::TicketTemplateFileName(job.sample);
        job.idUser = quorvane::CurrentUser().IdUser;
        job.workstationName = quorvane::GetComputerNameText();
        job.workstationIP = quorvane::GetLocalIP();
        job.userNameOS = quorvane::GetUserNameOS();
        const quorvane::TicketPrintOutcome outcome =
            quorvane::TicketPrintRun(db, sink, observer).run(job);
        if (!outcome.complete) {
            std::fprintf(stderr, "print run %s: %s\n", run.sample,
                         qPrintable(outcome.closing.text));
            ok = false;
        }
    }
    wait.close();
    const quorvane::NullifyOutcome nullified = quorvane::TicketNullifier(db).TicketsNullify(
        QStringLiteral("K1-001"), 4, 5, quorvane::CurrentUser());
    // One voucher of K1-001 as the print run wrote it.
    ok =
        savePdfPage(sink.filePath(1), output.filePath(QStringLiteral("voucher-printed.png"))) && ok;
    return ok && observer.shot && nullified.nullified == 2;
}

// The program's dialogs, but a message box is answered at once and a file to open is only
// noted: an export runs through to its end without a desktop application.
class ExportShotDialogs : public quorvane::QtDialogs {
public:
    ExportShotDialogs() : previous_(&quorvane::AppDialogs()) { quorvane::InstallDialogs(this); }
    ~ExportShotDialogs() override { quorvane::InstallDialogs(previous_); }
    ExportShotDialogs(const ExportShotDialogs&) = delete;
    ExportShotDialogs& operator=(const ExportShotDialogs&) = delete;

    Button message(Icon, const QString&, const QString& text, Buttons, Button) override {
        std::printf("%s\n", qPrintable(text));
        return Button::Ok;
    }
    bool openFile(const QString& path) override {
        opened = path;
        return true;
    }

    QString opened;

private:
    quorvane::Dialogs* previous_;
};

// The voucher report's workbook, exported after a query, as LibreOffice Calc prints it
// (converted to PDF, rendered by pdftoppm).
bool saveVoucherWorkbook(quorvane::ReportForm& report, const QString& file) {
    ExportShotDialogs dialogs;
    report.runQuery();
    report.exportGrid();
    if (dialogs.opened.isEmpty()) {
        std::fprintf(stderr, "the voucher report exported nothing\n");
        return false;
    }
    QTemporaryDir work;
    const bool ok =
        run(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + work.filePath(QStringLiteral("lo")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
             QStringLiteral("--outdir"), work.path(), dialogs.opened});
    const QString pdf =
        work.filePath(QFileInfo(dialogs.opened).completeBaseName() + QStringLiteral(".pdf"));
    // The table is wider than a page: its first two pages side by side, as they lie on the
    // sheet (the rows fit one page, so the second page holds the next columns).
    if (!ok || !run(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                     QStringLiteral("-l"), QStringLiteral("2"), pdf,
                     work.filePath(QStringLiteral("page"))})) {
        std::fprintf(stderr, "cannot render %s\n", qPrintable(pdf));
        return false;
    }
    const QImage left(work.filePath(QStringLiteral("page-1.png")));
    const QImage right(work.filePath(QStringLiteral("page-2.png")));
    QImage pages(left.width() + right.width(), std::max(left.height(), right.height()),
                 QImage::Format_RGB32);
    pages.fill(Qt::white);
    QPainter painter(&pages);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width(), 0, right);
    painter.setPen(Qt::lightGray);
    painter.drawLine(left.width(), 0, left.width(), pages.height());
    painter.end();
    if (left.isNull() || right.isNull() || !pages.save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvane-screenshots DATABASE_FILE OUTPUT_FOLDER\n");
        return 2;
    }
    quorvane::PrepareApplication();
    const QDir output(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir folder;
    const quorvane::SettingsStore settings(folder.filePath(QStringLiteral("Quorvane.conf")));
    quorvane::Database db(quorvane::ConnectionTarget::Sqlite(QString::fromLocal8Bit(argv[1])));
    quorvane::SetCurrentUser(
        {QStringLiteral("CLERK"), QStringLiteral("陳經辦"), true, false, false});

    quorvane::frmAP_Main main(db, settings,
                              QStringLiteral("sqlite:") + QString::fromLocal8Bit(argv[1]));
    main.setWindowTitle(quorvane::frmAP_Main::MainTitle());
    main.resize(1180, 760);
    main.show();
    main.openScreen(quorvane::screen::Issuers);
    bool ok = save(&main, output.filePath(QStringLiteral("main-window-issuers.png")));

    // A screen by itself, inside its frame in the main window.
    const auto saveScreen = [&](QWidget* screen, const QString& file) {
        QApplication::processEvents();
        QTest::qWait(200);
        QWidget* frame = screen->parentWidget() != nullptr ? screen->parentWidget() : screen;
        const bool saved = frame->grab().save(output.filePath(file));
        std::printf("%s\n", qPrintable(output.filePath(file)));
        return saved;
    };
    if (QWidget* quota = main.openScreen(quorvane::screen::QuotaApplications)) {
        ok = saveScreen(quota, QStringLiteral("frmOR_Account.png")) && ok;
    }
    if (QWidget* samples = main.openScreen(quorvane::screen::TicketForms)) {
        ok = saveScreen(samples, QStringLiteral("frmOR_TicketForm.png")) && ok;
    }
    if (QWidget* layouts = main.openScreen(quorvane::screen::TicketTemplates)) {
        ok = saveScreen(layouts, QStringLiteral("frmST_TicketPrintTemplate.png")) && ok;
    }

    quorvane::frmAP_ModErr failure;
    const quorvane::DatabaseFailure duplicate(
        23505, QStringLiteral("duplicate key value violates unique constraint \"pk_bf_customer\""),
        QStringLiteral(
            "QPSQL：INSERT INTO BF_Customer (NoContract, NameCompany, …) VALUES (?, ?, …)"),
        QStringLiteral("23505"));
    failure.setDetails(quorvane::FailureDetails(
        &duplicate, quorvane::ScreenLocation(QStringLiteral("subFormSave"))));
    failure.show();
    if (auto* details = failure.findChild<QPushButton*>(QStringLiteral("cmdDetail"))) {
        details->click();
    }
    ok = save(&failure, output.filePath(QStringLiteral("frmAP_ModErr-details.png"))) && ok;
    failure.close();

    quorvane::frmAP_ModSelectItem picker(db, &main);
    picker.setSelectCommandText(
        quorvane::BuildPickerCommand(quorvane::FieldKind::ContractNumber, QString()));
    picker.show();
    ok = save(&picker, output.filePath(QStringLiteral("frmAP_ModSelectItem.png"))) && ok;
    picker.close();

    quorvane::SetCurrentUser(
        {QStringLiteral("ADMIN"), QStringLiteral("管理者"), false, false, true});
    quorvane::frmBF_User users(db);
    users.show();
    ok = save(&users, output.filePath(QStringLiteral("frmBF_User.png"))) && ok;
    users.close();

    quorvane::frmST_SettingClient client(settings, QStringLiteral("dbserver"), &main);
    client.show();
    if (auto* tabs = client.findChild<QTabWidget*>(QStringLiteral("tabMain"))) {
        tabs->setCurrentIndex(2);
    }
    ok = save(&client, output.filePath(QStringLiteral("frmST_SettingClient.png"))) && ok;
    client.close();

    quorvane::frmST_SettingUser user(settings, &main);
    user.show();
    ok = save(&user, output.filePath(QStringLiteral("frmST_SettingUser.png"))) && ok;
    user.close();

    // The demo database still holds the fax number's placeholder.
    quorvane::frmST_SettingFax fax(db, &main);
    fax.show();
    ok = save(&fax, output.filePath(QStringLiteral("frmST_SettingFax.png"))) && ok;
    fax.close();

    // The print job screen after demo print runs.
    quorvane::SetCurrentUser(
        {QStringLiteral("CLERK"), QStringLiteral("陳經辦"), true, false, false});
    settings.SetPathTicketTemplate(folder.filePath(QStringLiteral("templates/")));
    ok = printDemoVouchers(db, settings, &main, folder.filePath(QStringLiteral("pdf")), output) &&
         ok;
    if (QWidget* prints = main.openScreen(quorvane::screen::TicketPrint)) {
        ok = saveScreen(prints, QStringLiteral("frmOR_TicketPrint.png")) && ok;
    }
    ok = saveVouchers(db, output) && ok;

    // The reports after a query over the demo data and its printed vouchers; the voucher report
    // with the nullified vouchers included.
    for (const auto& [name, file] :
         {std::pair{quorvane::screen::IssuerReport, QStringLiteral("frmRP_Customer.png")},
          std::pair{quorvane::screen::QuotaReport, QStringLiteral("frmRP_AccountList.png")},
          std::pair{quorvane::screen::TicketPrintReport, QStringLiteral("frmRP_TicketPrint.png")},
          std::pair{quorvane::screen::TicketTaskReport, QStringLiteral("frmRP_TicketTask.png")}}) {
        if (auto* report = qobject_cast<quorvane::ReportForm*>(main.openScreen(name))) {
            if (auto* nullified =
                    report->findChild<QCheckBox*>(QStringLiteral("sscIncludeInActive"))) {
                nullified->setChecked(true);
            }
            report->runQuery();
            if (name == quorvane::screen::TicketPrintReport) {
                // Scrolled sideways: the item number stays, the face-value total comes into view.
                quorvane::ReportGrid* grid = report->flxMain();
                grid->horizontalScrollBar()->setValue(grid->horizontalHeader()->sectionPosition(5) -
                                                      grid->columnWidth(0));
            }
            ok = saveScreen(report, file) && ok;
        }
    }
    if (auto* vouchers = qobject_cast<quorvane::ReportForm*>(
            main.openScreen(quorvane::screen::TicketPrintReport))) {
        ok = saveVoucherWorkbook(*vouchers,
                                 output.filePath(QStringLiteral("report-export-vouchers.png"))) &&
             ok;
    }
    return ok ? 0 : 1;
}
