#pragma once
// The bytes of a module file (a function library) as the export readers see them: a file opened
// read-only, or bytes already in memory. Every read names its offset and length and is checked
// against the file's size, so that no count or offset a file declares can make a reader touch
// bytes beyond its end or allocate more than the file holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/error.h"

namespace actions::peinfo {

// A module that cannot be read: missing, unreadable, or cut short or malformed where a reader
// needs whole structures. what() reads "<file>: <reason>".
class ModuleReadError : public db::Error {
public:
    ModuleReadError(std::string fileName, std::string reason);
    const std::string& fileName() const { return fileName_; }
    // Why, without the file name: "the file ends inside the export directory".
    const std::string& reason() const { return reason_; }

private:
    std::string fileName_;
    std::string reason_;
};

class ModuleFile {
public:
    // Opens the file read-only (others may go on reading and writing it). Throws ModuleReadError
    // when it does not exist, cannot be opened or is not a regular file.
    explicit ModuleFile(const std::string& fileName);
    // Bytes in memory, named fileName in errors; they must outlive this object.
    ModuleFile(std::string fileName, std::string_view bytes);
    ~ModuleFile();
    ModuleFile(const ModuleFile&) = delete;
    ModuleFile& operator=(const ModuleFile&) = delete;

    const std::string& fileName() const { return fileName_; }
    std::uint64_t size() const { return size_; }

    // True when length bytes at offset lie inside the file.
    bool contains(std::uint64_t offset, std::uint64_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }
    // Reads length bytes at offset into out; false (and nothing read) when they do not all lie
    // inside the file. Throws ModuleReadError when the file cannot be read.
    bool read(std::uint64_t offset, void* out, std::size_t length) const;
    // The same, but bytes beyond the end of the file are an error: "the file ends inside the <what>",
    // or "the <what> lies beyond the end of the file" when none of them lies inside it.
    void readWhole(std::uint64_t offset, void* out, std::size_t length, const std::string& what) const;
    // A zero-terminated text at offset: the bytes up to the zero, at most limit of them, cut at the
    // end of the file (empty when offset lies beyond it).
    std::string readText(std::uint64_t offset, std::size_t limit) const;

    // Throws ModuleReadError(fileName, reason).
    [[noreturn]] void fail(const std::string& reason) const;

private:
    std::string fileName_;
    std::string_view bytes_;  // the bytes in memory; unused for a file
    int fd_ = -1;             // the open file, or -1 for bytes in memory
    std::uint64_t size_ = 0;
};

// A number as the module lists write it: numberFormat 0 decimal, 1 sixteen hexadecimal digits
// (upper case); any other format gives an empty text.
std::string FormatNumber(std::uint64_t value, int numberFormat);

// Little-endian and big-endian values out of a buffer the caller has read whole.
std::uint16_t le16(const unsigned char* p);
std::uint32_t le32(const unsigned char* p);
std::uint64_t le64(const unsigned char* p);
std::uint16_t be16(const unsigned char* p);
std::uint32_t be32(const unsigned char* p);
std::uint64_t be64(const unsigned char* p);

}  // namespace actions::peinfo
