// Which folder the player keeps its side files in (battery saves, save
// states, "bindings.cfg", "window-size.cfg", screenshots, exports).
//
// A player in a folder of its own that it may write to is portable: its files
// live beside the executable, as in the folder that scripts/play.sh fills. An
// installed player (its folder is not writable, or is an installation's
// "bin" folder, which also covers ~/.local/bin and a player run as root) keeps
// them in the per-user data folder of the XDG base directories:
// $XDG_DATA_HOME/quarnel, by default ~/.local/share/quarnel. Settings stay
// with the saves in that one folder, so a backup or a move from a portable
// folder is a single copy. Without a home folder, a writable executable
// folder is used after all, else the working directory. On Windows the
// per-user folder is %APPDATA%\quarnel.
#pragma once

#include <string>
#include <vector>

enum class SideFileFolderKind { beside_executable, per_user, working_directory };

// What the choice depends on, gathered by side_file_folder_from_system or
// given by a test.
struct SideFileFolderInputs {
    const char* exe_dir = nullptr;  // the executable's folder, or null/empty when unknown
    bool exe_dir_writable = false;
    const char* xdg_data_home = nullptr;  // $XDG_DATA_HOME as set, or null
    const char* home = nullptr;           // the home folder, or null when unknown
    const char* app_data = nullptr;       // Windows' %APPDATA%: when absolute, the per-user folder's parent
};

struct SideFileFolder {
    SideFileFolderKind kind = SideFileFolderKind::working_directory;
    std::string dir;       // ending in '/'; empty for the working directory
    std::string exe_dir;   // the executable's folder ending in '/', empty when unknown
    std::string per_user;  // the per-user folder ending in '/', whether used or not; empty when there is none
    std::string reason;    // a few words on why this folder, for the start-up log
};

// The folder for `in`. XDG_DATA_HOME counts only when it is an absolute path
// (a relative or empty one is ignored, as the XDG base directories ask), and
// so does the home folder.
SideFileFolder side_file_folder_choose(const SideFileFolderInputs& in);

// The choice for this process: `exe_dir` as SDL reports it, whether this user
// may write there, $XDG_DATA_HOME, and $HOME or else the password database
// (on Windows %APPDATA%).
SideFileFolder side_file_folder_from_system(const char* exe_dir);

// Creates `dir` and any missing parents, each new one with mode 0700 (the
// saves are the user's alone). True when it exists as a directory afterwards;
// otherwise `error` holds the reason.
bool side_file_folder_create(const std::string& dir, std::string* error);

// The names of the saves in `dir` (battery saves ".sav" and ".rtc", save
// states and autosaves, "bindings.cfg"), sorted; none when it cannot be read.
std::vector<std::string> side_file_folder_saves(const std::string& dir);
