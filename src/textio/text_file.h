#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tembrix {

// Where the program's files live: the working directory, and the installed
// data directory where station files and the first-run defaults are looked up
// when the working directory lacks them.
struct FileContext {
    std::filesystem::path workDir = ".";
    std::filesystem::path dataDir;  // empty: no fallback
    // The program's names are code page 437 as the user typed them and are
    // UTF-8 on disk; the tools' names come from the file system as they are.
    bool cp437Names = false;

    // A name of the program in the form the file system has it.
    std::string onDisk(std::string_view name) const;
    // A name from the file system in the form the program shows it.
    std::string inProgram(std::string_view name) const;

    // The path a file is read from: relative names in workDir, else dataDir.
    std::filesystem::path resolveForRead(std::string_view name) const;
    // The path a file is written to: relative names always in workDir.
    std::filesystem::path resolveForWrite(std::string_view name) const;
};

// A text file read field by field or line by line, streamed through a small
// buffer (files of any size are read in constant memory). A byte 26 (Ctrl-Z)
// ends the data. Failures throw RunError with the system's messages.
class TextFileReader {
public:
    TextFileReader(const FileContext& files, std::string_view name);
    // For a file that may be absent: a missing one gives a reader that is
    // not open and at its end instead of throwing; other failures throw.
    struct IfPresent {};
    TextFileReader(const FileContext& files, std::string_view name, IfPresent);
    ~TextFileReader();
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    // Characters up to the next line end; consumes it. A line ends at CR LF,
    // at a lone CR or at a lone LF (files from Unix editors and checkouts).
    std::string readLine();
    // The next number field, converted as numberValue converts a text. Blanks
    // and tabs separate fields; a lone LF ends a line as CR LF does.
    float readField();
    // The next `count` number fields as readField reads them, when they are
    // plain numbers on one line within what is buffered; false (nothing read)
    // for anything else, which readField then reads field by field.
    bool readPlainFields(std::span<float> values);
    // True when only the end of the file (or a Ctrl-Z) follows.
    bool atEndOfFile();
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // The first line (counted from 1) on which readField met a field that is
    // not a number, such as "abc", "12abc" or "20;30;2"; 0 while there is none.
    // Empty fields and rule lines of hyphens ("------") are no text.
    int firstTextLine() const { return firstTextLine_; }
    // The line (counted from 1) that the next field or line begins on.
    int lineNumber() const { return line_; }
    const std::string& name() const { return name_; }

private:
    TextFileReader(const FileContext& files, std::string_view name, bool mayBeMissing);
    int peek();
    int get();
    bool fill();
    bool fieldInBuffer(float& value);
    void skipBufferedBlanks(bool zeros);

    std::string name_;  // as the program named it, for error messages
    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool ended_ = false;
    int line_ = 1;
    int firstTextLine_ = 0;
};

// A text file written record by record with CR LF line ends and print zones.
// Written to a temporary file in the same directory and renamed over the
// target by close(), so a failed write leaves the old file whole.
class TextFileWriter {
public:
    TextFileWriter(const FileContext& files, std::string_view name);
    // Writes into a file its caller made (taking over the descriptor): close()
    // syncs and closes it and renames nothing; without close() it is closed
    // and left to the caller.
    TextFileWriter(int fd, std::string_view name);
    ~TextFileWriter();  // without close(): the temporary file is removed
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    TextFileWriter& text(std::string_view text);  // the characters, no quotes
    TextFileWriter& number(float value);          // default format + one blank
    TextFileWriter& integer(std::int16_t value);  // integer format + one blank
    TextFileWriter& zone();                       // blanks to the next print zone
    TextFileWriter& endRecord();                  // CR LF
    // At close(), an existing file of the target's name is kept under this
    // name (a name the program holds, resolved as the target is) before the
    // new one takes its place. A backup that cannot be made fails the close.
    void keepOldAs(std::string_view backupName);
    void close();

private:
    FileContext files_;
    std::string name_;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::filesystem::path backup_;
    std::string backupName_;
    std::string pending_;
    int column_ = 0;
    std::FILE* file_ = nullptr;
    bool closed_ = false;
    bool direct_ = false;  // into the caller's file: no temporary, no rename
};

// Ignores SIGXFSZ, so that a write beyond a file-size limit fails with EFBIG,
// which a writer reports as "Disk full" with the old file whole, instead of
// killing the process and the session's edits with it. For every program's main.
void letFileSizeLimitFailWrites();

// Removes the temporary files of TextFileWriter in dir that a killed save
// left behind: those whose process no longer runs.
void removeStaleTemporaries(const std::filesystem::path& dir);

// Maps an errno value of a failed file operation to the system's message.
std::string fileErrorMessage(int errnoValue);

}  // namespace tembrix
