// Reads the paths listed one per line on stdin and, for each, reads its NT
// security descriptor from "system.ntfs_acl" (size first: ntfs-3g answers a short
// buffer with EIO) and writes the same bytes back. Prints the number of files done
// and the seconds taken. This is the least any tool editing these lists through
// ntfs-3g has to pay.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/xattr.h>
#include <vector>

int main()
{
    std::vector<std::string> paths;
    for (std::string line; std::getline(std::cin, line);)
        if (!line.empty())
            paths.push_back(line);
    const auto start = std::chrono::steady_clock::now();
    std::size_t done = 0;
    std::vector<char> buffer;
    for (const std::string& path : paths) {
        const ssize_t size = lgetxattr(path.c_str(), "system.ntfs_acl", nullptr, 0);
        if (size <= 0)
            continue;
        buffer.resize(static_cast<std::size_t>(size));
        const ssize_t got = lgetxattr(path.c_str(), "system.ntfs_acl", buffer.data(), buffer.size());
        if (got <= 0)
            continue;
        if (lsetxattr(path.c_str(), "system.ntfs_acl", buffer.data(), static_cast<std::size_t>(got), 0) == 0)
            ++done;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu %.6f\n", done, seconds);
    return done == paths.size() ? 0 : 1;
}
