/*
 * Turns the text of a sweep into SweepRows, through the session reader or the CSV reader here,
 * depending on the first character that is not blank. CsvReader moves one position and one line
 * count through the text; each record() leaves both at the start of the next record, so a caller
 * asks atEnd(), notes line() and then calls record(). Session errors are rethrown as InputError,
 * the type the CSV errors use, so a caller handles both alike.
 */
#include "SweepInput.h"

#include "SessionError.h"
#include "SessionReader.h"

#include <array>
#include <string>

namespace {

constexpr std::array<std::string_view, 5> kHeader = {"N", "C", "D", "ph", "t"};

// Splits CSV text into records of fields, one at a time, keeping count of the lines.
class CsvReader {
public:
    // Only a view is kept, so the text must outlive the reader.
    explicit CsvReader(std::string_view text) : text_(text) {
        if (text_.starts_with("\xEF\xBB\xBF")) // a byte order mark, as spreadsheets write
            pos_ = 3;
    }

    // Whether only empty lines are left.
    bool atEnd() const {
        // This looks ahead without moving pos_, so an empty line with more rows after it still
        // reaches record(), which rejects it.
        for (std::size_t p = pos_; p < text_.size(); ++p)
            if (text_[p] != '\n' && text_[p] != '\r')
                return false;
        return true;
    }

    std::size_t line() const { return line_; }

    // Reads the next record into fields (the first five) and returns how many fields it had.
    std::size_t record(std::array<std::string, 5>& fields) {
        const std::size_t first = line_;
        if (lineEndAt(pos_))
            fail(first, "an empty line; each line after the header is one run");
        std::size_t count = 0;
        for (;;) {
            std::string scratch;
            // Fields past the fifth are read into scratch, so that they are still checked and
            // counted for the error message.
            std::string& field = count < fields.size() ? fields[count] : scratch;
            field.clear();
            readField(field);
            ++count;
            if (pos_ >= text_.size())
                return count;
            // After a comma the loop reads once more even at the end of the text, so "1,2," has
            // three fields, the last one empty.
            if (text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            // readField() stops only at a comma, a line end or the end of the text, so this is a
            // line end, and a CR here has an LF after it.
            pos_ += text_[pos_] == '\r' ? 2 : 1; // the line's end
            ++line_;
            return count;
        }
    }

    [[noreturn]] static void fail(std::size_t line, const std::string& why) {
        throw InputError("line " + std::to_string(line) + ": " + why);
    }

private:
    bool lineEndAt(std::size_t p) const {
        // A CR without an LF after it is ordinary field text.
        return p < text_.size() && (text_[p] == '\n' || (text_[p] == '\r' && p + 1 < text_.size() &&
                                                         text_[p + 1] == '\n'));
    }

    bool fieldEndAt(std::size_t p) const {
        return p >= text_.size() || text_[p] == ',' || lineEndAt(p);
    }

    void readField(std::string& field) {
        if (pos_ < text_.size() && text_[pos_] == '"') {
            // An unclosed quote is reported at the line where it opened, not at the end of the
            // text where the search gave up.
            const std::size_t opened = line_;
            ++pos_;
            for (;;) {
                // For "a""b" the first pass adds a, sees a doubled quote and adds one, and the
                // second pass adds b and finds the closing quote, giving a"b.
                const std::size_t quote = text_.find('"', pos_);
                if (quote == std::string_view::npos)
                    fail(opened, "a quoted field is not closed");
                const std::string_view part = text_.substr(pos_, quote - pos_);
                // Line breaks inside quotes belong to the field but still count, so later errors
                // name the right line.
                for (const char c : part)
                    line_ += c == '\n';
                field += part;
                pos_ = quote + 1;
                if (pos_ < text_.size() && text_[pos_] == '"') {
                    field += '"';
                    ++pos_;
                    continue;
                }
                break;
            }
            if (!fieldEndAt(pos_))
                fail(line_, "a character after the closing quote of a field");
            return;
        }
        const std::size_t start = pos_;
        while (!fieldEndAt(pos_)) {
            if (text_[pos_] == '"')
                fail(line_, "a quote inside a field that does not start with one; quote the "
                            "whole field and double the quotes inside it");
            ++pos_;
        }
        field.append(text_.substr(start, pos_ - start));
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
};

void expectFields(std::size_t count, std::size_t line) {
    if (count != 5)
        CsvReader::fail(line, "expected 5 fields, got " + std::to_string(count));
}

SweepRows readCsv(std::string_view text, std::uint64_t firstRun) {
    CsvReader csv(text);
    if (csv.atEnd())
        throw InputError("the input is empty; a sweep starts with the header N,C,D,ph,t");
    std::array<std::string, 5> fields;
    std::size_t line = csv.line();
    const std::size_t count = csv.record(fields);
    bool header = count == kHeader.size();
    // The names must match exactly, including case and blanks.
    for (std::size_t k = 0; header && k < kHeader.size(); ++k)
        header = fields[k] == kHeader[k];
    if (!header)
        CsvReader::fail(line, "the header must be N,C,D,ph,t");

    SweepRows rows;
    std::uint64_t number = firstRun;
    while (!csv.atEnd()) {
        // Taken before the record is read, because a quoted field may carry the reader over
        // several lines.
        line = csv.line();
        expectFields(csv.record(fields), line);
        // These are views into fields, which the next record() overwrites; add() copies their
        // text.
        rows.add(number++, {fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
    return rows;
}

} // namespace

bool isSessionInput(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '{';
}

SweepRows readSweepInput(std::string_view text, std::uint64_t firstRun) {
    if (!isSessionInput(text))
        return readCsv(text, firstRun);
    model::Session session;
    try {
        session = model::readSession(text);
    } catch (const model::SessionError& e) {
        throw InputError(e.what());
    }
    SweepRows rows;
    // Each run also brings the stop derived from its record, which CSV rows do not have.
    for (const model::RunRecord& run : session.runs)
        rows.add(run.number, {run.texts[0], run.texts[1], run.texts[2], run.texts[3], run.texts[4]},
                 model::recordedStop(run));
    return rows;
}
