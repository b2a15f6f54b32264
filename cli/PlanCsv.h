#pragma once

#include <string>
#include <string_view>
#include <vector>

// One record of a CSV file: the line it starts on (from 1) and its fields, unquoted.
struct TCsvRecord {
    int line = 0;
    std::vector<std::string> fields;
};

// The records of a CSV text as spreadsheets and editors save it: UTF-8 with or without a byte
// order mark, LF or CRLF line ends, fields separated by ',' or ';' (whichever the first record
// uses), quoted with '"' where a field holds a separator, a quote ('""') or a line end. Lines
// starting with '#' and lines with nothing but separators and blanks are skipped. Spaces and tabs
// around an unquoted field are not part of it. A quote left open, or text after a closing quote,
// throws TCommandLineError naming `fileName`:LINE and the field's column (from 1).
std::vector<TCsvRecord> ReadCsvRecords(std::string_view text, const std::string& fileName);
