// What the Open ROM browser lists: a folder's sub-folders and files, the
// cartridge images (.gbc, .gb) before other files, and the way to the parent
// folder and the home folder. Plain C++ (std::filesystem), no ImGui.
#pragma once

#include <string>
#include <vector>

struct FolderEntry {
    std::string name;
    bool is_folder = false;
    bool is_rom = false;  // a file named *.gbc or *.gb, in any letter case
};

struct FolderListing {
    std::string folder;  // absolute, without a trailing separator (but "/" itself)
    std::vector<FolderEntry> entries;
    std::string error;   // why the folder could not be read, or ""
};

bool rom_file_name(const std::string& name);
// Folders first, then cartridge images, then other files; by name within
// each group, ignoring letter case.
void sort_folder_entries(std::vector<FolderEntry>& entries);
// The entries of `folder`, sorted; names starting with a dot are left out.
FolderListing list_folder(const std::string& folder);
// The folder above `folder` ("/" stays "/").
std::string parent_folder(const std::string& folder);
// $HOME (or %USERPROFILE%), else the current folder.
std::string home_folder();
// `folder` and `name` joined by one separator.
std::string folder_join(const std::string& folder, const std::string& name);
// The folder a file is in.
std::string folder_of_file(const std::string& path);

enum class TypedPath { folder, file, missing };
// What a typed path names, with a leading "~" read as the home folder;
// `resolved` is the path made absolute.
TypedPath resolve_typed_path(const std::string& typed, std::string* resolved);
// The regular file exists (recent files that have gone are not offered).
bool rom_file_exists(const std::string& path);
