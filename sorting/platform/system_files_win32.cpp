// The system's files over the Win32 API, with wide names throughout.
#include "platform/system_files.h"

#include "platform/block_copy.h"
#include "platform/written_extent.h"

#include "sort_error.h"
#include "platform/wide_text.h"

#include <algorithm>
#include <memory>
#include <vector>
#include <windows.h>

namespace sorting {

namespace {
// The system's error numbers, explained in the system's language, in UTF-8 (the library's own
// system category gives them in the ANSI code page).
class WindowsErrorCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "windows"; }
    std::string message(int value) const override {
        wchar_t* text = nullptr;
        const DWORD length = FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
            static_cast<DWORD>(value), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::wstring wide = length ? std::wstring(text, length) : L"Error " + std::to_wstring(value);
        if (text) LocalFree(text);
        while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.' || wide.back() == L' ')) {
            wide.pop_back();
        }
        return narrow(wide);
    }
};

const std::error_category& windowsCategory() {
    static const WindowsErrorCategory category;
    return category;
}

std::error_code windowsError(DWORD code) { return {static_cast<int>(code), windowsCategory()}; }
std::error_code lastError() { return windowsError(GetLastError()); }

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
        if (n == 0) return windowsError(ERROR_DISK_FULL);
        data += n;
        size -= n;
        offset += n;
    }
    return {};
}

bool notFound(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
           error == ERROR_INVALID_DRIVE || error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME;
}

bool isFolder(const std::filesystem::path& name) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Owns one handle of the input, read at offsets, which several threads may do at once.
class WindowsInputFile final : public InputFile {
public:
    ~WindowsInputFile() override { WindowsInputFile::close(); }
    std::error_code open(const std::filesystem::path& name) override;
    std::error_code readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) override {
        return readAll(handle_, offset, buffer, size, got);
    }
    std::error_code identity(FileIdentity& out) const override;
    void close() override {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

std::error_code WindowsInputFile::open(const std::filesystem::path& name) {
    close();
    // Others may go on reading, writing or renaming it; a change is caught by comparing identities.
    handle_ = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (notFound(error)) return SortError::inputNotFound;
        if (error == ERROR_ACCESS_DENIED && isFolder(name)) return SortError::inputIsFolder;  // a folder opens as access denied
        return windowsError(error);
    }
    if (GetFileType(handle_) != FILE_TYPE_DISK) {  // a device or a pipe
        close();
        return SortError::notRegularFile;
    }
    return {};
}

std::error_code identityOf(HANDLE h, FileIdentity& out) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) return lastError();
    out.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    out.modified = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                             info.ftLastWriteTime.dwLowDateTime);
    out.volume = info.dwVolumeSerialNumber;
    out.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) return lastError();
    out.changed = basic.ChangeTime.QuadPart;
    return {};
}

std::error_code WindowsInputFile::identity(FileIdentity& out) const { return identityOf(handle_, out); }

// Owns the new output's handle and its temporary name. Invariant: until the file is in place, the
// temporary file goes with its handle (marked for deletion) or is deleted by discard().
class WindowsOutputFile final : public OutputFile {
public:
    explicit WindowsOutputFile(const SystemFileSettings& settings) : settings_(settings) {}
    ~WindowsOutputFile() override { WindowsOutputFile::discard(); }

    std::error_code create(const std::filesystem::path& finalName, const FileIdentity& input) override;
    std::error_code writeAt(std::uint64_t offset, const char* data, std::size_t size) override;
    using OutputFile::writeAt;  // the pieces one after the other: the system gathers no writes at an offset
    // The system's lazy writer hands the pages to the disk by itself.
    std::error_code commit() override;
    bool oldOutputDamaged() const override { return damaged_; }
    void discard() override;

private:
    // The old output's kind; what may not be replaced fails as create() says.
    std::error_code checkOldOutput(const FileIdentity& input, bool& replacing) const;
    std::error_code createIn(const std::filesystem::path& folder, bool unnamed);
    std::error_code putInPlace();
    std::error_code copyOverOldOutput();

    const SystemFileSettings settings_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    WrittenExtent written_;
    std::filesystem::path finalName_;
    std::filesystem::path temporaryName_;
    bool copyInPlace_ = false;        // written elsewhere, to be copied over the old output
    bool markedForDeletion_ = false;  // the file goes when its handle closes
    bool damaged_ = false;
};

