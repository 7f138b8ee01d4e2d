#pragma once

#include "core/CurrentUser.h"
#include "db/Database.h"
#include "db/Serials.h"

#include <QString>

#include <functional>

namespace quorvane {

// Title of the range check's warnings and of a refusal met when the nullification runs.
inline const QString kNullifyCheckTitle = QStringLiteral("作廢");
// Title of the confirmation question and of the closing information box.
inline const QString kNullifyTitle = QStringLiteral("票卷作廢");

// The field a refusal is about, for the screen to put the focus in.
enum class NullifyField { None, First, Count };

// The outcome of the range check: passed with the range, or refused with a warning (title
// kNullifyCheckTitle) and the field to focus.
struct NullifyRangeCheck {
    QString title;
    QString message;
    NullifyField field = NullifyField::None;
    qint64 first = 0;
    qint64 last = 0;

    bool passed() const { return message.isEmpty(); }
};

// The checks before a nullification, in this order, stopping at the first failure: the sample
// exists; the first serial is not empty, is a serial and has a print record; the count is not
// empty; the last serial (the text the screen derived from first and count) is a serial with a
// print record and not below the first; every serial from first to last has a print record.
// The checks look at the print records of every sample. Raises DatabaseFailure.
NullifyRangeCheck ValidateNullifyRange(Database& db, const QString& sampleText,
                                       const QString& firstText, const QString& countText,
                                       const QString& lastText);

// The confirmation question (title kNullifyTitle, OK and Cancel, Cancel the default).
QString NullifyQuestionText(qint64 first, qint64 last);
// The closing text after a Cancel.
QString NullifyCancelledText();
// The closing text after the statement ran: "作廢完成" with the number of records when some
// were nullified, otherwise the question's text again (the range holds no voucher of the
// sample).
QString NullifyClosingText(qint64 first, qint64 last, qint32 nullified);

// What a nullification did: the records it set (vouchers already nullified in the range are
// set again with the new user and time, and counted), or a refusal (title kNullifyCheckTitle)
// with nothing written.
struct NullifyOutcome {
    qint32 nullified = 0;
    QString refusal;
};

// Nullifies the vouchers of one sample in a serial range: one transaction that first locks
// the range's print records (PostgreSQL row locks; SQLite's write transaction holds the
// database), checks again that every serial of the range is printed, then marks the sample's
// records in the range inactive with the user and the server's time. Records of other samples
// in the range are left alone. A failure rolls everything back.
class TicketNullifier {
public:
    explicit TicketNullifier(Database& db) : db_(db) {}

    // Raises Failure for a database failure.
    NullifyOutcome TicketsNullify(const QString& noTicketForm, qint64 first, qint64 last,
                                  const User& user);

    // Runs inside the transaction, after the range is locked and checked and just before the
    // records are written: the moment another workstation's nullification has to wait.
    void setBeforeWrite(std::function<void()> hook) { beforeWrite_ = std::move(hook); }

private:
    Database& db_;
    std::function<void()> beforeWrite_;
};

}  // namespace quorvane
