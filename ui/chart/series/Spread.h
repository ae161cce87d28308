// A way to share out a long pass: runs job(0) .. job(n - 1), each once, perhaps on several
// threads at once, and returns once all have run. An empty one means the caller's thread alone.
#pragma once

#include <cstddef>
#include <functional>

namespace chart {

using Spread = std::function<void(std::size_t n, const std::function<void(std::size_t)>& job)>;

} // namespace chart
