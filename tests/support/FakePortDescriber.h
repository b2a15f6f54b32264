#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "serial/PortDescription.h"

// What the system would tell of each port, fixed by the test: a description by name (a name not
// in the map gets none). Counts its calls and keeps the names it was last asked about.
class TFakePortDescriber : public TPortDescriber {
public:
    explicit TFakePortDescriber(std::map<std::string, std::string> descriptions = {})
        : descriptions_(std::move(descriptions))
    {
    }

    // What the next Describe finds: an adapter swapped for another under the same name.
    void SetDescriptions(std::map<std::string, std::string> descriptions) { descriptions_ = std::move(descriptions); }

    std::vector<TPortDescription> Describe(const std::vector<std::string>& names) override
    {
        ++calls;
        askedFor = names;
        std::vector<TPortDescription> ports;
        for (const std::string& name : names) {
            TPortDescription port;
            port.name = name;
            if (const auto found = descriptions_.find(name); found != descriptions_.end())
                port.description = found->second;
            ports.push_back(std::move(port));
        }
        return ports;
    }

    int calls = 0;
    std::vector<std::string> askedFor;

private:
    std::map<std::string, std::string> descriptions_;
};
