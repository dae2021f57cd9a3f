#include "core/ini.h"

#include "core/util.h"

#include <cctype>
#include <string_view>

namespace kaxo {

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits the buffer, which ends with an added NUL at `end`, into tokens in place.
void tokenise(char* b, std::size_t end) {
    auto line_end = [&](std::size_t from) {
        while (from < end && b[from] != '\n')
            ++from;
        return from;
    };
    auto clear = [&](std::size_t from, std::size_t to) {
        for (; from < to; ++from)
            b[from] = '\0';
    };
    std::size_t i = 0;
    while (i < end) {
        const char c = b[i];
        if (c == '\0') {
            ++i;
        } else if (blank(c) || c == '\n') {
            b[i++] = '\0';
        } else if (c == ';') {
            const std::size_t eol = line_end(i);
            clear(i, eol);
            i = eol;
        } else if (c == '[') {
            std::size_t j = i;
            while (j < end && b[j] != ']' && b[j] != '\n')
                ++j;
            // A header without "]" ends at the line's end, before the CR of a CR LF line end.
            if ((j == end || b[j] == '\n') && b[j - 1] == '\r' && j - 1 > i) b[j - 1] = '\0';
            if (j < end) b[j] = '\0';
            i = j + 1;
        } else {
            std::size_t eq = i;
            while (eq < end && b[eq] != '=' && b[eq] != '\n')
                ++eq;
            // Without an "=" there is no value, and without a key the value would be read
            // as one: both lines are dropped.
            if (eq == end || b[eq] == '\n' || eq == i) {
                const std::size_t eol = line_end(eq);
                clear(i, eol);
                i = eol;
                continue;
            }
            for (std::size_t k = eq; k > i && blank(b[k - 1]); --k)
                b[k - 1] = '\0';
            b[eq] = '\0';
            std::size_t v = eq + 1;
            while (v < end && blank(b[v]))
                b[v++] = '\0';
            const std::size_t eol = line_end(v);
            if (v == eol) { // a key without a value is dropped
                clear(i, eol);
                i = eol;
                continue;
            }
            if (b[v] == '"') {
                std::size_t w = v;
                std::size_t r = v + 1;
                while (r < end && b[r] != '"' && b[r] != '\r' && b[r] != '\n') {
                    if (b[r] == '\\') {
                        const char next = r + 1 < end ? b[r + 1] : '\0';
                        if (next == '\0' || next == '\r' || next == '\n') break;
                        b[w++] = next == 'n'   ? '\n'
                                 : next == 'r' ? '\r'
                                 : next == 't' ? '\t'
                                               : next;
                        r += 2;
                    } else {
                        b[w++] = b[r++];
                    }
                }
                clear(w == v ? i : w, eol); // an empty quoted value drops the line
            } else {
                for (std::size_t k = eol; k > v && blank(b[k - 1]); --k)
                    b[k - 1] = '\0';
            }
            i = eol;
        }
    }
}

bool same_text(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

} // namespace

std::optional<IniFile> IniFile::read(const char* path) {
    const Buffer bytes = read_file(path);
    if (!bytes) return std::nullopt;
    return parse({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

IniFile IniFile::parse(std::span<const char> bytes) {
    // Windows editors begin a UTF-8 file with a byte-order mark, which is no part of its text.
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    if (std::string_view(bytes.data(), bytes.size()).starts_with(byte_order_mark))
        bytes = bytes.subspan(byte_order_mark.size());
    IniFile ini;
    ini.tokens_.assign(bytes.begin(), bytes.end());
    ini.tokens_.push_back('\0');
    tokenise(ini.tokens_.data(), bytes.size());
    return ini;
}

const char* IniFile::lookup(const char* section, const char* key) const {
    const char* p = tokens_.data();
    const char* end = p + tokens_.size() - 1;
    auto next_token = [&]() -> const char* {
        while (p < end && *p == '\0')
            ++p;
        if (p >= end) return nullptr;
        const char* token = p;
        while (p < end && *p != '\0')
            ++p;
        return token;
    };
    const char* current = "";
    while (const char* token = next_token()) {
        if (*token == '[') {
            current = token + 1;
            continue;
        }
        const char* value = next_token();
        if (!value) return nullptr;
        if ((!section || same_text(section, current)) && same_text(key, token)) return value;
    }
    return nullptr;
}

} // namespace kaxo
