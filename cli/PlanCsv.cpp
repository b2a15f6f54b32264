/*
 * Splits CSV text into records while counting lines, so that a record or a fault can be traced to
 * its place in the file. ReadCsvRecords looks at the line ahead, passes over it with SkipLine or
 * hands it to Record, which calls Field until the record ends. They share one position, at_, in
 * text the reader does not own. Skipping is judged only between records, so a line inside a quoted
 * field is kept even if it starts with '#'.
 */
#include "cli/PlanCsv.h"

#include <algorithm>
#include <optional>

#include "cli/CommandLine.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view WithoutBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Reads the text record by record, keeping count of the lines it passes.
class TCsvReader {
public:
    TCsvReader(std::string_view text, const std::string& fileName) : text_(text), fileName_(fileName)
    {
        // Left in place, the mark would become part of the first column's name.
        if (text_.starts_with(kByteOrderMark))
            text_.remove_prefix(kByteOrderMark.size());
    }

    bool AtEnd() const { return at_ >= text_.size(); }
    int Line() const { return line_; }

    // The line as it stands, without its line end, and the reader past it.
    std::string_view SkipLine()
    {
        // find gives npos when no line end is left, and min turns that into the end of the text.
        const std::size_t end = std::min(text_.find('\n', at_), text_.size());
        std::string_view line = text_.substr(at_, end - at_);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // After a last line without a line end this is one past the size, which is why AtEnd
        // compares with >=.
        at_ = end + 1;
        ++line_;
        return line;
    }

    std::string_view RestOfLine() const
    {
        const std::size_t end = std::min(text_.find('\n', at_), text_.size());
        return text_.substr(at_, end - at_);
    }

    // The record starting here; `separator` ends each field but the last.
    std::vector<std::string> Record(char separator)
    {
        // A quoted field can move line_ on, so the record's first line is kept for faults in later
        // unquoted fields.
        const int recordLine = line_;
        std::vector<std::string> fields;
        for (;;) {
            fields.push_back(Field(separator, recordLine, static_cast<int>(fields.size()) + 1));
            if (AtEnd())
                return fields;
            // After a separator the loop reads another field even at the end of the text, so
            // "a,b," gives three fields, the last one empty.
            const char next = text_[at_++];
            if (next == '\n') {
                ++line_;
                return fields;
            }
            // Field() stops only at the separator, a line end or the end.
        }
    }

private:
    bool AtLineEnd() const
    {
        // A CR counts only before an LF or as the last character; elsewhere it is part of the
        // field.
        return AtEnd() || text_[at_] == '\n' || (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ||
               (text_[at_] == '\r' && at_ + 1 == text_.size());
    }

    [[noreturn]] void Refuse(int line, int column, const std::string& what) const
    {
        throw TCommandLineError(fileName_ + ":" + std::to_string(line) + ": column " + std::to_string(column) + ": " +
                                what);
    }

    std::string Field(char separator, int recordLine, int column)
    {
        std::size_t start = at_;
        // Only `start` moves here, to see whether a quote follows the blanks. The loop for
        // unquoted fields walks over them again from at_.
        while (start < text_.size() && IsBlank(text_[start]))
            ++start;
        if (start < text_.size() && text_[start] == '"') {
            at_ = start + 1;
            return QuotedField(separator, column);
        }
        while (!AtEnd() && text_[at_] != separator && !AtLineEnd()) {
            if (text_[at_] == '"')
                Refuse(recordLine, column, "a quote inside an unquoted field (quote the whole field)");
            ++at_;
        }
        const std::string_view field = WithoutBlanks(text_.substr(start, at_ - start));
        if (!AtEnd() && text_[at_] == '\r')
            ++at_;  // the CR of a CRLF line end
        return std::string(field);
    }

    std::string QuotedField(char separator, int column)
    {
        const int opened = line_;
        std::string field;
        for (;;) {
            if (AtEnd())
                Refuse(opened, column, "a quote left open");
            const char c = text_[at_++];
            if (c == '\n')
                ++line_;
            if (c != '"') {
                field += c;
                continue;
            }
            // A doubled quote stands for one, and a single one closes the field: "a ""b""" is read
            // as a "b".
            if (!AtEnd() && text_[at_] == '"') {
                field += '"';
                ++at_;
                continue;
            }
            break;
        }
        while (!AtEnd() && IsBlank(text_[at_]))
            ++at_;
        // Steps over the CR of a line end so that Record finds the LF. A CR with other text after
        // it stays and is refused below.
        if (!AtEnd() && text_[at_] == '\r' && AtLineEnd())
            ++at_;
        if (!AtEnd() && text_[at_] != separator && text_[at_] != '\n')
            Refuse(line_, column, "text after a closing quote");
        return field;
    }

    std::string_view text_;
    const std::string& fileName_;
    std::size_t at_ = 0;
    int line_ = 1;
};

bool Skipped(std::string_view line)
{
    // RestOfLine keeps the CR, which IsBlank does not count; an empty CRLF line would otherwise be
    // taken for a record.
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    const std::string_view content = WithoutBlanks(line);
    if (content.starts_with('#'))
        return true;
    // A spreadsheet saves an empty row as its separators alone.
    return std::all_of(content.begin(), content.end(), [](char c) { return c == ',' || c == ';' || IsBlank(c); });
}

// The header's separator: the first ',' or ';' outside quotes. A header of one column has none.
char SeparatorOf(std::string_view header)
{
    bool quoted = false;
    for (const char c : header) {
        // A doubled quote flips the state twice and so leaves it as it was. For "a;b",c the ';' is
        // passed over and ',' is returned.
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == ',' || c == ';'))
            return c;
    }
    return ',';
}

}  // namespace

std::vector<TCsvRecord> ReadCsvRecords(std::string_view text, const std::string& fileName)
{
    TCsvReader reader(text, fileName);
    std::vector<TCsvRecord> records;
    std::optional<char> separator;
    while (!reader.AtEnd()) {
        if (Skipped(reader.RestOfLine())) {
            reader.SkipLine();
            continue;
        }
        // Set once, by the first line not skipped. If that chose ';', a later "1,2" is a single
        // field.
        if (!separator)
            separator = SeparatorOf(reader.RestOfLine());
        const int line = reader.Line();
        records.push_back({line, reader.Record(*separator)});
    }
    return records;
}
