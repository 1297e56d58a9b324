// Files named by UTF-8 paths, on every system the player runs on.
//
// Every path the program handles is UTF-8: SDL hands it UTF-8, the settings
// store it so. POSIX systems take such paths as they are. Windows' narrow C
// library reads them in the local code page instead, so a name outside it
// (a user folder "Jörg", a ROM in "ゲーム") would not open: there these
// functions convert the path to UTF-16 and call the wide-character API.
// Each has the signature and results of the C or POSIX call it stands for.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

FILE* utf8_fopen(const char* path, const char* mode);

// Replaces `to` when it exists, as POSIX rename does (Windows' own rename
// refuses an existing target).
int utf8_rename(const char* from, const char* to);
int utf8_remove(const char* path);  // a file or an empty folder, as POSIX remove()
int utf8_mkdir(const char* path, unsigned mode);  // mode is ignored on Windows
int utf8_stat(const char* path, struct stat* info);

// Writes the file's buffered data and has the system put it on the disk.
int utf8_fsync(FILE* file);

// Whether this user may create files in the folder `dir`. Windows' access()
// only sees the read-only attribute, not who may write (a folder under
// "Program Files"), so there a file is created and deleted to find out.
bool utf8_folder_writable(const char* dir);

// The environment variable as UTF-8; empty when unset.
std::string utf8_getenv(const char* name);

// The names in the folder `dir` ("" for the working directory), without
// "." and ".."; none when it cannot be read.
std::vector<std::string> utf8_folder_names(const std::string& dir);

// On Windows, where main() receives the command line in the local code page
// and the console shows text in it: replaces argv with the command line as
// UTF-8 and switches the console's output to UTF-8. Elsewhere does nothing.
void utf8_command_line(int& argc, char**& argv);
