/*
 * Plays the desktop's side of the link over a blocking loopback socket, so a bench can time the
 * exchanges with nothing else in the way. Each step sends one word and usually waits, through
 * SayAndAck, for the device's two-byte acknowledgement; replies coming the other way are answered
 * with "OK". SendPass and Download both open with the password step, and SendPass ends with a
 * listing and "EndFiles". All receives and file chunks share one static buffer, so calls must not
 * overlap.
 */
#include "RefDesktop.h"

#include "RefWire.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace RefWire;

namespace RefDesktop {

namespace {

// Received copies the first n bytes of this buffer out as a string.
char g_buffer[kChunk + 1];

std::string Received(ssize_t n)
{
    return std::string(g_buffer, std::size_t(n));
}

// The device's reply to the password is only required to be non-empty; its bytes are not checked.
bool Password(int fd)
{
    return SayAndAck(fd, "UserPassword") && Say(fd, "BE_QZIHZZJA_MUU") &&
           RecvSome(fd, g_buffer, 7) > 0;
}

// Sends the announcement, the device name and the decimal size, each acknowledged, then the bytes
// in kChunk pieces. After a full piece the extra acknowledged "1" is sent, so 10000 bytes go as
// 4096+"1", 4096+"1" and 1808; an empty file sends no pieces.
bool SendFile(int fd, const std::string& path, const std::string& deviceName)
{
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st
    {
    };
    // A file that cannot be opened or stat'ed fails before anything goes on the wire.
    if (in < 0 || ::fstat(in, &st) != 0)
        return false;
    bool ok = SayAndAck(fd, "FileSend") && SayAndAck(fd, deviceName) &&
              SayAndAck(fd, std::to_string(st.st_size));
    for (off_t left = st.st_size; ok && left > 0;) {
        const std::size_t length = left < off_t(kChunk) ? std::size_t(left) : kChunk;
        // A short read from the file ends the transfer as a failure.
        ok = ::read(in, g_buffer, length) == ssize_t(length) && SendAll(fd, g_buffer, length) &&
             RecvAck(fd) && (length < kChunk || SayAndAck(fd, "1"));
        left -= off_t(length);
    }
    ::close(in);
    return ok;
}

bool SendFolder(int fd, const std::string& path, const std::string& deviceFolder)
{
    if (!SayAndAck(fd, "DirectoryName") || !SayAndAck(fd, deviceFolder))
        return false;
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return false;
    bool ok = true;
    while (const dirent* e = ::readdir(dir)) {
        // Skips every name starting with '.', which covers hidden entries as well as "." and "..".
        if (e->d_name[0] == '.')
            continue;
        const std::string local = path + '/' + e->d_name;
        const std::string device = deviceFolder + '/' + e->d_name;
        // Entries are sent depth-first, and the first failure stops the whole walk.
        ok = e->d_type == DT_DIR ? SendFolder(fd, local, device) : SendFile(fd, local, device);
        if (!ok)
            break;
    }
    ::closedir(dir);
    return ok;
}

// The size comes as text in one receive of at most 32 bytes; the body then follows in kChunk
// pieces, each answered "OK". For example, 5000 bytes arrive as 4096 and 904.
bool ReceiveBody(int fd, const std::string& path)
{
    const ssize_t n = RecvSome(fd, g_buffer, 32);
    if (n < 0 || !Say(fd, "OK"))
        return false;
    const long long size = std::atoll(Received(n).c_str());
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = out >= 0;
    for (long long left = size; ok && left > 0;) {
        const std::size_t length =
            left < static_cast<long long>(kChunk) ? std::size_t(left) : kChunk;
        ok = RecvExact(fd, g_buffer, length) && Say(fd, "OK") &&
             ::write(out, g_buffer, length) == ssize_t(length);
        left -= static_cast<long long>(length);
    }
    if (out >= 0)
        ::close(out);
    return ok;
}

} // namespace

int Connect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    // Each word is small and waits for an acknowledgement, so Nagle's delay is turned off.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void Close(int fd)
{
    Say(fd, "EndConnection");
    ::close(fd);
}

bool SendPass(int fd, const std::string& localPath, const std::string& deviceName, bool folder)
{
    bool ok = Password(fd);
    if (ok && folder) {
        ok = SayAndAck(fd, "DirectorySend") && SendFolder(fd, localPath, deviceName) &&
             SayAndAck(fd, "EndDirectory");
    } else if (ok) {
        ok = SendFile(fd, localPath, deviceName);
    }
    std::vector<std::string> entries;
    return ok && Listing(fd, &entries) && SayAndAck(fd, "EndFiles");
}

bool Download(int fd, const std::string& devicePath, const std::string& destination)
{
    if (!Password(fd) || !SayAndAck(fd, "FileReceive") || !SayAndAck(fd, devicePath))
        return false;
    ssize_t n = RecvSome(fd, g_buffer, 1024);
    if (n < 0 || !Say(fd, "OK"))
        return false;
    const std::string reply = Received(n);
    if (reply == "FileSend") {
        // Only the part after the first '/' is kept, so "Documents/a.pdf" lands at
        // destination/a.pdf; with no slash, npos+1 wraps to 0 and the whole path is used.
        const std::size_t slash = devicePath.find('/');
        return ReceiveBody(fd, destination + '/' + devicePath.substr(slash + 1));
    }
    // Any reply other than the two announcements ends the download successfully, with nothing
    // received.
    if (reply != "DirectorySend")
        return true;
    for (;;) {
        n = RecvSome(fd, g_buffer, 1024);
        if (n < 0 || !Say(fd, "OK"))
            return false;
        const std::string command = Received(n);
        if (command == "EndDirectory")
            return true;
        n = RecvSome(fd, g_buffer, 1024);
        if (n < 0 || !Say(fd, "OK"))
            return false;
        const std::string path = destination + '/' + Received(n);
        // Each item is a command followed by its path. mkdir failures are ignored, and a file item
        // needs its parent folder to exist already.
        if (command == "DirectoryName")
            ::mkdir(path.c_str(), 0755);
        else if (!ReceiveBody(fd, path))
            return false;
    }
}

bool Listing(int fd, std::vector<std::string>* entries)
{
    if (!SayAndAck(fd, "SendDeviceFiles"))
        return false;
    for (;;) {
        const ssize_t n = RecvSome(fd, g_buffer, 200);
        if (n < 0)
            return false;
        // The end word is recognised only when a single receive brings exactly its 14 bytes, so
        // this relies on each message arriving in a receive of its own.
        if (n == 14 && Received(n) == "EndDeviceFiles")
            return Say(fd, "OK");
        entries->push_back(Received(n));
        if (!Say(fd, "OK"))
            return false;
    }
}

} // namespace RefDesktop
