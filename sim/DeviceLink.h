#pragma once

#include <string>

// A symbolic link that names the simulator's current device under a fixed path, so that a
// tool can keep one port name across a re-created pseudo-terminal. The link is replaced in
// one step (rename), so a tool never finds the path missing while it is re-pointed.
class TDeviceLink {
public:
    // Throws std::system_error if `path` exists and is not a symbolic link: we never
    // replace a file or device of the user's.
    explicit TDeviceLink(std::string path);
    ~TDeviceLink();
    TDeviceLink(const TDeviceLink&) = delete;
    TDeviceLink& operator=(const TDeviceLink&) = delete;

    const std::string& Path() const { return path_; }
    void PointAt(const std::string& target);
    // Removes the link (the device is gone); nothing else at the path is touched.
    void Remove() noexcept;

private:
    std::string path_;
    int temporaryCount_ = 0;
};
