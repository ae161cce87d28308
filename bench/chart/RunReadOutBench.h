// Registers ReadOut/run/... and ReadOut/plain/...: a point's read-out with its run and inputs, as
// the window shows it, and without them, on the same three charts of 10,000,000 points.
#pragma once

void registerRunReadOutBenchmarks();
// Deletes the charts the benchmarks keep; they are widgets, so this must happen while the
// application still exists.
void releaseRunReadOutCharts();
