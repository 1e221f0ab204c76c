// A fresh directory under the system's temporary directory, removed with everything in
// it when the object goes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes or reads a file inside it, byte for byte.
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    // The names in it, sorted.
    std::vector<std::string> names() const;

  private:
    std::filesystem::path path_;
};
