// Helpers for the editor's tests: an editor over the in-memory console with the Linux codes,
// texts made and read back, and the consistency of the record.
#pragma once

#include "edit/editor.h"
#include "linux/linux_keys.h"
#include "memory_console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace editor_test {

using namespace kaxo::edit;
using namespace kaxo::linux_program;

// Linux key codes.
inline constexpr int key_enter = 13, key_backspace = 8, key_escape = 27, key_delete = 127;
inline constexpr int key_tab = 0x4009, key_shift_tab = 0x14000;
inline constexpr int key_left = 0x5200, key_right = 0x5300, key_up = 0x5400, key_down = 0x5500;
inline constexpr int key_home = 0x4E00, key_end = 0x4F00, key_pgup = 0x5000, key_pgdn = 0x5100;
// Added to a base code, so Ctrl+Left is 0x20000 + 0x5200 = 0x25200. With a letter the base is its
// place in the alphabet: copy is 0x20000 + 3, find 0x20000 + 6.
inline constexpr int key_ctrl = 0x20000;
inline constexpr int key_ctrl_left = key_ctrl + key_left, key_ctrl_right = key_ctrl + key_right;
inline constexpr int key_ctrl_home = key_ctrl + key_home, key_ctrl_end = key_ctrl + key_end;
// Written out whole because they are not sums with key_ctrl: key_ctrl + key_backspace would be
// 0x20008.
inline constexpr int key_ctrl_backspace = 0x23F08, key_ctrl_delete = 0x24D7F;
inline constexpr int key_copy = key_ctrl + 3, key_cut = key_ctrl + 24, key_paste = key_ctrl + 22;
inline constexpr int key_delete_line = key_ctrl + 4, key_find = key_ctrl + 6;
inline constexpr int key_find_again = 0x13500, key_goto = key_ctrl + 12;
inline constexpr int key_f1 = 0x2F00, key_shift_f1 = 0x12F00, key_f3 = 0x3100, key_f4 = 0x3200;
inline constexpr int key_f8 = 0x3600, key_f9 = 0x3700, key_f10 = 0x3800;

// A file that cannot be opened gives an empty string, so a missing file and an empty one look
// alike to the caller.
inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary that ends with the statement, so the bytes are flushed and the file
// closed on return. Old content is replaced.
inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of its own for each test.
class TempDir {
  public:
    TempDir() {
        // An array rather than a pointer to a literal, because mkdtemp writes the chosen name over
        // the X's.
        char pattern[] = "/tmp/kaxo-editor-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Lets unique_ptr give a record from lin_newedi back through lin_freeedi instead of delete.
struct EdiDeleter {
    void operator()(edi* e) const { lin_freeedi(e); }
};

// An editor record over a memory console, holding `text` as if loaded from a file.
class Editor {
  public:
    // Goes through a real file and edi_load, so the text meets the same tab and line end handling
    // as a script. The load is checked with EXPECT because ASSERT returns from the function, which
    // a constructor does not allow.
    explicit Editor(const std::string& text = "") {
        write_bytes(dir / "text.js", text);
        name = (dir / "text.js").string();
        e.reset(lin_newedi(name.c_str(), term));
        const char* error = edi_load(e.get(), name.c_str());
        EXPECT_EQ(error, nullptr);
    }
    edi* operator->() const { return e.get(); }
    edi* get() const { return e.get(); }

    // Carries out keys as the key loop does; the last answer.
    int keys(std::initializer_list<int> codes, bool shift = false) {
        // Stays 0 for an empty list; otherwise each key overwrites the answer of the one before.
        // `shift` holds for the whole list, so tests that mix shifted and plain keys make separate
        // calls.
        int answer = 0;
        for (int code : codes) {
            console.rearm();
            answer = edi_key(e.get(), state, code, shift);
        }
        return answer;
    }
    // The cast keeps bytes from 0x80 up positive: where char is signed, 0xFF would otherwise
    // arrive as key -1.
    int type(const std::string& text) {
        int answer = 0;
        for (char c : text)
            console.rearm(), answer = edi_key(e.get(), state, static_cast<unsigned char>(c), false);
        return answer;
    }
    // The text as it would be saved.
    std::string text() const {
        // Appends by length, so zero bytes survive, and adds a line end only where the line has
        // one: a last line without it stays that way.
        std::string t;
        for (const textline* l = e->first; l; l = l->next) {
            t.append(l->txt, l->length);
            if (l->newline) t += '\n';
        }
        return t;
    }
    // Puts the cursor at a 1-based line and a column, as the cursor keys would.
    void move_to(int line, int x) {
        keys({key_ctrl_home});
        for (int i = 1; i < line; ++i)
            keys({key_down});
        // Set directly, so nothing clamps it: x must not exceed the line's length, or consistent()
        // fails.
        e->x = x;
    }

    // Order matters: the constructor writes into dir, term is built on console, and e is declared
    // last so that the record is freed before the terminal and the folder go.
    TempDir dir;
    MemoryConsole console;
    Terminal term{console, linux_look, linux_keys, linux_viewer_keys};
    LoopState state;
    std::string name;
    std::unique_ptr<edi, EdiDeleter> e;
};

// Every link, count and position in the record agrees with the others.
inline ::testing::AssertionResult consistent(const edi* e) {
    if (!e->first || e->first->prev) return ::testing::AssertionFailure() << "bad first line";
    // These indexes count from 0, while line_no and anchor_line count from 1. A negative
    // anchor_line means that there is no anchor.
    int index = 0, cursor_index = -1, top_index = -1, anchor_length = -1;
    for (const textline* l = e->first; l; l = l->next, ++index) {
        if (l->next && l->next->prev != l) return ::testing::AssertionFailure() << "bad links";
        if (l->length > l->size) return ::testing::AssertionFailure() << "length > size";
        if (l == e->cursor) cursor_index = index;
        if (l == e->top) top_index = index;
        if (index + 1 == e->anchor_line) anchor_length = static_cast<int>(l->length);
    }
    if (cursor_index < 0) return ::testing::AssertionFailure() << "cursor not in the list";
    if (cursor_index + 1 != e->line_no)
        return ::testing::AssertionFailure()
               << "line_no " << e->line_no << " but cursor is line " << cursor_index + 1;
    if (e->row < 0 || e->row > e->last_row - 2)
        return ::testing::AssertionFailure() << "row " << e->row;
    // The row is the distance from top to cursor: a cursor at index 9 on row 3 needs top at index
    // 6.
    if (top_index != cursor_index - e->row)
        return ::testing::AssertionFailure() << "top is line " << top_index + 1 << ", cursor line "
                                             << cursor_index + 1 << " on row " << e->row;
    // x may equal the length, which is the place after the last character. The sign is tested
    // first because the cast would turn a negative x into a huge number.
    if (e->x < 0 || static_cast<std::uint32_t>(e->x) > e->cursor->length)
        return ::testing::AssertionFailure() << "x " << e->x << " past " << e->cursor->length;
    // anchor_length is still -1 if the walk met no line with the anchor's number, so an anchor
    // below the last line fails here too.
    if (e->anchor_line >= 0 &&
        (anchor_length < 0 || e->anchor_x < 0 || e->anchor_x > anchor_length))
        return ::testing::AssertionFailure()
               << "anchor " << e->anchor_line << "/" << e->anchor_x << " outside the text";
    return ::testing::AssertionSuccess();
}

} // namespace editor_test
