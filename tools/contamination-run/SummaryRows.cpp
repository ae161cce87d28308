/*
 * Builds one CSV row per phase, each starting with the caller's prefix and ending in a newline.
 */
#include "SummaryRows.h"

#include "PhaseNames.h"
#include "PointText.h"

std::string summaryRows(std::string_view prefix,
                        const std::array<model::SummarySeries, 3>& phases) {
    std::string rows;
    for (std::size_t p = 0; p < phases.size(); ++p) {
        const model::SummarySeries& s = phases[p];
        rows += prefix;
        rows += model::kPhaseNames[p];
        rows += ',' + std::to_string(s.count());
        for (const auto* point : {&s.first(), &s.last()}) {
            // An absent point still adds two commas, so the columns stay aligned: a phase without
            // points ends in ",0,,,,".
            rows += ',';
            if (*point)
                rows += model::stepText((*point)->x) + ',' + model::loadText((*point)->y);
            else
                rows += ',';
        }
        rows += '\n';
    }
    return rows;
}
