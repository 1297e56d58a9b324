// The side-file folder: the choice as a plain function of its inputs, and
// the few system calls that gather them and create the folder.
#include "platform/side_files/side_file_folder.h"
#include "core/utf8_file.h"

#include <sys/stat.h>
#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char APP_FOLDER[] = "quarnel";

// Windows takes both separators and writes its own, the backslash.
#ifdef _WIN32
constexpr char SEPARATOR = '\\';
constexpr char SEPARATORS[] = "/\\";
bool is_separator(char c) { return c == '/' || c == '\\'; }
// "C:\..." or a network path "\\server\...".
bool is_absolute(const char* path) {
    // A drive path needs a letter, a colon and a separator ("C:\games"), so "C:games", which is
    // relative to the drive's current folder, is refused; a path that starts with two separators
    // counts as absolute whatever follows.
    return path && ((path[0] && path[1] == ':' && is_separator(path[2])) ||
                    (is_separator(path[0]) && is_separator(path[1])));
}
#else
constexpr char SEPARATOR = '/';
constexpr char SEPARATORS[] = "/";
bool is_separator(char c) { return c == '/'; }
bool is_absolute(const char* path) { return path && path[0] == '/'; }
#endif

// `path` without its trailing separators ("/" gives "").
std::string trimmed(const char* path) {
    std::string s = path;
    while (!s.empty() && is_separator(s.back())) s.pop_back();
    return s;
}

// The executable's folder with exactly one trailing separator; empty when unknown.
std::string folder(const char* path) {
    if (!path || !path[0]) return "";
    // Trimming first and adding one SEPARATOR means "/opt/q", "/opt/q/" and "/opt/q//" all give
    // "/opt/q/".
    return trimmed(path) + SEPARATOR;
}

// Installers put programs in a folder named "bin" (/usr/bin, /usr/local/bin,
// ~/.local/bin); a player there is installed even when its user may write
// to the folder, and must not fill it with saves.
bool is_install_bin(const std::string& exe_dir) {
    const std::string dir = trimmed(exe_dir.c_str());
    // With no separator the whole trimmed string is the last component, so "bin" alone also counts
    // as installed.
    const size_t slash = dir.find_last_of(SEPARATORS);
    // "/usr/local/bin/" is trimmed to "/usr/local/bin", whose last separator leaves "bin":
    // installed. "/home/u/bin-old/" leaves "bin-old" and does not match.
    return dir.substr(slash == std::string::npos ? 0 : slash + 1) == "bin";
}

std::string per_user_folder(const char* app_data, const char* xdg_data_home, const char* home) {
    // Tried in this order: %APPDATA% with the platform separator, then $XDG_DATA_HOME, then $HOME
    // with the default ".local/share". Each counts only when absolute, and each result ends in a
    // separator. On non-Windows builds side_file_folder_from_system leaves app_data null, so the
    // first branch never applies there.
    if (is_absolute(app_data)) return trimmed(app_data) + SEPARATOR + APP_FOLDER + SEPARATOR;
    if (is_absolute(xdg_data_home)) return trimmed(xdg_data_home) + "/" + APP_FOLDER + "/";
    if (is_absolute(home)) return trimmed(home) + "/.local/share/" + APP_FOLDER + "/";
    // Empty means no per-user folder, which sends side_file_folder_choose to its last two
    // branches.
    return "";
}

bool is_save_name(const std::string& name) {
    // rfind at position 0 matches only at the start, so this is a prefix test.
    auto starts = [&](const char* s) { return name.rfind(s, 0) == 0; };
    auto ends = [&](const char* s) {
        const size_t n = std::strlen(s);
        // The strict ">" keeps a bare ".sav" or ".bin" from counting as a save.
        return name.size() > n && name.compare(name.size() - n, n, s) == 0;
    };
    return ends(".sav") || ends(".rtc") || name == "bindings.cfg" ||
           ((starts("savestate-") || starts("autosave-")) && ends(".bin"));
}

}  // namespace

