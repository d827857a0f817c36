#include "platform/window/command_screen.h"

#include <vterm.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "textio/cp437.h"

namespace tembrix {

namespace {

// The terminal's colours 0-7 are red-green-blue ordered by bit, the PC's
// blue-green-red: ANSI red (1) is the PC's 4.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kUnderlineLine = 14;

VTermColor rgbColour(std::uint32_t rgb) {
    VTermColor c;
    vterm_color_rgb(&c, static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                    static_cast<std::uint8_t>(rgb));
    return c;
}

std::uint32_t rgbOf(const VTermScreen* screen, VTermColor c) {
    vterm_screen_convert_color_to_rgb(screen, &c);
    return (std::uint32_t{c.rgb.red} << 16) | (std::uint32_t{c.rgb.green} << 8) | c.rgb.blue;
}

std::uint8_t glyphFor(std::uint32_t cp) {
    // An empty cell, or the right half of a double-width character.
    if (cp == 0 || cp == 0xFFFFFFFFu) return ' ';
    const int b = unicodeToCp437(static_cast<char32_t>(cp));
    return b < 0 ? kMissingGlyph : static_cast<std::uint8_t>(b);
}

}  // namespace

struct CommandScreenCallbacks {
    static void output(const char* bytes, std::size_t len, void* user) {
        static_cast<CommandScreen*>(user)->input_.append(bytes, len);
    }
    static int damage(VTermRect, void* user) {
        static_cast<CommandScreen*>(user)->changed_ = true;
        return 1;
    }
    static int moveCursor(VTermPos pos, VTermPos, int visible, void* user) {
        auto* self = static_cast<CommandScreen*>(user);
        self->cursorRow_ = pos.row + 1;
        self->cursorCol_ = pos.col + 1;
        self->cursorVisible_ = visible != 0;
        self->changed_ = true;
        return 1;
    }
    static int setProperty(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<CommandScreen*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) {
            self->cursorVisible_ = value->boolean != 0;
            self->changed_ = true;
        }
        return 1;
    }
};

namespace {

const VTermScreenCallbacks kCallbacks = {
    CommandScreenCallbacks::damage,
    nullptr,
    CommandScreenCallbacks::moveCursor,
    CommandScreenCallbacks::setProperty,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

CommandScreen::CommandScreen(int rows, int cols) : rows_(rows), cols_(cols) {
    vt_ = vterm_new(rows, cols);
    if (!vt_) throw std::runtime_error("cannot make the command screen");
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, CommandScreenCallbacks::output, this);
    VTermState* state = vterm_obtain_state(vt_);
    for (int i = 0; i < 16; ++i) {
        const VTermColor c = rgbColour(kVgaPalette[kAnsiToPc[i & 7] + (i & 8)]);
        vterm_state_set_palette_color(state, i, &c);
    }
    const VTermColor fg = rgbColour(kVgaPalette[7]);
    const VTermColor bg = rgbColour(kVgaPalette[0]);
    vterm_state_set_default_colors(state, &fg, &bg);
    vterm_state_set_bold_highbright(state, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &kCallbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

CommandScreen::~CommandScreen() { vterm_free(vt_); }

void CommandScreen::feed(std::string_view bytes) {
    if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
}

void CommandScreen::typeKey(int key, int modifiers) {
    vterm_keyboard_key(vt_, static_cast<VTermKey>(key), static_cast<VTermModifier>(modifiers));
}

void CommandScreen::typeCharacter(char32_t cp, int modifiers) {
    vterm_keyboard_unichar(vt_, static_cast<std::uint32_t>(cp), static_cast<VTermModifier>(modifiers));
}

std::string CommandScreen::takeInput() { return std::exchange(input_, {}); }

bool CommandScreen::takeChanged() { return std::exchange(changed_, false); }

CommandCell CommandScreen::cell(int row, int col) const {
    VTermScreenCell c{};
    CommandCell out;
    if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c)) return out;
    out.ch = glyphFor(c.chars[0]);
    out.fg = rgbOf(screen_, c.fg);
    out.bg = rgbOf(screen_, c.bg);
    // Bold text in the default colour shows bright, as bold colours do.
    if (c.attrs.bold && VTERM_COLOR_IS_DEFAULT_FG(&c.fg) && out.fg == kVgaPalette[7]) out.fg = kVgaPalette[15];
    if (c.attrs.reverse) std::swap(out.fg, out.bg);
    out.blink = c.attrs.blink;
    out.underline = c.attrs.underline != VTERM_UNDERLINE_OFF;
    return out;
}

bool CommandScreen::blinks() const {
    for (int row = 1; row <= rows_; ++row)
        for (int col = 1; col <= cols_; ++col)
            if (cell(row, col).blink) return true;
    return false;
}

void CommandScreen::render(std::vector<std::uint32_t>& argb, const Font& font, bool blinkVisible) const {
    const int width = cols_ * kCellWidth;
    argb.assign(static_cast<std::size_t>(width) * rows_ * kCellHeight, 0xFF000000u);
    for (int row = 1; row <= rows_; ++row) {
        for (int col = 1; col <= cols_; ++col) {
            const CommandCell c = cell(row, col);
            const auto& glyph = font.glyphs[c.ch];
            const bool show = !c.blink || blinkVisible;
            const std::uint32_t fg = 0xFF000000u | c.fg;
            const std::uint32_t bg = 0xFF000000u | c.bg;
            for (int line = 0; line < kCellHeight; ++line) {
                std::uint32_t* out = argb.data() + static_cast<std::size_t>((row - 1) * kCellHeight + line) * width +
                                     (col - 1) * kCellWidth;
                const bool underline = show && c.underline && line == kUnderlineLine;
                for (int b = 0; b < kCellWidth; ++b)
                    out[b] = underline || (show && ((glyph[line] >> (7 - b)) & 1)) ? fg : bg;
            }
        }
    }
}

}  // namespace tembrix
