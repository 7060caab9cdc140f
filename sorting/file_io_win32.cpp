// File services over the Win32 API, with wide names throughout.
#include "file_io.h"

#include "wide_text.h"

#include <algorithm>
#include <windows.h>

namespace sorting {

namespace {
// Must directly follow the failed call, as a later one may replace the thread's last error.
std::error_code lastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

HANDLE toHandle(NativeHandle h) { return reinterpret_cast<HANDLE>(h); }
NativeHandle fromHandle(HANDLE h) { return reinterpret_cast<NativeHandle>(h); }
// The same value as the header's default for handle_, so a new object counts as closed.
const NativeHandle kNoHandle = -1;  // INVALID_HANDLE_VALUE

// Splits the offset into the two halves Windows takes: 5 GiB (5,368,709,120) becomes 1 in the high
// half and 1,073,741,824 in the low.
OVERLAPPED at(std::uint64_t offset) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(offset);
    o.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return o;
}

// 1 GiB. The API counts bytes in a 32-bit DWORD, where a request of 4 GiB would be cut to 0;
// larger ones go in several transfers.
constexpr std::size_t kLargestTransfer = 1u << 30;
}  // namespace

std::error_code InputFile::open(const std::filesystem::path& name) {
    close();
    // Others may go on reading, writing or renaming it; a change is caught by comparing identities.
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return lastError();
    handle_ = fromHandle(h);
    return {};
}

// The offset travels with every request, so reads do not depend on the handle's own position.
// Short reads are continued until the buffer is full or the file ends.
std::error_code InputFile::readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    while (got < size) {
        OVERLAPPED o = at(offset + got);
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min(size - got, kLargestTransfer));
        if (!ReadFile(toHandle(handle_), buffer + got, ask, &n, &o)) {
            // With an explicit offset, reading at the end of the file is reported as this error
            // and not as zero bytes; here both simply end the loop.
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return lastError();
        }
        if (n == 0) break;
        got += n;
    }
    return {};
}

std::error_code InputFile::identity(FileIdentity& out) const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(toHandle(handle_), &info)) return lastError();
    out.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // In Windows' units of 100 ns, not the nanoseconds of the POSIX side. That does no harm, as
    // identities are compared only for equality.
    out.modified = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                             info.ftLastWriteTime.dwLowDateTime);
    out.volume = info.dwVolumeSerialNumber;
    out.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return {};
}

void InputFile::close() {
    if (handle_ != kNoHandle) CloseHandle(toHandle(handle_));
    handle_ = kNoHandle;
}

// CREATE_NEW fails if the name is taken, and the next number is tried, up to 100. The share mode
// of 0 keeps others from opening the file while it is being written.
std::error_code OutputFile::createBeside(const std::filesystem::path& finalName) {
    discard();
    finalName_ = finalName;
    for (unsigned attempt = 0;; ++attempt) {
        temporaryName_ = finalName;
        temporaryName_ += L".partial-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt);
        const HANDLE h = CreateFileW(temporaryName_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            handle_ = fromHandle(h);
            return {};
        }
        if (GetLastError() != ERROR_FILE_EXISTS || attempt >= 100) {
            // The error is taken before the name is cleared. Clearing it keeps discard() from
            // deleting a file this object did not create.
            const std::error_code error = lastError();
            temporaryName_.clear();
            return error;
        }
    }
}

// Writes in pieces of at most kLargestTransfer, moving data and offset on by what was really
// taken.
std::error_code OutputFile::writeAt(std::uint64_t offset, const char* data, std::size_t size) {
    while (size > 0) {
        OVERLAPPED o = at(offset);
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min(size, kLargestTransfer));
        if (!WriteFile(toHandle(handle_), data, ask, &n, &o)) return lastError();
        // Zero bytes written without an error would repeat endlessly, so it ends as a full disk.
        if (n == 0) return {ERROR_DISK_FULL, std::system_category()};
        data += n;
        size -= n;
        offset += n;
    }
    return {};
}

// The file must be closed before it is moved, since it was opened without sharing. Closing happens
// even when the flush failed, but only a file that was flushed and closed without error replaces
// the old one.
std::error_code OutputFile::commit() {
    const HANDLE h = toHandle(handle_);
    handle_ = kNoHandle;
    std::error_code error;
    if (!FlushFileBuffers(h)) error = lastError();
    if (!CloseHandle(h) && !error) error = lastError();
    if (!error && !MoveFileExW(temporaryName_.c_str(), finalName_.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = lastError();
    }
    // After any failure the unfinished file goes, and a file already under the final name stays.
    if (error) DeleteFileW(temporaryName_.c_str());
    temporaryName_.clear();
    return error;
}

// Closes first, because a file open without sharing cannot be deleted. Does nothing after
// commit(), which has reset both members.
void OutputFile::discard() {
    if (handle_ != kNoHandle) CloseHandle(toHandle(handle_));
    handle_ = kNoHandle;
    if (!temporaryName_.empty()) DeleteFileW(temporaryName_.c_str());
    temporaryName_.clear();
}

// The system allocates the text, so it is copied and then released with LocalFree. A code without
// a text gives its number, such as "Error 1234".
std::string systemReason(std::error_code code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code.value()), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide = length ? std::wstring(text, length) : L"Error " + std::to_wstring(code.value());
    if (text) LocalFree(text);
    // System texts usually end in a full stop and a line break, which would break up the message
    // around them: "Access is denied.\r\n" becomes "Access is denied".
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.' || wide.back() == L' '))
        wide.pop_back();
    return narrow(wide);
}

}  // namespace sorting
