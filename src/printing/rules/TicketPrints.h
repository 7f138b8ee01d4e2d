#pragma once

#include "db/Database.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

namespace quorvane {

// The most vouchers one print job takes: the count field holds four digits.
constexpr qint64 kMaxCountTicket = 9999;

// A voucher sample as the print job screen shows and prints it.
struct TicketPrintSample {
    QString noTicketForm;
    QString nameTicket;
    QString noContract;
    qint64 amountTicket = 0;  // face value, whole dollars
    bool approved = false;    // VerifyApprove = 1
};

// The figures beside the grid: the sample's vouchers and its issuer's quota. Sums are 64-bit.
struct TicketPrintCounters {
    qint64 printed = 0;    // Active = 1
    qint64 nullified = 0;  // Active = 0
    qint64 total = 0;
    qint64 amountApprove = 0;
    qint64 amountTicketPrint = 0;
    qint64 amountRemain = 0;
};

// One printed voucher of the grid, with its shading group: runs of consecutive serials share a
// group, and each break in the serials starts the next one (the first run is group 0).
struct TicketPrintRow {
    qint64 noItem = 0;
    qint64 noTicket = 0;
    qint64 noTicketCheck = 0;
    bool active = true;
    QString idUserPrint;
    QDateTime timePrint;
    QString idUserNullify;
    QDateTime timeNullify;
    QString noTicketForm;
    int group = 0;
};

// Which field a refused print range is about, for the screen to put the focus there.
enum class PrintRangeField { Sample, First, Count };

// What the print job screen has typed for a print job.
struct PrintRangeInput {
    QString sample;  // 票樣編號
    QString first;   // 序號(首)
    QString count;   // 連續張數
};

// The outcome of the checks before a print run. When passed, the range and the sample are the
// run's; otherwise `message` (for a warning titled kPrintRangeTitle) says why and `field` where.
struct PrintRangeCheck {
    bool passed = false;
    QString message;
    PrintRangeField field = PrintRangeField::Sample;
    TicketPrintSample sample;
    qint64 first = 0;
    qint64 count = 0;
    qint64 last = 0;
};

// The title of the print range's refusals.
inline const QString kPrintRangeTitle = QStringLiteral("印票");

// The data behind the print job screen (C3-票卷列印作業): the samples that have printed vouchers,
// a sample's vouchers and counters, the proposed first serial, and the checks a print range
// passes before the print run takes it. Database failures are raised to the caller.
class TicketPrints {
public:
    explicit TicketPrints(Database& db) : db_(db) {}

    // The list panel: one row per sample with printed vouchers, "issuer name's first four
    // characters：sample", then the sample number; by sample number.
    static Statement ListQuery();
    // The sample picker: approved samples of issuers with quota left, number and
    // "issuer：goods name", by number.
    static Statement PickerQuery();
    static QString PickerTitle();

    // The sample with exactly this number (any existing number, whatever its length).
    std::optional<TicketPrintSample> sample(const QString& noTicketForm);
    // The sample's vouchers by serial, with their shading groups.
    QVector<TicketPrintRow> rows(const QString& noTicketForm);
    // The sample's voucher counts and its issuer's quota (zeros for an unknown sample).
    TicketPrintCounters counters(const QString& noTicketForm);
    // The proposed first serial: the highest printed serial of any sample + 1.
    qint64 defaultFirstSerial();

    // The checks before a print run, in order, stopping at the first refusal: the sample
    // exists and is approved; the first serial is given, a whole number from 1 to kLargestSerial
    // and not printed; the count is given and a whole number from 1 to kMaxCountTicket; the last
    // serial is within kLargestSerial and not printed; no serial of the range is printed; the
    // issuer's remaining quota covers count × face value.
    PrintRangeCheck validatePrintRange(const PrintRangeInput& input);

    // The shading groups of serials in the order shown (see TicketPrintRow).
    static QVector<int> ShadeGroups(const QVector<qint64>& serials);
    // 序號(尾) for the texts of 序號(首) and 連續張數: first + count − 1 in plain decimal when
    // both are numbers and that is not below the first; empty otherwise.
    static QString NoTicketEnd(const QString& first, const QString& count);
    // Reads a number field's text as a number (spaces around it, a sign and a decimal part
    // allowed); nullopt when it is not one.
    static std::optional<double> ParseNumber(const QString& text);

private:
    Database& db_;
};

}  // namespace quorvane
