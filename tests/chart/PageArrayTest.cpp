// The growable page array under the series: growth keeps every value, whether the array grows
// in place, moves, or crosses into large pages, and large arrays start on a large page; space
// reserved up front never moves, and memory given back reads as zeros.
#include "PageArray.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

struct Growth {
    const char* name;
    std::vector<std::size_t> reserves; // in doubles, one after another
};

void PrintTo(const Growth& g, std::ostream* out) {
    *out << g.name;
}

class PageArrayGrowth : public testing::TestWithParam<Growth> {};

TEST_P(PageArrayGrowth, KeepsEveryValue) {
    chart::PageArray<double> array;
    std::size_t filled = 0;
    for (const std::size_t n : GetParam().reserves) {
        array.reserve(n);
        ASSERT_GE(array.capacity(), n);
        for (std::size_t i = 0; i < filled; ++i)
            ASSERT_EQ(array[i], static_cast<double>(i) * 0.5) << "at " << i << " of " << filled;
        if (array.mappedBytes() >= kLargePage) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array.data()) % kLargePage, 0u);
        }
        for (; filled < n; ++filled)
            array[filled] = static_cast<double>(filled) * 0.5;
    }
    chart::PageArray<double> moved(std::move(array));
    EXPECT_EQ(array.data(), nullptr);
    for (std::size_t i = 0; i < filled; ++i)
        ASSERT_EQ(moved[i], static_cast<double>(i) * 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Reserves, PageArrayGrowth,
    testing::Values(Growth{"small steps", {1, 10, 100, 1000, 5000}},
                    Growth{"into large pages", {1000, 200'000, 300'000, 400'000}},
                    Growth{"large from the start", {300'000, 300'001, 2'000'000}},
                    Growth{"doubling while small", {1000, 1001, 2049, 4097, 200'000}},
                    Growth{"by a quarter", {262'144, 262'145, 327'681, 409'601, 512'001}},
                    Growth{"once huge", {10'000'000}}),
    [](const testing::TestParamInfo<Growth>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

struct Reservation {
    const char* name;
    std::size_t before; // values written before the space is reserved
    std::size_t limit;
    std::size_t discardFrom;
};

void PrintTo(const Reservation& r, std::ostream* out) {
    *out << r.name;
}

class PageArraySpace : public testing::TestWithParam<Reservation> {};

TEST_P(PageArraySpace, StaysInPlaceUpToItsLimit) {
    const Reservation& r = GetParam();
    chart::PageArray<double> array;
    array.reserve(r.before);
    for (std::size_t i = 0; i < r.before; ++i)
        array[i] = static_cast<double>(i) + 0.25;
    array.reserveSpace(r.limit);
    ASSERT_GE(array.capacity(), r.limit);
    const double* at = array.data();
    for (std::size_t i = 0; i < r.before; ++i)
        ASSERT_EQ(array[i], static_cast<double>(i) + 0.25) << "at " << i;
    // Growing up to the limit in a run's steps never moves the values.
    for (std::size_t n = r.before; n < r.limit;) {
        const std::size_t next = std::min(r.limit, n + 4096);
        array.reserve(next);
        array.prepare(next);
        ASSERT_EQ(array.data(), at) << "moved when reserving " << next;
        for (; n < next; ++n)
            array[n] = static_cast<double>(n) + 0.25;
    }
    array.discardFrom(r.discardFrom);
    for (std::size_t i = 0; i < r.limit; ++i) {
        // Only whole pages go; the values on the page that holds discardFrom stay.
        const bool given =
            i * sizeof(double) >= (r.discardFrom * sizeof(double) + 4095) / 4096 * 4096;
        ASSERT_EQ(array[i], given ? 0.0 : static_cast<double>(i) + 0.25) << "at " << i;
    }
    // Written again after being given back.
    array.prepare(r.limit);
    array[r.limit - 1] = -1;
    EXPECT_EQ(array[r.limit - 1], -1);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, PageArraySpace,
    testing::Values(Reservation{"empty_small", 0, 1000, 500},
                    Reservation{"empty_large", 0, 3'000'000, 1'000'000},
                    Reservation{"grown_then_reserved", 100'000, 1'000'000, 999'999},
                    Reservation{"all_given_back", 10, 600'000, 0},
                    Reservation{"nothing_given_back", 0, 70'000, 70'000}),
    [](const testing::TestParamInfo<Reservation>& info) { return std::string(info.param.name); });

// Room before the first value: the array grows into it at its front while the values stay where
// they are in memory, the room after them stays, and the pages of values no longer needed at the
// front go back whole.
TEST(PageArrayFront, GrowsAtItsFrontWithoutMovingItsValues) {
    chart::PageArray<double> array;
    array.reserveSpace(100'000, 50'000);
    if (chart::addressSpaceLimited()) {
        EXPECT_EQ(array.frontRoom(), 0u) << "no room ahead under a limit on the address space";
        return;
    }
    ASSERT_GE(array.frontRoom(), 50'000u);
    ASSERT_GE(array.capacity(), 100'000u);
    const std::size_t room = array.frontRoom();
    const std::size_t capacity = array.capacity();
    array.prepare(1000);
    for (std::size_t i = 0; i < 1000; ++i)
        array[i] = static_cast<double>(i);
    const double* first = array.data();

    array.growFront(3000);
    EXPECT_EQ(array.data(), first - 3000);
    EXPECT_EQ(array.frontRoom(), room - 3000);
    EXPECT_EQ(array.capacity(), capacity + 3000);
    for (std::size_t i = 0; i < 1000; ++i)
        ASSERT_EQ(array[3000 + i], static_cast<double>(i)) << "at " << i;
    for (std::size_t i = 0; i < 3000; ++i)
        array[i] = -static_cast<double>(i) - 1;
    // Growing at the back up to the room there moves nothing either.
    array.reserve(capacity);
    EXPECT_EQ(array.data(), first - 3000);

    // Only pages that hold nothing from 1500 on go.
    array.discardBefore(1500);
    const auto page = reinterpret_cast<std::uintptr_t>(array.data() + 1500) & ~std::uintptr_t{4095};
    for (std::size_t i = 0; i < 4000; ++i) {
        const bool given = reinterpret_cast<std::uintptr_t>(array.data() + i) < page;
        const double written =
            i < 3000 ? -static_cast<double>(i) - 1 : static_cast<double>(i - 3000);
        ASSERT_EQ(array[i], given ? 0.0 : written) << "at " << i;
    }
    chart::PageArray<double> moved(std::move(array));
    EXPECT_EQ(moved.data(), first - 3000);
    EXPECT_EQ(moved.frontRoom(), room - 3000);
}

} // namespace
