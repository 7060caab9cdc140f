// File services over the Win32 API, with wide names throughout.
#include "platform/file_io.h"

#include "platform/block_copy.h"

#include "sort_error.h"
#include "text/wide_text.h"

#include <algorithm>
#include <vector>
#include <windows.h>

namespace sorting {

namespace {
std::error_code lastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

HANDLE toHandle(NativeHandle h) { return reinterpret_cast<HANDLE>(h); }
NativeHandle fromHandle(HANDLE h) { return reinterpret_cast<NativeHandle>(h); }
const NativeHandle kNoHandle = -1;  // INVALID_HANDLE_VALUE

OVERLAPPED at(std::uint64_t offset) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(offset);
    o.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return o;
}

constexpr std::size_t kLargestTransfer = 1u << 30;

// Reads at `offset` until `size` bytes or the end of the file.
std::error_code readAll(HANDLE h, std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    while (got < size) {
        OVERLAPPED o = at(offset + got);
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min(size - got, kLargestTransfer));
        if (!ReadFile(h, buffer + got, ask, &n, &o)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return lastError();
        }
        if (n == 0) break;
        got += n;
    }
    return {};
}
}  // namespace

std::error_code InputFile::open(const std::filesystem::path& name) {
    close();
    // Others may go on reading, writing or renaming it; a change is caught by comparing identities.
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return lastError();
    handle_ = fromHandle(h);
    if (GetFileType(h) != FILE_TYPE_DISK) {  // a device or a pipe
        close();
        return SortError::notRegularFile;
    }
    return {};
}

std::error_code InputFile::readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) {
    return readAll(toHandle(handle_), offset, buffer, size, got);
}

std::error_code InputFile::identity(FileIdentity& out) const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(toHandle(handle_), &info)) return lastError();
    out.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    out.modified = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                             info.ftLastWriteTime.dwLowDateTime);
    out.volume = info.dwVolumeSerialNumber;
    out.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(toHandle(handle_), FileBasicInfo, &basic, sizeof basic)) return lastError();
    out.changed = basic.ChangeTime.QuadPart;
    return {};
}

void InputFile::close() {
    if (handle_ != kNoHandle) CloseHandle(toHandle(handle_));
    handle_ = kNoHandle;
}

namespace {
// A name for a temporary file: short, so that it fits any folder the output fits.
std::wstring temporaryNameFor(unsigned attempt) {
    return L"~sort-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt) + L".tmp";
}

// Marked for deletion, the file goes with its last handle, however the process ends.
bool deleteOnClose(HANDLE h, bool remove) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove;
    return SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

bool writable(const std::filesystem::path& name) {
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// Whether the file may be opened as ReplaceFileW opens the file it replaces; the system's reason if not.
std::error_code replaceable(const std::filesystem::path& name) {
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | DELETE | SYNCHRONIZE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND ? std::error_code{} : lastError();
    CloseHandle(h);
    return {};
}

std::error_code writeAll(HANDLE h, std::uint64_t offset, const char* data, std::size_t size) {
    while (size > 0) {
        OVERLAPPED o = at(offset);
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min(size, kLargestTransfer));
        if (!WriteFile(h, data, ask, &n, &o)) return lastError();
        if (n == 0) return {ERROR_DISK_FULL, std::system_category()};
        data += n;
        size -= n;
        offset += n;
    }
    return {};
}
}  // namespace

std::error_code OutputFile::create(const std::filesystem::path& finalName, bool unnamed) {
    discard();
    finalName_ = finalName;
    damaged_ = false;
    const DWORD attributes = GetFileAttributesW(finalName.c_str());
    const bool replacing = attributes != INVALID_FILE_ATTRIBUTES;
    if (replacing && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return SortError::outputReadOnly;
    std::filesystem::path folder = finalName.parent_path();
    if (folder.empty()) folder = L".";
    const std::error_code error = createIn(folder, unnamed);
    if (error.value() == ERROR_ACCESS_DENIED && replacing && writable(finalName)) {
        // The folder takes no new files, but the old output may be written: sort elsewhere, then copy.
        wchar_t elsewhere[MAX_PATH + 1] = {};
        if (GetTempPathW(MAX_PATH + 1, elsewhere) == 0 || createIn(elsewhere, unnamed)) return error;
        copyInPlace_ = true;
    } else if (error) {
        return error;
    }
    return {};
}

std::error_code OutputFile::createIn(const std::filesystem::path& folder, bool unnamed) {
    for (unsigned attempt = 0;; ++attempt) {
        const std::filesystem::path name = folder / temporaryNameFor(attempt);
        const HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            handle_ = fromHandle(h);
            temporaryName_ = name;
            if (unnamed) markedForDeletion_ = deleteOnClose(h, true);
            return {};
        }
        if (GetLastError() != ERROR_FILE_EXISTS || attempt >= 100) return lastError();
    }
}

