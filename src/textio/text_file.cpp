#include "textio/text_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "textio/cp437.h"
#include "textio/gcc_false_positives.h"
#include "textio/number_format.h"
#include "textio/printable_text.h"
#include "textio/regular_file.h"
#include "textio/run_error.h"

namespace tembrix {

namespace {

constexpr std::size_t kReadBuffer = 64 * 1024;
constexpr std::size_t kWriteBuffer = 64 * 1024;
constexpr int kCtrlZ = 26;
constexpr int kEnd = -1;

void checkName(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) throw RunError(kBadFileName, std::string(name));
}

// A missing file whose directory is missing too is a missing path.
std::string missingMessage(const std::filesystem::path& path, int errnoValue) {
    if (errnoValue == ENOENT) {
        std::error_code ec;
        const auto parent = path.parent_path();
        if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) return kPathNotFound;
    }
    return fileErrorMessage(errnoValue);
}

// Follows a symbolic link so the rename replaces the file it points to,
// not the link.
std::filesystem::path writeTarget(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
        auto real = std::filesystem::weakly_canonical(path, ec);
        if (!ec) return real;
    }
    return path;
}

}  // namespace

std::string FileContext::onDisk(std::string_view name) const {
    return cp437Names ? fileNameOnDisk(name) : std::string(name);
}

std::string FileContext::inProgram(std::string_view name) const {
    return cp437Names ? fileNameInProgram(name) : std::string(name);
}

std::filesystem::path FileContext::resolveForRead(std::string_view name) const {
    const std::filesystem::path relative(onDisk(name));
    if (relative.is_absolute()) return relative;
    auto inWork = workDir / relative;
    std::error_code ec;
    if (dataDir.empty() || std::filesystem::exists(inWork, ec)) return inWork;
    auto inData = dataDir / relative;
    return std::filesystem::exists(inData, ec) ? inData : inWork;
}

std::filesystem::path FileContext::resolveForWrite(std::string_view name) const {
    const std::filesystem::path relative(onDisk(name));
    return relative.is_absolute() ? relative : workDir / relative;
}

// ---------------------------------------------------------------- reading

TextFileReader::TextFileReader(const FileContext& files, std::string_view name) : TextFileReader(files, name, false) {}

TextFileReader::TextFileReader(const FileContext& files, std::string_view name, IfPresent)
    : TextFileReader(files, name, true) {}

TextFileReader::TextFileReader(const FileContext& files, std::string_view name, bool mayBeMissing) {
    checkName(name);
    name_ = name;
    const auto path = files.resolveForRead(name);
    const OpenedFile opened = openRegularFile(path);
    if (opened.notRegular) throw RunError(notRegularFileMessage(printableText(name_)), name_);
    if (opened.directory) throw RunError(kPathFileAccessError, name_);
    if (opened.fd < 0 && mayBeMissing && opened.error == ENOENT) {
        ended_ = true;
        return;
    }
    if (opened.fd < 0) throw RunError(missingMessage(path, opened.error), name_);
    fd_ = opened.fd;
    // Not zeroed: only what a read filled is ever looked at.
    buffer_.reset(new char[kReadBuffer]);
}

TextFileReader::~TextFileReader() { close(); }

void TextFileReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ended_ = true;
    pos_ = len_ = 0;
}

bool TextFileReader::fill() {
    if (ended_ || fd_ < 0) return false;
    pos_ = 0;
    ssize_t n = 0;
    do {
        n = ::read(fd_, buffer_.get(), kReadBuffer);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        const int err = errno;
        close();
        throw RunError(fileErrorMessage(err), name_);
    }
    len_ = static_cast<std::size_t>(n);
    if (len_ == 0) {
        ended_ = true;
        return false;
    }
    return true;
}

int TextFileReader::peek() {
    if (pos_ >= len_ && !fill()) return kEnd;
    const int c = static_cast<unsigned char>(buffer_[pos_]);
    if (c == kCtrlZ) {
        // Nothing after a Ctrl-Z is data.
        ended_ = true;
        len_ = pos_;
        return kEnd;
    }
    return c;
}

int TextFileReader::get() {
    const int c = peek();
    if (c != kEnd) ++pos_;
    return c;
}

std::string TextFileReader::readLine() {
    if (peek() == kEnd) throw RunError(kInputPastEnd, name_);
    std::string line;
    for (;;) {
        // Copy runs of ordinary bytes straight from the buffer.
        if (pos_ >= len_ && !fill()) return line;
        const char* start = buffer_.get() + pos_;
        std::size_t n = 0;
        while (pos_ + n < len_ && start[n] != '\r' && start[n] != '\n' && start[n] != kCtrlZ) ++n;
        line.append(start, n);
        pos_ += n;
        if (pos_ < len_) {
            const int c = get();
            if (c == kEnd) return line;  // a Ctrl-Z
            if (c == '\r' && peek() == '\n') get();
            ++line_;
            return line;  // at CR LF, a lone CR or a lone LF
        }
    }
}

