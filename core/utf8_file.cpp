/*
 * Gives the UTF-8-path calls two bodies. On Windows each converts with wide() or narrow() and
 * calls the wide-character API; failures reported through GetLastError are turned into an errno
 * value. Elsewhere each call passes straight to its C or POSIX counterpart. The only shared state
 * is the pair of static vectors in utf8_command_line, which own the strings argv points into. A
 * second call rebuilds those vectors, so an argv from an earlier call stops being valid.
 */
#include "core/utf8_file.h"

#include <cstdlib>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// The first call, with a null buffer and length -1, returns the size needed including the
// terminator; the second call fills the buffer, and the resize drops the terminator. For example,
// "Jörg" gives n = 5 and four wide characters. A null, empty or unconvertible input gives an empty
// string.
std::wstring wide(const char* utf8) {
    if (!utf8 || !utf8[0]) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n);
    out.resize(size_t(n - 1));
    return out;
}

// Works the same way as wide(). "Jörg" gives n = 6 because ö takes two UTF-8 bytes, and the result
// keeps five bytes.
std::string narrow(const wchar_t* utf16) {
    if (!utf16 || !utf16[0]) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16, -1, out.data(), n, nullptr, nullptr);
    out.resize(size_t(n - 1));
    return out;
}

// errno for the Windows error of the last failed call, for strerror().
int set_errno_from_windows() {
    // Maps only these codes; every other error becomes EIO. The -1 returned lets callers return
    // the result as a POSIX-style failure.
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
        case ERROR_ACCESS_DENIED: errno = EACCES; break;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS: errno = EEXIST; break;
        case ERROR_DISK_FULL: errno = ENOSPC; break;
        default: errno = EIO; break;
    }
    return -1;
}

}  // namespace

FILE* utf8_fopen(const char* path, const char* mode) {
    const std::wstring name = wide(path);
    // A null, empty or unconvertible path ends here with ENOENT.
    if (name.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    // The C library Windows ships (msvcrt) does not know the exclusive "x"
    // mode: the file is created with _O_EXCL and then opened as a stream.
    std::string plain_mode;
    for (const char* m = mode; *m; ++m)
        if (*m != 'x') plain_mode += *m;
    // Only a mode without 'x' reaches _wfopen unchanged.
    if (plain_mode.size() == std::strlen(mode)) return _wfopen(name.c_str(), wide(mode).c_str());
    // The file is always opened write-only; _O_EXCL makes the open fail when the file exists. For
    // example, "wbx" becomes "wb" with _O_BINARY.
    const int flags = _O_CREAT | _O_EXCL | _O_WRONLY | (plain_mode.find('b') != std::string::npos ? _O_BINARY : 0);
    const int fd = _wopen(name.c_str(), flags, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    FILE* file = _fdopen(fd, plain_mode.c_str());
    // Closes the descriptor when no stream could be made on it, so it is not left open.
    if (!file) _close(fd);
    return file;
}

int utf8_rename(const char* from, const char* to) {
    // MOVEFILE_WRITE_THROUGH returns only once the move is on disk.
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : set_errno_from_windows();
}

// POSIX remove() deletes empty folders too.
int utf8_remove(const char* path) {
    const std::wstring name = wide(path);
    if (_wremove(name.c_str()) == 0) return 0;
    // When both attempts fail, the caller sees the error from removing a file rather than the one
    // from removing a folder.
    const int file_error = errno;
    if (_wrmdir(name.c_str()) == 0) return 0;
    errno = file_error;
    return -1;
}

int utf8_mkdir(const char* path, unsigned) { return _wmkdir(wide(path).c_str()); }

int utf8_stat(const char* path, struct stat* info) {
    // Windows' stat refuses a folder named with a trailing separator
    // ("C:\Games\"), except a drive's root.
    std::wstring name = wide(path);
    // For example, "C:\Games\" becomes "C:\Games". "C:\" stays as it is, and the size > 1 test
    // keeps a lone separator.
    while (name.size() > 1 && (name.back() == L'\\' || name.back() == L'/') &&
           !(name.size() == 3 && name[1] == L':'))
        name.pop_back();
    struct _stat64 wide_info;
    if (_wstat64(name.c_str(), &wide_info) != 0) return -1;
    *info = {};
    info->st_mode = wide_info.st_mode;
    // Windows' long is 32 bits, so a file over LONG_MAX bytes reports LONG_MAX as its size.
    info->st_size = wide_info.st_size > LONG_MAX ? LONG_MAX : decltype(info->st_size)(wide_info.st_size);
    info->st_mtime = decltype(info->st_mtime)(wide_info.st_mtime);
    return 0;
}

int utf8_fsync(FILE* file) {
    if (std::fflush(file) != 0) return -1;
    // fflush empties the C library's buffer first, so that _commit then has the system write
    // everything to disk.
    return _commit(_fileno(file));
}

bool utf8_folder_writable(const char* dir) {
    if (!dir || !dir[0]) return false;
    std::wstring probe = wide(dir);
    if (probe.back() != L'\\' && probe.back() != L'/') probe += L'\\';
    probe += L"quarnel-write-test.tmp";
    // CREATE_NEW never overwrites an existing file. FILE_FLAG_DELETE_ON_CLOSE removes the probe
    // when CloseHandle runs, so a success leaves nothing behind.
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// An unset variable makes _wgetenv return null, which narrow() turns into "", the same as an empty
// value.
std::string utf8_getenv(const char* name) { return narrow(_wgetenv(wide(name).c_str())); }

std::vector<std::string> utf8_folder_names(const std::string& dir) {
    std::vector<std::string> names;
    std::wstring pattern = wide(dir.empty() ? "." : dir.c_str());
    // For example, "roms" becomes the pattern "roms\*".
    if (pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = narrow(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

void utf8_command_line(int& argc, char**& argv) {
    int count = 0;
    // The array comes in one allocation, which is released with LocalFree once it has been copied.
    wchar_t** wide_argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide_argv) return;
    // Kept for the life of the process, as the C runtime keeps argv.
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    texts.clear();
    for (int i = 0; i < count; ++i) texts.push_back(narrow(wide_argv[i]));
    LocalFree(wide_argv);
    pointers.clear();
    // Pointers are taken only after texts is complete, because a push_back could move the strings
    // and leave earlier pointers dangling.
    for (std::string& text : texts) pointers.push_back(text.data());
    // Ends the array with a null, as a C argv has argv[argc] == nullptr.
    pointers.push_back(nullptr);
    argc = count;
    argv = pointers.data();
    SetConsoleOutputCP(CP_UTF8);
}

#else
#include <dirent.h>
#include <unistd.h>

FILE* utf8_fopen(const char* path, const char* mode) { return std::fopen(path, mode); }

int utf8_rename(const char* from, const char* to) { return std::rename(from, to); }

int utf8_remove(const char* path) { return std::remove(path); }

int utf8_mkdir(const char* path, unsigned mode) { return ::mkdir(path, mode_t(mode)); }

int utf8_stat(const char* path, struct stat* info) { return ::stat(path, info); }

int utf8_fsync(FILE* file) {
    if (std::fflush(file) != 0) return -1;
    return ::fsync(fileno(file));
}

// Null or empty is false; otherwise access() checks write permission for this user.
bool utf8_folder_writable(const char* dir) { return dir && dir[0] && ::access(dir, W_OK) == 0; }

std::string utf8_getenv(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::vector<std::string> utf8_folder_names(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return names;
    // readdir returns null both at the end and on an error, and either one ends the loop.
    while (const dirent* entry = readdir(d)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    return names;
}

void utf8_command_line(int&, char**&) {}
#endif
