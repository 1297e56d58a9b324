/*
 * Lists folders and resolves typed paths for the Open ROM browser using std::filesystem, passing
 * every path through its UTF-8 forms with to_path and utf8_of. absolute_clean gives listing
 * folders, parents, home and typed paths one absolute form, with "." and ".." folded and no
 * trailing separator. list_folder reads one folder, skips dot names, marks folders and files named
 * like cartridges, then orders them with sort_folder_entries. Filesystem failures come back as
 * error codes, never exceptions: list_folder turns them into a message and the other functions
 * fall back or report a missing path.
 */
#include "gui/open_rom/rom_folder.h"
#include "core/utf8_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Paths are UTF-8 throughout the program, but std::filesystem's narrow
// strings are in the system code page on Windows: go through its UTF-8 forms.
fs::path to_path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// The char8_t bytes are copied as they are into a plain std::string.
std::string utf8_of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Each byte goes through unsigned char first, because std::tolower is undefined for negative char
// values.
std::string lower(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The text must be longer than the ending, so a name that is only ".gb" does not match but "a.gb"
// does.
bool ends_with(const std::string& text, const char* end) {
    const std::string tail(end);
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Folders 0, cartridge images 1, other files 2: the first key of the listing order.
int group(const FolderEntry& e) { return e.is_folder ? 0 : e.is_rom ? 1 : 2; }

// If absolute() fails, the path is used as given. lexically_normal folds "." and ".." without
// touching the disk, so "/home/u/roms/../" becomes "/home/u/" and then "/home/u". The size check
// keeps a lone "/".
std::string absolute_clean(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(to_path(path), ec);
    if (ec) p = to_path(path);
    std::string text = utf8_of(p.lexically_normal());
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
    return text;
}

} // namespace

// Lower-casing first lets "ZELDA.GBC" match. Both endings are tested because ".gb" does not match
// a name ending in ".gbc".
bool rom_file_name(const std::string& name) {
    const std::string low = lower(name);
    return ends_with(low, ".gbc") || ends_with(low, ".gb");
}

void sort_folder_entries(std::vector<FolderEntry>& entries) {
    // Names equal apart from case fall back to byte order, so "A" comes before "a" and the order
    // does not depend on how the folder was read.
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
    // Unreadable sub-entries are skipped rather than failing the whole folder.
    fs::directory_iterator it(to_path(listing.folder), fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        listing.error = "Cannot open the folder " + listing.folder + " (" + ec.message() + ").";
        return listing;
    }
    // An error while stepping ends the loop but keeps the entries read so far.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        FolderEntry entry;
        entry.name = utf8_of(it->path().filename());
        // Dot names are left out, which includes "." and ".." and hidden files on Unix-like
        // systems.
        if (entry.name.empty() || entry.name[0] == '.') continue;
        std::error_code type_ec;
        // If the type cannot be read, is_directory returns false and the entry is listed as a
        // file.
        entry.is_folder = it->is_directory(type_ec);
        entry.is_rom = !entry.is_folder && rom_file_name(entry.name);
        listing.entries.push_back(entry);
    }
    sort_folder_entries(listing.entries);
    return listing;
}

// A root such as "/" has no relative part, so it is returned unchanged instead of an empty parent.
std::string parent_folder(const std::string& folder) {
    const fs::path p = to_path(absolute_clean(folder));
    return utf8_of(p.has_relative_path() ? p.parent_path() : p);
}

// HOME is tried before USERPROFILE. An empty value is passed over, and with neither set the
// current folder is used.
std::string home_folder() {
    for (const char* name : {"HOME", "USERPROFILE"}) {
        const std::string value = utf8_getenv(name);
        if (!value.empty()) return absolute_clean(value);
    }
    return absolute_clean(".");
}

std::string folder_join(const std::string& folder, const std::string& name) {
    return utf8_of(to_path(folder) / to_path(name));
}

// A bare name such as "game.gbc" has an empty parent, which becomes the absolute current folder.
std::string folder_of_file(const std::string& path) {
    const fs::path parent = to_path(path).parent_path();
    return absolute_clean(parent.empty() ? "." : utf8_of(parent));
}

// Only trailing whitespace is trimmed. Only "~" alone or "~/..." is expanded, so "~/roms " becomes
// the home folder plus "/roms". Empty input means the current folder.
TypedPath resolve_typed_path(const std::string& typed, std::string* resolved) {
    std::string path = typed;
    while (!path.empty() && std::isspace(static_cast<unsigned char>(path.back()))) path.pop_back();
    if (path == "~" || path.rfind("~/", 0) == 0) path = home_folder() + path.substr(1);
    *resolved = absolute_clean(path.empty() ? "." : path);
    std::error_code ec;
    const fs::file_status status = fs::status(to_path(*resolved), ec);
    // A status error counts as missing. Anything that exists and is not a folder, devices
    // included, counts as a file.
    if (ec || !fs::exists(status)) return TypedPath::missing;
    return fs::is_directory(status) ? TypedPath::folder : TypedPath::file;
}

// Folders and paths that cannot be checked both give false.
bool rom_file_exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(to_path(path), ec);
}