SideFileFolder side_file_folder_choose(const SideFileFolderInputs& in) {
    SideFileFolder out;
    out.exe_dir = folder(in.exe_dir);
    out.per_user = per_user_folder(in.app_data, in.xdg_data_home, in.home);
    const bool exe_known = !out.exe_dir.empty();
    const bool installed = exe_known && is_install_bin(out.exe_dir);

    // Portable wins only when the folder is known, writable and not a "bin" folder. A writable
    // "/usr/local/bin" therefore still falls through to the per-user folder.
    if (exe_known && in.exe_dir_writable && !installed) {
        out.kind = SideFileFolderKind::beside_executable;
        out.dir = out.exe_dir;
        out.reason = "portable: beside the executable";
    } else if (!out.per_user.empty()) {
        out.kind = SideFileFolderKind::per_user;
        out.dir = out.per_user;
        out.reason = !exe_known     ? "per-user folder: the executable's folder is unknown"
                     : installed    ? "per-user folder: the executable is installed in a bin folder"
                                    : "per-user folder: the executable's folder is not writable";
    } else if (exe_known && in.exe_dir_writable) {
        out.kind = SideFileFolderKind::beside_executable;
        out.dir = out.exe_dir;
        out.reason = "beside the executable: there is no home folder";
    } else {
        // dir stays empty, which side_file_path reads as the working directory.
        out.kind = SideFileFolderKind::working_directory;
        out.reason = "the working directory: there is no home folder and the executable's folder is not writable";
    }
    return out;
}

SideFileFolder side_file_folder_from_system(const char* exe_dir) {
    SideFileFolderInputs in;
    in.exe_dir = exe_dir;
    in.exe_dir_writable = utf8_folder_writable(exe_dir);
#ifdef _WIN32
    // The std::string must outlive the call at the end, because in.app_data points into its
    // buffer.
    const std::string app_data = utf8_getenv("APPDATA");
    in.app_data = app_data.c_str();
#else
    in.xdg_data_home = std::getenv("XDG_DATA_HOME");
    in.home = std::getenv("HOME");
    // An unset or empty $HOME falls back to the password database entry of the current user.
    if (!in.home || !in.home[0]) {
        const passwd* user = getpwuid(getuid());
        in.home = user ? user->pw_dir : nullptr;
    }
#endif
    return side_file_folder_choose(in);
}

bool side_file_folder_create(const std::string& dir, std::string* error) {
    std::string path;
    size_t start = 0;
    while (start < dir.size()) {
        // The loop walks each prefix of dir up to a separator. "/home/u/q/" gives "", "/home/u"
        // and "/home/u/q" in turn (with "/home" between the last two), and the trailing separator
        // adds no extra step.
        size_t end = start;
        while (end < dir.size() && !is_separator(dir[end])) ++end;
        if (end == std::string::npos) end = dir.size();
        path = dir.substr(0, end);
        start = end + 1;
        // An empty prefix (the root before a leading separator) and a bare drive such as "C:"
        // cannot be created, so they are skipped.
        if (path.empty() || path.back() == ':') continue;  // the root, a drive
        // EEXIST is accepted for every prefix, so existing parents are fine. New folders get mode
        // 0700.
        if (utf8_mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            if (error) *error = path + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st;
    // mkdir also reports EEXIST for a plain file, so this last check is what catches a file
    // standing where the folder should be.
    if (utf8_stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (error) *error = dir + ": not a folder";
        return false;
    }
    return true;
}

std::vector<std::string> side_file_folder_saves(const std::string& dir) {
    std::vector<std::string> names;
    for (const std::string& name : utf8_folder_names(dir))
        if (is_save_name(name)) names.push_back(name);
    // Sorting keeps the names in the start-up message, which shows only the first three, the same
    // from run to run.
    std::sort(names.begin(), names.end());
    return names;
}
