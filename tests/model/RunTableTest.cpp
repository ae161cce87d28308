// The run table's rows: texts as they stand, quoted only where CSV needs it, so that a spreadsheet
// or any CSV reader gets each text back whole.
#include "RunTable.h"

#include "PrintableText.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

using model::RunOutcome;
using namespace std::string_literals;

// A field text and the exact bytes expected for it in the table, outer quotes included where they
// are needed.
struct FieldCase {
    std::string text;
    std::string written;
};

// GoogleTest finds this by argument-dependent lookup and shows a failing case through it, as text
// instead of the raw bytes of the struct.
void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << '"' << test_text::printable(c.text) << '"';
}

class RunTableField : public testing::TestWithParam<FieldCase> {};

TEST_P(RunTableField, IsWrittenAsCsvNeedsIt) {
    EXPECT_EQ(model::run_table::field(GetParam().text), GetParam().written);
}

// A comma, a quote, a CR or an LF brings on the outer quotes, and a quote inside is doubled: 9"0
// becomes "9""0". Blanks, tabs, a NUL and Cyrillic letters do not. The NUL case needs the s
// suffix, since a plain literal would end the string at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, RunTableField,
    testing::Values(FieldCase{"300", "300"}, FieldCase{"", ""}, FieldCase{" 1 ", " 1 "},
                    FieldCase{"$FF", "$FF"}, FieldCase{"1,5", "\"1,5\""},
                    FieldCase{"9\"0", "\"9\"\"0\""}, FieldCase{"\"", "\"\"\"\""},
                    FieldCase{"line\nbreak", "\"line\nbreak\""}, FieldCase{"cr\rlf", "\"cr\rlf\""},
                    FieldCase{"a\r\nb,\"c\"", "\"a\r\nb,\"\"c\"\"\""},
                    FieldCase{"tab\there", "tab\there"}, FieldCase{"nul\0in"s, "nul\0in"s},
                    FieldCase{"<b>Общее</b>", "<b>Общее</b>"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(RunTable, HeaderNamesTheColumns) {
    EXPECT_EQ(model::run_table::header(),
              "run,N,C,D,ph,t,outcome,soluble_points,suspended_points,total_points\n");
}

TEST(RunTable, RowHoldsNumberTextsOutcomeAndPoints) {
    model::RunRecord ended;
    ended.number = 1;
    ended.texts = {"300", "100", "90", "5", "10"};
    ended.points = {89, 49, 80};
    EXPECT_EQ(model::run_table::row(ended), "1,300,100,90,5,10,ended,89,49,80\n");

    // The message does not reach the row, and points left unset come out as zeros.
    model::RunRecord failed;
    failed.number = 12;
    failed.texts = {"300", "1,5", "say \"hi\"", "a\nb", "0"};
    failed.outcome = RunOutcome::Error;
    failed.message = "'1,5' is not a valid integer value";
    EXPECT_EQ(model::run_table::row(failed),
              "12,300,\"1,5\",\"say \"\"hi\"\"\",\"a\nb\",0,error,0,0,0\n");

    model::RunRecord stopped = ended;
    // This is 2^64 - 1, so a row that narrowed the number or made it signed would print another
    // value.
    stopped.number = 18446744073709551615u;
    stopped.outcome = RunOutcome::Budget;
    stopped.points = {10000000, 0, 0};
    EXPECT_EQ(model::run_table::row(stopped),
              "18446744073709551615,300,100,90,5,10,budget,10000000,0,0\n");
    stopped.outcome = RunOutcome::Cancelled;
    EXPECT_EQ(model::run_table::row(stopped),
              "18446744073709551615,300,100,90,5,10,cancelled,10000000,0,0\n");
}

} // namespace