namespace {

// A tab separates fields as a blank does, so files saved by editors that
// turn runs of blanks into tabs read the same.
bool isBlank(int c) { return c == ' ' || c == '\t'; }
bool isLineEnd(int c) { return c == '\r' || c == '\n'; }
// The bytes that end a number field.
bool endsField(int c) { return isBlank(c) || c == ',' || isLineEnd(c); }

}  // namespace

// Skips blanks (and bytes 0 where told) that stand in the buffer; peek()
// then refills it or meets the end.
void TextFileReader::skipBufferedBlanks(bool zeros) {
    while (pos_ < len_ && (isBlank(buffer_[pos_]) || (zeros && buffer_[pos_] == 0))) ++pos_;
}

float TextFileReader::readField() {
    skipBufferedBlanks(true);
    int c = peek();
    while (isBlank(c) || c == 0) {
        get();
        skipBufferedBlanks(true);
        c = peek();
    }
    if (c == kEnd) throw RunError(kInputPastEnd, name_);
    float value = 0.0f;
    if (!fieldInBuffer(value)) {
        NumberScanner scanner;
        std::size_t length = 0;
        bool hyphens = true;
        while (c != kEnd && !endsField(c)) {
            get();
            if (c != 0) {
                scanner.feed(static_cast<char>(c));
                ++length;
                hyphens = hyphens && c == '-';
            }
            c = peek();
        }
        value = scanner.value();
        // A plain number of the fast path is never text; a rule line of hyphens is none either.
        const bool rule = hyphens && length >= 2;
        if (length > 0 && !rule && firstTextLine_ == 0 && !scanner.wholeNumber()) firstTextLine_ = line_;
    }
    skipBufferedBlanks(false);
    c = peek();
    while (isBlank(c)) {
        get();
        skipBufferedBlanks(false);
        c = peek();
    }
    if (c == ',') {
        get();
    } else if (isLineEnd(c)) {
        // CR LF, a lone CR or a lone LF: one line end.
        get();
        if (c == '\r' && peek() == '\n') get();
        ++line_;
    }
    return value;
}

bool TextFileReader::fieldInBuffer(float& value) {
    // A field in a plain form that ends inside the buffer is converted from
    // the buffer as it stands; anything else goes byte by byte.
    const char* const start = buffer_.get() + pos_;
    const char* const stop = buffer_.get() + len_;
    const char* end = plainNumber(start, stop, value);
    if (!end || end == stop || !endsField(static_cast<unsigned char>(*end))) return false;
    pos_ += static_cast<std::size_t>(end - start);
    return true;
}

bool TextFileReader::readPlainFields(std::span<float> values) {
    const char* p = buffer_.get() + pos_;
    const char* const stop = buffer_.get() + len_;
    int lines = 0;
    for (float& value : values) {
        while (p != stop && isBlank(*p)) ++p;
        const char* end = plainNumber(p, stop, value);
        if (!end || end == stop || !endsField(static_cast<unsigned char>(*end))) return false;
        for (p = end; p != stop && isBlank(*p); ++p) {
        }
        // What follows the field must be buffered too: a comma or a line end is taken with it.
        if (p == stop) return false;
        if (*p == ',') {
            ++p;
        } else if (*p == '\r') {
            if (p + 1 == stop) return false;  // perhaps the CR of a CR LF
            p += p[1] == '\n' ? 2 : 1;
            ++lines;
        } else if (*p == '\n') {
            ++p;
            ++lines;
        }
    }
    pos_ = static_cast<std::size_t>(p - buffer_.get());
    line_ += lines;
    return true;
}

bool TextFileReader::atEndOfFile() { return peek() == kEnd; }

// ---------------------------------------------------------------- writing

TextFileWriter::TextFileWriter(const FileContext& files, std::string_view name) : files_(files) {
    checkName(name);
    name_ = name;
    target_ = writeTarget(files.resolveForWrite(name));
    std::error_code ec;
    const auto status = std::filesystem::status(target_, ec);
    if (std::filesystem::is_directory(status)) throw RunError(kPathFileAccessError, name_);
    const bool exists = std::filesystem::exists(status);
    // A write-protected file stays protected even though its directory is writable.
    if (exists && ::access(target_.c_str(), W_OK) != 0) throw RunError(fileErrorMessage(errno), name_);

    TEMBRIX_GCC12_RESTRICT_OFF
    temp_ = target_.parent_path() / ("." + target_.filename().string() + ".tmp-" + std::to_string(::getpid()));
    TEMBRIX_GCC12_RESTRICT_ON
    int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        // Left behind by an earlier run that had this process id.
        ::unlink(temp_.c_str());
        fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd < 0) {
        const int err = errno;
        throw RunError(err == ENOENT ? std::string(kPathNotFound) : fileErrorMessage(err), name_);
    }
    struct stat old {};
    if (exists && ::stat(target_.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp_.c_str());
        throw RunError(fileErrorMessage(err), name_);
    }
    std::setvbuf(file_, nullptr, _IONBF, 0);  // pending_ does the buffering
}

