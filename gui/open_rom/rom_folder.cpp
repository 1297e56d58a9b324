#include "gui/open_rom/rom_folder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string lower(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool ends_with(const std::string& text, const char* end) {
    const std::string tail(end);
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

int group(const FolderEntry& e) { return e.is_folder ? 0 : e.is_rom ? 1 : 2; }

std::string absolute_clean(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec) p = fs::path(path);
    std::string text = p.lexically_normal().string();
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
    return text;
}

} // namespace

bool rom_file_name(const std::string& name) {
    const std::string low = lower(name);
    return ends_with(low, ".gbc") || ends_with(low, ".gb");
}

void sort_folder_entries(std::vector<FolderEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        if (group(a) != group(b)) return group(a) < group(b);
        const std::string la = lower(a.name), lb = lower(b.name);
        return la != lb ? la < lb : a.name < b.name;
    });
}

FolderListing list_folder(const std::string& folder) {
    FolderListing listing;
    listing.folder = absolute_clean(folder);
    std::error_code ec;
    fs::directory_iterator it(fs::path(listing.folder), fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        listing.error = "Cannot open the folder " + listing.folder + " (" + ec.message() + ").";
        return listing;
    }
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        FolderEntry entry;
        entry.name = it->path().filename().string();
        if (entry.name.empty() || entry.name[0] == '.') continue;
        std::error_code type_ec;
        entry.is_folder = it->is_directory(type_ec);
        entry.is_rom = !entry.is_folder && rom_file_name(entry.name);
        listing.entries.push_back(entry);
    }
    sort_folder_entries(listing.entries);
    return listing;
}

std::string parent_folder(const std::string& folder) {
    const fs::path p = fs::path(absolute_clean(folder));
    return p.has_relative_path() ? p.parent_path().string() : p.string();
}

std::string home_folder() {
    for (const char* name : {"HOME", "USERPROFILE"}) {
        const char* value = std::getenv(name);
        if (value && *value) return absolute_clean(value);
    }
    return absolute_clean(".");
}

std::string folder_join(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / fs::path(name)).string();
}

std::string folder_of_file(const std::string& path) { return absolute_clean(fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path().string()); }

TypedPath resolve_typed_path(const std::string& typed, std::string* resolved) {
    std::string path = typed;
    while (!path.empty() && std::isspace(static_cast<unsigned char>(path.back()))) path.pop_back();
    if (path == "~" || path.rfind("~/", 0) == 0) path = home_folder() + path.substr(1);
    *resolved = absolute_clean(path.empty() ? "." : path);
    std::error_code ec;
    const fs::file_status status = fs::status(fs::path(*resolved), ec);
    if (ec || !fs::exists(status)) return TypedPath::missing;
    return fs::is_directory(status) ? TypedPath::folder : TypedPath::file;
}

bool rom_file_exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(path), ec);
}
