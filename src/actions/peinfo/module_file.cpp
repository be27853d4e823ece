/*
 * Gives range-checked access to a module's bytes, from an open file descriptor or from a caller's
 * buffer. Failures are raised as ModuleReadError, with the file name in front of the reason.
 * read() is the one checked path: readWhole() turns its false into an error, and readText() clips
 * its range before calling it. The size is taken once, at open or from the buffer, and every range
 * is checked against it. The number formatting and byte-order decoding shared by the readers also
 * live here.
 */
#include "actions/peinfo/module_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace actions::peinfo {

ModuleReadError::ModuleReadError(std::string fileName, std::string reason)
    : db::Error(fileName + ": " + reason), fileName_(std::move(fileName)), reason_(std::move(reason)) {}

ModuleFile::ModuleFile(const std::string& fileName) : fileName_(fileName) {
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) fail(std::string("cannot open the file (") + std::strerror(errno) + ")");
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        // errno is saved first, since close() may change it.
        const int error = errno;
        ::close(fd_);
        // The constructor throws, so the destructor never runs; the descriptor is closed by hand
        // here.
        fd_ = -1;
        fail(std::string("cannot read the file (") + std::strerror(error) + ")");
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        fail("not a regular file");
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
}

ModuleFile::ModuleFile(std::string fileName, std::string_view bytes)
    : fileName_(std::move(fileName)), bytes_(bytes), size_(bytes.size()) {}

ModuleFile::~ModuleFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool ModuleFile::read(std::uint64_t offset, void* out, std::size_t length) const {
    // contains() compares length with size_ - offset, so an offset near 2^64 cannot wrap the sum
    // past the check.
    if (!contains(offset, length)) return false;
    if (length == 0) return true;
    if (fd_ < 0) {
        std::memcpy(out, bytes_.data() + offset, length);
        return true;
    }
    auto* to = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    while (done < length) {
        // pread() reads at an offset without moving a shared file position, and the loop takes
        // short reads. A file cut below the size seen at open returns 0 and fails.
        const ssize_t n = ::pread(fd_, to + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(std::string("cannot read the file (") + std::strerror(errno) + ")");
        if (n == 0) fail("the file became shorter while it was read");
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void ModuleFile::readWhole(std::uint64_t offset, void* out, std::size_t length, const std::string& what) const {
    if (read(offset, out, length)) return;
    // With a 120-byte file, 40 bytes at 100 end inside it; 40 bytes at 200 lie beyond it.
    fail(offset < size_ ? "the file ends inside the " + what : "the " + what + " lies beyond the end of the file");
}

std::string ModuleFile::readText(std::uint64_t offset, std::size_t limit) const {
    if (offset >= size_) return {};
    // Offset 990 in a 1000-byte file with limit 256 reads 10 bytes; that range is inside the file,
    // so read() cannot return false.
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(limit, size_ - offset));
    std::string text(length, '\0');
    read(offset, text.data(), length);
    if (const size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    return text;
}

void ModuleFile::fail(const std::string& reason) const { throw ModuleReadError(fileName_, reason); }

std::string FormatNumber(std::uint64_t value, int numberFormat) {
    // FormatNumber(4096, 1) gives 0000000000001000.
    if (numberFormat == 0) return std::to_string(value);
    if (numberFormat != 1) return {};
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(value));
    return text;
}

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// Wider values are built from narrower ones: bytes 78 56 34 12 give 0x12345678 in le32 and
// 0x78563412 in be32.
std::uint32_t le32(const unsigned char* p) { return le16(p) | static_cast<std::uint32_t>(le16(p + 2)) << 16; }
std::uint64_t le64(const unsigned char* p) { return le32(p) | static_cast<std::uint64_t>(le32(p + 4)) << 32; }
std::uint16_t be16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
std::uint32_t be32(const unsigned char* p) { return static_cast<std::uint32_t>(be16(p)) << 16 | be16(p + 2); }
std::uint64_t be64(const unsigned char* p) { return static_cast<std::uint64_t>(be32(p)) << 32 | be32(p + 4); }

}  // namespace actions::peinfo