std::error_code OutputFile::writeAt(std::uint64_t offset, const char* data, std::size_t size) {
    if (const std::error_code error = writeAll(toHandle(handle_), offset, data, size)) return error;
    wroteUpTo(offset + size);
    return {};
}

std::error_code OutputFile::writeAt(std::uint64_t offset, const std::string_view* pieces, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (const std::error_code error = writeAt(offset, pieces[i].data(), pieces[i].size())) return error;
        offset += pieces[i].size();
    }
    return {};
}

void OutputFile::startWritingOut(std::uint64_t, std::uint64_t) {}  // the system's lazy writer does it

std::error_code OutputFile::commit() {
    std::error_code error;
    if (!FlushFileBuffers(toHandle(handle_))) error = lastError();
    if (!error) error = copyInPlace_ ? copyOverOldOutput() : putInPlace();
    if (!error && !copyInPlace_) temporaryName_.clear();  // the name is now the output's
    discard();
    return error;
}

std::error_code OutputFile::putInPlace() {
    // Complete and on disk: from here on the file is to stay, under the output's name.
    if (markedForDeletion_ && !deleteOnClose(toHandle(handle_), false)) return lastError();
    markedForDeletion_ = false;
    CloseHandle(toHandle(handle_));
    handle_ = kNoHandle;
    // Replacing keeps the old output's attributes and security descriptor. The attributes are
    // also given beforehand, for systems whose ReplaceFileW leaves them out.
    const DWORD oldAttributes = GetFileAttributesW(finalName_.c_str());
    if (oldAttributes != INVALID_FILE_ATTRIBUTES) {
        constexpr DWORD kSettable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                    FILE_ATTRIBUTE_SYSTEM;
        if ((oldAttributes & kSettable) != 0) SetFileAttributesW(temporaryName_.c_str(), oldAttributes & kSettable);
        // A failed ReplaceFileW may leave a file of its own beside the output (Wine's does, when
        // another program holds the old output without sharing): first make sure it can be replaced.
        if (const std::error_code refused = replaceable(finalName_)) return refused;
        if (ReplaceFileW(finalName_.c_str(), temporaryName_.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                         nullptr)) {
            return {};
        }
        // ERROR_UNABLE_TO_MOVE_REPLACEMENT: the old output is gone, and the new file still has its own name.
        const DWORD reason = GetLastError();
        if (reason != ERROR_FILE_NOT_FOUND && reason != ERROR_UNABLE_TO_MOVE_REPLACEMENT) return lastError();
    }
    if (!MoveFileExW(temporaryName_.c_str(), finalName_.c_str(), MOVEFILE_WRITE_THROUGH)) return lastError();
    return {};
}

std::error_code OutputFile::copyOverOldOutput() {
    const HANDLE from = toHandle(handle_);
    const HANDLE to = CreateFileW(finalName_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (to == INVALID_HANDLE_VALUE) return lastError();
    const std::uint64_t size = size_;
    // From the first byte written on, the old contents are gone.
    std::error_code error = copyInBlocks(
        size, [&](std::uint64_t at, char* buffer, std::size_t want, std::size_t& got) { return readAll(from, at, buffer, want, got); },
        [&](std::uint64_t at, const char* data, std::size_t n) { return writeAll(to, at, data, n); },
        {ERROR_HANDLE_EOF, std::system_category()}, damaged_);
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    if (!error && (!SetFilePointerEx(to, end, nullptr, FILE_BEGIN) || !SetEndOfFile(to))) error = lastError();
    if (!error && !FlushFileBuffers(to)) error = lastError();
    CloseHandle(to);
    if (!error) damaged_ = false;
    return error;
}

void OutputFile::discard() {
    if (handle_ != kNoHandle) CloseHandle(toHandle(handle_));  // a file marked for deletion goes with it
    handle_ = kNoHandle;
    if (!temporaryName_.empty() && !markedForDeletion_) DeleteFileW(temporaryName_.c_str());
    temporaryName_.clear();
    markedForDeletion_ = false;
    copyInPlace_ = false;
    size_ = 0;
}

std::string systemReason(std::error_code code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code.value()), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide = length ? std::wstring(text, length) : L"Error " + std::to_wstring(code.value());
    if (text) LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.' || wide.back() == L' '))
        wide.pop_back();
    return narrow(wide);
}

}  // namespace sorting
