#include "printing/rules/TicketCheckCode.h"

#include "core/Failure.h"

#include <sodium.h>

#include <cstdint>
#include <limits>

namespace quorvane {

namespace {

const QString kSource = QStringLiteral("TicketCheckCode");

}  // namespace

qint64 GetNoTicketCheck() {
    static const int state = sodium_init();
    if (state < 0) {
        throw Failure(0, QStringLiteral("無法初始化亂數程式庫（libsodium），無法產生識別碼"),
                      kSource);
    }
    // randombytes_uniform stops at 2^32: draw 64 bits and keep only draws below the largest
    // multiple of 10^13 that 64 bits hold, so every code is equally likely.
    constexpr std::uint64_t limit = kTicketCheckCodeLimit;
    constexpr std::uint64_t accepted = std::numeric_limits<std::uint64_t>::max() / limit * limit;
    std::uint64_t bits = 0;
    do {
        randombytes_buf(&bits, sizeof bits);
    } while (bits >= accepted);
    return static_cast<qint64>(bits % limit);
}

QString CheckCodeText(qint64 code) {
    return QStringLiteral("%1").arg(code, kTicketCheckCodeDigits, 10, QLatin1Char('0'));
}

std::optional<qint64> DrawFreeCheckCode(Database& db, const CheckCodeSource& source) {
    UnitOfWork unit(db);
    for (int draw = 0; draw < kCheckCodeDraws; ++draw) {
        const qint64 code = source();
        if (!IsExistNoTicketCheck(db, code)) {
            return code;
        }
    }
    return std::nullopt;
}

}  // namespace quorvane
