#include "cli/PortDescriptionFormat.h"

#include "cli/JsonText.h"
#include "cli/TerminalText.h"
#include "operations/FailureHint.h"

namespace {

void AddField(std::string& line, const char* key, const std::string& value)
{
    if (value.empty())
        return;
    const std::string shown = TerminalText(value);
    line += std::string("  ") + key + "=";
    line += shown.find(' ') == std::string::npos ? shown : "\"" + shown + "\"";
}

// "Code 10: the device cannot start", or the text alone where the system has no code.
std::string ProblemInWords(const TAdapterProblem& problem)
{
    return problem.code ? "Code " + std::to_string(*problem.code) + ": " + problem.text : problem.text;
}

nlohmann::ordered_json ProblemJson(const std::optional<TAdapterProblem>& problem)
{
    if (!problem)
        return nullptr;
    nlohmann::ordered_json json;
    json["code"] = problem->code ? nlohmann::ordered_json(*problem->code) : nlohmann::ordered_json();
    json["text"] = problem->text;
    return json;
}

}  // namespace

std::string PortDescriptionJson(const TPortDescription& port)
{
    nlohmann::ordered_json json;
    json["port"] = TextOrNull(port.name);
    json["device"] = TextOrNull(port.device);
    json["driver"] = TextOrNull(port.driver);
    json["vendor_id"] = TextOrNull(port.vendorId);
    json["product_id"] = TextOrNull(port.productId);
    json["manufacturer"] = TextOrNull(port.manufacturer);
    json["product"] = TextOrNull(port.product);
    json["serial"] = TextOrNull(port.serial);
    json["by_id"] = TextOrNull(port.byId);
    json["location"] = TextOrNull(port.location);
    json["description"] = TextOrNull(port.description);
    json["problem"] = ProblemJson(port.problem);
    json["hint"] = TextOrNull(port.problem ? AdapterProblemHint(*port.problem) : std::string());
    return JsonLine(json);
}

std::string PortDescriptionLine(const TPortDescription& port)
{
    // An adapter without a port has no name to give --port.
    std::string line = port.problem ? "(no port)" : TerminalText(port.name) + "  " + TerminalText(port.device);
    // The system's own name for the device where the product has none (Windows's friendly
    // name); on Linux the description is made of product and maker, shown below.
    if (port.product.empty() && port.description != port.manufacturer)
        AddField(line, "description", port.description);
    AddField(line, "driver", port.driver);
    if (!port.vendorId.empty())
        AddField(line, "usb", port.vendorId + ":" + port.productId);
    AddField(line, "manufacturer", port.manufacturer);
    AddField(line, "product", port.product);
    AddField(line, "serial", port.serial);
    AddField(line, "by-id", port.byId);
    AddField(line, "location", port.location);
    if (port.problem) {
        AddField(line, "problem", ProblemInWords(*port.problem));
        if (const std::string hint = AdapterProblemHint(*port.problem); !hint.empty())
            line += " — " + hint;
    }
    return line;
}
