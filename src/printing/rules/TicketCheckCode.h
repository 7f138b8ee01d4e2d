#pragma once

#include "db/BusinessLookups.h"
#include "db/Database.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorvane {

// Check codes are whole numbers 0 … 10^13 − 1, printed with 13 digits.
constexpr qint64 kTicketCheckCodeLimit = 10'000'000'000'000;  // one above the largest code
constexpr int kTicketCheckCodeDigits = 13;

// A check code drawn uniformly over 0 … 10^13 − 1 from libsodium's CSPRNG: 64 random bits,
// drawn again while above the largest multiple of 10^13 that fits, then reduced. A libsodium
// that cannot start is a Failure.
qint64 GetNoTicketCheck();

// A code as it is printed and shown as text: 13 digits, zero-filled on the left (42 gives
// "0000000000042").
QString CheckCodeText(qint64 code);

// Where codes come from: GetNoTicketCheck in the program.
using CheckCodeSource = std::function<qint64()>;

// How many draws DrawFreeCheckCode makes at most.
constexpr int kCheckCodeDraws = 5;

// A code no stored voucher carries: draws from `source` until a draw is free, at most
// kCheckCodeDraws times; none when every draw was taken. The unique index on the stored
// codes still guards an insert racing another workstation. Raises DatabaseFailure.
std::optional<qint64> DrawFreeCheckCode(Database& db, const CheckCodeSource& source);

}  // namespace quorvane