TextFileWriter::TextFileWriter(int fd, std::string_view name) : name_(name), direct_(true) {
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        const int err = errno;
        ::close(fd);
        throw RunError(fileErrorMessage(err), name_);
    }
    std::setvbuf(file_, nullptr, _IONBF, 0);  // pending_ does the buffering
}

TextFileWriter::~TextFileWriter() {
    if (file_) std::fclose(file_);
    if (!closed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

namespace {

// Ends a failed write: the temporary goes, the old target stays as it was.
[[noreturn]] void failWrite(std::FILE*& file, const std::filesystem::path& temp, int errnoValue,
                            const std::string& name) {
    if (file) std::fclose(file);
    file = nullptr;
    ::unlink(temp.c_str());
    throw RunError(fileErrorMessage(errnoValue), name);
}

void writeOut(std::FILE*& file, const std::filesystem::path& temp, std::string& pending, const std::string& name) {
    if (pending.empty()) return;
    if (std::fwrite(pending.data(), 1, pending.size(), file) != pending.size()) failWrite(file, temp, errno, name);
    pending.clear();
}

}  // namespace

TextFileWriter& TextFileWriter::text(std::string_view text) {
    if (!file_) throw RunError(kPathFileAccessError, name_);
    pending_ += text;
    const auto lineEnd = text.find_last_of("\r\n");
    if (lineEnd == std::string_view::npos)
        column_ += static_cast<int>(text.size() % kPrintZone);
    else
        column_ = static_cast<int>((text.size() - lineEnd - 1) % kPrintZone);
    if (column_ >= kPrintZone) column_ -= kPrintZone;
    if (pending_.size() >= kWriteBuffer) writeOut(file_, temp_, pending_, name_);
    return *this;
}

TextFileWriter& TextFileWriter::number(float value) { return text(numberText(value) + " "); }

TextFileWriter& TextFileWriter::integer(std::int16_t value) { return text(integerText(value) + " "); }

TextFileWriter& TextFileWriter::zone() {
    if (!file_) throw RunError(kPathFileAccessError, name_);
    const int pad = zonePadding(column_);
    pending_.append(static_cast<std::size_t>(pad), ' ');
    column_ = 0;
    return *this;
}

TextFileWriter& TextFileWriter::endRecord() { return text("\r\n"); }

void TextFileWriter::keepOldAs(std::string_view backupName) {
    backupName_ = backupName;
    backup_ = files_.resolveForWrite(backupName);
}

void TextFileWriter::close() {
    if (closed_) return;
    if (!file_) throw RunError(kPathFileAccessError, name_);
    writeOut(file_, temp_, pending_, name_);
    if (std::fflush(file_) != 0 || ::fsync(fileno(file_)) != 0) failWrite(file_, temp_, errno, name_);
    const int closeResult = std::fclose(file_);
    file_ = nullptr;
    if (closeResult != 0) failWrite(file_, temp_, errno, name_);
    if (direct_) {
        closed_ = true;
        return;
    }
    std::error_code ec;
    if (!backup_.empty() && backup_ != target_ && std::filesystem::is_regular_file(target_, ec)) {
        // The old file under its backup name: a second link, else a copy.
        std::filesystem::remove(backup_, ec);
        if (::link(target_.c_str(), backup_.c_str()) != 0) {
            std::filesystem::copy_file(target_, backup_, ec);
            if (ec) failWrite(file_, temp_, ec.value(), backupName_);
        }
    }
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) failWrite(file_, temp_, errno, name_);
    closed_ = true;
    // Make the rename itself durable.
    const auto dir = target_.parent_path().empty() ? std::filesystem::path(".") : target_.parent_path();
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

void letFileSizeLimitFailWrites() { std::signal(SIGXFSZ, SIG_IGN); }

namespace {

// The process id of a writer's temporary ".NAME.tmp-PID", or 0 for any other name.
pid_t temporaryOwner(const std::string& file) {
    constexpr std::string_view mark = ".tmp-";
    const auto at = file.rfind(mark);
    if (file.size() < 2 || file[0] != '.' || at == std::string::npos || at == 0) return 0;
    const std::string digits = file.substr(at + mark.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return static_cast<pid_t>(std::stol(digits));
}

}  // namespace

void removeStaleTemporaries(const std::filesystem::path& dir) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const pid_t owner = temporaryOwner(entry.path().filename().string());
        if (owner <= 0 || owner == ::getpid() || !entry.is_regular_file(ec)) continue;
        // A process of that id that we may not signal still runs: its file stays.
        if (::kill(owner, 0) != 0 && errno == ESRCH) std::filesystem::remove(entry.path(), ec);
    }
}

std::string fileErrorMessage(int errnoValue) {
    switch (errnoValue) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case ENAMETOOLONG:
    case EINVAL: return kBadFileName;
    case EMFILE:
    case ENFILE: return "Too many files";
    default: return kPathFileAccessError;
    }
}

}  // namespace tembrix
