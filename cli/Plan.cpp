/*
 * Turns the text of a CSV plan into typed rows, stopping at the first fault with an exception.
 * ReadPlanFile loads the bytes and hands them to ParsePlan, which takes the first record as the
 * header and has LayoutOf map columns to field positions and settle the identity column. A
 * TRowReader then checks each later record against that layout. Its Field reads a column's
 * position without testing that there is one, so LayoutOf must have accepted the header first, and
 * the optional rate column is tested for before it is read.
 */
#include "cli/Plan.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/CommandLine.h"
#include "cli/PlanCsv.h"

namespace {

// The values index TLayout::at, so they must run from 0 without gaps, with one row in kColumns for
// each.
enum class TColumn { Port, Serial, Location, Channel, NewRate, Rate };

struct TColumnRow {
    TColumn column;
    const char* name;
};

// Names stand in lower case because ColumnNamed folds its input before comparing. Messages list
// the columns in this order.
constexpr std::array<TColumnRow, 6> kColumns = {{
    {TColumn::Port, "port"},
    {TColumn::Serial, "serial"},
    {TColumn::Location, "location"},
    {TColumn::Channel, "channel"},
    {TColumn::NewRate, "new_rate"},
    {TColumn::Rate, "rate"},
}};

constexpr std::array<TPlanIdentity, 3> kIdentities = {TPlanIdentity::Port, TPlanIdentity::Serial,
                                                      TPlanIdentity::Location};

std::string NameOf(TColumn column)
{
    for (const TColumnRow& row : kColumns) {
        if (row.column == column)
            return row.name;
    }
    return "?";
}

// Works on its own copy, folded in place. Only ASCII letters change, whatever the locale:
// "New_Rate" is found as "new_rate".
std::optional<TColumn> ColumnNamed(std::string name)
{
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    for (const TColumnRow& row : kColumns) {
        if (name == row.name)
            return row.column;
    }
    return std::nullopt;
}

// The two enums meet through the column's name, so ColumnName must spell it as kColumns does;
// callers dereference the result unchecked.
std::optional<TColumn> IdentityColumn(TPlanIdentity identity)
{
    return ColumnNamed(ColumnName(identity));
}

std::string ColumnsInWords()
{
    std::vector<std::string> names;
    for (const TColumnRow& row : kColumns)
        names.push_back(row.name);
    return ListInWords(names, "and");
}

[[noreturn]] void Refuse(const std::string& fileName, int line, const std::string& what)
{
    throw TCommandLineError(fileName + ":" + std::to_string(line) + ": " + what);
}

// Where each column stands in the records, from the header.
struct TLayout {
    std::array<std::optional<std::size_t>, kColumns.size()> at;
    std::size_t width = 0;

    // Returns a reference so that LayoutOf can fill the entry in; this is why the layout is passed
    // around as non-const.
    std::optional<std::size_t>& operator[](TColumn column) { return at[static_cast<std::size_t>(column)]; }
};

TLayout LayoutOf(const TCsvRecord& header, const std::string& fileName, TPlanIdentity& identity)
{
    TLayout layout;
    layout.width = header.fields.size();
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        const std::string& name = header.fields[i];
        const auto column = ColumnNamed(name);
        if (!column)
            Refuse(fileName, header.line, "column '" + name + "': not a column of a plan (" + ColumnsInWords() + ")");
        if (layout[*column])
            Refuse(fileName, header.line, "column '" + name + "': named twice");
        layout[*column] = i;
    }

    std::optional<TPlanIdentity> found;
    // Candidates are tried in the order of kIdentities, not of the header: "location,port" is
    // reported as "columns port and location".
    for (const TPlanIdentity candidate : kIdentities) {
        if (!layout[*IdentityColumn(candidate)])
            continue;
        if (found)
            Refuse(fileName, header.line,
                   std::string("columns ") + ColumnName(*found) + " and " + ColumnName(candidate) +
                       ": a plan names its adapters by one of port, serial or location");
        found = candidate;
    }
    if (!found)
        Refuse(fileName, header.line, "no identity column (port, serial or location)");
    identity = *found;
    for (const TColumn needed : {TColumn::Channel, TColumn::NewRate}) {
        if (!layout[needed])
            Refuse(fileName, header.line, "no " + NameOf(needed) + " column");
    }
    return layout;
}

