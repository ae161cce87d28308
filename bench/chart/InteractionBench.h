// Registers the chart interaction benchmarks: each interaction's frame time on long series,
// next to the chart library's own graph on the same points.
#pragma once

void registerInteractionBenchmarks();
