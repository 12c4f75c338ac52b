// The reference device: the smallest program that answers the desktop's exchanges over a
// blocking socket with one buffer. It listens on 127.0.0.1, prints "listening <port>", serves
// one desktop connection and exits when that connection ends.
//
//   satchel-ref-device --store DIR [--listing FILE]
//
// Files arrive under DIR/<device path>; "FileReceive" serves DIR/<device path> (a file, or a
// folder whose files are sent in directory order); the listing is the lines of FILE, or else
// the top level of DIR's category folders.
#include "RefWire.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace RefWire;

namespace {

// These folders are created at startup and scanned in this order when no fixed listing was given.
const char* const kCategories[] = {"Documents", "Video",  "Music",  "Images",
                                   "Email",     "Others", "Folders"};

std::string g_store;
std::vector<std::string> g_listing;
// Set by --listing; the listing is then never rebuilt from the store, even when the file could not
// be read.
bool g_fixedListing = false;
// One buffer for every exchange, so each received text must be copied out through Received before
// the next receive.
char g_buffer[kChunk + 1];

// Copies the first n bytes of the shared buffer; callers check that n is not negative first.
std::string Received(ssize_t n)
{
    return std::string(g_buffer, std::size_t(n));
}

// The size arrives as decimal text and is answered, then each chunk is answered. A full chunk is
// followed by a one-byte flag that is answered too: 2.5 chunks give two flags and none after the
// half chunk. If the file cannot be opened, the bytes are still read and answered, so the exchange
// stays in step.
bool ReceiveBody(int fd, const std::string& path)
{
    const ssize_t n = RecvSome(fd, g_buffer, 32);
    if (n < 0)
        return false;
    const long long size = std::atoll(Received(n).c_str());
    if (!Say(fd, "OK"))
        return false;
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (long long left = size; left > 0;) {
        const std::size_t length =
            left < static_cast<long long>(kChunk) ? std::size_t(left) : kChunk;
        if (!RecvExact(fd, g_buffer, length))
            return false;
        if (out >= 0 && ::write(out, g_buffer, length) != ssize_t(length))
            return false;
        left -= static_cast<long long>(length);
        if (!Say(fd, "OK"))
            return false;
        // A full chunk is followed by the continue flag.
        if (length == kChunk && (!RecvExact(fd, g_buffer, 1) || !Say(fd, "OK")))
            return false;
    }
    if (out >= 0)
        ::close(out);
    return true;
}

bool FileSend(int fd)
{
    if (!Say(fd, "OK"))
        return false;
    const ssize_t n = RecvSome(fd, g_buffer, 1024);
    if (n < 0 || !Say(fd, "OK"))
        return false;
    return ReceiveBody(fd, g_store + '/' + Received(n));
}

// The result of mkdir is ignored, so a folder that already exists is still answered OK.
bool DirectoryName(int fd)
{
    if (!Say(fd, "OK"))
        return false;
    const ssize_t n = RecvSome(fd, g_buffer, 1024);
    if (n < 0)
        return false;
    ::mkdir((g_store + '/' + Received(n)).c_str(), 0755);
    return Say(fd, "OK");
}

bool SendListing(int fd)
{
    if (!Say(fd, "OK"))
        return false;
    // Rebuilt on every request, so files received since the last listing appear in it; names
    // starting with '.' are skipped, and these include "." and "..".
    if (!g_fixedListing) {
        g_listing.clear();
        for (const char* category : kCategories) {
            DIR* dir = ::opendir((g_store + '/' + category).c_str());
            if (!dir)
                continue;
            while (const dirent* e = ::readdir(dir)) {
                if (e->d_name[0] != '.')
                    g_listing.push_back(std::string(category) + '/' + e->d_name);
            }
            ::closedir(dir);
        }
    }
    for (const std::string& entry : g_listing) {
        if (!SayAndAck(fd, entry))
            return false;
    }
    return SayAndAck(fd, "EndDeviceFiles");
}

// Sends the size, then chunks that each wait for an answer, with no continue flag; a short read
// ends the transfer with false.
bool SendBody(int fd, const std::string& path)
{
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st
    {
    };
    if (in < 0 || ::fstat(in, &st) != 0)
        return false;
    if (!SayAndAck(fd, std::to_string(st.st_size)))
        return false;
    for (off_t left = st.st_size; left > 0;) {
        const std::size_t length = left < off_t(kChunk) ? std::size_t(left) : kChunk;
        if (::read(in, g_buffer, length) != ssize_t(length) || !SendAll(fd, g_buffer, length) ||
            !RecvAck(fd))
            return false;
        left -= off_t(length);
    }
    ::close(in);
    return true;
}

// Files at this level go first in directory order. Subfolders are gathered, and only after the
// directory is closed are they sent depth first, so at most one directory is open at each level of
// recursion. Anything not reported as a directory is sent as a file, and the first failure stops
// the rest.
bool SendFolder(int fd, const std::string& devicePath)
{
    if (!SayAndAck(fd, "DirectoryName") || !SayAndAck(fd, devicePath))
        return false;
    const std::string local = g_store + '/' + devicePath;
    DIR* dir = ::opendir(local.c_str());
    if (!dir)
        return false;
    std::vector<std::string> folders;
    bool ok = true;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        const std::string item = devicePath + '/' + e->d_name;
        if (e->d_type == DT_DIR)
            folders.push_back(item);
        else if (!(ok = SayAndAck(fd, "FileSend") && SayAndAck(fd, item) &&
                        SendBody(fd, g_store + '/' + item)))
            break;
    }
    ::closedir(dir);
    for (const std::string& folder : folders) {
        if (!ok)
            break;
        ok = SendFolder(fd, folder);
    }
    return ok;
}

