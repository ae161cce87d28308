// Registers the chart interaction benchmarks: each interaction's frame time on long series,
// next to the chart library's own graph on the same points.
#pragma once

void registerInteractionBenchmarks();
// Deletes the charts the benchmarks keep between runs; they are widgets, so this must happen
// while the application still exists.
void releaseInteractionCharts();
