#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/font.h"
#include "screen/pc_screen.h"

struct VTerm;
struct VTermScreen;

namespace tembrix {

// One character cell of a command's screen as the window draws it.
struct CommandCell {
    std::uint8_t ch = ' ';        // code page 437 byte of its glyph
    std::uint32_t fg = 0xAAAAAA;  // 0xRRGGBB
    std::uint32_t bg = 0x000000;
    bool blink = false;
    bool underline = false;
};

// The byte drawn for a code point that code page 437 has no glyph for.
inline constexpr std::uint8_t kMissingGlyph = 0xFE;

// The character screen of a command that runs in the window: a terminal
// emulator (libvterm) fed with the command's output, drawn with the PC's
// font, the 16 terminal colours being the VGA's.
class CommandScreen {
public:
    explicit CommandScreen(int rows = kTextRows, int cols = kTextCols);
    ~CommandScreen();
    CommandScreen(const CommandScreen&) = delete;
    CommandScreen& operator=(const CommandScreen&) = delete;

    // Output of the command.
    void feed(std::string_view bytes);
    // Keys, encoded as the terminal sends them; the bytes wait in takeInput().
    // key is a VTermKey; the modifier bits are VTermModifier's.
    void typeKey(int key, int modifiers = 0);
    void typeCharacter(char32_t cp, int modifiers = 0);
    // Bytes for the command: typed keys and the terminal's answers to queries.
    std::string takeInput();

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    CommandCell cell(int row, int col) const;  // from 1
    bool cursorVisible() const { return cursorVisible_; }
    int cursorRow() const { return cursorRow_; }  // from 1
    int cursorCol() const { return cursorCol_; }
    // True when something changed since the last call.
    bool takeChanged();
    bool blinks() const;

    // The screen as 0xAARRGGBB pixels, rows x 16 lines of cols x 8 pixels.
    void render(std::vector<std::uint32_t>& argb, const Font& font, bool blinkVisible) const;

private:
    int rows_;
    int cols_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::string input_;
    bool cursorVisible_ = true;
    int cursorRow_ = 1;
    int cursorCol_ = 1;
    bool changed_ = true;

    friend struct CommandScreenCallbacks;
};

}  // namespace tembrix