bool FileReceive(int fd)
{
    if (!Say(fd, "OK"))
        return false;
    const ssize_t n = RecvSome(fd, g_buffer, 1024);
    if (n < 0 || !Say(fd, "OK"))
        return false;
    const std::string devicePath = Received(n);
    struct stat st
    {
    };
    // A path missing from the store is answered "NotFound" and the connection goes on.
    if (::stat((g_store + '/' + devicePath).c_str(), &st) != 0)
        return SayAndAck(fd, "NotFound");
    if (!S_ISDIR(st.st_mode))
        return SayAndAck(fd, "FileSend") && SendBody(fd, g_store + '/' + devicePath);
    return SayAndAck(fd, "DirectorySend") && SendFolder(fd, devicePath) &&
           SayAndAck(fd, "EndDirectory");
}

// Returning false ends the session, either on "EndConnection" or on a failed exchange; an unknown
// command just gets OK.
bool Answer(int fd, const std::string& command)
{
    if (command == "UserPassword") {
        // Any password is right: judging it is not what is measured.
        return Say(fd, "OK") && RecvSome(fd, g_buffer, 1024) > 0 && Say(fd, "Valid");
    }
    if (command == "FileSend")
        return FileSend(fd);
    if (command == "DirectoryName")
        return DirectoryName(fd);
    if (command == "SendDeviceFiles")
        return SendListing(fd);
    if (command == "FileReceive")
        return FileReceive(fd);
    if (command == "EndConnection")
        return false;
    return Say(fd, "OK");
}

} // namespace

int main(int argc, char* argv[])
{
    // Options are read in pairs, so a last option with no value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--store") {
            g_store = argv[i + 1];
        } else if (option == "--listing") {
            g_fixedListing = true;
            if (FILE* f = std::fopen(argv[i + 1], "r")) {
                char line[1024];
                // Each read takes at most 1023 characters; line endings are stripped and empty
                // lines skipped.
                while (std::fgets(line, sizeof line, f)) {
                    std::string entry(line);
                    while (!entry.empty() && (entry.back() == '\n' || entry.back() == '\r'))
                        entry.pop_back();
                    if (!entry.empty())
                        g_listing.push_back(entry);
                }
                std::fclose(f);
            }
        }
    }
    if (g_store.empty()) {
        std::fprintf(stderr, "usage: satchel-ref-device --store DIR [--listing FILE]\n");
        return 1;
    }
    for (const char* category : kCategories)
        ::mkdir((g_store + '/' + category).c_str(), 0755);

    // The address is all zeros apart from the family and loopback, so port 0 lets the kernel
    // choose; getsockname reads the chosen port back for the printed line.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return 1;
    // Flushed so that a reader of stdout gets the port before accept blocks.
    std::printf("listening %d\n", int(ntohs(sa.sin_port)));
    std::fflush(stdout);

    // Only one connection is ever accepted.
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return 1;
    // TCP_NODELAY stops the many short answers from being held back by Nagle's algorithm.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    for (;;) {
        // A command is whatever a single receive of up to 1024 bytes returns.
        const ssize_t n = RecvSome(fd, g_buffer, 1024);
        if (n < 0 || !Answer(fd, Received(n)))
            break;
    }
    ::close(fd);
    ::close(listener);
    return 0;
}
