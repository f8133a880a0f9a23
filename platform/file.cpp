/*
 * Wraps POSIX file and folder calls so that failure comes back as nullptr, an empty string or
 * false. OpenRegularFileForReading tests the opened descriptor, not the name, so the file tested
 * is the file read.
 */
#include "platform/file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE* OpenRegularFileForReading(const char* name)
{
    // Without O_NONBLOCK the opening of a pipe with no writer would wait for one.
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    // On success the stream owns the descriptor and fclose releases it; on failure it is still
    // ours to close.
    std::FILE* file = ::fdopen(fd, "r");
    if (file == nullptr)
        ::close(fd);
    return file;
}

std::string ExecutableFolder()
{
    char path[4096];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "";
    const std::string text(path, static_cast<size_t>(length));
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? "" : text.substr(0, slash);
}

bool IsReadable(const std::string& name)
{
    return ::access(name.c_str(), R_OK) == 0;
}

std::string ResolvedPath(const std::string& name)
{
    char resolved[PATH_MAX];
    return ::realpath(name.c_str(), resolved) != nullptr ? std::string(resolved) : "";
}

bool MakeFolders(const std::string& name)
{
    // Starting at 1 skips the root slash: "/a/b" makes "/a", then the whole name on the last
    // round.
    for (size_t slash = name.find('/', 1);; slash = name.find('/', slash + 1)) {
        const std::string folder = name.substr(0, slash);
        if (!folder.empty() && ::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    // EEXIST may also mean a plain file of that name, so only this test proves a folder.
    struct stat status { };
    return ::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
