/*
 * Takes a snapshot of a directory as a map from relative path to Entry, and describes how two
 * snapshots differ. tree() walks the directory and has entry_of() look at each path without
 * following links; differences() then compares two such maps and prints their entries through
 * operator<<. Taking one snapshot before an operation and one after it shows what the operation
 * changed.
 */
#include "platform/files/file_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

Ids current_ids() {
    return {geteuid(), getegid()};
}

std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << e.type << ' ' << std::oct << e.mode << std::dec << ' ' << e.owner.uid << ':'
              << e.owner.gid << ' ';
    if (e.content.size() > 40) return os << e.content.size() << " bytes";
    return os << '"' << e.content << '"';
}

namespace {

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

char type_of(mode_t mode) {
    const struct {
        mode_t format;
        char type;
    } types[] = {{S_IFREG, 'f'}, {S_IFDIR, 'd'}, {S_IFLNK, 'l'},
                 {S_IFIFO, 'p'}, {S_IFCHR, 'c'}, {S_IFSOCK, 's'}};
    for (const auto& t : types)
        if ((mode & S_IFMT) == t.format) return t.type;
    return '?';
}

Entry entry_of(const fs::path& path) {
    struct stat info {};
    // A path that cannot be looked at yields the default entry, type '?', and no error.
    if (lstat(path.c_str(), &info) != 0) return {};
    // 07777 keeps the set-user-ID, set-group-ID and sticky bits along with the permissions; the
    // file type goes into `type`.
    Entry e{type_of(info.st_mode), info.st_mode & 07777, {info.st_uid, info.st_gid}, {}};
    // Only regular files are opened: reading a FIFO without a writer would block.
    if (e.type == 'f') e.content = read_bytes(path);
    if (e.type == 'l') e.content = fs::read_symlink(path).string();
    return e;
}

}  // namespace

Tree tree(const fs::path& root) {
    Tree entries{{".", entry_of(root)}};
    for (const auto& item : fs::recursive_directory_iterator(root))
        entries[item.path().lexically_relative(root).string()] = entry_of(item.path());
    return entries;
}

std::string differences(const Tree& want, const Tree& got) {
    std::ostringstream out;
    for (const auto& [name, e] : want) {
        const auto it = got.find(name);
        if (it == got.end())
            out << "  missing " << name << ": " << e << "\n";
        else if (!(it->second == e))
            out << "  " << name << ": want " << e << ", got " << it->second << "\n";
    }
    // The first loop has compared the common names, so only names missing from `want` are left.
    for (const auto& [name, e] : got)
        if (!want.contains(name)) out << "  extra " << name << ": " << e << "\n";
    return out.str();
}
