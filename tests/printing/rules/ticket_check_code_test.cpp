/*
 * Checks the check-code helpers. Ten thousand GetNoTicketCheck draws stay within [0,
 * kTicketCheckCodeLimit), never repeat and fall about evenly into tenths of the range.
 * CheckCodeText zero-fills to thirteen digits. DrawFreeCheckCode asks a supplied generator for
 * codes until one is not already stored in print records, nullified ones included, and gives up
 * after kCheckCodeDraws tries. Only that last test uses the database, once per backend.
 */
#include "printing/rules/TicketCheckCode.h"

#include "support/Fixtures.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <set>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

TEST(TicketCheckCodeTest, DrawsSpreadOverTheWholeRangeWithoutRepeating) {
    constexpr int kDraws = 10000;
    std::set<qint64> codes;
    // perTenth[k] counts codes in the k-th tenth of the range; with a limit of 10^13 (limit − 1
    // prints as thirteen nines), 1234567890123 / 10^12 lands in bucket 1.
    std::array<int, 10> perTenth{};
    for (int i = 0; i < kDraws; ++i) {
        const qint64 code = GetNoTicketCheck();
        ASSERT_GE(code, 0);
        ASSERT_LT(code, kTicketCheckCodeLimit);
        codes.insert(code);
        ++perTenth[static_cast<std::size_t>(code / (kTicketCheckCodeLimit / 10))];
    }
    // The set drops duplicates, so a size equal to kDraws means no code came twice.
    EXPECT_EQ(codes.size(), static_cast<std::size_t>(kDraws));
    // 1,000 expected in each tenth; a uniform draw strays by more than 200 about once in 10^11.
    for (int count : perTenth) {
        EXPECT_GT(count, 800);
        EXPECT_LT(count, 1200);
    }
}

TEST(TicketCheckCodeTest, TextIsThirteenDigitsZeroFilled) {
    const struct {
        qint64 code;
        QString text;
    } cases[] = {{0, u"0000000000000"_s},
                 {42, u"0000000000042"_s},
                 {1234567890123, u"1234567890123"_s},
                 {kTicketCheckCodeLimit - 1, u"9999999999999"_s}};
    for (const auto& c : cases) {
        EXPECT_EQ(CheckCodeText(c.code), c.text) << c.code;
    }
}

class FreeCheckCodeTest : public test::BackendTest {};

TEST_P(FreeCheckCodeTest, StoredCodesAreDrawnAgainAFewTimesAtMost) {
    test::AddIssuer(db(), u"K1"_s, u"甲公司"_s);
    const QString sample = test::AddSample(db(), u"K1"_s, 1, 100);
    // Serials 1 and 2 carry 1000000000001 and 1000000000002; the second is nullified, and
    // still its code is never used again.
    test::PrintVouchers(db(), sample, 1, 1);
    test::PrintVouchers(db(), sample, 2, 1, 0);
    EXPECT_TRUE(IsExistNoTicketCheck(db(), 1000000000001));
    EXPECT_TRUE(IsExistNoTicketCheck(db(), 1000000000002));
    // 0 is free, so it is the first value of the scripted sequence below that may be returned.
    EXPECT_FALSE(IsExistNoTicketCheck(db(), 0));

    std::deque<qint64> draws = {1000000000001, 1000000000002, 0, 7};
    const auto scripted = [&] {
        const qint64 code = draws.front();
        draws.pop_front();
        return code;
    };
    // Traced: 1000000000001 and 1000000000002 are found stored and redrawn, 0 is accepted, so
    // three values are consumed and only 7 is left.
    EXPECT_EQ(DrawFreeCheckCode(db(), scripted), std::optional<qint64>(0));
    EXPECT_EQ(draws, std::deque<qint64>{7});

    int drawn = 0;
    const auto alwaysTaken = [&] {
        ++drawn;
        return qint64{1000000000001};
    };
    // A generator that only yields a stored code is called exactly kCheckCodeDraws times before
    // nullopt, and no unit of work stays open after giving up.
    EXPECT_EQ(DrawFreeCheckCode(db(), alwaysTaken), std::nullopt);
    EXPECT_EQ(drawn, kCheckCodeDraws);
    EXPECT_EQ(db().openUnits(), 0);
}

QUORVANE_INSTANTIATE_BACKENDS(FreeCheckCodeTest);

}  // namespace
}  // namespace quorvane
