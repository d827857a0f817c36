#include "data/station_menu.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "data/conversion_summary_screen.h"
#include "files/hour_filter.h"
#include "files/station_catalogue.h"
#include "files/weather_conversion.h"
#include "host/keys.h"
#include "textio/blanks.h"
#include "textio/cp437.h"
#include "textio/gcc_false_positives.h"
#include "textio/number_format.h"
#include "textio/printable_text.h"
#include "textio/regular_file.h"
#include "textio/run_error.h"
#include "textio/text_file.h"

namespace tembrix {
namespace {

void useCatalogueStation(AppState& state, Console&, int entry) {
    state.dataFile = std::string(kStationCatalogue.at(static_cast<std::size_t>(entry - 1)).dataFile);
}

constexpr int kMessageRow = 21;
// The box that asks for a weather file's season, inside the main screen's frame.
constexpr int kSeasonBoxWidth = 75;
constexpr int kMessageColumn = 4;
constexpr std::size_t kMessageWidth = 79 - kMessageColumn + 1;  // inside the main screen frame
constexpr std::size_t kLabelNameLength = 20;
constexpr std::chrono::milliseconds kProgressInterval{50};

void writeMessage(Console& con, int row, const std::string& text) {
    con.moveCursor(row, kMessageColumn);
    con.writeText((text + std::string(kMessageWidth, ' ')).substr(0, kMessageWidth));
}

// "Reading NAME: N of M bytes" below the box, shown at once and then at
// most every 50 ms, as the screen is otherwise shown only when a key is read.
class ConversionProgressLine {
public:
    ConversionProgressLine(Console& con, std::string name) : con_(con), name_(std::move(name)) {}
    void operator()(std::int64_t read, std::int64_t size) {
        const auto now = std::chrono::steady_clock::now();
        if (shown_ && now - last_ < kProgressInterval && read < size) return;
        show(read, size);
    }
    // Shown again whatever the time, as after a question in its place.
    void show(std::int64_t read, std::int64_t size) {
        writeMessage(con_, kMessageRow,
                     "Reading " + name_ + ": " + std::to_string(read) +
                         (size > 0 ? " of " + std::to_string(size) : "") + " bytes");
        con_.host().present(con_.screen());
        shown_ = true;
        last_ = std::chrono::steady_clock::now();
    }

private:
    Console& con_;
    std::string name_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_;
};

// A number typed below the box, with two lines of explanation; Enter keeps
// the default, a value out of range is refused and asked again.
std::optional<double> askNumber(Console& con, const std::string& why, const std::string& prompt, double lowest,
                                double highest, const std::string& refusal) {
    for (;;) {
        writeMessage(con, kMessageRow, "");
        writeMessage(con, kMessageRow + 1, why);
        con.moveCursor(kMessageRow, kMessageColumn);
        const std::string answer = trimBlanks(con.inputText(prompt));
        if (answer.empty()) return std::nullopt;
        const float value = numberValue(answer);
        if (value >= lowest && value <= highest &&
            (value != 0 || answer.find_first_not_of("+-0.") == std::string::npos)) {
            writeMessage(con, kMessageRow + 1, "");
            writeMessage(con, kMessageRow + 2, "");
            return value;
        }
        writeMessage(con, kMessageRow + 2, refusal);
    }
}

ConversionQuestions conversionQuestions(Console& con) {
    return {[&con] {
                return askNumber(con, "The file has no pressure: wet bulbs need the station's elevation.",
                                 "Elevation in metres (Enter keeps 0): ", -500, 9000,
                                 "The elevation must be a number of metres from -500 to 9000");
            },
            [&con] {
                return askNumber(con, "The times are in UTC: hours of the day need the local standard time.",
                                 "Hours east of UTC, e.g. -6 or 5.5 (Enter keeps UTC): ", -14, 14,
                                 "The offset must be a number of hours from -14 to 14");
            }};
}

// The answers to a file's questions, asked once for all its conversions
// (key A on the summary converts it again).
struct KeptAnswers {
    std::optional<std::optional<double>> elevation, utcOffset;
};

ConversionQuestions keptQuestions(Console& con, KeptAnswers& kept) {
    const ConversionQuestions ask = conversionQuestions(con);
    const auto once = [](std::optional<std::optional<double>>& answer,
                         const std::function<std::optional<double>()>& q) {
        return [&answer, q] {
            if (!answer) answer = q();
            return *answer;
        };
    };
    return {once(kept.elevation, ask.elevation), once(kept.utcOffset, ask.utcOffset)};
}

// Asks on the progress row whether to stop; Y stops, N (or Esc) goes on.
bool askToStop(Console& con, const std::string& name) {
    writeMessage(con, kMessageRow, "Stop converting " + name + "? (Y/N)");
    for (;;) {
        const char key = con.waitKey();
        if (key == 'y' || key == 'Y') return true;
        if (key == 'n' || key == 'N' || key == kEsc) return false;
    }
}

#ifdef TEMBRIX_NO_THREADS
// Without threads the conversion polls the keys itself at its checkpoints.
ConvertedStation convertWatched(Console& con, const std::filesystem::path& path, const std::string& name,
                                const ConversionChoices& choices, const ConversionQuestions& ask) {
    ConversionProgressLine progress(con, name);
    std::int64_t read = 0, size = 0;
    ConversionWatch watch;
    watch.progress = [&](std::int64_t r, std::int64_t s) {
        read = r;
        size = s;
        progress(r, s);
    };
    watch.checkpoint = [&](bool last) {
        if (last || !con.pollForEscape()) return;
        if (askToStop(con, name)) throw ConversionCancelled();
        progress.show(read, size);
    };
    return convertWeatherFile(path, con.files().workDir, watch, choices, ask);
}
#else
// The conversion runs on a thread of its own while this one shows its
// progress and polls the keys, once for each checkpoint the conversion
// passes before its last, so a key script meets the same polls on every run.
// The conversion runs at most one checkpoint ahead of the polls, so the
// keyboard's wait for a key overlaps the reading and Esc stops it within two
// checkpoints; at its last one (before it writes anything) it waits for them all.
// The conversion's questions are asked here too, while it waits for the answer.
class WatchedConversion {
public:
    WatchedConversion(Console& con, std::string name) : con_(con), name_(std::move(name)), progress_(con, name_) {}

