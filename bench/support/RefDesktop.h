#pragma once

#include <string>
#include <vector>

// The reference desktop: the same exchanges as a queue pass, a download and a listing, over a
// blocking socket with one buffer and nothing else. Each returns false when the link broke.
namespace RefDesktop {

// Connects to the reference device on 127.0.0.1; -1 on failure.
int Connect(int port);
// Ends the connection the way the desktop does ("EndConnection") and closes it.
void Close(int fd);

// A queue pass of one entry: the password, the file or the folder tree (its files under
// "Folders/<name>"), the listing, "EndFiles".
bool SendPass(int fd, const std::string& localPath, const std::string& deviceName, bool folder);
// The password, then "FileReceive" of devicePath into destination (created beforehand).
bool Download(int fd, const std::string& devicePath, const std::string& destination);
// "SendDeviceFiles" until "EndDeviceFiles"; the entries are kept as they arrived.
bool Listing(int fd, std::vector<std::string>* entries);

} // namespace RefDesktop
