// The voucher's documents against the libraries they stand on, on an SQLite database holding the
// installation data and one demo-like issuer and sample:
// - template/generate: one print template (CreateTicketDocumentsTemplate: the layout rows read,
//   the document built, deflated and written whole) against template/libzip_same_entries:
//   libzip alone writing the same entries, read back from the generated .dotx, to a file.
// - voucher/render_pdf: one voucher drawn from the template onto a one-page PDF with QPdfWriter,
//   the renderer made once beforehand as a print run does, against voucher/empty_pdf_page: the
//   same page left empty. voucher/read_template: making the renderer (reading the template),
//   once per print run.

#include "core/PrintOffsets.h"
#include "db/Database.h"
#include "db/SchemaInstaller.h"
#include "documents/rules/TicketTemplates.h"
#include "documents/rules/VoucherRenderer.h"

#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

using quorvane::ConnectionTarget;
using quorvane::Database;
using quorvane::Statement;
using quorvane::VoucherRenderer;

// This key names both the form row that fill inserts and the sample whose template is built and
// read.
const QString kSample = QStringLiteral("K1-001");
// Every render_pdf iteration draws this same code, so each iteration draws an identical page.
constexpr qint64 kCheckCode = 1234567890123;

// fill installs the schema on a new, empty file, then adds one issuer, K1, and one approved,
// active form of K1.
void fill(Database& db) {
    quorvane::SchemaInstaller::Install(db);
    db.ConnExecute(Statement(
        QStringLiteral("INSERT INTO BF_Customer (NoContract, NameCompany, NoVAT, NameCEO, "
                       "TelCompany, AddressCompany, AddressWeb) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("K1"), QStringLiteral("晨曦百貨股份有限公司"), QStringLiteral("23456789"),
         QStringLiteral("王大明"), QStringLiteral("(02)2720-1234"),
         QStringLiteral("台北市信義區松高路 11 號"), QStringLiteral("www.chenxi.example")}));
    db.ConnExecute(Statement(
        QStringLiteral("INSERT INTO OR_TicketForm (NoTicketForm, NoContract, NoItem, TitleTicket, "
                       "NameTicket, AmountTicket, NoteTicket, DateBeginning, DateEnd, "
                       "VerifyApprove, Active) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1)"),
        {kSample, QStringLiteral("K1"), 1, QStringLiteral("晨曦百貨\n商品禮券"),
         QStringLiteral("百貨商品禮券"), 1000,
         QStringLiteral("1. 本禮券可於晨曦百貨各分店使用。\n2. 本禮券不得兌換現金，遺失恕不補發。"),
         QStringLiteral("2024/02/01"), QStringLiteral("2025/01/31")}));
}

// The entries of the zip file at `path`, in their order.
std::vector<std::pair<std::string, QByteArray>> readEntries(const QString& path) {
    std::vector<std::pair<std::string, QByteArray>> entries;
    int error = 0;
    // If the archive cannot be opened, the vector comes back empty, and the libzip benchmark then
    // writes an archive with no entries.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        // The buffer is left uninitialised because zip_fread overwrites all of it.
        QByteArray data(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        // The name is copied into a std::string here, before zip_close frees the archive's memory.
        entries.emplace_back(stat.name, data);
    }
    zip_close(archive);
    return entries;
}

void writeEntries(const QString& path,
                  const std::vector<std::pair<std::string, QByteArray>>& entries) {
    int error = 0;
    // ZIP_TRUNCATE makes every iteration replace copy.dotx rather than add entries to it.
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, data] : entries) {
        // With freep set to 0, libzip neither copies nor frees the buffer and only reads it at
        // zip_close. The entries must therefore stay alive until then, and they do because main
        // owns them.
        zip_source_t* part =
            zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        zip_file_add(archive, name.c_str(), part, ZIP_FL_ENC_UTF_8);
    }
    // Compressing and writing happen inside zip_close, so that call holds most of the measured
    // time.
    zip_close(archive);
}

// The page takes the voucher's size in millimetres from the renderer, with zero margins, so
// drawing coordinates start at the page edge.
void preparePage(QPdfWriter& writer) {
    writer.setPageSize(QPageSize(
        QSizeF(VoucherRenderer::kPageWidthMillimetres, VoucherRenderer::kPageHeightMillimetres),
        QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bench.db"));
    // The empty database file is created here, before the SQLite connection opens it.
    QFile(file).open(QIODevice::WriteOnly);
    Database db(ConnectionTarget::Sqlite(file));
    fill(db);
    // The stored texts are read once here, so each generate iteration reuses them.
    const quorvane::TicketTemplateTexts texts = quorvane::StoredTicketTemplateTexts(db, kSample);
    const QString templatePath = folder.filePath(quorvane::TicketTemplateFileName(kSample));
    // Every later benchmark needs the template file, so if it was not built the program stops.
    if (!quorvane::CreateTicketDocumentsTemplate(db, templatePath, texts,
                                                 quorvane::PrintOffsetValues{})
             .built) {
        std::fprintf(stderr, "the template was not built\n");
        return 1;
    }
    // libzip's benchmark is given the generated template's own entry names and bytes, in their
    // order.
    const auto entries = readEntries(templatePath);
    const QString copyPath = folder.filePath(QStringLiteral("copy.dotx"));
    const QString pdfPath = folder.filePath(QStringLiteral("voucher.pdf"));
    const VoucherRenderer renderer(templatePath);

    benchmark::RegisterBenchmark("template/generate", [&](benchmark::State& state) {
        for (auto _ : state) {
            // Each iteration rewrites the template at templatePath. DoNotOptimize keeps the call's
            // result from being discarded.
            benchmark::DoNotOptimize(quorvane::CreateTicketDocumentsTemplate(
                db, templatePath, texts, quorvane::PrintOffsetValues{}));
        }
    });
    benchmark::RegisterBenchmark("template/libzip_same_entries", [&](benchmark::State& state) {
        for (auto _ : state) {
            writeEntries(copyPath, entries);
        }
    });
    benchmark::RegisterBenchmark("voucher/render_pdf", [&](benchmark::State& state) {
        for (auto _ : state) {
            // Each iteration builds a new writer on the same path, so the time includes the
            // writer's set-up and teardown.
            QPdfWriter writer(pdfPath);
            preparePage(writer);
            renderer.render(writer, kCheckCode);
        }
    });
    benchmark::RegisterBenchmark("voucher/empty_pdf_page", [&](benchmark::State& state) {
        for (auto _ : state) {
            QPdfWriter writer(pdfPath);
            preparePage(writer);
            // A painter that begins and ends with nothing drawn yields an empty page. The
            // difference from render_pdf is therefore the drawing alone.
            QPainter painter(&writer);
        }
    });
    benchmark::RegisterBenchmark("voucher/read_template", [&](benchmark::State& state) {
        for (auto _ : state) {
            // The box count is fed to DoNotOptimize so that the renderer's construction, which
            // reads the template, is not optimised away.
            benchmark::DoNotOptimize(VoucherRenderer(templatePath).boxes().size());
        }
    });
    // The benchmark flags are parsed after registration. The registered lambdas capture main's
    // locals by reference, and those locals outlive RunSpecifiedBenchmarks.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