std::error_code WindowsOutputFile::checkOldOutput(const FileIdentity& input, bool& replacing) const {
    const DWORD attributes = GetFileAttributesW(finalName_.c_str());
    replacing = attributes != INVALID_FILE_ATTRIBUTES;
    if (!replacing) return {};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return SortError::outputIsFolder;
    // Opened for its identity alone: no access, so that nothing can make it wait.
    const HANDLE h = CreateFileW(finalName_.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        FileIdentity old;
        const bool disk = GetFileType(h) == FILE_TYPE_DISK;
        const bool same = !identityOf(h, old) && old.volume == input.volume && old.index == input.index;
        CloseHandle(h);
        // The output's name may lead to the input: replacing that file would replace the input.
        if (same) return SortError::outputIsTheInput;
        if (!disk) return SortError::outputNotRegularFile;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return SortError::outputReadOnly;
    // Held open without sharing by another program (an editor, a spreadsheet), it could not be
    // replaced at the end either: told now, before anything is asked.
    if (const std::error_code refused = replaceable(finalName_); refused.value() == ERROR_SHARING_VIOLATION) {
        return refused;
    }
    return {};
}

std::error_code WindowsOutputFile::create(const std::filesystem::path& finalName, const FileIdentity& input) {
    discard();
    finalName_ = finalName;
    damaged_ = false;
    bool replacing = false;
    if (const std::error_code refused = checkOldOutput(input, replacing)) return refused;
    std::filesystem::path folder = finalName.parent_path();
    if (folder.empty()) folder = L".";
    const std::error_code error = createIn(folder, settings_.unnamedTemporaryFiles);
    if (error.value() == ERROR_ACCESS_DENIED && replacing && writable(finalName)) {
        // The folder takes no new files, but the old output may be written: sort elsewhere, then copy.
        wchar_t elsewhere[MAX_PATH + 1] = {};
        if (GetTempPathW(MAX_PATH + 1, elsewhere) == 0 || createIn(elsewhere, settings_.unnamedTemporaryFiles)) return error;
        copyInPlace_ = true;
    } else if (error) {
        return error;
    }
    return {};
}

std::error_code WindowsOutputFile::createIn(const std::filesystem::path& folder, bool unnamed) {
    for (unsigned attempt = 0;; ++attempt) {
        const std::filesystem::path name = folder / temporaryNameFor(attempt);
        const HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            handle_ = h;
            temporaryName_ = name;
            if (unnamed) markedForDeletion_ = deleteOnClose(h, true);
            return {};
        }
        if (GetLastError() != ERROR_FILE_EXISTS || attempt >= 100) return lastError();
    }
}

std::error_code WindowsOutputFile::writeAt(std::uint64_t offset, const char* data, std::size_t size) {
    if (const std::error_code error = writeAll(handle_, offset, data, size)) return error;
    written_.reach(offset + size);
    return {};
}

std::error_code WindowsOutputFile::commit() {
    std::error_code error;
    if (!FlushFileBuffers(handle_)) error = lastError();
    if (!error) error = copyInPlace_ ? copyOverOldOutput() : putInPlace();
    if (!error && !copyInPlace_) temporaryName_.clear();  // the name is now the output's
    discard();
    return error;
}

std::error_code WindowsOutputFile::putInPlace() {
    // Complete and on disk: from here on the file is to stay, under the output's name.
    if (markedForDeletion_ && !deleteOnClose(handle_, false)) return lastError();
    markedForDeletion_ = false;
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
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
        if (reason != ERROR_FILE_NOT_FOUND && reason != ERROR_UNABLE_TO_MOVE_REPLACEMENT) return windowsError(reason);
    }
    if (!MoveFileExW(temporaryName_.c_str(), finalName_.c_str(), MOVEFILE_WRITE_THROUGH)) return lastError();
    return {};
}

std::error_code WindowsOutputFile::copyOverOldOutput() {
    const HANDLE to = CreateFileW(finalName_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (to == INVALID_HANDLE_VALUE) return lastError();
    // Something else may have taken the old output's place since create(): only a file on disk is overwritten.
    if (GetFileType(to) != FILE_TYPE_DISK) {
        CloseHandle(to);
        return SortError::outputNotRegularFile;
    }
    const std::uint64_t size = written_.end();
    // From the first byte written on, the old contents are gone.
    std::error_code error = copyInBlocks(
        size, [&](std::uint64_t at, char* buffer, std::size_t want, std::size_t& got) { return readAll(handle_, at, buffer, want, got); },
        [&](std::uint64_t at, const char* data, std::size_t n) { return writeAll(to, at, data, n); },
        windowsError(ERROR_HANDLE_EOF), damaged_);
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    if (!error && (!SetFilePointerEx(to, end, nullptr, FILE_BEGIN) || !SetEndOfFile(to))) error = lastError();
    if (!error && !FlushFileBuffers(to)) error = lastError();
    CloseHandle(to);
    if (!error) damaged_ = false;
    return error;
}

void WindowsOutputFile::discard() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);  // a file marked for deletion goes with it
    handle_ = INVALID_HANDLE_VALUE;
    if (!temporaryName_.empty() && !markedForDeletion_) DeleteFileW(temporaryName_.c_str());
    temporaryName_.clear();
    markedForDeletion_ = false;
    copyInPlace_ = false;
    written_.reset();
}
}  // namespace

std::unique_ptr<InputFile> newSystemInputFile() { return std::make_unique<WindowsInputFile>(); }

std::unique_ptr<OutputFile> newSystemOutputFile(const SystemFileSettings& settings) {
    return std::make_unique<WindowsOutputFile>(settings);
}

}  // namespace sorting
