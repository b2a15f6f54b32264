#include "cli/PortDescriptionFormat.h"

#include <cstdio>

#include "cli/JsonText.h"

namespace {

std::string Printable(const std::string& text)
{
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

void AddField(std::string& line, const char* key, const std::string& value)
{
    if (value.empty())
        return;
    const std::string shown = Printable(value);
    line += std::string("  ") + key + "=";
    line += shown.find(' ') == std::string::npos ? shown : "\"" + shown + "\"";
}

}  // namespace

std::string PortDescriptionJson(const TPortDescription& port)
{
    nlohmann::ordered_json json;
    json["port"] = port.name;
    json["device"] = port.device;
    json["driver"] = TextOrNull(port.driver);
    json["vendor_id"] = TextOrNull(port.vendorId);
    json["product_id"] = TextOrNull(port.productId);
    json["manufacturer"] = TextOrNull(port.manufacturer);
    json["product"] = TextOrNull(port.product);
    json["serial"] = TextOrNull(port.serial);
    json["by_id"] = TextOrNull(port.byId);
    json["description"] = TextOrNull(port.description);
    return JsonLine(json);
}

std::string PortDescriptionLine(const TPortDescription& port)
{
    std::string line = Printable(port.name) + "  " + Printable(port.device);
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
    return line;
}
