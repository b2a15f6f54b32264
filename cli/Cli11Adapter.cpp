#include "cli/Cli11Adapter.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <optional>

namespace {

// What CLI11 stores for a flag given bare ("--verify"); anything else was given as "--verify=X".
const std::string kBareFlag = "true";

// The option registered under `name` by the program or any command; null for none.
const CLI::Option* RegisteredOption(const CLI::App& app, const std::string& name)
{
    if (const CLI::Option* option = app.get_option_no_throw(name))
        return option;
    for (const CLI::App* command : app.get_subcommands({})) {
        if (const CLI::Option* option = command->get_option_no_throw(name))
            return option;
    }
    return nullptr;
}

bool IsFlag(const CLI::Option& option)
{
    return option.get_items_expected_max() == 0;
}

// CLI11 2.1's vector parse takes the arguments last first. Of the rest, CLI11 would have
// "--port=" take the argument after it as the value, "--verify=" pass as the flag, and "--" end
// the options: the first is given as an empty value, the second as a value, which the flag check
// refuses, and the last is refused once --help had its say (`refused`).
std::vector<std::string> ForCli11(const CLI::App& app, const std::vector<std::string>& arguments,
                                  std::optional<std::string>& refused)
{
    std::vector<std::string> reversed;
    for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument) {
        if (*argument == "--") {
            refused = "'--': unknown option";
            continue;
        }
        const std::string option = OptionOf(*argument);
        const CLI::Option* registered = RegisteredOption(app, option);
        if (!argument->starts_with("--") || !argument->ends_with("=") || registered == nullptr ||
            registered == app.get_help_ptr()) {
            reversed.push_back(*argument);
        } else if (IsFlag(*registered)) {
            reversed.push_back(*argument + "''");
        } else {
            reversed.emplace_back();
            reversed.push_back(option);
        }
    }
    return reversed;
}

// A flag given a value ("--verify=yes", "--json="): refused, naming the argument as typed.
void RefuseFlagValues(const CLI::App& command, const std::vector<std::string>& arguments)
{
    for (const CLI::Option* option : command.get_options()) {
        if (!IsFlag(*option) || option == command.get_help_ptr())
            continue;
        const std::vector<std::string>& results = option->results();
        if (std::all_of(results.begin(), results.end(), [](const std::string& r) { return r == kBareFlag; }))
            continue;
        const std::string name = option->get_name();
        const auto given = std::find_if(arguments.begin(), arguments.end(),
                                        [&name](const std::string& a) { return a.starts_with(name + "="); });
        throw TCommandLineError("'" + (given != arguments.end() ? *given : name) + "': " + name + " takes no value");
    }
}

}  // namespace

std::string OptionOf(const std::string& argument)
{
    return argument.starts_with("--") ? argument.substr(0, argument.find('=')) : argument;
}

void RegisterOption(CLI::App& command, const TOptionRow& row)
{
    if (row.name == "--help")
        return;  // CLI11's own
    if (row.kind == TOptionKind::Flag) {
        command.add_flag(row.name);
        return;
    }
    // Every occurrence is kept as typed; the row's judge takes the last or all of them.
    command.add_option(row.name)->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

void ParseWithCli11(CLI::App& app, const std::vector<std::string>& arguments)
{
    std::optional<std::string> refused;
    std::vector<std::string> reversed = ForCli11(app, arguments, refused);
    try {
        app.parse(reversed);
    } catch (const CLI::ArgumentMismatch&) {
        // A value option takes whatever follows it, even another option, so it goes short only as
        // the last argument.
        throw TCommandLineError(OptionOf(arguments.back()) + ": needs a value");
    } catch (const CLI::CallForHelp&) {
        throw;
    } catch (const CLI::ParseError& error) {
        std::string message = error.what();
        std::replace(message.begin(), message.end(), '\n', ' ');
        throw TCommandLineError(message);
    }
    RefuseFlagValues(app, arguments);
    for (const CLI::App* command : app.get_subcommands())
        RefuseFlagValues(*command, arguments);
    if (refused)
        throw TCommandLineError(*refused);
}

std::vector<std::string> GivenTexts(const CLI::App& command, const std::string& name)
{
    const CLI::Option* option = command.get_option_no_throw(name);
    if (option == nullptr || IsFlag(*option))
        return {};
    return option->results();
}

bool WasGiven(const CLI::App& command, const std::string& name)
{
    const CLI::Option* option = command.get_option_no_throw(name);
    return option != nullptr && option->count() > 0;
}

bool AnyCommandTakes(const CLI::App& app, const std::string& name)
{
    return RegisteredOption(app, name) != nullptr;
}
