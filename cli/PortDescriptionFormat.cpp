/*
 * Renders one port description as a JSON object or as a line for the terminal. The JSON carries
 * every field, with the optional ones going through TextOrNull, while the line drops empty fields
 * and passes each text through TerminalText.
 */
#include "cli/PortDescriptionFormat.h"

#include "cli/JsonText.h"
#include "cli/TerminalText.h"

namespace {

void AddField(std::string& line, const char* key, const std::string& value)
{
    if (value.empty())
        return;
    const std::string shown = TerminalText(value);
    line += std::string("  ") + key + "=";
    // Quotes keep a value with spaces in one piece: product="USB UART", but driver=ftdi_sio.
    line += shown.find(' ') == std::string::npos ? shown : "\"" + shown + "\"";
}

}  // namespace

std::string PortDescriptionJson(const TPortDescription& port)
{
    // ordered_json keeps keys in the order they are assigned, where plain json would sort them, so
    // the order of the lines below is the order of the output.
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
    json["location"] = TextOrNull(port.location);
    json["description"] = TextOrNull(port.description);
    return JsonLine(json);
}

std::string PortDescriptionLine(const TPortDescription& port)
{
    std::string line = TerminalText(port.name) + "  " + TerminalText(port.device);
    // The system's own name for the device where the product has none (Windows's friendly
    // name); on Linux the description is made of product and maker, shown below.
    if (port.product.empty() && port.description != port.manufacturer)
        AddField(line, "description", port.description);
    AddField(line, "driver", port.driver);
    // Both ids make one field, such as usb=0403:6001, shown only when there is a vendor id.
    if (!port.vendorId.empty())
        AddField(line, "usb", port.vendorId + ":" + port.productId);
    AddField(line, "manufacturer", port.manufacturer);
    AddField(line, "product", port.product);
    AddField(line, "serial", port.serial);
    AddField(line, "by-id", port.byId);
    AddField(line, "location", port.location);
    return line;
}