class TRowReader {
public:
    TRowReader(const TCsvRecord& record, TLayout& layout, const std::string& fileName)
        : record_(record), layout_(layout), fileName_(fileName)
    {
        // A shorter row is let through and its missing fields read as empty, but a longer one is
        // refused. Under a header of 4 columns, a row of 6 fields is reported at column 5, the
        // first one too many.
        if (record.fields.size() > layout.width)
            Refuse(fileName_, record_.line,
                   "column " + std::to_string(layout.width + 1) + ": beyond the header's " +
                       std::to_string(layout.width) + " columns");
    }

    // The field of `column`; empty where the row is shorter than the header.
    std::string Field(TColumn column)
    {
        const std::size_t at = *layout_[column];
        return at < record_.fields.size() ? record_.fields[at] : std::string();
    }

    std::string Required(TColumn column)
    {
        std::string value = Field(column);
        if (value.empty())
            Fault(column, value, "empty");
        return value;
    }

    int Rate(TColumn column, const std::string& value)
    {
        if (const auto index = RateIndexFromText(value))
            return *index;
        // No return is needed after this, since Fault ends in a throw.
        Fault(column, value, NotARate());
    }

    int Channel(const std::string& value)
    {
        if (const auto index = ChannelIndexFromText(value))
            return *index;
        Fault(TColumn::Channel, value, NotAChannel());
    }

private:
    [[noreturn]] void Fault(TColumn column, const std::string& value, const std::string& what)
    {
        Refuse(fileName_, record_.line, NameOf(column) + " '" + value + "': " + what);
    }

    // Held by reference, so the record, the layout and the file name must outlive the reader;
    // ParsePlan makes a new one for each record.
    const TCsvRecord& record_;
    TLayout& layout_;
    const std::string& fileName_;
};

}  // namespace

const char* ColumnName(TPlanIdentity identity)
{
    switch (identity) {
    case TPlanIdentity::Port: return "port";
    case TPlanIdentity::Serial: return "serial";
    case TPlanIdentity::Location: return "location";
    }
    return "port";
}

TPlan ParsePlan(std::string_view text, const std::string& fileName)
{
    const std::vector<TCsvRecord> records = ReadCsvRecords(text, fileName);
    if (records.empty())
        Refuse(fileName, 1, "no header line (" + ColumnsInWords() + ")");

    TPlan plan;
    plan.fileName = fileName;
    TLayout layout = LayoutOf(records.front(), fileName, plan.identity);
    const TColumn identityColumn = *IdentityColumn(plan.identity);
    for (auto record = std::next(records.begin()); record != records.end(); ++record) {
        TRowReader reader(*record, layout, fileName);
        TPlanRow row;
        row.line = record->line;
        row.identity = reader.Required(identityColumn);
        row.channelIndex = reader.Channel(reader.Required(TColumn::Channel));
        row.newRateIndex = reader.Rate(TColumn::NewRate, reader.Required(TColumn::NewRate));
        if (layout[TColumn::Rate]) {
            // An empty field leaves rateIndex unset, just as a plan without the column does.
            if (const std::string rate = reader.Field(TColumn::Rate); !rate.empty())
                row.rateIndex = reader.Rate(TColumn::Rate, rate);
        }
        plan.rows.push_back(std::move(row));
    }
    return plan;
}

TPlan ReadPlanFile(const std::string& path)
{
    // The name is UTF-8 on both platforms; as a u8string it reaches the system as the user wrote it.
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    // Binary mode keeps the line ends as stored, leaving CRLF to the CSV reader.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    // An empty file passes this check: copying no characters sets the fail bit on `text`, not on
    // `in`. ParsePlan then refuses it for want of a header.
    if (!in || in.bad())
        throw TCommandLineError("--plan '" + path + "': cannot be read");
    return ParsePlan(text.str(), path);
}
