// A contamination run over recording fields and series, kept together so that a test can set
// texts, run, and compare every point with those of another run.
#pragma once

#include "ContaminationRun.h"
#include "RecordingFields.h"
#include "RecordingSeries.h"

struct RecordedRun {
    void run(const model::ProgressHook& hook = {}) {
        model::ContaminationRun(fields, soluble, suspended, total).run(hook);
    }

    RecordingFields fields;
    RecordingSeries soluble, suspended, total;
};