    ConvertedStation run(const std::filesystem::path& path, const ConversionChoices& choices,
                         const ConversionQuestions& questions) {
        ConversionWatch watch;
        watch.progress = [this](std::int64_t read, std::int64_t size) {
            const std::lock_guard lock(mutex_);
            read_ = read;
            size_ = size;
        };
        watch.checkpoint = [this](bool last) { checkpoint(last); };
        const ConversionQuestions ask{[&] { return onThisThread(questions.elevation); },
                                      [&] { return onThisThread(questions.utcOffset); }};
        std::optional<ConvertedStation> result;
        std::exception_ptr failure;
        std::thread worker([&] {
            try {
                result = convertWeatherFile(path, con_.files().workDir, watch, choices, ask);
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard lock(mutex_);
            done_ = true;
            changed_.notify_all();
        });
        try {
            watchUntilDone();
        } catch (...) {
            stop();  // the host closed under the question: nothing is written
            worker.join();
            throw;
        }
        worker.join();
        if (failure) std::rethrow_exception(failure);
        return *result;
    }

private:
    // Called by the conversion: the question is asked by the watching thread, which owns the screen.
    std::optional<double> onThisThread(const std::function<std::optional<double>()>& question) {
        std::unique_lock lock(mutex_);
        question_ = &question;
        changed_.notify_all();
        changed_.wait(lock, [&] { return question_ == nullptr || cancelled_; });
        if (cancelled_) throw ConversionCancelled();
        return answer_;
    }

    void checkpoint(bool last) {
        std::unique_lock lock(mutex_);
        if (!last) ++requested_;
        changed_.notify_all();
        const int waitFor = last ? requested_ : requested_ - 1;
        changed_.wait(lock, [&] { return cancelled_ || answered_ >= waitFor; });
        if (cancelled_) throw ConversionCancelled();
    }

    void watchUntilDone() {
        for (;;) {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, kProgressInterval,
                              [&] { return done_ || requested_ > answered_ || question_ != nullptr; });
            if (const auto* question = question_) {
                lock.unlock();
                const std::optional<double> answer = (*question)();
                lock.lock();
                answer_ = answer;
                question_ = nullptr;
                changed_.notify_all();
                continue;
            }
            const bool poll = requested_ > answered_;
            const bool done = done_;
            const std::int64_t read = read_, size = size_;
            lock.unlock();
            if (!poll) {
                if (done) {
                    progress_.show(read, size);  // the last line: all of it read
                    return;
                }
                progress_(read, size);
                continue;
            }
            const bool escape = con_.pollForEscape();
            const bool stopNow = escape && askToStop(con_, name_);
            if (escape && !stopNow) progress_.show(read, size);
            lock.lock();
            ++answered_;
            cancelled_ = cancelled_ || stopNow;
            changed_.notify_all();
        }
    }

