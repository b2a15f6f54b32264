#pragma once

#include <filesystem>

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTemporaryFolder {
public:
    TTemporaryFolder();  // throws std::system_error
    ~TTemporaryFolder();
    TTemporaryFolder(const TTemporaryFolder&) = delete;
    TTemporaryFolder& operator=(const TTemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};
