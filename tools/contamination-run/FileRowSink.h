// Writes blocks of rows to a stream; a failed write throws OutputClosed, so that a run whose
// reader has gone stops instead of writing into the void.
#pragma once

#include "RowSink.h"

#include <cstdio>

class FileRowSink : public RowSink {
public:
    explicit FileRowSink(std::FILE* out) : out_(out) {}

protected:
    void take(std::string& rows) override;

private:
    std::FILE* out_;
};