    void stop() {
        const std::lock_guard lock(mutex_);
        cancelled_ = true;
        changed_.notify_all();
    }

    Console& con_;
    std::string name_;
    ConversionProgressLine progress_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t read_ = 0, size_ = 0;
    int requested_ = 0;  // checkpoints the conversion reached
    int answered_ = 0;   // polls made for them
    bool cancelled_ = false, done_ = false;
    const std::function<std::optional<double>()>* question_ = nullptr;  // asked by the conversion, unanswered
    std::optional<double> answer_;
};

ConvertedStation convertWatched(Console& con, const std::filesystem::path& path, const std::string& name,
                                const ConversionChoices& choices, const ConversionQuestions& ask) {
    ConversionProgressLine(con, name).show(0, 0);
    WatchedConversion conversion(con, name);
    return conversion.run(path, choices, ask);
}
#endif

void showConversionFailure(Console& con, const ConversionError& e) {
    writeMessage(con, kMessageRow,
                 "Weather file " + fileNameInProgram(e.file()) +
                     (e.line() > 0 ? ", line " + std::to_string(e.line()) : "") + ":");
    writeMessage(con, kMessageRow + 1, e.problem());
    writeMessage(con, kMessageRow + 2, "Hit any key to return to the menu");
    con.waitKey();
}

// A weather file typed under User becomes the current data set through its
// station files, converted into the working directory. Throws
// ConversionError with the data set unchanged.
void openWeatherFile(AppState& state, Console& con, const std::string& typed, const HourFilter& filter) {
    std::filesystem::path path(con.files().onDisk(typed));
    if (path.is_relative()) path = con.files().workDir / path;
    const std::string fileName = fileNameInProgram(path.filename().string());
    ConversionChoices choices;
    choices.filter = filter;
    KeptAnswers answers;
    const ConversionQuestions ask = keptQuestions(con, answers);
    ConvertedStation station = convertWatched(con, path, fileName, choices, ask);
    // Key A on the summary of spread readings converts again, as recorded.
    if (!station.reused && showConversionSummary(state, con, fileName, station.summary, station.coarse)) {
        choices.asRecorded = true;
        station = convertWatched(con, path, fileName, choices, ask);
        if (!station.reused) showConversionSummary(state, con, fileName, station.summary);
    }
    state.dataFile = station.dataFile;
    // A name cut short does not end on the blank or comma before its next word.
    std::string name = station.stationName.substr(0, kLabelNameLength);
    name.erase(name.find_last_not_of(" ,") + 1);
    TEMBRIX_GCC12_RESTRICT_OFF
    state.stationLabel = name.empty() ? "[User]" : "[" + name + "]";
    TEMBRIX_GCC12_RESTRICT_ON
}

// A typed name that cannot be a data set: the reason is shown below the box
// and the data set stays as it was.
class DataFileRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why a typed name cannot be the current data set, or empty when it can: it
// must name a file that begins with three numbers, as a CRS file does, so a
// mistyped name or a file of another kind is caught here rather than as a
// wrong map later.
std::string refusalOf(const FileContext& files, const std::string& name) {
    const std::string shown = printableText(name);
    std::error_code ec;
    const auto status = std::filesystem::status(files.resolveForRead(name), ec);
    if (!std::filesystem::exists(status)) return shown + " does not exist";
    if (std::filesystem::is_directory(status)) return shown + " is a directory";
    try {
        TextFileReader in(files, name);
        for (int i = 0; i < 3; ++i) {
            if (in.atEndOfFile()) return shown + " does not begin with three numbers";
            in.readField();
        }
        if (in.firstTextLine() > 0) return shown + " does not begin with three numbers";
    } catch (const RunError& e) {
        const std::string message = e.what();
        return message == notRegularFileMessage(shown) ? message : shown + ": " + message;
    }
    return {};
}

void showRefusal(Console& con, const std::string& reason) {
    writeMessage(con, kMessageRow, "Not taken: " + reason);
    writeMessage(con, kMessageRow + 1, "The data set stays as it was.");
    writeMessage(con, kMessageRow + 2, "Hit any key to return to the menu");
    con.waitKey();
}

constexpr int kBoxLeft = 4;
constexpr int kPromptColumn = 6;

// The box of the User entry, its inside blank, from row 15 to lastRow and
// `inner` columns wide.
void drawUserBox(Console& con, int lastRow, int inner) {
    const std::string line(static_cast<std::size_t>(inner), '\xC4');
    con.moveCursor(15, kBoxLeft);
    con.writeLine("\xDA" + line + "\xBF");
    for (int row = 16; row < lastRow; ++row) {
        con.moveCursor(row, kBoxLeft);
        con.writeLine("\xB3" + std::string(static_cast<std::size_t>(inner), ' ') + "\xB3");
    }
    con.moveCursor(lastRow, kBoxLeft);
    con.writeLine("\xC0" + line + "\xD9");
}

// One list of the season's prompts, asked on its row until the filter rules
// read it: an empty answer keeps all.
std::string askHourList(Console& con, int row, std::string_view prompt, bool months) {
    constexpr int kBoxRight = kBoxLeft + kSeasonBoxWidth - 1;
    const int width = kBoxRight - (kPromptColumn + static_cast<int>(prompt.size()) + 2);
    for (;;) {
        con.moveCursor(row, kPromptColumn);
        const std::string answer = con.inputText(prompt, width);
        try {
            makeHourFilter(months ? answer : "", months ? "" : answer);
            writeMessage(con, kMessageRow, "");
            return answer;
        } catch (const FilterError& e) {
            writeMessage(con, kMessageRow, "Not taken: " + e.reason());
            con.moveCursor(row, kPromptColumn);
            con.writeText(std::string(static_cast<std::size_t>(kBoxRight - kPromptColumn), ' '));
        }
    }
}

// The months and hours of the day a weather file's station set keeps, asked
// in a wider box below its name.
HourFilter askSeason(Console& con, const std::string& typed) {
    drawUserBox(con, 20, kSeasonBoxWidth - 2);
    con.moveCursor(16, kPromptColumn);
    con.writeText(("Weather file: " + printableText(typed)).substr(0, kSeasonBoxWidth - 4));
    const std::string months = askHourList(con, 17, kMonthsPrompt, true);
    const std::string hours = askHourList(con, 18, kHoursPrompt, false);
    return makeHourFilter(months, hours);
}

// The box and prompt for a data file of the user's own.
void askUserDataFile(AppState& state, Console& con, int) {
    drawUserBox(con, 19, 45);
    constexpr std::string_view prompt = "Enter weather data filename: ";
    constexpr int kBoxRight = kBoxLeft + 46;
    // A long name scrolls inside the box: the field ends before its right edge.
    constexpr int kFieldWidth = kBoxRight - (kPromptColumn + static_cast<int>(prompt.size()) + 2);
    con.moveCursor(17, kPromptColumn);
    const std::string answer = con.inputText(prompt, kFieldWidth);
    if (answer.empty()) return;
    if (isWeatherFileName(answer)) {
        const HourFilter filter = askSeason(con, answer);
        openWeatherFile(state, con, answer, filter);
        return;
    }
    const std::string refusal = refusalOf(con.files(), answer);
    if (!refusal.empty()) throw DataFileRefused(refusal);
    state.dataFile = answer;
}

// The entries after the catalogue's stations.
constexpr std::array<MenuEntry<CityAction>, 2> kAfterStations = {{
    {" L. User", "Ll", &askUserDataFile},
    {" M. Return  ", "Mm"},
}};

}  // namespace

std::vector<MenuEntry<CityAction>> cityMenuEntries() {
    std::vector<MenuEntry<CityAction>> entries;
    for (const CatalogueStation& station : kStationCatalogue)
        entries.push_back({station.menuLine, station.keys, &useCatalogueStation});
    entries.insert(entries.end(), kAfterStations.begin(), kAfterStations.end());
    return entries;
}

void selectStation(AppState& state, Console& con) {
    const std::vector<MenuEntry<CityAction>> entries = cityMenuEntries();
    const int choice = pullDownMenu(state, con, 2, entries);
    state.redrawMenu = 1;
    const CityAction action = actionOf(entries, choice);
    if (!action) return;
    const std::string previousLabel = state.stationLabel;
    // The label skips the blank, the letter, the point and the blank before the name.
    TEMBRIX_GCC12_RESTRICT_OFF
    state.stationLabel = "[" + trimBlanks(std::string_view(state.menuLines[choice]).substr(4)) + "]";
    TEMBRIX_GCC12_RESTRICT_ON
    try {
        action(state, con, choice);
    } catch (const ConversionError& e) {
        state.stationLabel = previousLabel;
        showConversionFailure(con, e);
    } catch (const DataFileRefused& e) {
        state.stationLabel = previousLabel;
        showRefusal(con, e.what());
    } catch (const ConversionCancelled&) {
        state.stationLabel = previousLabel;
    }
}

}  // namespace tembrix
