// Fuzzes a whole contamination run: five field texts from the input, stopped through the progress
// hook once a cap of points is passed. Every point must be finite, carry its phase's colour and
// the next step number, the counts must stay within the cap and the bounds the phases' tests
// set, and a run may end only normally, by the cap, or with one of the stated errors.
#include "ArithmeticError.h"
#include "ContaminationRun.h"
#include "ConversionError.h"
#include "FixedFieldTexts.h"
#include "PointBuffer.h"
#include "RunCancelled.h"
#include "StrToInt.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <string>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "run: %s\n", what);
    std::abort();
}

// Counts what one phase delivers and checks each point as it arrives.
class CheckingSeries : public model::ResultSeries {
public:
    CheckingSeries(TColor colour, int phase, int& lastPhase, std::int64_t& total)
        : colour_(colour), phase_(phase), lastPhase_(lastPhase), total_(total) {}

    std::size_t addPoint(double x, double y, std::string_view label, TColor colour) override {
        if (!label.empty())
            fail("a run's point carries a label");
        const model::RunPoint p{x, y};
        addPoints(std::span(&p, 1), colour);
        return static_cast<std::size_t>(count_ - 1);
    }

    void addPoints(std::span<const model::RunPoint> points, TColor colour) override {
        if (colour != colour_)
            fail("a point in another phase's colour");
        if (lastPhase_ > phase_)
            fail("a point after a later phase began");
        lastPhase_ = phase_;
        for (const model::RunPoint& p : points) {
            if (!std::isfinite(p.y))
                fail("a load that is not a finite number");
            if (p.x != static_cast<double>(count_ + 1))
                fail("a point whose x is not the next step number");
            ++count_;
        }
        total_ += static_cast<std::int64_t>(points.size());
    }

    std::int64_t count() const { return count_; }

private:
    TColor colour_;
    int phase_;
    int& lastPhase_;
    std::int64_t& total_;
    std::int64_t count_ = 0;
};

// A field text: mostly a number written in one of the accepted forms, sometimes any bytes.
std::string fieldText(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return in.ConsumeRandomLengthString(40);
    case 1:
        return std::to_string(in.ConsumeIntegral<std::int32_t>());
    case 2: {
        char text[32];
        std::snprintf(text, sizeof text, "%s%X", in.ConsumeBool() ? "$" : "0x",
                      in.ConsumeIntegral<std::uint32_t>());
        return text;
    }
    default:
        return std::string(in.ConsumeIntegralInRange(0, 2), ' ') +
               std::to_string(in.ConsumeIntegralInRange(-20, 400));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    const std::int64_t cap = in.ConsumeIntegralInRange<std::int64_t>(0, 20000);
    std::array<std::string, 5> texts; // Edit1 to Edit5
    for (std::string& text : texts)
        text = fieldText(in);

    // What the conversion makes of the fields, in the order the run reads them.
    std::optional<std::string> badText;
    std::array<std::int64_t, 5> value{};
    for (int k : {1, 2, 3, 4, 0}) {
        try {
            value[k] = model::strToInt(texts[k]);
        } catch (const model::ConversionError&) {
            badText = texts[k];
            break;
        }
    }
    const std::int64_t N = value[0], D = value[2], ph = value[3], t = value[4];

    int lastPhase = 0;
    std::int64_t total = 0;
    CheckingSeries soluble(clRed, 1, lastPhase, total);
    CheckingSeries suspended(clGreen, 2, lastPhase, total);
    CheckingSeries totalSeries(clBlue, 3, lastPhase, total);
    const CheckingSeries* byPhase[] = {&soluble, &suspended, &totalSeries};

    bool stopped = false;
    const model::ProgressHook hook = [&](const model::RunProgress& progress) {
        if (stopped)
            fail("the run went on after its hook stopped it");
        if (progress.phase < 1 || progress.phase > 3 || progress.phase != lastPhase)
            fail("progress names another phase than the one adding points");
        if (progress.points != total || progress.step != byPhase[progress.phase - 1]->count())
            fail("progress counts differ from the points delivered");
        if (!(progress.fraction >= 0 && progress.fraction <= 1))
            fail("progress fraction outside 0 to 1");
        stopped = total >= cap;
        return !stopped;
    };

    const model::FixedFieldTexts fields(texts);
    std::optional<std::string> message;
    try {
        model::ContaminationRun(fields, soluble, suspended, totalSeries).run(hook);
        if (badText)
            fail("a run with a field that is no integer ended normally");
        if (stopped)
            fail("a stopped run ended normally");
    } catch (const model::ConversionError& e) {
        if (!badText || e.message() != "'" + *badText + "' is not a valid integer value")
            fail("a conversion error that does not quote the first bad field");
    } catch (const model::ArithmeticError& e) {
        message = e.message();
        if (*message != "Invalid floating point operation" &&
            *message != "Floating point division by zero" && *message != "Floating point overflow")
            fail("an arithmetic error with another message");
    } catch (const model::RunCancelled&) {
        if (!stopped)
            fail("cancelled without being asked");
    } catch (...) {
        fail("a run ended with an error that is not one of the stated ones");
    }

    if (badText && total != 0)
        fail("points from a run with a field that is no integer");
    if (badText)
        return 0;
    // The hook comes after every full block, so the cap can be passed by at most a block for each
    // phase that ends without one.
    if (total > cap + 3 * static_cast<std::int64_t>(model::PointBuffer::kCapacity))
        fail("more points than the cap allows");
    if (N <= 0 && total != 0)
        fail("points from a run with no initial contamination");
    if (soluble.count() > std::max<std::int64_t>(0, D - 1))
        fail("phase 1 added more than D - 1 points");
    if (suspended.count() > std::max<std::int64_t>(0, 10 * ph - 1))
        fail("phase 2 added more than 10 ph - 1 points");
    if ((D <= 1 || ph <= 1) && totalSeries.count() != 0)
        fail("phase 3 added points although D or ph was at most 1");
    if (t == 0 && totalSeries.count() != 0)
        fail("phase 3 added points with t = 0");
    if (t == 0 && !stopped && N > 0 && D > 1 && ph > 1 &&
        message != std::optional<std::string>("Invalid floating point operation"))
        fail("t = 0 did not end phase 3 with an invalid operation");
    return 0;
}
