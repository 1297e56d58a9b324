// The side-file folder: the choice as a plain function of its inputs, and
// the few system calls that gather them and create the folder.
#include "platform/side_files/side_file_folder.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char APP_FOLDER[] = "quarnel";

bool is_absolute(const char* path) { return path && path[0] == '/'; }

// `path` without its trailing separators ("/" gives "").
std::string trimmed(const char* path) {
    std::string s = path;
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

// The executable's folder with exactly one trailing '/'; empty when unknown.
std::string folder(const char* path) {
    if (!path || !path[0]) return "";
    return trimmed(path) + "/";
}

// Installers put programs in a folder named "bin" (/usr/bin, /usr/local/bin,
// ~/.local/bin); a player there is installed even when its user may write
// to the folder, and must not fill it with saves.
bool is_install_bin(const std::string& exe_dir) {
    const std::string dir = trimmed(exe_dir.c_str());
    const size_t slash = dir.rfind('/');
    return dir.substr(slash == std::string::npos ? 0 : slash + 1) == "bin";
}

std::string per_user_folder(const char* xdg_data_home, const char* home) {
    if (is_absolute(xdg_data_home)) return trimmed(xdg_data_home) + "/" + APP_FOLDER + "/";
    if (is_absolute(home)) return trimmed(home) + "/.local/share/" + APP_FOLDER + "/";
    return "";
}

bool is_save_name(const std::string& name) {
    auto starts = [&](const char* s) { return name.rfind(s, 0) == 0; };
    auto ends = [&](const char* s) {
        const size_t n = std::strlen(s);
        return name.size() > n && name.compare(name.size() - n, n, s) == 0;
    };
    return ends(".sav") || ends(".rtc") || name == "bindings.cfg" ||
           ((starts("savestate-") || starts("autosave-")) && ends(".bin"));
}

}  // namespace

SideFileFolder side_file_folder_choose(const SideFileFolderInputs& in) {
    SideFileFolder out;
    out.exe_dir = folder(in.exe_dir);
    out.per_user = per_user_folder(in.xdg_data_home, in.home);
    const bool exe_known = !out.exe_dir.empty();
    const bool installed = exe_known && is_install_bin(out.exe_dir);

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
        out.kind = SideFileFolderKind::working_directory;
        out.reason = "the working directory: there is no home folder and the executable's folder is not writable";
    }
    return out;
}

SideFileFolder side_file_folder_from_system(const char* exe_dir) {
    SideFileFolderInputs in;
    in.exe_dir = exe_dir;
    in.exe_dir_writable = exe_dir && exe_dir[0] && access(exe_dir, W_OK) == 0;
    in.xdg_data_home = std::getenv("XDG_DATA_HOME");
    in.home = std::getenv("HOME");
    if (!in.home || !in.home[0]) {
        const passwd* user = getpwuid(getuid());
        in.home = user ? user->pw_dir : nullptr;
    }
    return side_file_folder_choose(in);
}

bool side_file_folder_create(const std::string& dir, std::string* error) {
    std::string path;
    size_t start = 0;
    while (start < dir.size()) {
        size_t end = dir.find('/', start);
        if (end == std::string::npos) end = dir.size();
        path = dir.substr(0, end);
        start = end + 1;
        if (path.empty()) continue;  // the root
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            if (error) *error = path + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (error) *error = dir + ": not a folder";
        return false;
    }
    return true;
}

std::vector<std::string> side_file_folder_saves(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return names;
    while (const dirent* entry = readdir(d)) {
        if (is_save_name(entry->d_name)) names.emplace_back(entry->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}
