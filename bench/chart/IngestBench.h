// Registers Ingest/<series>x<points> and its anchor IngestPeer/<series>x<points> (a run's points
// taken into fresh series, next to the chart library's graph taking the same points), and the
// same from the model's own runs: IngestRun, IngestRunPeer and IngestRunAlone.
#pragma once

void registerIngestBenchmarks();
