// Registers Ingest/<series>x<points> and its anchor IngestPeer/<series>x<points>: a run's points
// taken into fresh series, next to the chart library's graph taking the same points.
#pragma once

void registerIngestBenchmarks();
