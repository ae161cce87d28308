// How a run's texts, inputs and outcome read on screen and in a picture's metadata: control
// characters as their visible symbols (␀, ␊ ...), a text longer than a line cut short with "…",
// so that any text a field or a session holds shows at once and as plain text. The whole text
// stays in the record; these are only views of it.
#pragma once

#include "RunRecord.h"

#include <QString>
#include <string_view>

namespace run_text {

// Characters a shown text keeps before it is cut short.
inline constexpr qsizetype kShownChars = 100;

QString shown(std::string_view text, qsizetype maxChars = kShownChars);

// "N 300, C 100, D 50, ph 5, t 10"
QString inputs(const model::RunRecord& record);

// "run 3: N 300, C 100, D 50, ph 5, t 10"
QString runLine(const model::RunRecord& record);

// "ended", the error's message, "cancelled", or "stopped by the point budget".
QString outcome(const model::RunRecord& record);

// The outcome with its message where it has one: "stopped by the point budget: …".
QString outcomeInFull(const model::RunRecord& record);

} // namespace run_text
