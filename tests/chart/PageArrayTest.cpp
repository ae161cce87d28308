// The growable page array under the series: growth keeps every value, whether the array grows
// in place, moves, or crosses into large pages, and large arrays start on a large page.
#include "PageArray.h"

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

} // namespace
